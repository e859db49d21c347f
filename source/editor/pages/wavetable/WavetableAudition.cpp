// The wavetable browser's auditions: the two buttons' state and when the
// browser starts and stops the processor's dry preview note.

#include "editor/pages/WavetablePage.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/Translate.h"

void KorvaneWavetableBrowser::updateAuditionButton()
{
    const bool enabled = processor.isWavetableAuditionEnabled();
    autoAuditionButton.setToggleState (enabled, juce::dontSendNotification);
    autoAuditionButton.setTooltip (
        enabled ? kvane::ui::translate ("Auto audition ON. Click the speaker to mute. Dry C3 wavetable scan; no oscillator or preset changes.")
                : kvane::ui::translate ("Auto audition OFF. Click the crossed-out speaker to enable previews.")); // catalogue: translated here
    replayButton.setEnabled (enabled && previewBank != nullptr);
}

void KorvaneWavetableBrowser::visibilityChanged()
{
    if (! isBrowserShowing())
        stopAudition();
    updateAuditionButton();
}

void KorvaneWavetableBrowser::auditionSelection()
{
    // A bank still being built is heard when it arrives.
    if (pendingBank != nullptr)
    {
        auditionOnArrival = true;
        return;
    }
    // The processor plays nothing while the setting is off or the bank is empty.
    if (isBrowserShowing())
        processor.auditionWavetable (previewBank);
}

void KorvaneWavetableBrowser::stopAudition()
{
    auditionOnArrival = false;
    processor.stopWavetableAudition();
}

// The wavetable browser's WAV import and source regions. The library does all
// analysis, naming and writing, and refuses what it cannot use; the browser
// shows its message and selects and loads what it made.

#include "editor/pages/WavetablePage.h"

#include "editor/pages/wavetable/WavetableLibraryMessages.h"
#include "editor/pages/wavetable/WavetablePreviewDrawing.h"
#include "editor/pages/wavetable/WavetableListFilter.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/Translate.h"

namespace
{
// The library refuses regions shorter than this.
constexpr double minimumRegionSamples = 32.0;
} // namespace

void KorvaneWavetableBrowser::beginImport()
{
    // A new import replaces (and closes) the chooser of the previous one.
    importChooser = std::make_unique<juce::FileChooser> (kvane::ui::translate ("Import wavetable WAV"), juce::File(), "*.wav",
                                                         true, false, nullptr);
    importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safe = juce::Component::SafePointer<KorvaneWavetableBrowser> (this)] (const juce::FileChooser& chooser) {
                                    if (safe == nullptr)
                                        return;
                                    const auto file = chooser.getResult();
                                    if (file != juce::File())
                                        safe->handleImportChoice (file);
                                });
}

void KorvaneWavetableBrowser::handleImportChoice (const juce::File& file)
{
    // The library copies the file into the user folder (nothing else is
    // written) and refuses a file it cannot use with its own message.
    const auto result = library.importWav (file);
    const auto message = result.message;
    setStatus ([message] { return kvane::editor::wavetable::shownLibraryMessage (message); });
    if (! result.success)
        return;

    selectedId = result.wavetableId;
    refreshList();
    updateSelectionDetails();
    juce::String error;
    // Shown again after the selection's "Preparing preview...": a result
    // newer than the preview stays when the preview arrives.
    if (processor.setOscillatorWavetable (getTargetOscillator(), result.wavetableId, error, false))
        setStatus ([message] { return kvane::editor::wavetable::shownLibraryMessage (message); });
    else
        setStatus ([error] {
            return kvane::ui::translate ("Imported, but could not load:") + " " + kvane::editor::wavetable::shownLibraryMessage (error);
        });
}

void KorvaneWavetableBrowser::updateRegionControls()
{
    const bool valid = sourceOverview.valid;
    for (juce::Component* c : { (juce::Component*) &regionStartSlider, (juce::Component*) &regionEndSlider,
                                (juce::Component*) &regionStartLabel, (juce::Component*) &regionEndLabel })
        c->setEnabled (valid);
    const double samples = kvane::editor::wavetable::selectedRegionSamples (sourceOverview, regionStartSlider.getValue(),
                                                                            regionEndSlider.getValue());
    createRegionButton.setEnabled (valid && samples >= minimumRegionSamples);
    createRegionButton.setTooltip (
        valid && samples < minimumRegionSamples
            ? kvane::ui::translate ("Select at least 32 samples, with START before END.")
            : kvane::ui::translate ("Save the selected time range as a new library WAV. The original and currently loaded sound stay unchanged.")); // catalogue: translated here
}

void KorvaneWavetableBrowser::createRegionFromSelection()
{
    if (! sourceOverview.valid || ! createRegionButton.isEnabled())
        return;
    const auto result = library.createRegion (selectedId, regionStartSlider.getValue() / 100.0, regionEndSlider.getValue() / 100.0);
    if (result.success)
    {
        searchEditor.setText ({}, juce::dontSendNotification);
        sourceSelector.setSelectedId (kvane::editor::wavetable::userSource, juce::dontSendNotification);
        selectedId = result.wavetableId;
        refreshList();
    }
    setStatus ([message = result.message] { return kvane::editor::wavetable::shownLibraryMessage (message); });
    repaint();
}

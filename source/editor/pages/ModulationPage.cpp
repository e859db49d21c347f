// The MODULATION page: its LFO / ENV / MOD MATRIX views and their switch.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/Translate.h"

namespace
{
// This page's entry in the editor's page backgrounds.
constexpr int modulationBackground = 1;

const char* const modulationSubtitles[] {
    kvane::ui::translatable ("Shape four LFOs. Draw custom shapes in MSEG."),
    kvane::ui::translatable ("ENV 1 / AMP is on Home and Synth. Edit ENV 2-4 below."),
    kvane::ui::translatable ("Assign modulation sources to sound parameters. 64 routes available."),
};
} // namespace

void KorvaneAudioProcessorEditor::setupModPage()
{
    modulationPage.addAndMakeVisible (pageBackgrounds[modulationBackground]);
    const char* const ids[] { "mod.view.lfo", "mod.view.env", "mod.view.matrix" };
    const char* const texts[] { kvane::ui::translatable ("LFO"), kvane::ui::translatable ("ENV"),
                                kvane::ui::translatable ("MOD MATRIX") };
    for (int i = 0; i < 3; ++i)
    {
        auto& button = modulation.viewButtons[(size_t) i];
        button.setComponentID (ids[i]);
        button.setButtonText (texts[i]);
        button.onClick = [this, i] { setModulationView (i); };
        modulationPage.addAndMakeVisible (button);
        modulationPage.addChildComponent (modulation.views[(size_t) i]);
    }
    setModulationView (0);
}

void KorvaneAudioProcessorEditor::setModulationView (int view)
{
    modulation.modView = juce::jlimit (0, 2, view);
    pageBackgrounds[modulationBackground].setHeading ("MODULATION", modulationSubtitles[modulation.modView]);
    for (int i = 0; i < 3; ++i)
    {
        modulation.views[(size_t) i].setVisible (i == modulation.modView);
        modulation.viewButtons[(size_t) i].setToggleState (i == modulation.modView, juce::dontSendNotification);
    }
    resized();
}

void KorvaneAudioProcessorEditor::layoutModulationPage()
{
    pageBackgrounds[modulationBackground].setBounds (modulationPage.getLocalBounds());
    for (int i = 0; i < 3; ++i)
    {
        modulation.viewButtons[(size_t) i].setBounds (1180 + 132 * i, 108, 124, 28);
        modulation.views[(size_t) i].setBounds (0, 140, 1600, 775);
    }
}

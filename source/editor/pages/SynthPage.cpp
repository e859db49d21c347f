// The SYNTH page ("SYNTH / VOICE"): what the editor frame needs of it now —
// the position and velocity dials its refresh rules act on, the filter
// header's scene cutoff button and the latch keyboard. Its other controls
// are built with the rest of the page.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/PageBuilding.h"
#include "processor/SceneQueries.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/OscillatorPreview.h"

namespace
{
constexpr int synthBackground = 0;
} // namespace

void KorvaneAudioProcessorEditor::setupMainPage()
{
    auto& tree = korvaneProcessor.getParameterTree();
    pageBackgrounds[synthBackground].setHeading ("SYNTH / VOICE", {});
    synthPage.addAndMakeVisible (pageBackgrounds[synthBackground]);

    for (int i = 0; i < SynthPageControls::numDials; ++i)
        synth.dials[(size_t) i].setComponentID ("detail.synth.control." + juce::String (i + 1));
    for (const int i : { SynthPageControls::leftPositionDial, SynthPageControls::rightPositionDial })
        kvane::ui::setupRotaryControl (&tree, synthPage, synth.dials[(size_t) i], synth.captions[(size_t) i], "WT POS", " %");
    auto& velocity = synth.dials[SynthPageControls::velocityDial];
    kvane::ui::setupRotaryControl (&tree, synthPage, velocity, synth.captions[SynthPageControls::velocityDial], "VELOCITY", " %");
    synth.bindings[SynthPageControls::velocityDial] = kvane::ui::attachParameterSlider (tree, "velocityAmount", velocity);
    for (const int i : { SynthPageControls::leftPositionDial, SynthPageControls::rightPositionDial, SynthPageControls::velocityDial })
        enablement.addCaption (synth.dials[(size_t) i], synth.captions[(size_t) i]);

    // The pair's two wavetables. Each asks for its bank and caption whenever it
    // draws, so a change of pair or of wavetable needs no rebinding.
    for (int side = 0; side < 2; ++side)
    {
        const auto dial = (size_t) (side == 0 ? SynthPageControls::leftPositionDial : SynthPageControls::rightPositionDial);
        auto& display = synth.wavetableDisplays[(size_t) side];
        display = std::make_unique<WavetableDisplay> (&synth.dials[dial], [this, side] {
            return korvaneProcessor.getOscillatorWavetableBank (2 * selectedOscillatorPair + side);
        });
        display->setComponentID (side == 0 ? "detail.synth.oscLeft.preview" : "detail.synth.oscRight.preview");
        display->referenceLabel = [this, side] {
            static const char* const engines[] { "Wavetable", "Vintage", "Hard Digital", "Electric", "FM Operators" };
            const int n = 2 * selectedOscillatorPair + side + 1;
            const int engine = (int) kvane::readParameterOrZero (korvaneProcessor.getParameterTree(), "osc" + juce::String (n) + "Engine");
            return engine < 1 ? juce::String() : juce::String (engines[juce::jmin (engine, 4)]);
        };
        display->referenceWave = [this, side] {
            return kvane::ui::buildOscillatorPreview (korvaneProcessor, 2 * selectedOscillatorPair + side);
        };
        synthPage.addAndMakeVisible (*display);
    }

    synth.oscillatorPair.setComponentID ("detail.synth.oscillatorPair");
    synth.oscillatorPair.addItem ("OSC A / B", 1);
    synth.oscillatorPair.addItem ("OSC C / D", 2);
    synth.oscillatorPair.setSelectedId (1, juce::dontSendNotification);
    synth.oscillatorPair.onChange = [this] {
        selectedOscillatorPair = juce::jlimit (0, 1, synth.oscillatorPair.getSelectedId() - 1);
        bindSelectedOscillatorControls();
    };
    synthPage.addAndMakeVisible (synth.oscillatorPair);

    synth.filterChoice.setComponentID ("detail.synth.filter");
    synth.filterChoice.addItem ("FILTER 1", 1);
    synth.filterChoice.addItem ("FILTER 2", 2);
    synth.filterChoice.setSelectedId (1, juce::dontSendNotification);
    synth.filterChoice.onChange = [this] {
        selectedFilter = juce::jlimit (0, 1, synth.filterChoice.getSelectedId() - 1);
        bindSelectedOscillatorControls();
    };
    synthPage.addAndMakeVisible (synth.filterChoice);

    synth.sceneCutoff.setComponentID ("detail.synth.sceneCutoff");
    synthPage.addChildComponent (synth.sceneCutoff);
    synth.sceneCutoff.onSceneModeChanged = [this] {
        updateFilterModeControls();
        refreshStatusStrip();
    };

    synthPage.addAndMakeVisible (synth.keyboard);
    synth.latch.setComponentID ("synth.keyboard.latch");
    synth.latch.setClickingTogglesState (true);
    synth.latch.onClick = [this] {
        auto& latch = korvaneProcessor.getKeyboardLatch();
        {
            const juce::ScopedLock guard (latch.getLock());
            latch.setLatchMode (synth.latch.getToggleState());
            if (! synth.latch.getToggleState())
                latch.releaseAll();
        }
        refreshStatusStrip();
    };
    synthPage.addAndMakeVisible (synth.latch);
    synth.release.setComponentID ("synth.keyboard.release");
    synth.release.onClick = [this] {
        auto& latch = korvaneProcessor.getKeyboardLatch();
        {
            const juce::ScopedLock guard (latch.getLock());
            latch.releaseAll();
        }
        refreshStatusStrip();
    };
    synthPage.addAndMakeVisible (synth.release);
    synth.keyboardStatus.setComponentID ("synth.keyboard.status");
    // Its text is composed from translated pieces around the held-note count.
    synth.keyboardStatus.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    synthPage.addAndMakeVisible (synth.keyboardStatus);
    refreshKeyboardStatus();

    bindSelectedOscillatorControls();
}

void KorvaneAudioProcessorEditor::bindSelectedOscillatorControls()
{
    // The two position dials follow the selected pair of oscillators, the
    // scene cutoff button the selected filter.
    auto& tree = korvaneProcessor.getParameterTree();
    const char* const positionIds[] { "wavetablePosition", "osc2WavetablePosition", "osc3WavetablePosition", "osc4WavetablePosition" };
    for (int side = 0; side < 2; ++side)
    {
        const auto dial = (size_t) (side == 0 ? SynthPageControls::leftPositionDial : SynthPageControls::rightPositionDial);
        synth.bindings[dial].reset();
        synth.bindings[dial] = kvane::ui::attachParameterSlider (tree, positionIds[2 * selectedOscillatorPair + side], synth.dials[dial]);
    }
    synth.sceneCutoff.bind (korvaneProcessor, selectedFilter);
    resized();
}

void KorvaneAudioProcessorEditor::layoutSynthPage()
{
    auto& background = pageBackgrounds[synthBackground];
    background.setBounds (synthPage.getLocalBounds());
    const bool pairCD = selectedOscillatorPair == 1;
    background.setSections ({
        { { 20, 70, 770, 230 }, pairCD ? "OSC C" : "OSC A", "", 0, true },
        { { 810, 70, 770, 230 }, pairCD ? "OSC D" : "OSC B", "OSCILLATOR SOURCE", 0, true },
        { { 20, 310, 500, 210 }, "UNISON / STEREO", "SHARED OSCILLATOR STACK", 1, false },
        { { 530, 310, 360, 210 }, "SUB / NOISE", "FOUNDATION LAYERS", 2, false },
        { { 900, 310, 680, 210 }, selectedFilter == 0 ? "FILTER 1" : "FILTER 2", "", 0, false },
        { { 20, 530, 930, 235 }, "AMP ENVELOPE", "", 1, false },
        { { 960, 530, 620, 235 }, "VOICE / OUTPUT", "MODE / GLIDE / MASTER", 2, false },
    });

    sourceEnginesButton.setBounds (472, 75, 140, 24);
    synth.wavetableDisplays[0]->setBounds (32, 112, 250, 172);
    synth.wavetableDisplays[1]->setBounds (822, 112, 250, 172);
    synth.oscillatorPair.setBounds (622, 75, 154, 24);
    kvane::ui::layoutDialCell (synth.dials[SynthPageControls::leftPositionDial], synth.captions[SynthPageControls::leftPositionDial],
                               { 294, 113, 161, 88 });
    kvane::ui::layoutDialCell (synth.dials[SynthPageControls::rightPositionDial], synth.captions[SynthPageControls::rightPositionDial],
                               { 1084, 113, 161, 88 });
    kvane::ui::layoutDialCell (synth.dials[SynthPageControls::velocityDial], synth.captions[SynthPageControls::velocityDial],
                               { 330 + 96 * 3, 665, 96, 82 });
    synth.sceneCutoff.setBounds (1236, 315, 82, 24);
    synth.filterChoice.setBounds (1432, 315, 134, 24);

    const int w = synthPage.getWidth();
    synth.keyboard.setBounds (20, 780, w - 40, 90);
    synth.latch.setBounds (20, 880, 84, 26);
    synth.release.setBounds (112, 880, 96, 26);
    synth.keyboardStatus.setBounds (220, 880, w - 240, 26);
}

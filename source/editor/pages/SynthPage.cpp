// The SYNTH page ("SYNTH / VOICE"): two of the four oscillators at a time,
// the shared unison, sub and noise, one of the two filters at a time, the amp
// envelope, the voice and the latch keyboard. All four oscillators and both
// filters keep sounding whatever the page shows: the pair and filter choices
// only say which parameters the dials are bound to.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/EditorVisibility.h"
#include "editor/PageBuilding.h"
#include "editor/pages/SynthPageModel.h"
#include "processor/SceneQueries.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/ChromeWidgets.h"
#include "ui/ComponentProperties.h"
#include "ui/FilterType.h"
#include "ui/LanguageTypography.h"
#include "ui/OscillatorPreview.h"
#include "ui/Translate.h"

namespace
{
// This page's index in pageBackgrounds. It has to equal the entry of the same name in
// SoundPages.cpp, whose unnamed namespace cannot be seen from here.
constexpr int synthBackground = 0;

using kvane::ui::translatable;

// The order is part of the meaning: entry 0 becomes item id 1, and the onChange handlers subtract
// 1 again to get the selected pair or filter.
const char* const pairItems[] { translatable ("OSC A / B"), translatable ("OSC C / D") };
const char* const filterItems[] { translatable ("FILTER 1"), translatable ("FILTER 2") };

// Rebinds one dial slot: the old binding lets go of the control (and its
// binding properties) before the new one tags it.
void rebindDial (juce::AudioProcessorValueTreeState& tree, kvane::ui::ParameterSlider& dial,
                 std::unique_ptr<kvane::ui::ParameterBinding>& slot, const juce::String& parameterId,
                 int destination, const juce::String& targetName)
{
    // Assigning the new binding straight into the slot would construct it first and destroy the
    // old one afterwards, so the old one's clean-up would remove the tags the new one had just
    // set. Moving it out and resetting it enforces the right order.
    auto old = std::move (slot);
    old.reset();
    slot = kvane::ui::attachParameterSlider (tree, parameterId, dial);
    // The name and the parameterId property follow the bound parameter, while the component ID
    // given in setupMainPage stays with the dial's position.
    dial.setName (parameterId);
    auto& properties = dial.getProperties();
    properties.set ("parameterId", parameterId);
    // This value was left by the parameter bound before, so it is dropped rather than carried over
    // to the new one.
    properties.remove ("kvaneModLivePosition");
    // What a quick-modulation overlay on this dial targets now.
    properties.set ("modDestination", destination);
    // Destination and name are overwritten on each rebind, even when the destination is 0, so the
    // previous pair's or filter's target cannot linger on the dial.
    properties.set ("modTargetName", targetName);
    // Changing a component's properties does not redraw it by itself in JUCE.
    dial.repaint();
}
} // namespace

// Builds the page in its initial state, pair A/B and filter 1, using the parameters named in the
// tables. Later changes of pair or filter go through bindSelectedOscillatorControls. Dials,
// choices and their captions are built first because updateFilterModeControls, called midway,
// already writes to them.
void KorvaneAudioProcessorEditor::setupMainPage()
{
    using namespace kvane::editor::synthpage;
    auto& tree = korvaneProcessor.getParameterTree();
    auto& background = pageBackgrounds[synthBackground];
    background.setHeading ("SYNTH / VOICE",
                           "Oscillators A-D, shared unison, sub/noise, Filters 1-2, amp envelope and voice behaviour.");
    background.repaint();
    synthPage.addAndMakeVisible (background);

    for (int n = 0; n < SynthPageControls::numDials; ++n)
    {
        const auto& row = dialTable[(size_t) n];
        auto& dial = synth.dials[(size_t) n];
        // catalogue: the captions are marked in the dial table
        kvane::ui::setupRotaryControl (&tree, synthPage, dial, synth.captions[(size_t) n], row.caption, row.suffix);
        synth.bindings[(size_t) n] = kvane::ui::attachParameterSlider (tree, row.parameterId, dial);
        // Numbered by dial position, so dial 3 is "detail.synth.control.3" whichever oscillator or
        // filter it is editing.
        dial.setComponentID ("detail.synth.control." + juce::String (n));
        dial.setName (row.parameterId);
        dial.getProperties().set ("parameterId", row.parameterId);
        kvane::ui::configureParameterSlider (dial, row.parameterId);
    }
    // Hands these dials' captions to enablement together with the dials. This comes before
    // updateFilterModeControls sets the first rules on the cutoff.
    for (const int n : { SynthPageControls::leftPositionDial, SynthPageControls::rightPositionDial,
                         SynthPageControls::cutoffDial, SynthPageControls::velocityDial })
        enablement.addCaption (synth.dials[(size_t) n], synth.captions[(size_t) n]);
    enablement.addCaption (synth.choices[SynthPageControls::legacyTypeChoice],
                           synth.choiceCaptions[SynthPageControls::legacyTypeChoice]);

    synth.fixedVelocity.bind (tree, "synth.fixedVelocity");
    synthPage.addAndMakeVisible (synth.fixedVelocity);

    for (int j = 0; j < SynthPageControls::numChoices; ++j)
    {
        const auto& row = choiceTable[(size_t) j];
        // A row has a fixed number of item slots and the unused ones are null, so they are left
        // out before the list reaches the box.
        juce::StringArray items;
        for (const auto* item : row.items)
            if (item != nullptr)
                items.add (item);
        // catalogue: the captions are marked in the choice table
        kvane::ui::setupChoiceControl (synthPage, synth.choices[(size_t) j], synth.choiceCaptions[(size_t) j], row.caption, items);
        // Attached after setupChoiceControl has received the items, so the binding is made on a
        // box that is already set up.
        synth.choiceBindings[(size_t) j] = kvane::ui::attachComboBox (tree, row.parameterId, synth.choices[(size_t) j]);
    }

    synth.noiseSelector.bind (tree);
    synth.noiseSelector.setComponentID ("detail.synth.noiseType");
    synthPage.addAndMakeVisible (synth.noiseSelector);
    synth.noiseCaption.setText ("NOISE TEXTURE", juce::dontSendNotification);
    synth.noiseCaption.setJustificationType (juce::Justification::centred);
    synth.noiseCaption.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::bold));
    synthPage.addAndMakeVisible (synth.noiseCaption);

    synth.choices[1].setTooltip ("Sub oscillator octave. Noise is unpitched and has its own texture selector.");

    synth.choices[SynthPageControls::legacyTypeChoice].setComponentID ("detail.synth.filter.legacyType");
    synth.filterSummary.setComponentID ("detail.synth.filter.summary");
    synth.filterSummary.setJustificationType (juce::Justification::centredLeft);
    synth.filterSummary.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::bold));
    synthPage.addAndMakeVisible (synth.filterSummary);

    synth.filterCharacter.setComponentID ("detail.synth.filter.character");
    synth.filterCharacter.setTooltip ("Edit the selected filter's active model and response on Tone / Character.");
    kvane::ui::setButtonRole (synth.filterCharacter, 1);
    // The page is shown first, since the model box can only be visible once its page is. Filter 1
    // uses character choice 0 and filter 2 choice 6. Focus is taken only when the box is visible,
    // because JUCE expects a component to be on screen when it grabs the keyboard focus.
    synth.filterCharacter.onClick = [this] {
        showPage (characterPageIndex);
        auto& model = character.choices[selectedFilter == 0 ? 0 : 6];
        if (kvane::editor::isVisibleInHierarchy (model))
            model.grabKeyboardFocus();
    };
    synthPage.addAndMakeVisible (synth.filterCharacter);

    // The button shows itself while a scene drives the cutoff.
    synth.sceneCutoff.setComponentID ("detail.synth.sceneCutoff");
    synthPage.addChildComponent (synth.sceneCutoff);
    // There is no bind call at this point: updateFilterModeControls, run just below, compares the
    // button's filter index with selectedFilter and binds or refreshes it.
    synth.sceneCutoff.onSceneModeChanged = [this] {
        updateFilterModeControls();
        refreshStatusStrip();
    };

    // Fills in the filter summary, the scene button and the enablement rules for filter 1, so the
    // page is consistent before any choice is made.
    updateFilterModeControls();

    // The pair's two wavetables. Each asks for its bank and caption whenever it
    // draws, so a change of pair or of wavetable needs no rebinding.
    for (int side = 0; side < 2; ++side)
    {
        // Side 0 is the left oscillator of the pair and side 1 the right; each display is given
        // the position dial of its own side.
        const auto dial = (size_t) (side == 0 ? SynthPageControls::leftPositionDial : SynthPageControls::rightPositionDial);
        auto& display = synth.wavetableDisplays[(size_t) side];
        // The bank index counts from 0 across all four oscillators: pair C/D is 1, so its left
        // side gives 2 * 1 + 0 = 2, which is oscillator C.
        display = std::make_unique<WavetableDisplay> (&synth.dials[dial], [this, side] {
            return korvaneProcessor.getOscillatorWavetableBank (2 * selectedOscillatorPair + side);
        });
        display->setComponentID (side == 0 ? "detail.synth.oscLeft.preview" : "detail.synth.oscRight.preview");
        display->referenceLabel = [this, side] {
            static const char* const engines[] { "Wavetable", "Vintage", "Hard Digital", "Electric", "FM Operators" };
            // Parameter names count oscillators from 1, unlike the bank and preview indices. The
            // right side of pair C/D gives 2 * 1 + 1 + 1 = 4 and reads "osc4Engine".
            const int n = 2 * selectedOscillatorPair + side + 1;
            const int engine = (int) kvane::readParameterOrZero (korvaneProcessor.getParameterTree(), "osc" + juce::String (n) + "Engine");
            // Engine 0 yields an empty label. Values above the table are held at its last entry,
            // so 6 would still read "FM Operators" instead of running past the end.
            return engine < 1 ? juce::String() : juce::String (engines[juce::jmin (engine, 4)]);
        };
        // Uses the zero-based oscillator index again, and reads selectedOscillatorPair at the time
        // of the call rather than at setup.
        display->referenceWave = [this, side] {
            return kvane::ui::buildOscillatorPreview (korvaneProcessor, 2 * selectedOscillatorPair + side);
        };
        synthPage.addAndMakeVisible (*display);
    }

    synth.oscillatorPair.setComponentID ("detail.synth.oscillatorPair");
    synth.oscillatorPair.addItem (pairItems[0], 1); // catalogue: marked above
    synth.oscillatorPair.addItem (pairItems[1], 2); // catalogue: marked above
    // Selected silently, as the dials are already bound to pair A/B and need no rebinding.
    synth.oscillatorPair.setSelectedId (1, juce::dontSendNotification);
    synth.oscillatorPair.setTooltip ("Choose which oscillator pair to edit here. All four oscillators keep playing.");
    synth.oscillatorPair.onChange = [this] {
        // getSelectedId returns 0 when nothing is selected; minus 1 that would be -1, which the
        // clamp turns into the first pair.
        selectedOscillatorPair = juce::jlimit (0, 1, synth.oscillatorPair.getSelectedId() - 1);
        bindSelectedOscillatorControls();
    };
    synthPage.addAndMakeVisible (synth.oscillatorPair);

    synth.filterChoice.setComponentID ("detail.synth.filter");
    synth.filterChoice.addItem (filterItems[0], 1); // catalogue: marked above
    synth.filterChoice.addItem (filterItems[1], 2); // catalogue: marked above
    synth.filterChoice.setSelectedId (1, juce::dontSendNotification);
    synth.filterChoice.setTooltip ("Choose the filter to edit. Full model and response settings are on Tone / Character.");
    // The same rebind method serves both boxes, as it always works from the current pair and the
    // current filter together.
    synth.filterChoice.onChange = [this] {
        selectedFilter = juce::jlimit (0, 1, synth.filterChoice.getSelectedId() - 1);
        bindSelectedOscillatorControls();
    };
    synthPage.addAndMakeVisible (synth.filterChoice);

    synth.keyboard.setKeyWidth (25.0f);
    synthPage.addAndMakeVisible (synth.keyboard);
    synth.latch.setComponentID ("synth.keyboard.latch");
    // JUCE flips the toggle state before it runs onClick, so the handler below reads the new
    // state, not the one before the click.
    synth.latch.setClickingTogglesState (true);
    synth.latch.setTooltip ("Hold notes clicked on this keyboard while editing any page. Click the same key again to "
                            "release it. MIDI and QWERTY remain momentary.");
    synth.latch.onClick = [this] {
        auto& latch = korvaneProcessor.getKeyboardLatch();
        {
            // The lock covers the mode change and the release as one step, so no other code that
            // takes this lock can find latching off with latched notes still held. The inner scope
            // ends before refreshStatusStrip, which keeps interface work outside the lock.
            const juce::ScopedLock guard (latch.getLock());
            latch.setLatchMode (synth.latch.getToggleState());
            if (! synth.latch.getToggleState())
                latch.releaseAll();
        }
        refreshStatusStrip();
    };
    synthPage.addAndMakeVisible (synth.latch);
    synth.release.setComponentID ("synth.keyboard.release");
    synth.release.setTooltip ("Release all on-screen latched notes. LATCH stays enabled; other MIDI notes and effect "
                              "tails are preserved.");
    // Only the held notes are let go here. The latch mode and the button's toggle state are left
    // alone, so the next click on a key latches again.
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
    synth.keyboardStatus.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    // Neither the label nor its children take mouse clicks; it only displays text.
    synth.keyboardStatus.setInterceptsMouseClicks (false, false);
    // Its text is composed from translated pieces around the held-note count.
    synth.keyboardStatus.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    synthPage.addAndMakeVisible (synth.keyboardStatus);
    refreshKeyboardStatus();

    // The table's bindings are those of pair A/B and filter 1, the initial
    // selection; only the overlays' targets are named here.
    for (int n = 0; n < SynthPageControls::numDials; ++n)
        if (const auto target = initialModulationTarget (n); target.destination > 0)
        {
            // Reached only for destinations above 0. Dials without a target get neither property
            // at this stage.
            synth.dials[(size_t) n].getProperties().set ("modDestination", target.destination);
            synth.dials[(size_t) n].getProperties().set ("modTargetName", target.name);
        }
}

// Points the pair- and filter-dependent controls at the current selection. The steps build on each
// other: bindings first, then the enablement that depends on the chosen filter, then the
// modulation targets, and last the status strip and layout. Both selection boxes call this after
// updating their member, so the selection must be stored before the call.
void KorvaneAudioProcessorEditor::bindSelectedOscillatorControls()
{
    using namespace kvane::editor::synthpage;
    auto& tree = korvaneProcessor.getParameterTree();
    // Only the dials listed by selectedBindings are touched; the others keep the binding they had
    // from setup.
    for (const auto& b : selectedBindings (selectedOscillatorPair, selectedFilter))
        rebindDial (tree, synth.dials[(size_t) b.dial], synth.bindings[(size_t) b.dial], b.parameterId, b.destination,
                    b.targetName);

    auto& legacyType = synth.choiceBindings[SynthPageControls::legacyTypeChoice];
    // Released before the new one is made, so the box is never attached to filterMode and
    // filter2Mode at once.
    legacyType.reset();
    legacyType = kvane::ui::attachComboBox (tree, selectedFilter == 0 ? "filterMode" : "filter2Mode",
                                            synth.choices[SynthPageControls::legacyTypeChoice]);

    updateFilterModeControls();
    // With the filter's enablement current, the rebound dials are the
    // quick-modulation targets now.
    retargetQuickModulation();
    refreshStatusStrip();
    // The section frames take the pair and filter as arguments in layoutSynthPage, so a new
    // selection needs a layout pass although no control changes size.
    resized();
    // The wavetable displays look up their oscillator when they draw, so repainting is all they
    // need to switch to the new pair.
    synthPage.repaint();
}

// Brings everything that depends on the selected filter's model or on scene control up to date. It
// derives its results from the parameter tree and selectedFilter, so it can be called repeatedly;
// setup, rebinding and the scene buttons of both pages use it.
void KorvaneAudioProcessorEditor::updateFilterModeControls()
{
    using namespace kvane::editor::synthpage;
    auto& tree = korvaneProcessor.getParameterTree();
    const auto summary = describeFilter (tree, selectedFilter);
    // The label is written only when the text differs, so repeated calls with nothing new leave it
    // untouched.
    if (synth.filterSummary.getText() != summary.text)
        synth.filterSummary.setText (summary.text, juce::dontSendNotification); // catalogue: model and response names, marked in SynthPageModel.cpp

    // A new filter needs a new binding, while a scene change on the same filter needs only a
    // refresh. Going from filter 1 to filter 2 compares index 0 with 1 and binds; the next call
    // finds 1 and 1 and refreshes.
    if (synth.sceneCutoff.getFilterIndex() != selectedFilter)
        synth.sceneCutoff.bind (korvaneProcessor, selectedFilter);
    else
        synth.sceneCutoff.refresh();
    auto& cutoff = synth.dials[SynthPageControls::cutoffDial];
    // The value passed is the condition for being usable, so a Formant model passes false. The
    // cutoff has this rule and the scene rule below under separate names, which lets either be
    // updated without replacing the other.
    enablement.setRule (cutoff, "formant", ! summary.formant);
    // Nor does the Formant model follow the key: its bands stand where the vowels put them.
    enablement.setRule (synth.dials[SynthPageControls::keyTrackDial], "formant", ! summary.formant);
    // Asked for the selected filter only, so a scene that holds filter 2's cutoff does not affect
    // this dial while filter 1 is being edited.
    enablement.setRule (cutoff, "sceneCutoff", ! kvane::isFilterCutoffSceneLocked (tree, selectedFilter));

    // The routing page's scene button calls only this method, so the routing controls have to be
    // refreshed from here.
    refreshRoutingFilterControls();

    auto& legacyType = synth.choices[SynthPageControls::legacyTypeChoice];
    // The box stays in place for V2 models but is marked unusable, and the tooltip then says where
    // the active response is edited.
    enablement.setRule (legacyType, "legacyModel", summary.legacy);
    legacyType.setTooltip (summary.legacy ? "Legacy filter response. Use CHARACTER for the full model settings."
                                          : "Inactive: this filter uses a V2 model. Use CHARACTER to edit its active response.");
}

// Places the controls at fixed coordinates, apart from the backdrop and the keyboard strip, which
// follow the page's size. The wavetable displays are dereferenced without a check, so
// setupMainPage must have created them first.
void KorvaneAudioProcessorEditor::layoutSynthPage()
{
    using namespace kvane::editor::synthpage;
    auto& background = pageBackgrounds[synthBackground];
    background.setBounds (synthPage.getLocalBounds());
    // Rebuilt on each pass because the frames depend on the selected pair and filter.
    background.setSections (sectionFrames (selectedOscillatorPair, selectedFilter));

    for (const auto& cell : dialCells())
        kvane::ui::layoutDialCell (synth.dials[(size_t) cell.index], synth.captions[(size_t) cell.index], cell.bounds);
    for (const auto& cell : choiceCells())
        kvane::ui::layoutChoiceCell (synth.choices[(size_t) cell.index], synth.choiceCaptions[(size_t) cell.index], cell.bounds);
    // The sub oscillator's two boxes say what they are in this section.
    synth.choiceCaptions[0].setText ("SUB WAVE", juce::dontSendNotification);
    synth.choiceCaptions[1].setText ("SUB OCTAVE", juce::dontSendNotification);

    sourceEnginesButton.setBounds (472, 75, 140, 24);
    synth.oscillatorPair.setBounds (622, 75, 154, 24);
    synth.wavetableDisplays[0]->setBounds (32, 112, 250, 172);
    synth.wavetableDisplays[1]->setBounds (822, 112, 250, 172);

    synth.noiseCaption.setBounds (714, 350, 160, 16);
    synth.noiseSelector.setBounds (714, 370, 160, 27);

    // The filter's header row runs from x 1032 to 1566. The scene button's space, 1236 to 1318,
    // stays reserved while the button is hidden, so its neighbours do not move when it appears.
    synth.filterSummary.setBounds (1032, 315, 190, 24);
    synth.sceneCutoff.setBounds (1236, 315, 82, 24);
    synth.filterCharacter.setBounds (1326, 315, 96, 24);
    synth.filterChoice.setBounds (1432, 315, 134, 24);

    synth.fixedVelocity.setBounds (974, 680, 296, 28);

    // The bottom strip keeps a 20 pixel margin on both sides. At a width of 1600 the keyboard is
    // 1560 wide, and the status text starts at 220 with a width of 1360, so both end at 1580.
    const int w = synthPage.getWidth();
    synth.keyboard.setBounds (20, 780, w - 40, 90);
    synth.latch.setBounds (20, 880, 84, 26);
    synth.release.setBounds (112, 880, 96, 26);
    synth.keyboardStatus.setBounds (220, 880, w - 240, 26);
}

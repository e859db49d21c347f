// The ROUTING page ("VECTOR / ROUTING"): filter 2 and the stereo character of
// both filters, oscillator-to-filter routes, cross modulation, the engine's
// quality, the vector position and the global vector motion.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/PageBuilding.h"
#include "editor/UndoSteps.h"
#include "editor/pages/RoutingPageModel.h"

#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"

namespace
{
// This page's entry in the editor's page backgrounds.
constexpr int routingBackground = 2;
} // namespace

// Builds the dials and choice boxes from dialTable and choiceTable. A row's position is the
// control's index in RoutingPageControls, and the tooltips below and the layout cells use the same
// numbers, so moving a row means moving all of these with it.
void KorvaneAudioProcessorEditor::setupRoutingPage()
{
    using namespace kvane::editor::routingpage;
    auto& tree = korvaneProcessor.getParameterTree();
    auto& background = pageBackgrounds[routingBackground];
    background.setHeading ("VECTOR / ROUTING",
                           "Filter 2, oscillator-to-filter routing, cross-modulation, Rizovi Dire position and global Vector Motion.");
    background.repaint();
    routingPage.addAndMakeVisible (background);

    // Shows itself while a scene drives filter 2's cutoff.
    routing.sceneCutoff.setComponentID ("detail.routing.sceneCutoff");
    routingPage.addChildComponent (routing.sceneCutoff);
    // Filters count from 0 here, so 1 is filter 2, as in the lock check of
    // refreshRoutingFilterControls.
    routing.sceneCutoff.bind (korvaneProcessor, 1);
    routing.sceneCutoff.onSceneModeChanged = [this] {
        updateFilterModeControls();
        refreshStatusStrip();
    };

    for (int i = 0; i < RoutingPageControls::numDials; ++i)
    {
        const auto& row = dialTable[(size_t) i];
        auto& dial = routing.dials[(size_t) i];
        // catalogue: the captions are marked in the dial table
        kvane::ui::setupRotaryControl (&tree, routingPage, dial, routing.captions[(size_t) i], row.caption, row.suffix);
        routing.bindings[(size_t) i] = kvane::ui::attachParameterSlider (tree, row.parameterId, dial);
        // A row without a target name gets neither property, so nothing marks its dial as a
        // modulation target.
        if (row.targetName != nullptr)
        {
            // What a quick-modulation overlay on this dial targets.
            dial.getProperties().set ("modDestination", row.destination);
            dial.getProperties().set ("modTargetName", juce::String (row.targetName));
        }
    }
    // refreshRoutingFilterControls switches this dial off while a scene holds the cutoff;
    // registering the caption ties it to the dial's state.
    enablement.addCaption (routing.dials[RoutingPageControls::cutoffDial], routing.captions[RoutingPageControls::cutoffDial]);

    for (int j = 0; j < RoutingPageControls::numChoices; ++j)
    {
        const auto& row = choiceTable[(size_t) j];
        juce::StringArray items;
        // A row's item array has a fixed length, and unused places are null, so those are skipped.
        for (const auto* item : row.items)
            if (item != nullptr)
                items.add (item);
        // catalogue: the captions are marked in the choice table
        kvane::ui::setupChoiceControl (routingPage, routing.choices[(size_t) j], routing.choiceCaptions[(size_t) j], row.caption, items);
        routing.choiceBindings[(size_t) j] = kvane::ui::attachComboBox (tree, row.parameterId, routing.choices[(size_t) j]);
    }

    // QUALITY goes through the processor, which writes the preset's quality
    // or, while one is forced for the instance, the forced one; so the box
    // keeps no binding.
    auto& quality = routing.choices[RoutingPageControls::qualityChoice];
    quality.setComponentID ("routing.engineQuality");
    routing.choiceCaptions[RoutingPageControls::qualityChoice].setComponentID ("routing.engineQuality.label");
    // The loop has bound this box like the others. Dropping the binding before the handler is set
    // leaves onChange as the one path by which a choice is written.
    routing.choiceBindings[RoutingPageControls::qualityChoice].reset();
    quality.onChange = [this] {
        // Ids 1 to 3 become modes 0 to 2. No selection is id 0, gives -1 and writes nothing.
        const int choice = routing.choices[RoutingPageControls::qualityChoice].getSelectedId() - 1;
        if (choice < 0)
            return;
        {
            // The block closes the undo step before the two refreshes, so it covers the quality
            // write alone.
            kvane::editor::UndoStep step (korvaneProcessor.getParameterTree(), korvaneProcessor.getUndoManager(), "Quality");
            korvaneProcessor.setQualityMode (choice);
        }
        refreshStatusStrip();
        refreshQualityControl();
    };
    // Without a binding nothing else has given the box its first selection.
    refreshQualityControl();

    routing.choices[0].setTooltip ("Response used when Filter 2 is set to Legacy. Select the active model and response on "
                                   "HOME or CHARACTER.");
    routing.choices[14].setTooltip ("Split gives every source one path only. Existing BOTH routes are preserved in the preset "
                                    "but resolve safely to Filter 1 while Split is active.");
    routing.choices[15].setTooltip ("Strict Chain passes one filter into the other. Legacy Inject also retains each filter's "
                                    "direct oscillator inputs.");
    // Dials 15, 16 and 17 get the component ids routing.stereo.0, .1 and .2.
    for (int i = 0; i < 3; ++i)
        routing.dials[(size_t) (15 + i)].setComponentID ("routing.stereo." + juce::String (i));
    routing.dials[15].setTooltip ("Opposing filter pan in Parallel or Split: positive sends F1 left and F2 right; negative "
                                  "reverses them. Direct sources stay unchanged. Disabled in Serial.");
    routing.dials[16].setTooltip ("Filter 1 cutoff separation in semitones. Positive: L lower, R higher, symmetrically around "
                                  "Cutoff. Works in every routing mode.");
    routing.dials[17].setTooltip ("Filter 2 cutoff separation in semitones. Positive: L lower, R higher. Drag a modulation "
                                  "source here to animate it.");
    routing.dials[14].setTooltip ("Filter branch balance. 50% preserves the legacy Parallel sum; move toward either edge to "
                                  "fade the opposite filtered branch. Dry/direct sources are unaffected.");
}

// Stands in for the missing binding by pulling the quality from the processor. An override of 0 or
// more means a quality is forced, which changes the caption and the tooltip; a negative one means
// the preset decides.
void KorvaneAudioProcessorEditor::refreshQualityControl()
{
    const int forced = korvaneProcessor.getEngineQualityOverride();
    auto& quality = routing.choices[RoutingPageControls::qualityChoice];
    // The effective mode is limited to 0 to 2 and moved up by 1 to the item id: mode 2 selects id
    // 3, and so would an out-of-range 5.
    const int id = juce::jlimit (0, 2, korvaneProcessor.getEffectiveQualityMode()) + 1;
    // Set silently, because a notification would run onChange and write the value just read back
    // as if the user had chosen it.
    if (quality.getSelectedId() != id)
        quality.setSelectedId (id, juce::dontSendNotification);
    auto& caption = routing.choiceCaptions[RoutingPageControls::qualityChoice];
    const juce::String text = forced >= 0 ? "QUALITY / FORCE" : "QUALITY";
    if (caption.getText() != text)
        caption.setText (forced >= 0 ? "QUALITY / FORCE" : "QUALITY", juce::dontSendNotification);
    quality.setTooltip (forced >= 0 ? "Forced for all presets in this instance. This selector changes the quality override. "
                                      "Tools > Engine quality > Use preset quality restores each preset's setting. Saved "
                                      "with the project."
                                    : "Quality saved in the current preset. Tools > Engine quality can force ECO, NORMAL or "
                                      "HIGH across all presets in this instance.");
}

void KorvaneAudioProcessorEditor::refreshRoutingFilterControls()
{
    // Filter 2's cutoff dial here gives way to a scene that holds it, as the
    // SYNTH page's does for the selected filter.
    routing.sceneCutoff.refresh();
    // The rule is true while the dial may be used, hence the negated lock. It carries a name of
    // its own, "sceneCutoff", so calling this again updates the same rule.
    enablement.setRule (routing.dials[RoutingPageControls::cutoffDial], "sceneCutoff",
                        ! kvane::isFilterCutoffSceneLocked (korvaneProcessor.getParameterTree(), 1));
    // Refreshed here as well, because a preset or an override can change the quality without going
    // through the box.
    refreshQualityControl();
}

// Uses the same index as the setup tables: each cell names the control it places, so the order of
// the cell lists does not matter.
void KorvaneAudioProcessorEditor::layoutRoutingPage()
{
    using namespace kvane::editor::routingpage;
    auto& background = pageBackgrounds[routingBackground];
    background.setBounds (routingPage.getLocalBounds());
    background.setSections (sectionFrames());

    routing.sceneCutoff.setBounds (416, 75, 90, 24);
    for (const auto& cell : dialCells())
        kvane::ui::layoutDialCell (routing.dials[(size_t) cell.index], routing.captions[(size_t) cell.index], cell.bounds);
    for (const auto& cell : choiceCells())
        kvane::ui::layoutChoiceCell (routing.choices[(size_t) cell.index], routing.choiceCaptions[(size_t) cell.index], cell.bounds);
    // The engine row gives caption and box a rectangle each, so they are placed directly and not
    // split from one cell by layoutChoiceCell.
    for (const auto& row : engineRowChoices())
    {
        routing.choiceCaptions[(size_t) row.index].setBounds (row.caption);
        routing.choices[(size_t) row.index].setBounds (row.box);
    }
}

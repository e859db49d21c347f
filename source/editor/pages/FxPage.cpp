// The FX RACK page: building it and laying it out. Rebuilding, commands,
// the slot editor and the effect menus are under pages/fx.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/PageBuilding.h"
#include "editor/pages/fx/FxPageLayout.h"
#include "editor/pages/fx/FxRackQueries.h"
#include "editor/pages/fx/FxSlotEditorTable.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/FxTypeNames.h"
#include "ui/ParameterBinding.h"
#include "ui/Translate.h"

using kvane::ui::translatable;

namespace
{
// This page's entry in the editor's page backgrounds.
constexpr int fxBackground = 4;

// One box of the fixed chain. onOff picks its items: Off and On, or the four distortion shapes,
// which only the MODE row uses.
struct LegacyChoice
{
    const char* caption;
    const char* parameterId;
    bool onOff;
};
// layoutFxPage places these boxes by row number, for example 3 for PHASER and 5 for REVERB, so a
// row moved here would appear in another effect's frame.
constexpr LegacyChoice legacyChoiceRows[] {
    { translatable ("DIST"), "fxDistEnabled", true },     { translatable ("MODE"), "fxDistMode", false },
    { translatable ("CHORUS"), "fxChorusEnabled", true }, { translatable ("PHASER"), "fxPhaserEnabled", true },
    { translatable ("DELAY"), "fxDelayEnabled", true },   { translatable ("REVERB"), "fxReverbEnabled", true },
};

struct LegacyDial
{
    const char* caption;
    const char* suffix;
    const char* parameterId;
};
// The rows are grouped by effect, and layoutFxPage relies on where each group starts: distortion 0
// to 2, chorus 3 to 7, phaser 8 to 11, delay 12 to 17, reverb 18 to 22. A dial added to one group
// shifts the start of every later one.
constexpr LegacyDial legacyDialRows[] {
    { translatable ("DRIVE"), " dB", "fxDistDriveDb" },          { translatable ("MIX"), " %", "fxDistMix" },
    { translatable ("OUTPUT"), " dB", "fxDistOutputDb" },        { translatable ("RATE"), " Hz", "fxChorusRateHz" },
    { translatable ("DEPTH"), " ms", "fxChorusDepthMs" },        { translatable ("DELAY"), " ms", "fxChorusDelayMs" },
    { translatable ("FEEDBACK"), " %", "fxChorusFeedback" },     { translatable ("MIX"), " %", "fxChorusMix" },
    { translatable ("RATE"), " Hz", "fxPhaserRateHz" },          { translatable ("DEPTH"), " %", "fxPhaserDepth" },
    { translatable ("FEEDBACK"), " %", "fxPhaserFeedback" },     { translatable ("MIX"), " %", "fxPhaserMix" },
    { translatable ("TIME L"), " ms", "fxDelayTimeLeftMs" },     { translatable ("TIME R"), " ms", "fxDelayTimeRightMs" },
    { translatable ("FEEDBACK"), " %", "fxDelayFeedback" },      { translatable ("CROSS"), " %", "fxDelayCrossFeedback" },
    { translatable ("LOWPASS"), " Hz", "fxDelayLowpassHz" },     { translatable ("MIX"), " %", "fxDelayMix" },
    { translatable ("SIZE"), " %", "fxReverbSize" },             { translatable ("DAMPING"), " %", "fxReverbDamping" },
    { translatable ("WIDTH"), " %", "fxReverbWidth" },           { translatable ("PREDELAY"), " ms", "fxReverbPreDelayMs" },
    { translatable ("MIX"), " %", "fxReverbMix" },
};

// The captions, suffixes and parameter names share one index, so the three arrays must keep the
// same order and length.
constexpr const char* slotDialCaptions[] { translatable ("INPUT"), translatable ("OUTPUT"), translatable ("MIX") };
constexpr const char* slotDialSuffixes[] { " dB", " dB", " %" };
constexpr const char* slotDialNames[] { "InputDb", "OutputDb", "Mix" };
constexpr const char* levelCaptions[] { translatable ("SEND"), translatable ("RETURN"), translatable ("DRY") };
constexpr const char* levelIds[] { "fxSendDb", "fxReturnDb", "fxDryDb" };
// In the order of the command numbers in FxPageControls, because setup gives text c to button c
// while the click handlers are set by name. A text out of order would label a button with another
// command's name.
constexpr const char* commandTexts[] { translatable ("MOVE EARLIER"), translatable ("MOVE LATER"), translatable ("COPY"),
                                       translatable ("PASTE"),        translatable ("RESET SLOT"), translatable ("REMOVE"),
                                       translatable ("+ ADD EFFECT"), translatable ("IMPORT LEGACY"), translatable ("CLEAR RACK") };

// Slots count from 0 in the code but from 1 in parameter names: slotId (0, "Mix") gives
// "fxSlot1Mix".
juce::String slotId (int slot, const char* name) { return "fxSlot" + juce::String (slot + 1) + name; }
} // namespace

// Builds every control of both rack modes once, whichever mode is active; later changes only
// rebuild the slot editor or lay the page out again. The order matters towards the end: the shared
// slot editor controls and all panels have to exist before the first rebuild.
void KorvaneAudioProcessorEditor::setupFxPage()
{
    auto& tree = korvaneProcessor.getParameterTree();
    pageBackgrounds[fxBackground].setHeading ("FX RACK", "Build an effects chain, edit each processor and arrange its position in the signal path.");
    fxPage.addAndMakeVisible (pageBackgrounds[fxBackground]);

    // The fixed legacy chain.
    for (int i = 0; i < FxPageControls::numLegacyChoices; ++i)
    {
        const auto& row = legacyChoiceRows[i];
        const juce::StringArray items = row.onOff ? juce::StringArray { translatable ("Off"), translatable ("On") }
                                                  : juce::StringArray { translatable ("Soft Clip"), translatable ("Tanh"),
                                                                        translatable ("Asymmetric"), translatable ("Fold") };
        // catalogue: legacyChoiceRows is marked where it is defined
        kvane::ui::setupChoiceControl (fxPage, fx.legacyChoices[(size_t) i], fx.legacyChoiceCaptions[(size_t) i], row.caption, items);
        fx.legacyBindings[(size_t) i] = kvane::ui::attachComboBox (tree, row.parameterId, fx.legacyChoices[(size_t) i]);
    }
    for (int i = 0; i < FxPageControls::numLegacyDials; ++i)
    {
        const auto& row = legacyDialRows[i];
        // catalogue: legacyDialRows is marked where it is defined
        kvane::ui::setupRotaryControl (&tree, fxPage, fx.legacyDials[(size_t) i], fx.legacyDialCaptions[(size_t) i], row.caption, row.suffix);
        // Choices and dials share one array of bindings, dials after choices. With six choices,
        // dial 0 is stored at 6; without the offset it would replace the binding of choice 0.
        fx.legacyBindings[(size_t) (FxPageControls::numLegacyChoices + i)] =
            kvane::ui::attachParameterSlider (tree, row.parameterId, fx.legacyDials[(size_t) i]);
    }

    // Rack mode; a change of it (user, host or preset) rebuilds and lays out.
    kvane::ui::setupChoiceControl (fxPage, fx.rackMode, fx.rackModeCaption, "RACK MODE", { translatable ("LEGACY FIXED"), translatable ("16 SLOT RACK") });
    fx.rackMode.setComponentID ("fx.rackMode");
    fx.rackMode.setTooltip ("Legacy uses the original fixed effects chain. 16 Slot Rack lets you choose each processor and its position.");
    fx.rackModeBinding = kvane::ui::attachComboBox (tree, "fxRackMode", fx.rackMode);
    // Set after the binding, so that a value put into the box while attaching cannot start a
    // rebuild before the rows and panels below exist.
    fx.rackMode.onChange = [this] {
        rebuildFxSlotEditor();
        resized();
    };

    // Routing and its levels.
    kvane::ui::setupChoiceControl (fxPage, fx.routing, fx.routingCaption, "ROUTING", { translatable ("LINEAR"), translatable ("PARALLEL A/B"), translatable ("SEND / RETURN") });
    fx.routing.setComponentID ("fx.routing");
    fx.routing.setTooltip ("Linear preserves the classic single chain. Parallel splits the rack input into branches A and B; each stable slot keeps its own branch identity.");
    for (int i = 0; i < 3; ++i)
    {
        auto& dial = fx.levelDials[(size_t) i];
        // catalogue: levelCaptions is marked where it is defined
        kvane::ui::setupRotaryControl (&tree, fxPage, dial, fx.levelCaptions[(size_t) i], levelCaptions[i], " dB");
        // The parameter's ID doubles as the dial's component ID.
        dial.setComponentID (levelIds[i]);
        fx.levelBindings[(size_t) i] = kvane::ui::attachParameterSlider (tree, levelIds[i], dial);
    }
    // The routing has no parameter binding: it is read from the processor here and sent back
    // through changeFxRouting. Item IDs start at 1, since 0 means no selection in a combo box, so
    // topology 1 is item 2, PARALLEL A/B. Filling the box sends no notification, so opening the
    // page does not count as a routing change.
    fx.routing.setSelectedId (korvaneProcessor.getFxRoutingTopology() + 1, juce::dontSendNotification);
    fx.routing.onChange = [this] { changeFxRouting (fx.routing.getSelectedId() - 1); };

    kvane::ui::setupRotaryControl (&tree, fxPage, fx.parallelMix, fx.parallelMixCaption, "A / B MIX", " % B");
    fx.parallelMix.setTooltip ("Parallel output crossfade: 0% = branch A only, 50% = equal A/B blend, 100% = branch B only. An empty branch is a dry path.");
    fx.parallelMixBinding = kvane::ui::attachParameterSlider (tree, "fxRackParallelMix", fx.parallelMix);

    fx.summary.setComponentID ("fx.summary");
    fx.summary.setJustificationType (juce::Justification::centredLeft);
    fx.summary.setFont (juce::Font (13.0f));
    // Positions and arrows; its one word is translated where it is made.
    fx.summary.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    fx.summary.setTooltip ("Numbers follow the rack positions. Each branch processes its rows from top to bottom. Empty branches pass dry audio; bypassed effects keep their place. Dragging keeps each effect's A/B assignment.");
    fxPage.addAndMakeVisible (fx.summary);

    fx.chainViewport.setComponentID ("fx.chain.viewport");
    // The false leaves ownership of chainContent with fx. Otherwise the viewport would delete a
    // component that it did not allocate.
    fx.chainViewport.setViewedComponent (&fx.chainContent, false);
    fx.chainViewport.setScrollBarsShown (true, false);
    fx.chainViewport.setScrollBarThickness (12);
    fxPage.addAndMakeVisible (fx.chainViewport);

    // Every stable slot's row and dials, whether or not it holds an effect.
    for (int s = 0; s < 16; ++s)
    {
        const auto n = juce::String (s + 1);
        auto& row = fx.rows[(size_t) s];
        row = std::make_unique<KorvaneFxSlotRow> (s, [this] (int source, int target, bool after) { handleFxRowDrop (source, target, after); });
        row->setComponentID ("fx.row." + n);
        row->compact = true;
        row->getProperties().set (kvane::ui::props::fxRow, true);
        // The slot number is captured by value, because the loop variable is gone by the time a
        // click arrives.
        row->onClick = [this, s] { selectFxSlot (s); };
        // Added hidden, as most slots may be empty; layoutFxPage gives bounds only to rows whose
        // slot is in the active chain.
        fx.chainContent.addChildComponent (*row);

        auto& power = fx.powerButtons[(size_t) s];
        power.setComponentID ("fx.power." + n);
        power.setToggleable (true); // on while the slot runs; a click asks the slot
        power.setClickingTogglesState (false);
        power.getProperties().set (kvane::ui::props::power, true);
        power.onClick = [this, s] { toggleFxSlotPower (s); };
        kvane::ui::tagParameterButton (power, slotId (s, "Enabled"));
        row->addAndMakeVisible (power);

        auto& replace = fx.replaceButtons[(size_t) s];
        replace.setComponentID ("fx.replace." + n);
        replace.setButtonText ("REPLACE");
        replace.setTooltip ("Choose another effect type. This slot keeps its parameter banks, position and branch.");
        replace.onClick = [this, s] { showFxReplaceMenu (s); };
        row->addAndMakeVisible (replace);

        auto& branch = fx.branchChoices[(size_t) s];
        // The box is a child of its row, so it moves and scrolls with it.
        kvane::ui::setupChoiceControl (*row, branch, fx.branchCaptions[(size_t) s], "BRANCH", { "A", "B", translatable ("POST") });
        branch.setComponentID ("fx.branch." + n);
        branch.setTooltip ("Parallel routing branch for this stable slot. Branch identity follows the slot when the chain is reordered.");
        // Item IDs 1 to 3 become branches 0 for A, 1 for B and 2 for POST.
        branch.onChange = [this, s] { changeFxSlotBranch (s, fx.branchChoices[(size_t) s].getSelectedId() - 1); };
        // The caption stays on the page and is never shown.
        fxPage.addChildComponent (fx.branchCaptions[(size_t) s]);

        for (int i = 0; i < 3; ++i)
        {
            // Three dials per slot in one flat array: OUTPUT of slot 4 is at 3 * 4 + 1 = 13. They
            // are children of the page and not of the row, because layoutFxPage shows the selected
            // slot's three in the editor area.
            const auto k = (size_t) (3 * s + i);
            // catalogue: slotDialCaptions is marked where it is defined
            kvane::ui::setupRotaryControl (&tree, fxPage, fx.slotDials[k], fx.slotDialCaptions[k], slotDialCaptions[i], slotDialSuffixes[i]);
            fx.slotDialBindings[k] = kvane::ui::attachParameterSlider (tree, slotId (s, slotDialNames[i]), fx.slotDials[k]);
        }
    }

    for (int c = 0; c < FxPageControls::numCommands; ++c)
    {
        auto& button = fx.commands[(size_t) c];
        button.setButtonText (commandTexts[c]); // catalogue: commandTexts is marked where it is defined
        fxPage.addAndMakeVisible (button);
    }
    auto& add = fx.commands[FxPageControls::addEffect];
    add.getProperties().set (kvane::ui::props::accentRole, 0);
    add.setTooltip ("Add an effect to the end of the active FX chain.");
    add.onClick = [this] { showFxAddEffectMenu(); };
    // The target is worked out at click time from the slot's current position, so position 3 asks
    // for 2, and MOVE LATER asks for 4. A slot that is not in the chain has a negative position
    // and is treated as if it were first.
    fx.commands[FxPageControls::moveEarlier].onClick = [this] { moveFxSlot (fx.selectedFxSlot, juce::jmax (0, kvane::editor::fx::activeFxPosition (korvaneProcessor, fx.selectedFxSlot)) - 1); };
    fx.commands[FxPageControls::moveLater].onClick = [this] { moveFxSlot (fx.selectedFxSlot, juce::jmax (0, kvane::editor::fx::activeFxPosition (korvaneProcessor, fx.selectedFxSlot)) + 1); };
    // The remaining commands share one entry point and differ only in the number they pass.
    fx.commands[FxPageControls::copy].onClick = [this] { runFxCommand (FxPageControls::copy); };
    fx.commands[FxPageControls::paste].onClick = [this] { runFxCommand (FxPageControls::paste); };
    fx.commands[FxPageControls::resetSlot].onClick = [this] { runFxCommand (FxPageControls::resetSlot); };
    fx.commands[FxPageControls::remove].onClick = [this] { runFxCommand (FxPageControls::remove); };
    fx.commands[FxPageControls::importLegacy].onClick = [this] { runFxCommand (FxPageControls::importLegacy); };
    fx.commands[FxPageControls::clearRack].onClick = [this] { runFxCommand (FxPageControls::clearRack); };

    fx.status.setJustificationType (juce::Justification::centredLeft);
    fx.status.setComponentID ("fx.status");
    // Its texts are translated where they are made.
    fx.status.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    fxPage.addAndMakeVisible (fx.status);

    fx.signalFlow = std::make_unique<KorvaneModuleVisual> (korvaneProcessor, KorvaneModuleVisual::fxFlow, 0);
    fxPage.addChildComponent (*fx.signalFlow);
    fx.signalFlowButton.setButtonText ("SIGNAL FLOW");
    fx.signalFlowButton.setComponentID ("fx.signalFlow");
    // Unlike the power buttons, this one flips its own state on a click, and does so before
    // onClick runs, so the rebuild already sees the new state.
    fx.signalFlowButton.setClickingTogglesState (true);
    fx.signalFlowButton.setTooltip ("Inspect the current linear or parallel A/B and post FX path. Numbers match the chain positions; bypassed effects keep their place.");
    fx.signalFlowButton.onClick = [this] { rebuildFxSlotEditor(); };
    fxPage.addAndMakeVisible (fx.signalFlowButton);

    fx.telemetry = std::make_unique<KorvaneFxTelemetryPanel>();
    // Clicks pass through the panel and its children to whatever lies beneath.
    fx.telemetry->setInterceptsMouseClicks (false, false);
    fxPage.addAndMakeVisible (*fx.telemetry);

    // The menu receives a function instead of a number, so it reads the slot selected at the time
    // it asks, not the one selected during setup.
    fx.presets = std::make_unique<kvane::editor::fx::FxPresetsMenu> (korvaneProcessor, fxPage, [this] { return fx.selectedFxSlot; });
    fx.performance = std::make_unique<FxPerformancePanel> (korvaneProcessor);
    // signalFlow must already be a child of the page for its index to be found. The order matters
    // because layoutFxPage lets the two overlap: both end at 773, with the visual starting at 692.
    fxPage.addChildComponent (*fx.performance, fxPage.getIndexOfChildComponent (fx.signalFlow.get())); // under SIGNAL FLOW's visual

    setupFxSlotEditorControls();
    // Comes last, since it works on the controls created above and in setupFxSlotEditorControls.
    rebuildFxSlotEditor();
}

// Creates one set of controls that serves whichever slot is selected, in contrast to the level
// dials, which exist once per slot. No parameter is attached here, and PARAM, OPTION and \"-\" are
// only placeholders. layoutFxPage later places as many of them as the selected slot's kind uses.
void KorvaneAudioProcessorEditor::setupFxSlotEditorControls()
{
    auto& tree = korvaneProcessor.getParameterTree();
    kvane::ui::setupChoiceControl (fxPage, fx.mode, fx.modeCaption, "MODE",
                                   { translatable ("Soft Clip"), translatable ("Tanh"), translatable ("Asymmetric"), translatable ("Fold") });
    fx.mode.setComponentID ("fx.bank.mode");
    fx.mode.setTooltip ("Type-specific option stored in the selected stable FX slot.");
    // The dials an extended kind's mode does not read are disabled with it.
    fx.mode.onChange = [this] { updateFxTempoSyncControls(); };
    for (int k = 0; k < 3; ++k)
    {
        auto& option = fx.options[(size_t) k];
        kvane::ui::setupChoiceControl (fxPage, option, fx.optionCaptions[(size_t) k], "OPTION", { "-" });
        option.setComponentID ("fx.bank.aux." + juce::String (k + 1));
        option.setTooltip ("Type-specific option stored in the selected stable FX slot.");
        // An option can decide which dials apply just as the mode can, so it runs the same update.
        option.onChange = [this] { updateFxTempoSyncControls(); };
    }
    for (int k = 0; k < 16; ++k)
    {
        kvane::ui::setupRotaryControl (&tree, fxPage, fx.params[(size_t) k], fx.paramCaptions[(size_t) k], "PARAM", {});
        fx.params[(size_t) k].setComponentID ("fx.bank.value." + juce::String (k + 1));
        // The property counts from 0 while the component ID counts from 1: the first dial has
        // bankControl 0 and the ID \"fx.bank.value.1\".
        fx.params[(size_t) k].getProperties().set ("bankControl", k);
    }
    // The captions are not the enablement's: updateFxTempoSyncControls dims
    // them by alpha from the controls' verdict, so they are dimmed once.
}

// Places the controls of the active rack mode from the processor's current chain and the selected
// slot, so it has to run again when the mode, routing, chain or selection changes. It needs
// setupFxPage to have run, because it dereferences the rows and panels created there. Apart from
// the performance panel it sets bounds and not visibility.
void KorvaneAudioProcessorEditor::layoutFxPage()
{
    namespace fxl = kvane::editor::fx;
    using kvane::ui::layoutChoiceCell;
    using kvane::ui::layoutDialCell;

    pageBackgrounds[fxBackground].setBounds (fxPage.getLocalBounds());
    fx.rackModeCaption.setBounds (1288, 4, 274, 18);
    fx.rackMode.setBounds (1288, 24, 274, 28);

    // Item 2 is 16 SLOT RACK. With anything else selected, an empty box included, the fixed chain
    // is laid out.
    const bool rack = fx.rackMode.getSelectedId() == 2;
    // The clamp keeps every index made from the selection in range; the highest is 3 * 15 + 2 =
    // 47, the last slot dial.
    const int selected = juce::jlimit (0, 15, fx.selectedFxSlot);
    const int kind = korvaneProcessor.getFxSlotKind (selected);
    std::vector<KorvanePageBackground::SectionFrame> frames;
    // The rack's frames take their accent from the selected slot's effect family, so selecting an
    // effect of another family changes the frames too. The loop copies field by field because the
    // layout's frames and the background's are different types.
    for (const auto& f : rack ? fxl::rackFrames (kvane::ui::getFxFamilyAccentIndex (kind)) : fxl::legacyFrames())
        frames.push_back ({ f.bounds, f.title, f.caption, f.accent, f.highlighted });
    pageBackgrounds[fxBackground].setSections (std::move (frames));
    // The pad shows the selected slot in rack mode while the rack has an effect.
    fx.performance->setVisible (rack && korvaneProcessor.getActiveFxSlotCount() > 0);
    fx.performance->setSlot (selected);
    // Kinds 5 and 14 get a panel 42 taller. It grows upwards: 575 + 198 and 617 + 156 both end at
    // 773, above the row of commands at 791.
    fx.performance->setBounds (kind == 5 || kind == 14 ? juce::Rectangle<int> (509, 575, 1047, 198) : juce::Rectangle<int> (509, 617, 1047, 156));

    if (! rack)
    {
        // The two helpers place a control together with its caption, so the rectangles below are
        // whole cells.
        auto choice = [this] (int i, fxl::Rect r) { layoutChoiceCell (fx.legacyChoices[(size_t) i], fx.legacyChoiceCaptions[(size_t) i], r); };
        auto dial = [this] (int i, fxl::Rect r) { layoutDialCell (fx.legacyDials[(size_t) i], fx.legacyDialCaptions[(size_t) i], r); };
        choice (0, { 34, 120, 130, 92 });
        choice (1, { 170, 120, 170, 92 });
        for (int i = 0; i < 3; ++i)
            dial (i, { 40 + 150 * i, 206, 150, 96 });
        choice (2, { 546, 120, 135, 92 });
        // The chorus dials, rows 3 to 7. Five cells of 170 starting at 698 end at 1548.
        for (int i = 0; i < 5; ++i)
            dial (3 + i, { 698 + 170 * i, 124, 170, 170 });
        // Phaser and delay have their switch to the left of the dials, so caption and box are
        // placed by hand in a narrow column instead of as a cell.
        fx.legacyChoiceCaptions[3].setBounds (44, 379, 114, 18);
        fx.legacyChoices[3].setBounds (44, 401, 114, 28);
        for (int i = 0; i < 4; ++i)
            dial (8 + i, { 175 + 120 * i, 381, 120, 166 });
        fx.legacyChoiceCaptions[4].setBounds (704, 379, 114, 18);
        fx.legacyChoices[4].setBounds (704, 401, 114, 28);
        // The delay has six dials, so its cells are 118 wide: they run from 836 to 1544.
        for (int i = 0; i < 6; ++i)
            dial (12 + i, { 836 + 118 * i, 381, 118, 166 });
        choice (5, { 42, 642, 160, 96 });
        for (int i = 0; i < 5; ++i)
            dial (18 + i, { 250 + 250 * i, 630, 250, 190 });
        // Everything below belongs to the rack; in legacy mode those controls keep the bounds they
        // last had.
        return;
    }

    layoutChoiceCell (fx.routing, fx.routingCaption, { 30, 108, 215, 82 });
    // Topology 1 is PARALLEL A/B, the only one in which the crossfade gets a place.
    if (korvaneProcessor.getFxRoutingTopology() == 1)
        layoutDialCell (fx.parallelMix, fx.parallelMixCaption, { 270, 104, 180, 90 });
    // Placed in every topology. The cells start at 164 while the crossfade's reaches down to 194,
    // so showing both at once would draw one over the other.
    for (int i = 0; i < 3; ++i)
        layoutDialCell (fx.levelDials[(size_t) i], fx.levelCaptions[(size_t) i], { 28 + 145 * i, 164, 135, 76 });
    fx.summary.setBounds (36, 240, 423, 44);
    fx.chainViewport.setBounds (32, 288, 431, 437);

    const int active = korvaneProcessor.getActiveFxSlotCount();
    // Read after the viewport got its bounds, because the visible width and height follow from
    // them. The floor at 0 in the next step covers a viewport narrower than the 12 taken off.
    const int contentWidth = fx.chainViewport.getMaximumVisibleWidth() - 12;
    fx.chainContent.setSize (juce::jmax (0, contentWidth), fxl::chainContentHeight (fx.chainViewport.getMaximumVisibleHeight(), active));
    for (int p = 0; p < active; ++p)
    {
        // p is the place in the chain and s the slot found there. If slot 7 comes first, rows[7]
        // gets the top rectangle.
        const int s = korvaneProcessor.getActiveFxSlot (p);
        // A negative slot has no row, and using it would index outside the arrays.
        if (s < 0)
            continue;
        auto& row = *fx.rows[(size_t) s];
        row.setBounds (fxl::chainRow (p, fx.chainContent.getWidth()));
        // These bounds are relative to the row, since the three controls are its children, and so
        // they are the same for every position.
        fx.powerButtons[(size_t) s].setBounds (8, 8, 54, 34);
        fx.branchChoices[(size_t) s].setBounds (208, 8, 78, 34);
        fx.replaceButtons[(size_t) s].setBounds (294, 8, 78, 34);
    }

    fx.commands[FxPageControls::addEffect].setBounds (32, 737, 431, 36);
    fx.commands[FxPageControls::importLegacy].setBounds (32, 785, 205, 30);
    // Ends at 245 + 218 = 463, in line with the right edge of the ADD EFFECT button above.
    fx.commands[FxPageControls::clearRack].setBounds (245, 785, 218, 30);
    fx.signalFlowButton.setBounds (880, 35, 172, 21);
    fx.status.setBounds (509, 114, 1047, 30);

    // The slot editor is placed only for a slot that is in the chain. In an empty rack the
    // selection still names a slot, but its position is negative and its controls stay where they
    // were.
    if (kvane::editor::fx::activeFxPosition (korvaneProcessor, selected) >= 0)
    {
        for (int i = 0; i < 3; ++i)
        {
            const auto k = (size_t) (3 * selected + i);
            layoutDialCell (fx.slotDials[k], fx.slotDialCaptions[k], { 555 + 245 * i, 160, 210, 155 });
        }
        const auto controls = kvane::editor::fx::controlsForKind (kind);
        // The cells depend on the kind, on how many dials it has, and on whether it is a kind from
        // 14 up with a first option.
        const auto cells = fxl::slotEditorCells (kind, (int) controls.params.size(), controls.options[0].present && kind >= 14);
        // An empty rectangle means that this kind does not use the control, so its old bounds are
        // left alone.
        if (! cells.mode.isEmpty())
            layoutChoiceCell (fx.mode, fx.modeCaption, cells.mode);
        for (int k = 0; k < 3; ++k)
            if (! cells.options[(size_t) k].isEmpty())
                layoutChoiceCell (fx.options[(size_t) k], fx.optionCaptions[(size_t) k], cells.options[(size_t) k]);
        // Stops at the shorter of the two: the cells this kind needs, or the 16 dials that setup
        // created.
        for (size_t k = 0; k < cells.params.size() && k < 16; ++k)
            layoutDialCell (fx.params[k], fx.paramCaptions[k], cells.params[k]);
    }

    fx.signalFlow->setBounds (509, 692, 1047, 81);
    fx.telemetry->setBounds (1365, 182, 185, 110);
    // Commands 0 to 5, MOVE EARLIER to REMOVE, form one row from 513 to 1501. The other three act
    // on the whole rack and were placed by name under the chain.
    for (int i = 0; i < 6; ++i)
        fx.commands[(size_t) i].setBounds (513 + 166 * i, 791, 158, 32);
}

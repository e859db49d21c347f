// The FX RACK page brought up to date (after every edit and at every slow
// refresh), its status line and the rack commands.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/EditorVisibility.h"
#include "editor/FxSlotNumbers.h"
#include "editor/UndoSteps.h"
#include "editor/pages/fx/FxPageLayout.h"
#include "editor/pages/fx/FxRackQueries.h"
#include "editor/panels/fx/FxMetersShown.h"

#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/ComponentProperties.h"
#include "ui/FxTypeNames.h"
#include "ui/LiteralTexts.h"
#include "ui/Translate.h"

namespace
{
// A message reported at 10000 ms on the status clock holds the line until 13000 ms. No timer is
// started here: the steady text returns with the first rebuild after that.
constexpr double statusLifetimeMs = 3000.0;
// Indexed by branch 0 to 2, so a branch number is clamped before it is looked up here.
const char* const branchNames[] { "A", "B", kvane::ui::translatable ("POST") };
constexpr const char* powerOnTip = kvane::ui::translatable ("%1: on. Click to bypass.");
constexpr const char* powerOffTip = kvane::ui::translatable ("%1: bypassed. Click to enable.");

// Slots count from 0 but parameter ids from 1: slot 0 with "Enabled" gives "fxSlot1Enabled". The
// number is the slot's own, not its position in the rack.
juce::String slotId (int slot, const char* name) { return "fxSlot" + juce::String (slot + 1) + name; }

// The kind's name as its row shows it: a list of ours, translated.
juce::String shownKindName (int kind)
{
    return kvane::ui::translate (kvane::getFxTypeDisplayName (kind)); // catalogue: the effects' catalogue names
}
} // namespace

// Both the setting and the testing of the expiry read this clock. They must stay on the same one,
// or a message would vanish at once or never expire.
double KorvaneAudioProcessorEditor::fxStatusNow() const
{
    return statusClock != nullptr ? statusClock() : juce::Time::getMillisecondCounterHiRes();
}

void KorvaneAudioProcessorEditor::showFxStatus (const juce::String& text, bool isError)
{
    // The text, flag and expiry are kept so that a rebuild within the lifetime shows the message
    // again instead of the steady line. The label is also written directly below, because some
    // commands report without a rebuild.
    fx.statusText = text;
    fx.statusIsError = isError;
    fx.statusExpiryMs = fxStatusNow() + statusLifetimeMs;
    const auto& palette = lookAndFeel.getPalette();
    fx.status.setText (text, juce::dontSendNotification); // catalogue: translated by whoever reports it
    fx.status.setTooltip (text); // catalogue: the status itself
    fx.status.setColour (juce::Label::textColourId, isError ? palette.accent3 : palette.accent0);
}

// Brings the page in line with the processor in one pass, without keeping a copy of the rack. The
// order matters: the selection is repaired before anything depends on it, rows are hidden by slot
// before the active ones are filled in by position, and the layout comes last, once visibility is
// settled.
void KorvaneAudioProcessorEditor::rebuildFxSlotEditor()
{
    namespace fxl = kvane::editor::fx;
    auto& tree = korvaneProcessor.getParameterTree();

    // 1-2: mode, topology, selection repair.
    const bool rack = fx.rackMode.getSelectedId() == 2;
    fx.chainViewport.setVisible (rack);
    const int topology = korvaneProcessor.getFxRoutingTopology();
    const int active = korvaneProcessor.getActiveFxSlotCount();
    // Combo box ids start at 1 because 0 means no selection, so topology 0 is id 1. Without a
    // notification this refresh is not taken for a choice by the user.
    fx.routing.setSelectedId (topology + 1, juce::dontSendNotification);
    fx.selectedFxSlot = juce::jlimit (0, 15, fx.selectedFxSlot);
    // When the selected slot has been emptied, the selection goes to the first effect in the rack.
    // With no effect at all it stays where it is and the page shows its empty state.
    if (rack && active > 0 && korvaneProcessor.getFxSlotKind (fx.selectedFxSlot) <= 0)
        fx.selectedFxSlot = juce::jmax (0, korvaneProcessor.getActiveFxSlot (0));
    const int selected = fx.selectedFxSlot;
    const int selectedKind = korvaneProcessor.getFxSlotKind (selected);

    // 3: rows, branch choices and slot dials by slot.
    for (int s = 0; s < 16; ++s)
    {
        // This pass goes by slot number and covers all 16, so a slot emptied since the last pass
        // loses its row. With the rack off, every row is hidden.
        const bool filled = rack && korvaneProcessor.getFxSlotKind (s) > 0;
        fx.rows[(size_t) s]->setVisible (filled);
        fx.branchChoices[(size_t) s].setVisible (filled);
        fx.branchCaptions[(size_t) s].setVisible (false);
        for (int i = 0; i < 3; ++i)
        {
            // The dials lie three to a slot in one flat array: slot 4 owns 12, 13 and 14.
            fx.slotDials[(size_t) (3 * s + i)].setVisible (filled && s == selected);
            fx.slotDialCaptions[(size_t) (3 * s + i)].setVisible (filled && s == selected);
        }
    }

    // 4: the rows in rack order.
    std::vector<int> branches;
    // Collects what the layout depends on. Rack on, topology 1, slot 3 selected, and slots 3 and 0
    // holding kinds 14 and 2 give "1:1:3:3/14:0/2". Power and branch are left out, so changing
    // them alone causes no new layout in step 14.
    juce::String signature = juce::String (rack ? "1" : "0") + ":" + juce::String (topology) + ":" + juce::String (selected);
    for (int p = 0; rack && p < active; ++p)
    {
        // p is the place in the rack and s the slot found there. Controls and parameters are
        // indexed by s; only the number shown and rackPosition use p.
        const int s = korvaneProcessor.getActiveFxSlot (p);
        if (s < 0)
            continue;
        const int kind = korvaneProcessor.getFxSlotKind (s);
        // The kind is a list of ours: its name is translated here, and the
        // row shows what is composed from it as it stands.
        const auto name = shownKindName (kind);
        const bool enabled = kvane::readParameterOrZero (tree, slotId (s, "Enabled")) >= 0.5f;
        const int accent = kvane::ui::getFxFamilyAccentIndex (kind);
        const int branch = korvaneProcessor.getFxSlotBranch (s);
        branches.push_back (branch);
        signature << ":" << s << "/" << kind;

        auto& row = *fx.rows[(size_t) s];
        // A row repaints when what it draws changed, not at every refresh:
        // text and toggle repaint themselves, the rest is checked here.
        bool rowMoved = row.getProperties().set (kvane::ui::props::accentRole, accent);
        // The call to set stands left of the || so that it always runs. The other way round, a
        // changed accent would skip it and leave the old family in place.
        rowMoved = row.getProperties().set (kvane::ui::props::fxFamily, kvane::getFxTypeFamilyName (kind)) || rowMoved;
        // Compares with the values the last pass left in the row, so this must come before they
        // are overwritten below.
        rowMoved = rowMoved || row.rackPosition != p || row.slotEnabled != enabled;
        for (juce::Component* c : { (juce::Component*) &fx.powerButtons[(size_t) s], (juce::Component*) &fx.replaceButtons[(size_t) s],
                                    (juce::Component*) &fx.branchChoices[(size_t) s] })
            c->getProperties().set (kvane::ui::props::accentRole, accent);
        row.setButtonText (fxl::positionText (p) + "  " + name); // catalogue: a position and an effect name
        kvane::ui::showTextAsTyped (row);
        row.setToggleState (s == selected, juce::dontSendNotification);
        auto tip = kvane::ui::translateWithArgs ("%1 / position %2. Click to edit; drag the row to insert before or after another effect.",
                                                 { name, juce::String (p + 1) });
        if (topology != 0)
            tip << " " << kvane::ui::translate ("Branch assignment stays with the effect.");
        row.setTooltip (tip); // catalogue: composed from translated texts
        row.rackPosition = p;
        row.slotEnabled = enabled;
        if (rowMoved)
            row.repaint();
        row.setVisible (true);

        auto& power = fx.powerButtons[(size_t) s];
        power.setToggleState (enabled, juce::dontSendNotification);
        power.setButtonText (enabled ? "ON" : "OFF");
        // catalogue: powerOnTip and powerOffTip are marked where they are defined
        power.setTooltip (kvane::ui::translateWithArgs (enabled ? powerOnTip : powerOffTip, { name }));
        // Ids are the branch plus one, as in the routing box, and again no notification is sent,
        // so a refresh does not end up as a branch edit.
        fx.branchChoices[(size_t) s].setSelectedId (branch + 1, juce::dontSendNotification);
    }
    // A hidden row forgets its position. Since -1 matches no rack position, the row counts as
    // moved and repaints when its slot is filled again.
    for (int s = 0; s < 16; ++s)
        if (! fx.rows[(size_t) s]->isVisible())
            fx.rows[(size_t) s]->rackPosition = -1;

    // 5: accents of the selected slot's controls, or its set released.
    const bool selectedActive = rack && selectedKind > 0;
    // Releasing in the other case also clears the record of the bound slot and kind, so the next
    // selected effect is bound afresh even if it is the same one.
    if (selectedActive)
    {
        const int accent = kvane::ui::getFxFamilyAccentIndex (selectedKind);
        // The PARAM dials are shared by all slots and take on the selected effect's accent, while
        // the three slot dials belong to the slot itself. MODE and the options get the accent
        // without the editor tint.
        std::vector<juce::Component*> tinted;
        for (auto& dial : fx.params)
            tinted.push_back (&dial);
        for (int i = 0; i < 3; ++i)
            tinted.push_back (&fx.slotDials[(size_t) (3 * selected + i)]);
        for (auto* c : tinted)
        {
            c->getProperties().set (kvane::ui::props::accentRole, accent);
            c->getProperties().set (kvane::ui::props::fxEditorTint, true);
        }
        fx.mode.getProperties().set (kvane::ui::props::accentRole, accent);
        for (auto& option : fx.options)
            option.getProperties().set (kvane::ui::props::accentRole, accent);
    }
    else
        releaseFxSlotControls();

    // 6-8: routing controls, summary, commands.
    fx.routing.setVisible (rack);
    fx.routingCaption.setVisible (rack);
    // The mix belongs to topology 1 alone and the three level dials to topology 2 alone; topology
    // 0 shows neither.
    fx.parallelMix.setVisible (rack && topology == 1);
    fx.parallelMixCaption.setVisible (rack && topology == 1);
    for (int i = 0; i < 3; ++i)
    {
        fx.levelDials[(size_t) i].setVisible (rack && topology == 2);
        fx.levelCaptions[(size_t) i].setVisible (rack && topology == 2);
    }
    fx.summary.setVisible (rack);
    // The branches were gathered in rack order above, as chainSummary expects. With the rack off
    // the list is empty.
    fx.summary.setText (fxl::chainSummary (topology, branches), juce::dontSendNotification); // catalogue: positions and arrows
    for (auto& button : fx.commands)
        button.setVisible (rack);
    fx.status.setVisible (rack);

    // 9: signal flow and telemetry.
    fx.signalFlowButton.setVisible (rack && active > 0);
    fx.signalFlow->setVisible (rack && active > 0 && fx.signalFlowButton.getToggleState());
    fx.telemetry->setVisible (rack);

    // 10: enablement.
    const int position = selectedActive ? kvane::editor::fx::activeFxPosition (korvaneProcessor, selected) : -1;
    // The rack has 16 slots, so adding stops when all are active.
    fx.commands[FxPageControls::addEffect].setEnabled (active < 16);
    fx.commands[FxPageControls::clearRack].setEnabled (active >= 1);
    // A position of -1, for no selected effect, disables both moves. With three effects and
    // position 2, earlier is allowed, while later is not, as 2 + 1 is not below 3.
    fx.commands[FxPageControls::moveEarlier].setEnabled (position >= 1);
    fx.commands[FxPageControls::moveLater].setEnabled (position >= 0 && position + 1 < active);
    for (const int c : { FxPageControls::copy, FxPageControls::paste, FxPageControls::resetSlot, FxPageControls::remove })
        fx.commands[(size_t) c].setEnabled (position >= 0);
    fx.commands[FxPageControls::importLegacy].setEnabled (true);

    // 11: the legacy controls.
    for (int i = 0; i < FxPageControls::numLegacyChoices; ++i)
    {
        fx.legacyChoices[(size_t) i].setVisible (! rack);
        fx.legacyChoiceCaptions[(size_t) i].setVisible (! rack);
    }
    for (int i = 0; i < FxPageControls::numLegacyDials; ++i)
    {
        fx.legacyDials[(size_t) i].setVisible (! rack);
        fx.legacyDialCaptions[(size_t) i].setVisible (! rack);
    }

    // 12-13: the slot editor and the status line.
    if (! rack || position < 0)
        hideFxSlotEditorControls();
    if (rack)
    {
        juce::String steady;
        if (position < 0)
            steady = kvane::ui::translate ("EMPTY FX CHAIN - USE + ADD EFFECT");
        else
        {
            // Called on every pass, but it attaches the controls anew only when the slot or kind
            // changed; otherwise it just refreshes visibility and enablement.
            bindFxSlotControls();
            const int branch = korvaneProcessor.getFxSlotBranch (selected);
            // The branch is named whenever the topology is not 0, and for branch 2 even then. The
            // clamp keeps the lookup inside the three names.
            const auto branchPart = topology != 0 || branch == 2 ? "  /  " + kvane::ui::translate ("BRANCH") + " " + branchNames[juce::jlimit (0, 2, branch)]
                                                                 : juce::String();
            steady = kvane::ui::translate ("POSITION") + " " + juce::String (position + 1) + "  /  " + shownKindName (selectedKind)
                     + branchPart + "    |    " + kvane::ui::translate ("Drag a row to reorder. REPLACE changes its effect.");
        }
        const auto& palette = lookAndFeel.getPalette();
        // An expired message is not erased; it only loses to the steady text from here on.
        const bool transient = fx.statusText.isNotEmpty() && fxStatusNow() < fx.statusExpiryMs;
        const auto shown = transient ? fx.statusText : steady;
        fx.status.setText (shown, juce::dontSendNotification); // catalogue: composed from translated texts
        fx.status.setTooltip (shown); // catalogue: the status itself
        fx.status.setColour (juce::Label::textColourId,
                             transient ? (fx.statusIsError ? palette.accent3 : palette.accent0) : palette.textSecondary);
    }

    // 14: lay out again only when the rack's structure changed.
    if (signature != fx.layoutSignature)
    {
        // Stored before resized(), so a rebuild reached from there would find the signature
        // unchanged and not lay out again. Without a size yet the layout is skipped; JUCE calls
        // resized() itself once the editor gets one.
        fx.layoutSignature = signature;
        if (getWidth() > 0 && getHeight() > 0)
            resized();
    }
}

void KorvaneAudioProcessorEditor::selectFxSlot (int slot)
{
    fx.selectedFxSlot = juce::jlimit (0, 15, slot);
    rebuildFxSlotEditor();
    // The rebuild lays out only when its signature changed, which it does not when the same slot
    // is selected again. The scrolling below needs the row's current bounds.
    resized();
    const auto& row = *fx.rows[(size_t) fx.selectedFxSlot];
    // With the rack off or the slot empty there is no row to scroll to.
    if (! row.isVisible())
        return;
    // Scrolls by the least that shows the whole row. With a view from 0 to 300 and a row from 336
    // to 386, the view moves to 386 - 300 = 86; a row already in full view moves nothing.
    const auto view = fx.chainViewport.getViewArea();
    if (row.getY() < view.getY())
        fx.chainViewport.setViewPosition (0, row.getY());
    else if (row.getBottom() > view.getBottom())
        fx.chainViewport.setViewPosition (0, row.getBottom() - view.getHeight());
}

void KorvaneAudioProcessorEditor::changeFxRouting (int topology)
{
    const int t = juce::jlimit (0, 2, topology);
    // The flush comes before the rack edit, as it does for branch changes, moves and commands;
    // keep that order.
    kvane::editor::flushParameterTree (korvaneProcessor.getParameterTree());
    // The status below asks the processor for the topology again, so it reports what took effect
    // rather than what was requested.
    korvaneProcessor.setFxRoutingTopology (t);
    // catalogue: routingStatus's texts are marked where they are defined
    showFxStatus (kvane::ui::translate (kvane::editor::fx::routingStatus (korvaneProcessor.getFxRoutingTopology())), false);
    rebuildFxSlotEditor();
    resized();
}

void KorvaneAudioProcessorEditor::changeFxSlotBranch (int slot, int branch)
{
    kvane::editor::flushParameterTree (korvaneProcessor.getParameterTree());
    korvaneProcessor.setFxSlotBranch (slot, branch);
    // Read back after the edit for the status, and clamped because it indexes branchNames. The box
    // itself is set by the rebuild.
    const int now = juce::jlimit (0, 2, korvaneProcessor.getFxSlotBranch (slot));
    showFxStatus (shownKindName (korvaneProcessor.getFxSlotKind (slot)).toUpperCase() + " / " + kvane::ui::translate ("BRANCH") + " "
                      + branchNames[now],
                  false);
    rebuildFxSlotEditor();
}

void KorvaneAudioProcessorEditor::toggleFxSlotPower (int slot)
{
    auto& tree = korvaneProcessor.getParameterTree();
    const auto id = slotId (juce::jlimit (0, 15, slot), "Enabled");
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return;
    // Read before the write, since it decides both the new value and the word in the status.
    const bool wasOff = parameter->getValue() < 0.5f;
    {
        // The block limits the undo step to this one write; status and rebuild happen after it has
        // ended.
        kvane::editor::UndoStep step (tree, korvaneProcessor.getUndoManager(), "Toggle FX power");
        kvane::editor::writeParameterGesture (tree, id, wasOff ? 1.0f : 0.0f);
    }
    const auto name = shownKindName (korvaneProcessor.getFxSlotKind (slot)).toUpperCase();
    showFxStatus (name + " " + (wasOff ? kvane::ui::translate ("ON") : kvane::ui::translate ("BYPASSED")), false);
    rebuildFxSlotEditor();
}

void KorvaneAudioProcessorEditor::moveFxSlot (int slot, int target)
{
    const int active = korvaneProcessor.getActiveFxSlotCount();
    // A single effect has nowhere to go, and an empty slot has no position to move from.
    if (active < 2 || slot < 0 || slot > 15 || korvaneProcessor.getFxSlotKind (slot) <= 0)
        return;
    // The target is a rack position, not a slot. A value beyond either end lands on that end, and
    // a move to the present position stops below without an edit or a message.
    const int to = juce::jlimit (0, active - 1, target);
    if (kvane::editor::fx::activeFxPosition (korvaneProcessor, slot) == to)
        return;
    kvane::editor::flushParameterTree (korvaneProcessor.getParameterTree());
    korvaneProcessor.reorderFxChain (slot, to);
    // The selection is a slot number, so it stays with the moved effect while its position
    // changes.
    fx.selectedFxSlot = slot;
    showFxStatus (kvane::ui::translate ("FX ORDER UPDATED"), false);
    rebuildFxSlotEditor();
    resized();
}

void KorvaneAudioProcessorEditor::handleFxRowDrop (int source, int target, bool insertAfter)
{
    const int active = korvaneProcessor.getActiveFxSlotCount();
    // Both ends must hold an effect, because only active slots have a position.
    if (active < 2 || source < 0 || source > 15 || target < 0 || target > 15 || korvaneProcessor.getFxSlotKind (source) <= 0
        || korvaneProcessor.getFxSlotKind (target) <= 0)
        return;
    // Rows report slots, but the destination is worked out in positions. In a rack ordered 7, 4,
    // 2, dragging slot 7 onto slot 2 asks with from 0 and onto 2.
    const int from = kvane::editor::fx::activeFxPosition (korvaneProcessor, source);
    const int onto = kvane::editor::fx::activeFxPosition (korvaneProcessor, target);
    const int destination = kvane::editor::fx::dropDestination (from, onto, insertAfter, active);
    // A negative destination means the drop would leave the order as it is.
    if (destination < 0)
        return;
    moveFxSlot (source, destination);
}

void KorvaneAudioProcessorEditor::runFxCommand (int command)
{
    const int s = juce::jlimit (0, 15, fx.selectedFxSlot);
    // The slot as its row numbers it; its parameters keep the stable index.
    const auto n = juce::String (kvane::editor::shownFxSlotNumber (korvaneProcessor, s));
    // Runs ahead of each command, including copy, which reads the slot rather than changing it.
    kvane::editor::flushParameterTree (korvaneProcessor.getParameterTree());
    switch (command)
    {
        case FxPageControls::copy:
            korvaneProcessor.copyFxSlot (s);
            showFxStatus (kvane::ui::translateWithArgs ("COPIED SLOT %1", { n }), false);
            // Copying leaves the rack as it was, so nothing needs rebuilding.
            return;
        case FxPageControls::paste:
            if (! korvaneProcessor.pasteFxSlot (s))
            {
                // The failed paste returns before the rebuild; the message is already on the
                // label.
                showFxStatus (kvane::ui::translate ("FX CLIPBOARD EMPTY"), true);
                return;
            }
            showFxStatus (kvane::ui::translateWithArgs ("PASTED INTO SLOT %1", { n }), false);
            break;
        case FxPageControls::resetSlot:
            korvaneProcessor.resetFxSlotParameters (s);
            showFxStatus (kvane::ui::translate ("RESET SLOT PARAMETERS"), false);
            // Only parameter values are reset here, so the rows and the layout are left alone.
            return;
        case FxPageControls::remove:
            korvaneProcessor.removeFxSlot (s);
            showFxStatus (kvane::ui::translate ("REMOVED SLOT PROCESSOR"), false);
            break;
        case FxPageControls::importLegacy:
            korvaneProcessor.convertLegacyFxToRack();
            showFxStatus (kvane::ui::translate ("IMPORTED ENABLED LEGACY FX"), false);
            break;
        case FxPageControls::clearRack:
            korvaneProcessor.clearFxRack();
            showFxStatus (kvane::ui::translate ("RACK CLEARED"), false);
            break;
        // A command without a case here, such as addEffect or the two moves, ends without a
        // message or rebuild.
        default: return;
    }
    // Reached by commands that can change which effects the rack holds. The message set above
    // survives this, as its lifetime has only begun.
    rebuildFxSlotEditor();
    resized();
}

void KorvaneAudioProcessorEditor::refreshFxTelemetry()
{
    // The null test must come first, as the visibility test dereferences the pointer. While the
    // panel is hidden, no meter is read.
    if (fx.telemetry == nullptr || ! kvane::editor::isVisibleInHierarchy (*fx.telemetry))
        return;
    // The rack's meters are atomics the audio thread writes; this reads them.
    fx.telemetry->setData (kvane::editor::fx::shownMeterLevels (korvaneProcessor), fx.selectedFxSlot,
                           korvaneProcessor.getFxSlotKind (fx.selectedFxSlot), korvaneProcessor.getFxRoutingTopology() == 1);
}

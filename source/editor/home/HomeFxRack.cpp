// HOME's FX rows: one row per occupied rack slot in rack order, power and row
// buttons, "+ ADD EFFECT" and the RACK switch.
#include "editor/home/KorvaneDashboard.h"

#include "editor/UndoSteps.h"
#include "effects/FxKinds.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/LiteralTexts.h"
#include "ui/FxTypeNames.h"
#include "ui/Translate.h"

// Flips the power of the effect shown in a row. The row is a place in the list, so fxRowSlots
// turns it into the stable slot first; an empty row (-1) and the legacy row (-2) are both ignored.
void KorvaneDashboard::toggleFxRowPower (int row)
{
    const int slot = row >= 0 && row < 16 ? performance.fxRowSlots[(size_t) row] : -1;
    if (slot < 0)
        return;
    // Slots count from 0 and parameter names from 1, so slot 4 uses fxSlot5Enabled.
    const auto id = "fxSlot" + juce::String (slot + 1) + "Enabled";
    {
        // The inner block ends the step's lifetime before the rows are rebuilt, so it spans the
        // parameter change alone.
        kvane::editor::UndoStep step (processor.getParameterTree(), processor.getUndoManager(), "FX slot power");
        setParameterValue (id, getParameterValue (id) >= 0.5f ? 0.0f : 1.0f);
    }
    updateFxSummary();
}

// A row with a real slot goes to onOpenFxSlot if that is set. The legacy row, an unused row or a
// missing slot callback falls through to onNavigate.
void KorvaneDashboard::openFxRow (int row)
{
    const int slot = row >= 0 && row < 16 ? performance.fxRowSlots[(size_t) row] : -1;
    if (slot >= 0 && onOpenFxSlot)
        onOpenFxSlot (slot);
    else if (onNavigate)
        onNavigate (5);
}

void KorvaneDashboard::toggleRack()
{
    {
        kvane::editor::UndoStep step (processor.getParameterTree(), processor.getUndoManager(), "FX rack mode");
        setParameterValue ("fxRackMode", getParameterValue ("fxRackMode") >= 0.5f ? 0.0f : 1.0f);
    }
    updatePanelVisibility();
    repaint (layout.fxArea());
}

void KorvaneDashboard::addEffectFromMenu (int result)
{
    const auto [kind, mode] = kvane::ui::decodeFxMenuItem (result);
    if (kind <= 0)
        return;
    // Adding an effect switches the rack on and sets the chosen mode, in the
    // same step as the add; a full rack leaves everything as it was.
    if (processor.addFxEffect (kind, getParameterValue ("fxRackMode") < 0.5f, mode) < 0)
        return;
    // The summary refreshes the slot map and row count first, since the layout that follows sizes
    // the list from that count.
    updateFxSummary();
    resized();
    repaint();
}

void KorvaneDashboard::showFxAddMenu()
{
    auto menu = kvane::ui::buildFxTypeMenu (kvane::ui::translate ("ADD EFFECT"), 0, -1);
    // The menu answers later, when the dashboard may already be gone; the safe pointer then reads
    // as null and the choice is dropped.
    juce::Component::SafePointer<KorvaneDashboard> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&performance.addEffectButton), [safe] (int result) {
        if (safe != nullptr)
            safe->addEffectFromMenu (result);
    });
}

// Rebuilds the row list from the processor: clears the slot map, fills rows in rack order or puts
// in the legacy row, then sets visibility and enablement for all 16 and lays them out. Changes to
// occupancy, order or power show up here after the next call.
void KorvaneDashboard::updateFxSummary()
{
    auto& p = performance;
    // Clearing to -1 first makes rows that are no longer used ignore power clicks.
    p.fxRowSlots.fill (-1);
    p.fxRowCount = 0;
    const bool rackMode = getParameterValue ("fxRackMode") >= 0.5f;
    const int topology = processor.getFxRoutingTopology();
    const int active = processor.getActiveFxSlotCount();
    // Occupied slots are listed even with the rack off, but their buttons are disabled below. The
    // legacy row appears when the rack is off and no slot is active.
    if (rackMode || active > 0)
    {
        // Empty positions are skipped, so rows close up: slot 4 at position 1 and slot 2 at
        // position 3 become rows 0 and 1, and fxRowSlots starts 4, 2, -1.
        for (int position = 0; position < 16 && p.fxRowCount < 16; ++position)
        {
            const int slot = processor.getFxSlotAtPosition (position);
            const int kind = slot >= 0 ? processor.getFxSlotKind (slot) : 0;
            if (slot < 0 || kind <= 0)
                continue;
            const int r = p.fxRowCount++;
            auto& row = p.fxRowButtons[(size_t) r];
            auto& power = p.fxPowerButtons[(size_t) r];
            const int accent = kvane::ui::getFxFamilyAccentIndex (kind);
            row.getProperties().set (kvane::ui::props::accentRole, accent);
            power.getProperties().set (kvane::ui::props::accentRole, accent);
            p.fxRowSlots[(size_t) r] = slot;
            const int branch = processor.getFxSlotBranch (slot);
            // A branch other than 0 or 1 reads as POST. The label is shown only when the routing
            // topology is not 0.
            const juce::String label = branch == 0 ? "A" : branch == 1 ? "B" : "POST";
            const juce::String name = kvane::getFxKindDisplayName (kind);
            const auto prefix = topology != 0 ? "  [" + label + "]  " : juce::String ("    ");
            // The row stands as it is composed: the effect's kind, a list of ours, translated here.
            // catalogue: a number, a branch and the effect's name from the effects' catalogue
            row.setButtonText (juce::String (r + 1) + prefix + kvane::ui::translate (name));
            // catalogue: numbers and a branch letter
            row.setTooltip (topology != 0 ? kvane::ui::translateWithArgs ("Position %1 / stable slot %2 / branch %3 - click to edit",
                                                                          { juce::String (r + 1), juce::String (slot + 1), label })
                                          : kvane::ui::translateWithArgs ("Position %1 / stable slot %2 - click to edit",
                                                                          { juce::String (r + 1), juce::String (slot + 1) }));
            const bool enabled = getParameterValue ("fxSlot" + juce::String (slot + 1) + "Enabled") >= 0.5f;
            power.setToggleState (enabled, juce::dontSendNotification);
            row.setToggleState (enabled, juce::dontSendNotification);
            // catalogue: the effect's name, from the effects' catalogue
            power.setTooltip (kvane::ui::translateWithArgs (enabled ? "Bypass %1" : "Enable %1", { kvane::ui::translate (name) }));
            kvane::ui::showTooltipAsTyped (power);
        }
    }
    else
    {
        // The value -2 gives the row a place without a slot, so it gets no power button and a
        // click leads to onNavigate.
        p.fxRowSlots[0] = -2;
        p.fxRowCount = 1;
        p.fxRowButtons[0].setToggleState (false, juce::dontSendNotification);
        p.fxRowButtons[0].setButtonText (kvane::ui::translate ("Legacy fixed FX chain"));
        p.fxRowButtons[0].setTooltip ("Open the FX page and import the legacy chain into the dynamic rack.");
    }
    // The loop covers all 16 rows, not just the filled ones, so rows left from a longer list are
    // hidden. With the rack off a row stays clickable only when no slot is active, which is the
    // legacy row's case.
    for (int i = 0; i < 16; ++i)
    {
        auto& row = p.fxRowButtons[(size_t) i];
        row.getProperties().set (kvane::ui::props::fxRow, rackMode);
        row.setVisible (i < p.fxRowCount && fxTabShown);
        row.setEnabled (rackMode || active < 1);
        auto& power = p.fxPowerButtons[(size_t) i];
        power.setVisible (i < p.fxRowCount && fxTabShown && p.fxRowSlots[(size_t) i] >= 0);
        power.setEnabled (rackMode);
    }
    p.addEffectButton.setButtonText (rackMode ? "+ ADD EFFECT" : "+ ADD EFFECT / SWITCH TO RACK");
    p.addEffectButton.setEnabled (active < 16);
    p.rackButton.setButtonText (rackMode ? "RACK ON" : "RACK OFF");
    p.rackButton.setToggleState (rackMode, juce::dontSendNotification);
    p.rackButton.setEnabled (active > 0);
    // Layout comes last because the height of the scrolled content depends on the new row count.
    layoutFxRows();
}

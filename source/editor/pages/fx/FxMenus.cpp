// The FX RACK page's two effect menus: REPLACE (another kind or mode for one
// slot) and + ADD EFFECT (a new effect in the first free slot). Both are
// shown asynchronously; their answers check the editor and the rack again.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/FxSlotNumbers.h"
#include "editor/UndoSteps.h"

#include "effects/FxKinds.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/FxTypeNames.h"
#include "ui/Translate.h"

#include <cmath>

namespace
{
// The mode of an extended kind in the slot, -1 for a base kind or a missing parameter.
int currentFxMode (juce::AudioProcessorValueTreeState& tree, int slot, int kind)
{
    if (! kvane::isExtendedFxKind (kind))
        return -1;
    const auto id = kvane::ui::FxMenuChoice { kind, 0 }.getModeParameterId (slot);
    if (tree.getParameter (id) == nullptr)
        return -1;
    return (int) std::lround (kvane::readParameterOrZero (tree, id));
}

void setModeFromUi (juce::AudioProcessorValueTreeState& tree, const juce::String& id, int mode)
{
    if (auto* parameter = tree.getParameter (id))
        kvane::editor::writeParameterGesture (tree, id, parameter->convertTo0to1 ((float) mode));
}
} // namespace

void KorvaneAudioProcessorEditor::showFxReplaceMenu (int slot)
{
    const int s = juce::jlimit (0, 15, slot);
    const int kind = korvaneProcessor.getFxSlotKind (s);
    if (kind <= 0)
        return;
    const int mode = currentFxMode (korvaneProcessor.getParameterTree(), s, kind);
    // catalogue: the effects' catalogue names
    const auto title = kvane::ui::translate ("REPLACE") + " " + kvane::ui::translate (kvane::getFxTypeDisplayName (kind));
    juce::Component::SafePointer<KorvaneAudioProcessorEditor> safe (this);
    kvane::ui::buildFxTypeMenu (title, kind, mode)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&fx.replaceButtons[(size_t) s]), [safe, s] (int itemId) {
            if (safe != nullptr)
                safe->handleFxReplaceResult (s, itemId);
        });
}

void KorvaneAudioProcessorEditor::handleFxReplaceResult (int slot, int itemId)
{
    auto& tree = korvaneProcessor.getParameterTree();
    const auto choice = kvane::ui::decodeFxMenuItem (itemId);
    const int s = juce::jlimit (0, 15, slot);
    const int present = korvaneProcessor.getFxSlotKind (s);
    if (choice.kind < 1 || choice.kind > kvane::lastExtendedFxKind || present <= 0)
        return;
    // The ticked entry: nothing happens, no undo step.
    if (choice.kind == present && (choice.mode < 0 || currentFxMode (tree, s, present) == choice.mode))
        return;

    // The kind and its mode are one step: "Change FX type" when the kind
    // changes, "Change FX variant" when only the mode does. The slot keeps
    // its parameter banks, position and branch.
    if (choice.kind != present)
    {
        kvane::editor::flushParameterTree (tree);
        korvaneProcessor.changeFxSlotKind (s, choice.kind, choice.mode);
    }
    else
    {
        kvane::editor::UndoStep step (tree, korvaneProcessor.getUndoManager(), "Change FX variant");
        setModeFromUi (tree, choice.getModeParameterId (s), choice.mode);
    }
    fx.selectedFxSlot = s;
    // catalogue: the effects' catalogue names
    showFxStatus (kvane::ui::translateWithArgs ("REPLACED WITH %1", { kvane::ui::translate (kvane::getFxTypeDisplayName (choice.kind)) }), false);
    rebuildFxSlotEditor();
    resized();
}

void KorvaneAudioProcessorEditor::showFxAddEffectMenu()
{
    if (korvaneProcessor.getActiveFxSlotCount() >= 16)
    {
        showFxStatus (kvane::ui::translate ("FX RACK FULL - REMOVE A PROCESSOR FIRST"), true);
        return;
    }
    juce::Component::SafePointer<KorvaneAudioProcessorEditor> safe (this);
    kvane::ui::buildFxTypeMenu (kvane::ui::translate ("ADD EFFECT"), 0, -1)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&fx.commands[FxPageControls::addEffect]), [safe] (int itemId) {
            if (safe != nullptr)
                safe->handleFxAddEffectResult (itemId);
        });
}

void KorvaneAudioProcessorEditor::handleFxAddEffectResult (int itemId)
{
    auto& tree = korvaneProcessor.getParameterTree();
    const auto choice = kvane::ui::decodeFxMenuItem (itemId);
    if (choice.kind < 1 || choice.kind > kvane::lastExtendedFxKind)
        return;
    kvane::editor::flushParameterTree (tree);
    // The kind and its mode are one "Add FX effect" step.
    const int n = korvaneProcessor.addFxEffect (choice.kind, false, choice.mode);
    if (n < 0)
    {
        showFxStatus (kvane::ui::translate ("FX RACK FULL - REMOVE A PROCESSOR FIRST"), true);
        return;
    }
    fx.selectedFxSlot = n;
    // The new effect's row number, not its stable slot index.
    showFxStatus (kvane::ui::translateWithArgs ("ADDED EFFECT TO SLOT %1", { juce::String (kvane::editor::shownFxSlotNumber (korvaneProcessor, n)) }),
                  false);
    rebuildFxSlotEditor();
    resized();
}

// A seeded monkey over the FX RACK page in rack mode: random row clicks,
// drops, power, branch and routing changes, REPLACE and ADD EFFECT answers
// (any item number, valid or not) and the slot commands. Afterwards every
// parameter is finite and in range, and undoing each stretch restores its
// start exactly.

#include "editor/MonkeySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/UndoSteps.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Marker = kvane::test::UndoMarker;

std::vector<float> values (KorvaneAudioProcessor& processor) { return kvane::test::parameterValues (processor); }
} // namespace

TEST (FxPageMonkey, RandomRackEditsStayInRangeAndUndoToTheirStart)
{
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    processor.setParameterValue ("fxRackMode", 1.0f);
    editor->showPage (KorvaneAudioProcessorEditor::fxPageIndex);
    for (const int kind : { 4, 14, 9 })
        processor.addFxEffect (kind);
    editor->rebuildFxSlotEditor();

    auto& page = editor->getFxPage();
    auto& tree = processor.getParameterTree();
    auto& history = processor.getUndoManager();
    // The fixed seed gives the same sequence of draws on each run, so a failing stretch can be
    // repeated.
    juce::Random random (0x66785u);
    juce::Component source;

    const auto anySlot = [&] { return random.nextInt (16); };
    // Draws a chain position and maps it to its slot index. A cleared rack has no position to
    // draw, and nextInt needs a limit above 0, so any slot is taken instead.
    const auto activeSlot = [&] {
        const int n = processor.getActiveFxSlotCount();
        return n > 0 ? processor.getActiveFxSlot (random.nextInt (n)) : anySlot();
    };

    for (int stretch = 0; stretch < 25; ++stretch)
    {
        // Writes still pending from earlier would otherwise enter the history above the marker,
        // and undoing them would go back past the noted start.
        kvane::editor::flushParameterTree (tree);
        bool undone = false;
        history.beginNewTransaction ("monkey start");
        // Lies beneath all edits of the stretch and sets undone when it is itself undone, which
        // tells the undo loop where to stop.
        history.perform (new Marker (undone));
        const auto start = values (processor);

        for (int i = 0; i < 30; ++i)
        {
            switch (random.nextInt (11))
            {
                case 0: editor->selectFxSlot (anySlot()); break;
                // Rows are 50 px high, so a y from 0 to 49 reaches both the upper and the lower
                // half.
                case 1: page.rows[(size_t) activeSlot()]->itemDropped ({ "kvane-fx-slot:" + juce::String (activeSlot()), &source, { 20, random.nextInt (50) } }); break;
                case 2: editor->toggleFxSlotPower (activeSlot()); break;
                case 3: page.branchChoices[(size_t) activeSlot()].setSelectedId (1 + random.nextInt (3), juce::sendNotificationSync); break;
                case 4: page.routing.setSelectedId (1 + random.nextInt (3), juce::sendNotificationSync); break;
                case 5: editor->handleFxReplaceResult (activeSlot(), random.nextBool() ? 1 + random.nextInt (13) : 1000 + random.nextInt (1000)); break;
                // The ranges include answers that add nothing, such as 0 for a dismissed menu.
                case 6: editor->handleFxAddEffectResult (random.nextBool() ? random.nextInt (16) : 1400 + random.nextInt (600)); break;
                case 7: editor->runFxCommand (random.nextInt (FxPageControls::numCommands)); break;
                // Destinations run from -1 to 16, one step beyond each end of the slot range.
                case 8: editor->moveFxSlot (activeSlot(), random.nextInt (18) - 1); break;
                case 9:
                {
                    auto& dial = page.params[(size_t) random.nextInt (16)];
                    if (dial.isVisible())
                        dial.setValue (dial.getMinimum() + random.nextDouble() * (dial.getMaximum() - dial.getMinimum()), juce::sendNotificationSync);
                    break;
                }
                default: editor->rebuildFxSlotEditor(); break;
            }
        }
        // Brings the last actions' pending writes into the history, so that the undo loop takes
        // them back too.
        kvane::editor::flushParameterTree (tree);
        for (auto* p : processor.getParameters())
        {
            const float v = p->getValue();
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << p->getName (64);
        }
        // Nothing here clears the history, so every stretch goes back to its start.
        while (! undone && history.canUndo())
            history.undo();
        ASSERT_TRUE (undone);
        const auto back = values (processor);
        // The comparison is exact: a value that comes back with a small rounding error fails.
        for (size_t k = 0; k < start.size(); ++k)
            ASSERT_EQ (back[k], start[k]) << processor.getParameters()[(int) k]->getName (64) << " in stretch " << stretch;
        // Puts the random edits back, so the next stretch begins from an already altered rack and
        // not from the same start again.
        while (history.canRedo())
            history.redo();
        // Undo and redo change the tree, so the processor's own rack state is read from it again
        // before the next actions rely on it.
        processor.syncFxRackStateFromTree();
        editor->rebuildFxSlotEditor();
    }
    // Needs the editor alive; the unique_ptr deletes it afterwards, ahead of the processor, which
    // was declared first.
    processor.editorBeingDeleted (editor.get());
}

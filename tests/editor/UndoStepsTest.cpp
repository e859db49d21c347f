/*
 * Checks that parameter edits reach the undo history as named steps and that one undo reverts a
 * whole step. Each edit runs as a scoped step around its parameter writes, on a newly built
 * processor, and the tests then read the step names, or undo and compare values. Changed parameter
 * values wait outside the tree until it is flushed, so the harness flushes before it clears the
 * history. The last test adds the same effect through the editor and through the dashboard and
 * expects a single step from both.
 */
#include "TestHelpers.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/UndoSteps.h"
#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/FxTypeNames.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray stepNames (juce::UndoManager& history) { return kvane::test::undoStepNames (history); }

// Values are normalised, 0 to 1, as getValue() returns them, which leaves negative numbers free as
// markers.
struct Edit
{
    const char* stepName;
    std::vector<std::pair<const char*, float>> writes;
};

struct Harness
{
    Harness()
    {
        // Called for its side effect: copyState() flushes pending parameter values into the tree.
        // Left pending, they could enter the history after the clear and show up as an extra step.
        processor.getParameterTree().copyState();
        history.clearUndoHistory();
    }
    void run (const Edit& edit)
    {
        // The step lasts as long as this object, so it is a named local declared before the
        // writes.
        kvane::editor::UndoStep step (processor.getParameterTree(), history, edit.stepName);
        for (const auto& [id, value] : edit.writes)
            kvane::editor::writeParameterGesture (processor.getParameterTree(), id, value);
    }
    float value (const char* id) { return processor.getParameterTree().getParameter (id)->getValue(); }
    // From a clean history the action leaves exactly one step of that name,
    // and one Undo gives back the whole state it started from.
    void expectOneStepThatOneUndoTakesBack (const juce::String& name, const std::function<void()>& action, const char* what)
    {
        auto& tree = processor.getParameterTree();
        // Edits from the caller's setup are flushed first, so the clear drops them and the
        // snapshot already holds them.
        kvane::editor::flushParameterTree (tree);
        history.clearUndoHistory();
        const auto before = tree.copyState();
        action();
        kvane::editor::flushParameterTree (tree);
        EXPECT_EQ (stepNames (history), juce::StringArray { name }) << what;
        history.undo();
        // As the editor does after its Undo.
        processor.syncFxRackStateFromTree();
        EXPECT_TRUE (tree.copyState().isEquivalentTo (before)) << what;
    }

    KorvaneAudioProcessor processor;
    juce::UndoManager& history = processor.getUndoManager();
};
} // namespace

TEST (UndoSteps, EachEditIsOneNamedStepAndEmptyEditsLeaveNone)
{
    struct Case
    {
        const char* what;
        std::vector<Edit> edits;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "one write", { { "Master", { { "masterGain", 0.2f } } } }, { "Master" } },
        { "two writes in one click", { { "Both", { { "masterGain", 0.2f }, { "qualityMode", 1.0f } } } }, { "Both" } },
        { "two edits", { { "First", { { "masterGain", 0.2f } } }, { "Second", { { "masterGain", 0.7f } } } }, { "First", "Second" } },
        { "no change", { { "Same", { { "masterGain", -1.0f } } } }, {} },
        { "unknown parameter", { { "Nothing", { { "noSuchParameter", 0.5f } } } }, {} },
    };
    for (const auto& c : cases)
    {
        Harness h;
        for (const auto& edit : c.edits)
        {
            // -1 stands for "the value it already has".
            Edit resolved = edit;
            // With masterGain at 0.7, -1 becomes 0.7, a write that changes nothing. The unknown id
            // has no current value to read and keeps its 0.5.
            for (auto& [id, value] : resolved.writes)
                if (value < 0.0f && h.processor.getParameterTree().getParameter (id) != nullptr)
                    value = h.value (id);
            h.run (resolved);
        }
        EXPECT_EQ (stepNames (h.history), c.expected) << c.what;
    }
}

TEST (UndoSteps, OneUndoRestoresEveryWriteOfTheStepAndNothingBefore)
{
    Harness h;
    const float gainBefore = h.value ("masterGain");
    // An earlier edit outside any step, still pending in the tree.
    h.processor.getParameterTree().getParameter ("qualityMode")->setValueNotifyingHost (0.0f);
    const float qualityBefore = h.value ("qualityMode");

    // The gain target is always a real change: 0.8 goes to 0.1, 0.3 goes to 0.9.
    h.run ({ "Both", { { "masterGain", gainBefore > 0.5f ? 0.1f : 0.9f }, { "qualityMode", 1.0f } } });
    ASSERT_EQ (h.history.getUndoDescription(), "Both");
    h.history.undo();
    h.processor.getParameterTree().copyState();
    EXPECT_FLOAT_EQ (h.value ("masterGain"), gainBefore);
    EXPECT_FLOAT_EQ (h.value ("qualityMode"), qualityBefore);
}

TEST (UndoSteps, AnEffectAddedWithItsModeIsOneStepOnTheFxPageAndOnHome)
{
    // Character Delay in its third mode, after an effect already in the rack;
    // HOME also switches the rack on.
    const int item = kvane::ui::getFxMenuItemId (15, 2);
    // Slot index 1 is the second slot, fxSlot2 in the parameter id, and mode index 2 is the third
    // mode. This runs inside the action because the undo after it takes the effect away.
    const auto added = [] (KorvaneAudioProcessor& p) {
        EXPECT_EQ (p.getFxSlotKind (1), 15);
        EXPECT_EQ (kvane::readParameterOrZero (p.getParameterTree(), "fxSlot2EchoMode"), 2.0f);
    };
    {
        Harness h;
        h.processor.addFxEffect (4);
        std::unique_ptr<KorvaneAudioProcessorEditor> editor (dynamic_cast<KorvaneAudioProcessorEditor*> (h.processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        h.expectOneStepThatOneUndoTakesBack ("Add FX effect", [&] {
            editor->handleFxAddEffectResult (item);
            added (h.processor);
        }, "FX page");
        h.processor.editorBeingDeleted (editor.get());
    }
    {
        Harness h;
        h.processor.addFxEffect (4);
        // Starts the rack off, so switching it on is a real change that the same single undo must
        // also take back.
        h.processor.setParameterValue ("fxRackMode", 0.0f);
        KorvaneDashboard home (h.processor, 0);
        h.expectOneStepThatOneUndoTakesBack ("Add FX effect", [&] {
            home.addEffectFromMenu (item);
            added (h.processor);
            EXPECT_EQ (kvane::readParameterOrZero (h.processor.getParameterTree(), "fxRackMode"), 1.0f);
        }, "HOME");
    }
}

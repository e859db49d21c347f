/*
 * Exercises edits of a 16-slot FX rack through a whole processor, from adding and moving effects
 * to resets, routing changes and clearing. A slot's kind and settings belong to its index, while a
 * separate list of positions says in which order the slots run, so a test can check one without
 * the other. A typical test builds a rack with makeRack, whose closing settle empties the undo
 * history, then makes an edit and reads it back through the getters, the parameters and the rack
 * tree. Undo counts depend on that settling: whatever is written after it shows up as a step.
 */
#include "processor/KorvaneAudioProcessor.h"
#include "services/diagnostics/DiagnosticService.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using kvane::test::setPlainValue;

namespace
{
// Slot indexes by running position, element 0 being the slot that runs first. The order comes from
// the processor's getter, not from the tree's position properties, so the two can be checked
// against each other.
std::vector<int> order (KorvaneAudioProcessor& p)
{
    std::vector<int> result;
    for (int i = 0; i < 16; ++i)
        result.push_back (p.getFxSlotAtPosition (i));
    return result;
}

// Lets the parameter tree record pending values (it does so from a timer) so
// that they are not part of the next step, and forgets the history so far.
void settle (KorvaneAudioProcessor& p)
{
    // The flush has to come before the clearing; the other way round, the pending values would
    // enter the emptied history as a step of their own.
    p.getParameterTree().copyState();
    p.getUndoManager().clearUndoHistory();
}

// A rack whose given slots hold the given kinds and run first, in the given
// order; the empty slots follow in slot order.
void makeRack (KorvaneAudioProcessor& p, const std::vector<std::pair<int, int>>& slotsAndKinds)
{
    std::vector<int> positions;
    for (const auto& [slot, kind] : slotsAndKinds)
    {
        p.setFxSlotKindParameters (slot, kind);
        positions.push_back (slot);
    }
    // The order has to name each of the 16 slots once. For slots 7 and 3 the list becomes 7, 3, 0,
    // 1, 2, 4, 5, 6, 8 and on to 15.
    for (int s = 0; s < 16; ++s)
        if (std::find (positions.begin(), positions.end(), s) == positions.end())
            positions.push_back (s);
    // A ValueTree is a handle to shared data, so writing through this local variable changes the
    // processor's own rack. The null undo manager keeps these writes out of the history.
    auto rack = p.getFxRackState();
    for (int i = 0; i < 16; ++i)
        rack.setProperty ("position" + juce::String (i + 1), positions[(size_t) i], nullptr);
    // Brings the order just written to the tree into the runtime order that the getters report.
    p.syncFxRackStateFromTree();
    settle (p);
}

// Expected order when the given slots run first and the rest follow by ascending index. { 7, 3, 0
// } gives 7, 3, 0, 1, 2, 4, 5, 6, 8 to 15; an empty list gives 0 to 15.
std::vector<int> withEmpties (std::vector<int> active)
{
    for (int s = 0; s < 16; ++s)
        if (std::find (active.begin(), active.end(), s) == active.end())
            active.push_back (s);
    return active;
}

// Normalised values (0 to 1) by parameter ID; parameters without an ID are left out. Comparing two
// of these maps is an exact float comparison, with no tolerance.
std::map<juce::String, float> parameterValues (KorvaneAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            values[withId->paramID] = parameter->getValue();
    return values;
}

// The value in the parameter's own units, such as 100 for a full mix, where parameterValues gives
// the normalised one. The ID must exist: getRawParameterValue returns null for an unknown one and
// the load would crash.
float plain (KorvaneAudioProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// Counts the steps in the history by undoing until none is left, then redoes as many, so that the
// test can carry on from the edited state. The cap of 100 stops a history that never runs out from
// hanging the test.
int undoSteps (KorvaneAudioProcessor& p)
{
    auto& um = p.getUndoManager();
    int steps = 0;
    while (um.canUndo() && steps < 100)
    {
        um.undo();
        ++steps;
    }
    for (int i = 0; i < steps; ++i)
        um.redo();
    return steps;
}
} // namespace

TEST (FxRackEditing, AddFillsTheFirstEmptySlotBehindTheActiveOnes)
{
    KorvaneAudioProcessor p;
    makeRack (p, { { 7, 2 }, { 3, 9 } });
    p.setFxSlotBranch (0, 2); // the slot that will be filled starts on POST
    settle (p);

    const int slot = p.addFxEffect (5);
    // Slots 7 and 3 take the first two positions, so the first empty slot behind them is slot 0.
    // It is filled where it stands and the order stays the same.
    EXPECT_EQ (slot, 0);
    EXPECT_EQ (order (p), withEmpties ({ 7, 3, 0 }));
    EXPECT_EQ (p.getFxSlotKind (0), 5);
    EXPECT_EQ (plain (p, "fxSlot1Enabled"), 1.0f);
    // The slot stood on branch 2 while empty; adding an effect puts it back on branch 0.
    EXPECT_EQ (p.getFxSlotBranch (0), 0);
    // Property names count positions from 1, but their values are slot indexes counted from 0.
    EXPECT_EQ ((int) p.getFxRackState().getProperty ("position3"), 0);
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Add FX effect");
    // Kind, enabled state and branch must be undone together, as a single step.
    EXPECT_EQ (undoSteps (p), 1);

    auto& diagnostics = p.getDiagnosticService();
    if (diagnostics.isEnabled())
    {
        // The flush must succeed before the file is read, or the event might not be in it yet. The
        // instance ID in the expected text keeps a line from another processor from satisfying the
        // check.
        ASSERT_TRUE (diagnostics.flush());
        const auto line = " instance=" + juce::String (p.getInstanceId()) + " event=effect_added a=0.00 b=5.00";
        EXPECT_TRUE (diagnostics.getLogFile().loadFileAsString().contains (line));
    }
}

TEST (FxRackEditing, AddClampsTheKindAndRefusesAFullRack)
{
    // Pairs of the kind asked for and the kind expected. The range is 1 to 29, so 0 and -5 become
    // 1 and 40 becomes 29. Kind 0 is what an empty slot reports, hence the lower bound of 1.
    const std::pair<int, int> kinds[] = { { 0, 1 }, { -5, 1 }, { 40, 29 }, { 17, 17 } };
    for (const auto& [asked, added] : kinds)
    {
        KorvaneAudioProcessor p;
        EXPECT_EQ (p.getFxSlotKind (p.addFxEffect (asked)), added) << asked;
    }

    KorvaneAudioProcessor p;
    // A new rack runs in slot order, so the adds return 0, 1, 2 and on to 15.
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (p.addFxEffect (3), s);
    EXPECT_EQ (p.getActiveFxSlotCount(), 16);
    // Drops the sixteen adds from the history, so that canUndo below speaks only for the refused
    // one.
    settle (p);
    const auto before = parameterValues (p);
    EXPECT_EQ (p.addFxEffect (3), -1);
    EXPECT_FALSE (p.getUndoManager().canUndo());
    EXPECT_EQ (parameterValues (p), before);
}

TEST (FxRackEditing, ReorderMovesAnActiveSlotAndGathersTheEmptyOnes)
{
    struct Case
    {
        int slot, index;
        std::vector<int> expected;
        bool undoable;
    };
    // The index counts among the active slots 4, 9, 2 and is clamped to them: 99 puts slot 4 last,
    // giving 9, 2, 4, and -3 puts slot 9 first. Asking for an empty slot changes nothing and
    // records nothing.
    const Case cases[] = {
        { 2, 0, withEmpties ({ 2, 4, 9 }), true },
        { 4, 99, withEmpties ({ 9, 2, 4 }), true },
        { 9, -3, withEmpties ({ 9, 4, 2 }), true },
        { 0, 0, withEmpties ({ 4, 9, 2 }), false }, // empty slot
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        makeRack (p, { { 4, 3 }, { 9, 6 }, { 2, 20 } });
        p.reorderFxChain (c.slot, c.index);
        EXPECT_EQ (order (p), c.expected) << c.slot << " to " << c.index;
        EXPECT_EQ (p.getUndoManager().canUndo(), c.undoable) << c.slot;
        if (c.undoable)
            EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Reorder FX chain");
    }

    // A reorder also closes gaps: empties between active slots move behind.
    KorvaneAudioProcessor p;
    makeRack (p, { { 4, 3 }, { 9, 6 }, { 2, 20 } });
    p.removeFxSlot (9);
    p.reorderFxChain (2, 0);
    // Slot 9, emptied in the middle, now leads the empties instead of standing between 8 and 10:
    // they keep the order they had among themselves and are not sorted.
    EXPECT_EQ (order (p), (std::vector<int> { 2, 4, 9, 0, 1, 3, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15 }));
}

TEST (FxRackEditing, MoveSwapsWithTheClampedTargetPosition)
{
    struct Case
    {
        int slot, offset;
        std::vector<int> expected;
        bool undoable;
    };
    // The offset counts positions in the whole rack, empties included. Slot 4 at position 0 cannot
    // go to -1, so nothing is recorded; by 20 it is clamped to position 15 and trades places with
    // slot 15. Slot 0 starts at position 3, behind 4, 9, 2, and by -2 trades with slot 9 at
    // position 1.
    const Case cases[] = {
        { 4, -1, withEmpties ({ 4, 9, 2 }), false },
        { 4, 20, { 15, 9, 2, 0, 1, 3, 5, 6, 7, 8, 10, 11, 12, 13, 14, 4 }, true },
        { 9, -1, withEmpties ({ 9, 4, 2 }), true },
        { 0, -2, withEmpties ({ 4, 0, 2, 9 }), true }, // empty slots move too
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        makeRack (p, { { 4, 3 }, { 9, 6 }, { 2, 20 } });
        p.moveFxSlot (c.slot, c.offset);
        EXPECT_EQ (order (p), c.expected) << c.slot << " by " << c.offset;
        EXPECT_EQ (p.getUndoManager().canUndo(), c.undoable) << c.slot;
        if (c.undoable)
            EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Move FX slot");
    }
}

TEST (FxRackEditing, RemoveLeavesAHoleInTheOrder)
{
    KorvaneAudioProcessor p;
    makeRack (p, { { 4, 3 }, { 9, 6 }, { 2, 20 } });
    // Branch, mix and enabled state leave their defaults first, otherwise the checks after the
    // removal would pass even if it reset nothing. Parameter IDs count from 1, so fxSlot10 is slot
    // 9.
    p.setFxSlotBranch (9, 1);
    setPlainValue (p.getParameterTree(), "fxSlot10Mix", 40.0f);
    setPlainValue (p.getParameterTree(), "fxSlot10Enabled", 0.0f);
    settle (p);

    p.removeFxSlot (9);
    // The emptied slot keeps its place between 4 and 2. getActiveFxSlot skips it, so active index
    // 1 is slot 2, and an index past the last active slot gives -1.
    EXPECT_EQ (order (p), withEmpties ({ 4, 9, 2 }));
    EXPECT_EQ (p.getActiveFxSlotCount(), 2);
    EXPECT_EQ (p.getActiveFxSlot (0), 4);
    EXPECT_EQ (p.getActiveFxSlot (1), 2);
    EXPECT_EQ (p.getActiveFxSlot (2), -1);
    EXPECT_EQ (p.getFxSlotKind (9), 0);
    EXPECT_EQ (p.getFxSlotBranch (9), 0);
    EXPECT_EQ (plain (p, "fxSlot10Mix"), 100.0f);
    EXPECT_EQ (plain (p, "fxSlot10Enabled"), 1.0f);
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Remove FX slot");
    EXPECT_EQ (undoSteps (p), 1);
}

TEST (FxRackEditing, ResetWritesNeutralLevelsAndDefaultsAndKeepsTheSlotsPlace)
{
    // Every setting of slot 5 away from its default first, so that what the
    // reset writes and what it keeps both show.
    KorvaneAudioProcessor p;
    makeRack (p, { { 4, 6 }, { 9, 6 }, { 2, 20 } });
    p.setFxSlotBranch (4, 2);
    const juce::String prefix ("fxSlot5");
    // Keyed by the part of the ID behind the prefix, with the normalised value each setting had
    // before the reset.
    std::map<juce::String, float> moved;
    for (auto* parameter : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (const auto rest = withId->paramID.fromFirstOccurrenceOf (prefix, false, false);
                withId->paramID.startsWith (prefix) && rest.isNotEmpty() && ! juce::CharacterFunctions::isDigit (rest[0])
                && ! rest.startsWith ("Type"))
            {
                // Wrapping at 1 keeps the value in the normalised range and off the default: 0.5
                // goes to 0.87 and 0.8 to 0.17.
                const float away = std::fmod (parameter->getDefaultValue() + 0.37f, 1.0f);
                parameter->setValueNotifyingHost (away);
                // Read back instead of storing the requested value, since a parameter with steps
                // may snap to a nearby one.
                moved[rest] = parameter->getValue();
            }
    // Guards the loops below: if the filter matched nothing, they would run over an empty map and
    // pass without checking anything.
    ASSERT_GT (moved.size(), 50u);
    // The kind as the rack made it (moving it would have chosen another).
    for (const auto* rest : { "Type", "TypeCode", "TypeV2" })
        if (auto* parameter = p.getParameterTree().getParameter (prefix + rest))
            moved[rest] = parameter->getValue();
    ASSERT_EQ (p.getFxSlotKind (4), 6);
    settle (p);
    const auto orderBefore = order (p);
    const auto before = parameterValues (p);

    p.resetFxSlotParameters (4);

    // The levels go neutral, the kind's and every other kind's settings to
    // their defaults; the kind, branch, place and hold pedal stay.
    const std::map<juce::String, float> neutral { { "Enabled", 1.0f }, { "InputDb", 0.0f }, { "OutputDb", 0.0f }, { "Mix", 100.0f } };
    const juce::StringArray kept { "Type", "TypeCode", "TypeV2", "HoldCc", "HoldLatch" };
    // A setting falls into one of three groups. Levels are compared in plain units, kept settings
    // with their value before the reset, and the rest with their own default.
    for (const auto& [rest, was] : moved)
    {
        auto* parameter = p.getParameterTree().getParameter (prefix + rest);
        if (const auto n = neutral.find (rest); n != neutral.end())
            EXPECT_EQ (plain (p, prefix + rest), n->second) << rest;
        else if (kept.contains (rest))
            EXPECT_EQ (parameter->getValue(), was) << rest;
        else
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << rest;
    }
    // Checks the kept settings against the settled snapshot too. The count comes first because
    // at() throws for an ID the processor does not have.
    for (const auto& rest : kept)
        if (before.count (prefix + rest) != 0)
            EXPECT_EQ (parameterValues (p)[prefix + rest], before.at (prefix + rest)) << rest;
    EXPECT_EQ (p.getFxSlotKind (4), 6);
    EXPECT_EQ (p.getFxSlotBranch (4), 2);
    EXPECT_EQ (order (p), orderBefore);
    // Nothing of another slot or of the rack moves.
    for (const auto& [id, value] : parameterValues (p))
        if (! id.startsWith (prefix) || juce::CharacterFunctions::isDigit (id[prefix.length()]))
            EXPECT_EQ (value, before.at (id)) << id;
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Reset FX slot parameters");
    EXPECT_EQ (undoSteps (p), 1);
}

TEST (FxRackEditing, BranchAndTopologyChangeOnlyWhenDifferent)
{
    KorvaneAudioProcessor p;
    // Branches run from 0 to 2, so 5 is stored as 2. The value is clamped before it is compared,
    // which is why setting 2 afterwards adds no step.
    p.setFxSlotBranch (3, 5);
    EXPECT_EQ (p.getFxSlotBranch (3), 2);
    EXPECT_EQ ((int) p.getFxRackState().getProperty ("slot4Branch"), 2);
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Change FX branch");
    p.setFxSlotBranch (3, 2);
    EXPECT_EQ (undoSteps (p), 1);

    p.setFxRoutingTopology (-4); // already 0
    EXPECT_EQ (undoSteps (p), 1);
    p.setFxRoutingTopology (9);
    EXPECT_EQ (p.getFxRoutingTopology(), 2);
    EXPECT_EQ ((int) p.getFxRackState().getProperty ("routingMode"), 2);
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Change FX routing topology");
    // The history is not cleared in between, so the count adds up: one step for the branch and one
    // for the topology.
    EXPECT_EQ (undoSteps (p), 2);
}

TEST (FxRackEditing, ChangingToTheSameKindRecordsNothing)
{
    KorvaneAudioProcessor p;
    makeRack (p, { { 2, 7 } });
    p.changeFxSlotKind (2, 7);
    EXPECT_FALSE (p.getUndoManager().canUndo());
    p.changeFxSlotKind (2, 18);
    EXPECT_EQ (p.getFxSlotKind (2), 18);
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Change FX type");
}

TEST (FxRackEditing, ChangingTheKindTakesItsModeInTheSameStep)
{
    KorvaneAudioProcessor p;
    makeRack (p, { { 2, 7 } });
    settle (p);
    p.changeFxSlotKind (2, 15, 2); // Echo, its third mode
    EXPECT_EQ (p.getFxSlotKind (2), 15);
    EXPECT_EQ (plain (p, "fxSlot3EchoMode"), 2.0f);
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Change FX type");
    EXPECT_EQ (undoSteps (p), 1); // one step holds both (undone and redone)
    // The undo restores the trees; the sync after it makes the runtime follow before the kind is
    // read.
    ASSERT_TRUE (p.getUndoManager().undo());
    p.syncRuntimeFromStateTrees();
    EXPECT_EQ (p.getFxSlotKind (2), 7);
    EXPECT_EQ (plain (p, "fxSlot3EchoMode"), 0.0f);

    // A mode the kind does not have is not written.
    p.changeFxSlotKind (2, 15, 99);
    // The kind still changes. The mode 99 is dropped, not clamped to the last mode, so the setting
    // stays at 0.
    EXPECT_EQ (p.getFxSlotKind (2), 15);
    EXPECT_EQ (plain (p, "fxSlot3EchoMode"), 0.0f);
}

TEST (FxRackEditing, ClearKeepsRoutingLevelsAndPedals)
{
    KorvaneAudioProcessor p;
    auto& tree = p.getParameterTree();
    makeRack (p, { { 4, 3 }, { 9, 6 }, { 2, 20 } });
    p.setFxRoutingTopology (2);
    p.setFxSlotBranch (4, 1);
    setPlainValue (tree, "fxSendDb", -9.0f);
    setPlainValue (tree, "fxReturnDb", -3.0f);
    setPlainValue (tree, "fxDryDb", -12.0f);
    setPlainValue (tree, "fxSlot5HoldCc", 64.0f);
    setPlainValue (tree, "fxSlot5HoldLatch", 1.0f);
    setPlainValue (tree, "fxSlot10OutputDb", -6.0f);
    settle (p);
    const auto before = parameterValues (p);

    p.clearFxRack();
    EXPECT_EQ (p.getActiveFxSlotCount(), 0);
    // Clearing also puts the order back to 0 to 15, although the rack ran 4, 9, 2 first.
    EXPECT_EQ (order (p), withEmpties ({}));
    EXPECT_EQ (p.getFxSlotBranch (4), 0);
    EXPECT_EQ (p.getFxRoutingTopology(), 2);
    EXPECT_EQ ((int) p.getFxRackState().getProperty ("routingMode"), 2);
    for (auto* id : { "fxSendDb", "fxReturnDb", "fxDryDb", "fxSlot5HoldCc", "fxSlot5HoldLatch" })
        EXPECT_EQ (parameterValues (p)[id], before.at (id)) << id;
    // The levels that survive are the rack's send, return and dry. A slot's own output level goes
    // back to 0 dB.
    EXPECT_EQ (plain (p, "fxSlot10OutputDb"), 0.0f);
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Clear FX rack");
    EXPECT_EQ (undoSteps (p), 1);
}

TEST (FxRackEditing, EveryEditUndoesToTheExactPreviousState)
{
    struct Case
    {
        const char* name;
        std::function<void (KorvaneAudioProcessor&)> edit;
    };
    // The name is the undo description expected of the edit. Some edits share one: loading a
    // factory effect is recorded as a change of type and converting the legacy FX as a clear.
    const Case cases[] = {
        { "Change FX type", [] (auto& p) { p.changeFxSlotKind (9, 24); } },
        { "Change FX routing topology", [] (auto& p) { p.setFxRoutingTopology (1); } },
        { "Change FX branch", [] (auto& p) { p.setFxSlotBranch (2, 1); } },
        { "Move FX slot", [] (auto& p) { p.moveFxSlot (2, -2); } },
        { "Reorder FX chain", [] (auto& p) { p.reorderFxChain (2, 0); } },
        { "Add FX effect", [] (auto& p) { p.addFxEffect (12); } },
        { "Reset FX slot parameters", [] (auto& p) { p.resetFxSlotParameters (4); } },
        { "Remove FX slot", [] (auto& p) { p.removeFxSlot (9); } },
        { "Clear FX rack", [] (auto& p) { p.clearFxRack(); } },
        { "Change FX type", [] (auto& p) { p.loadFactoryFxEffect (4, 22, 3); } },
        { "Load FX effect preset", [] (auto& p) { p.importFxPreset (p.exportFxPreset (2, false), 4); } },
        { "Clear FX rack", [] (auto& p) { p.convertLegacyFxToRack(); } },
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        auto& tree = p.getParameterTree();
        makeRack (p, { { 4, 3 }, { 9, 6 }, { 2, 20 } });
        // Non-default values in active slots and in the empty slot 0, so that an undo that
        // restores defaults instead of the previous values is noticed.
        p.setFxSlotBranch (9, 2);
        setPlainValue (tree, "fxSlot5Mix", 35.0f);
        setPlainValue (tree, "fxSlot5Enabled", 0.0f);
        setPlainValue (tree, "fxSlot5CompressorRatio", 7.5f);
        setPlainValue (tree, "fxSlot10DelayFeedback", 61.0f);
        setPlainValue (tree, "fxSlot3SpaceP2", 0.3f);
        setPlainValue (tree, "fxSlot1InputDb", -7.0f);
        settle (p);
        const auto parametersBefore = parameterValues (p);
        // A deep copy is needed: a plain ValueTree would refer to the live rack and change with
        // it, and the comparison below could never fail.
        const auto rackBefore = p.getFxRackState().createCopy();
        const auto orderBefore = order (p);

        c.edit (p);
        ASSERT_TRUE (p.getUndoManager().canUndo()) << c.name;
        EXPECT_EQ (p.getUndoManager().getUndoDescription(), c.name);
        EXPECT_TRUE (p.getUndoManager().undo()) << c.name;
        // Reloads order, branches and topology from the restored trees, so that the getters below
        // report the undone state.
        p.syncRuntimeFromStateTrees();

        const auto after = parameterValues (p);
        for (const auto& [id, value] : parametersBefore)
            EXPECT_EQ (after.at (id), value) << c.name << " " << id;
        EXPECT_TRUE (p.getFxRackState().isEquivalentTo (rackBefore)) << c.name;
        EXPECT_EQ (order (p), orderBefore) << c.name;
        EXPECT_EQ (p.getFxSlotBranch (9), 2) << c.name;
        EXPECT_EQ (p.getFxRoutingTopology(), 0) << c.name;
    }
}

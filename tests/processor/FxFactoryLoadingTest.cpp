/*
 * Loads factory effects and whole factory racks through the processor and checks the resulting
 * slots, parameters, routing and undo steps. Tests that look at the history first bring the
 * processor into a starting state, then call settle so that the setup leaves no undo steps, then
 * load and read back. Values are read from the parameter tree, while slot kinds, branches and
 * positions come from the processor's own getters. The history is inspected by undoing and redoing
 * it, which leaves the state as the load made it.
 */
#include "content/factory/FactoryFxRacks.h"
#include "effects/ExtendedFxDescriptors.h"
#include "processor/KorvaneAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <map>

using kvane::test::setPlainValue;

namespace
{
// copyState writes pending parameter changes into the state tree, where they become undoable. It
// must come before the clearing, or the setup's changes would turn up later among the steps of the
// load.
void settle (KorvaneAudioProcessor& p)
{
    p.getParameterTree().copyState();
    p.getUndoManager().clearUndoHistory();
}

float plain (KorvaneAudioProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// Takes a slot counted from 0 and gives the id prefix counted from 1: slot 4 yields "fxSlot5"
// followed by the id of the kind's descriptor. Callers append the setting, such as "Mode" or "P2".
juce::String stem (int slot, int kind)
{
    return "fxSlot" + juce::String (slot + 1) + kvane::getExtendedFxDescriptor (kind).id;
}

// Holds normalised values keyed by id, so two snapshots can be compared whole with ==. Parameters
// without an id are left out.
std::map<juce::String, float> parameterValues (KorvaneAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            values[withId->paramID] = parameter->getValue();
    return values;
}

// The names of the steps in the history, most recent first.
std::vector<juce::String> undoNames (KorvaneAudioProcessor& p)
{
    auto& um = p.getUndoManager();
    std::vector<juce::String> names;
    // The description belongs to the step that the next undo takes back, so it is read first. The
    // limit of 50 keeps a runaway history from looping on.
    while (um.canUndo() && names.size() < 50)
    {
        names.push_back (um.getUndoDescription());
        um.undo();
    }
    // Redoes as many steps as were undone, so checks after this call still see the loaded state.
    for (size_t i = 0; i < names.size(); ++i)
        um.redo();
    return names;
}
} // namespace

// 13 and 30 lie directly outside kinds 14 and 29, which other tests here load, and 0 and -1 cover
// an empty and a negative kind.
TEST (FxFactoryEffects, OnlyExtendedKindsLoad)
{
    for (int kind : { 13, 30, 0, -1 })
    {
        KorvaneAudioProcessor p;
        settle (p);
        const auto before = parameterValues (p);
        p.loadFactoryFxEffect (2, kind, 0);
        // Brings any parameter write into the history first; without this a change still waiting
        // to be flushed would not show in canUndo.
        p.getParameterTree().copyState();
        EXPECT_FALSE (p.getUndoManager().canUndo()) << kind;
        EXPECT_EQ (parameterValues (p), before) << kind;
    }
}

// The last valid mode depends on the kind: 40 becomes 1 for kind 29, and 31 becomes 11 for kind
// 14. Negative modes become 0, and modes in range are written as they are.
TEST (FxFactoryEffects, TheModeIsClampedToTheDescriptor)
{
    struct Case
    {
        int kind, mode;
        float written;
    };
    const Case cases[] = { { 29, 40, 1.0f }, { 29, -3, 0.0f }, { 14, 5, 5.0f }, { 14, 31, 11.0f }, { 16, 6, 6.0f } };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        p.loadFactoryFxEffect (0, c.kind, c.mode);
        EXPECT_EQ (plain (p, stem (0, c.kind) + "Mode"), c.written) << c.kind << " " << c.mode;
    }
}

TEST (FxFactoryEffects, AnEffectKeepsItsPlaceAndStartsFromTheDescriptor)
{
    KorvaneAudioProcessor p;
    auto& tree = p.getParameterTree();
    // Gives the slot a branch and a position that differ from the defaults, so that keeping them
    // can be told from resetting them. Moving slot 4 by 3 puts it at position 7.
    p.setFxSlotBranch (4, 1);
    p.moveFxSlot (4, 3);
    ASSERT_EQ (p.getFxSlotPosition (4), 7);
    // Each of these differs from what the load should leave, so a setting the load forgot would
    // show. The delay feedback and the P2 of kind 15 belong to other kinds and must survive.
    setPlainValue (tree, "fxSlot5Enabled", 0.0f);
    setPlainValue (tree, "fxSlot5InputDb", 6.0f);
    setPlainValue (tree, "fxSlot5Mix", 20.0f);
    setPlainValue (tree, "fxSlot5Quality", 1.0f);
    setPlainValue (tree, "fxSlot5DelayFeedback", 80.0f);
    setPlainValue (tree, stem (4, 15) + "P2", 90.0f);
    setPlainValue (tree, stem (4, 14) + "P1", 20.0f);
    setPlainValue (tree, stem (4, 14) + "Sync", 1.0f);
    setPlainValue (tree, stem (4, 14) + "Division", 2.0f);
    settle (p);

    p.loadFactoryFxEffect (4, 14, 6);
    EXPECT_EQ (p.getFxSlotKind (4), 14);
    EXPECT_EQ (p.getFxSlotBranch (4), 1);
    EXPECT_EQ (p.getFxSlotPosition (4), 7);
    EXPECT_EQ (plain (p, "fxSlot5Enabled"), 1.0f);
    EXPECT_EQ (plain (p, "fxSlot5InputDb"), 0.0f);
    EXPECT_EQ (plain (p, "fxSlot5OutputDb"), 0.0f);
    EXPECT_EQ (plain (p, "fxSlot5Mix"), 100.0f);
    EXPECT_EQ (plain (p, "fxSlot5Quality"), 0.0f);
    EXPECT_EQ (plain (p, stem (4, 14) + "Mode"), 6.0f);
    const auto& d = kvane::getExtendedFxDescriptor (14);
    for (int k = 0; k < d.parameterCount; ++k)
        EXPECT_NEAR (plain (p, stem (4, 14) + "P" + juce::String (k + 1)), d.parameters[(size_t) k].defaultValue, 1e-3f) << k;
    EXPECT_EQ (plain (p, stem (4, 14) + "Sync"), 0.0f);
    EXPECT_EQ (plain (p, stem (4, 14) + "Division"), 6.0f);

    // Other kinds' settings stay.
    EXPECT_EQ (plain (p, "fxSlot5DelayFeedback"), 80.0f);
    EXPECT_NEAR (plain (p, stem (4, 15) + "P2"), 90.0f, 1e-3f);

    // The type, the mode, the levels and all the defaults have to be undone together, as one step.
    EXPECT_EQ (undoNames (p), std::vector<juce::String> { "Change FX type" });
}

//==============================================================================
TEST (FxFactoryRacks, TheTableHoldsTheThreeRacks)
{
    struct Expected
    {
        const char* name;
        std::vector<std::array<int, 3>> slots; // kind, mode, branch
        int topology;
        bool highQuality;
    };
    const Expected expected[] = {
        { "Ambient Send", { { 17, 0, 0 }, { 14, 5, 1 }, { 29, 1, 2 } }, 2, false },
        { "Drive + POST Master", { { 19, 0, 0 }, { 26, 0, 2 }, { 28, 1, 2 }, { 29, 1, 2 } }, 0, true },
        { "Parallel Texture", { { 21, 0, 0 }, { 16, 6, 0 }, { 15, 0, 1 }, { 14, 6, 1 }, { 29, 1, 2 } }, 1, false },
    };
    for (int r = 0; r < 3; ++r)
    {
        const auto& rack = kvane::getFactoryFxRack (r);
        const auto& e = expected[r];
        EXPECT_STREQ (rack.name, e.name);
        // Must hold before the loop, which indexes the rack's slots by the length of the expected
        // list.
        ASSERT_EQ (rack.slotCount, (int) e.slots.size()) << e.name;
        for (size_t s = 0; s < e.slots.size(); ++s)
        {
            EXPECT_EQ (rack.slots[s].kind, e.slots[s][0]) << e.name << s;
            EXPECT_EQ (rack.slots[s].mode, e.slots[s][1]) << e.name << s;
            EXPECT_EQ (rack.slots[s].branch, e.slots[s][2]) << e.name << s;
            // A mode past the descriptor's count would be clamped on loading and so silently give
            // a different effect.
            EXPECT_LT (rack.slots[s].mode, kvane::getExtendedFxDescriptor (rack.slots[s].kind).modeCount);
        }
        EXPECT_EQ (rack.topology, e.topology) << e.name;
        EXPECT_EQ (rack.firstSlotHighQuality, e.highQuality) << e.name;
    }
    // Mode names as the menu shows them.
    EXPECT_STREQ (kvane::getExtendedFxDescriptor (14).modeNames[5], "Cosmic");
    EXPECT_STREQ (kvane::getExtendedFxDescriptor (14).modeNames[6], "Shimmer");
    EXPECT_STREQ (kvane::getExtendedFxDescriptor (29).modeNames[1], "Inter-sample Peak");
    EXPECT_STREQ (kvane::getExtendedFxDescriptor (16).modeNames[6], "Crystal Echo");
    EXPECT_STREQ (kvane::getExtendedFxDescriptor (28).modeNames[1], "RMS");
}

// An index outside the table is not moved to the nearest rack: -1 gives rack 2, not rack 0.
TEST (FxFactoryRacks, OutOfRangeIndexesLoadParallelTexture)
{
    for (int index : { 7, -1, 2 })
    {
        KorvaneAudioProcessor p;
        p.loadFactoryFxRack (index);
        EXPECT_EQ (p.getFxRoutingTopology(), 1) << index;
        const int kinds[] = { 21, 16, 15, 14, 29 };
        for (int s = 0; s < 5; ++s)
            EXPECT_EQ (p.getFxSlotKind (s), kinds[s]) << index;
    }
}

TEST (FxFactoryRacks, ParallelTextureReplacesASendReturnRack)
{
    KorvaneAudioProcessor p;
    p.addFxEffect (3);
    p.addFxEffect (9);
    p.reorderFxChain (1, 0);
    p.setFxRoutingTopology (2);
    // Slot 9 lies beyond the five slots the rack fills, so its branch shows whether the load also
    // resets slots it does not use.
    p.setFxSlotBranch (9, 2);
    setPlainValue (p.getParameterTree(), "fxReturnDb", 3.0f);
    setPlainValue (p.getParameterTree(), "fxRackParallelMix", 80.0f);
    settle (p);

    p.loadFactoryFxRack (2);
    EXPECT_EQ (p.getFxRoutingTopology(), 1);
    for (int s = 0; s < 16; ++s)
    {
        // The swapped chain order must be gone: each slot is back at its own position, and only
        // the first five are filled.
        EXPECT_EQ (p.getFxSlotAtPosition (s), s);
        EXPECT_EQ (p.getFxSlotKind (s) > 0, s < 5) << s;
    }
    const int branches[] = { 0, 0, 1, 1, 2 };
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ (p.getFxSlotBranch (s), branches[s]) << s;
    EXPECT_EQ (p.getFxSlotBranch (9), 0);
    EXPECT_EQ (plain (p, "fxRackMode"), 1.0f);
    EXPECT_EQ (plain (p, "fxRackParallelMix"), 50.0f);
    EXPECT_EQ (plain (p, "fxReturnDb"), -12.0f);
    EXPECT_EQ (plain (p, "fxSendDb"), 0.0f);
    EXPECT_EQ (plain (p, "fxDryDb"), 0.0f);
    EXPECT_EQ (plain (p, stem (1, 16) + "Mode"), 6.0f);

    // Most recent first: one clearing, five types, three branches and the topology. Slots 0 and 1
    // stay on branch 0 and so add no branch step.
    EXPECT_EQ (undoNames (p), (std::vector<juce::String> { "Change FX routing topology", "Change FX branch",
                                                           "Change FX branch", "Change FX branch", "Change FX type",
                                                           "Change FX type", "Change FX type", "Change FX type",
                                                           "Change FX type", "Clear FX rack" }));
}

TEST (FxFactoryRacks, DriveAndPostMasterRunsLinearWithAHighQualityFuzz)
{
    KorvaneAudioProcessor p;
    settle (p);
    const auto before = parameterValues (p);
    // Copied because a ValueTree is a reference to shared data, which the load would change along
    // with it.
    const auto rackBefore = p.getFxRackState().createCopy();

    p.loadFactoryFxRack (1);
    EXPECT_EQ (p.getFxRoutingTopology(), 0);
    EXPECT_EQ (p.getActiveFxSlotCount(), 4);
    const int kinds[] = { 19, 26, 28, 29 };
    const int branches[] = { 0, 2, 2, 2 };
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_EQ (p.getActiveFxSlot (n), n);
        EXPECT_EQ (p.getFxSlotKind (n), kinds[n]);
        EXPECT_EQ (p.getFxSlotBranch (n), branches[n]);
    }
    EXPECT_EQ (plain (p, "fxSlot1Quality"), 1.0f);

    // The routing was already linear: the quality joins the last branch step.
    const auto names = undoNames (p);
    // One clearing, four types and three branches make 8. There is no topology step, since the
    // value is unchanged.
    ASSERT_EQ (names.size(), 8u);
    EXPECT_EQ (names.front(), "Change FX branch");
    EXPECT_EQ (names.back(), "Clear FX rack");

    auto& um = p.getUndoManager();
    // Takes back the last branch step, and with it the quality, while the type of slot 4 stays:
    // code 30 is kind 29 + 1.
    um.undo();
    p.getParameterTree().copyState();
    EXPECT_EQ (plain (p, "fxSlot1Quality"), 0.0f);
    EXPECT_EQ (plain (p, "fxSlot4TypeCode"), 30.0f); // the last branch step only
    while (um.canUndo())
        um.undo();
    // Undoing works on the state trees, so the runtime is brought in line with them before the
    // comparison with the start.
    p.syncRuntimeFromStateTrees();
    EXPECT_EQ (parameterValues (p), before);
    EXPECT_TRUE (p.getFxRackState().isEquivalentTo (rackBefore));
}

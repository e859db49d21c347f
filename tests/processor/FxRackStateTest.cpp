/*
 * Checks how the rack's state tree and the runtime order, branches and topology are brought into
 * line when the tree is absent or malformed. getFxRackState creates an absent tree with defaults.
 * syncFxRackStateFromTree repairs bad values and writes the result back to the tree, while
 * syncRuntimeFromStateTrees repairs only what the runtime uses and leaves the tree as it was. The
 * tests therefore look at both sides, the getters and the tree properties.
 */
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Replaces the processor's rack tree by one holding only the given
// properties, then synchronises.
juce::ValueTree syncWith (KorvaneAudioProcessor& p, const std::vector<std::pair<juce::String, juce::var>>& properties)
{
    // The old rack has to go first: getChildWithName returns the first match, so a second child of
    // the same name would not be seen.
    auto& state = p.getParameterTree().state;
    state.removeChild (state.getChildWithName ("FxRackState"), nullptr);
    juce::ValueTree rack ("FxRackState");
    for (const auto& [name, value] : properties)
        rack.setProperty (name, value, nullptr);
    state.appendChild (rack, nullptr);
    p.syncFxRackStateFromTree();
    // Looked up again after the sync, so that the caller sees the tree the processor now holds.
    return state.getChildWithName ("FxRackState");
}

std::vector<int> order (KorvaneAudioProcessor& p)
{
    std::vector<int> result;
    for (int i = 0; i < 16; ++i)
        result.push_back (p.getFxSlotAtPosition (i));
    return result;
}
} // namespace

TEST (FxRackState, MissingTreeIsCreatedWithDefaultsOutsideTheUndoHistory)
{
    KorvaneAudioProcessor p;
    auto& state = p.getParameterTree().state;
    state.removeChild (state.getChildWithName ("FxRackState"), nullptr);
    // Drops earlier steps, so that canUndo below tells only whether creating the tree was
    // recorded.
    p.getUndoManager().clearUndoHistory();

    const auto rack = p.getFxRackState();
    EXPECT_FALSE (p.getUndoManager().canUndo());
    ASSERT_TRUE (rack.isValid());
    EXPECT_EQ (state.getChild (state.getNumChildren() - 1), rack);
    // 16 positions, then the two schemas and the routing mode, then 16 branches: indexes 0 to 15,
    // 16 to 18 and 19 to 34.
    EXPECT_EQ (rack.getNumProperties(), 35);
    EXPECT_EQ (rack.getPropertyName (0).toString(), "position1");
    EXPECT_EQ (rack.getPropertyName (16).toString(), "bankSchema");
    EXPECT_EQ (rack.getPropertyName (34).toString(), "slot16Branch");
    for (int k = 1; k <= 16; ++k)
    {
        EXPECT_EQ ((int) rack.getProperty ("position" + juce::String (k)), k - 1);
        EXPECT_EQ ((int) rack.getProperty ("slot" + juce::String (k) + "Branch"), 0);
    }
    EXPECT_EQ ((int) rack.getProperty ("bankSchema"), 1);
    EXPECT_EQ ((int) rack.getProperty ("topologySchema"), 1);
    EXPECT_EQ ((int) rack.getProperty ("routingMode"), 0);
    // Comparing ValueTrees with == asks whether both refer to the same node, so an equal but newly
    // made tree would fail here.
    EXPECT_EQ (p.getFxRackState(), rack); // found, not made again
}

TEST (FxRackState, OrderIsRepairedIntoAPermutationAndWrittenBack)
{
    struct Case
    {
        const char* name;
        std::vector<juce::var> positions; // from position1; the rest missing
        std::vector<int> expected;
    };
    std::vector<juce::var> allFives (16, juce::var (5));
    // In the expected orders the first valid use of a slot stays. A bad or repeated entry gets the
    // index of its own position if that is free, otherwise the lowest unused slot. With all fives,
    // position 0 keeps 5, positions 1 to 4 get 1 to 4, and position 5 finds 5 taken and gets 0. An
    // entry of 20 is not clamped to 15 but replaced by 0.
    const Case cases[] = {
        { "all fives", allFives, { 5, 1, 2, 3, 4, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { "out of range and duplicate", { 20, -1, 3, 3 }, { 0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { "valid permutation kept", { 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 },
          { 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 } },
        { "text reads as 0", { "abc", 0 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        // Both schemas are present, so the positions are the only thing wrong with the tree.
        std::vector<std::pair<juce::String, juce::var>> properties { { "topologySchema", 1 }, { "bankSchema", 1 } };
        for (size_t i = 0; i < c.positions.size(); ++i)
            properties.push_back ({ "position" + juce::String ((int) i + 1), c.positions[i] });
        const auto rack = syncWith (p, properties);
        EXPECT_EQ (order (p), c.expected) << c.name;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ ((int) rack.getProperty ("position" + juce::String (i + 1)), c.expected[(size_t) i]) << c.name;
    }
}

TEST (FxRackState, RoutingIsClampedOrResetByItsSchema)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::String, juce::var>> properties;
        int routing, branch4, branch9;
    };
    // With schema 1 the values are clamped to 0 to 2: routing 7 becomes 2 and branch -1 becomes 0.
    // Without a schema, or with schema 0, routing and branches return to 0 even where the values
    // were valid. slot4Branch belongs to slot index 3.
    const Case cases[] = {
        { "clamped", { { "topologySchema", 1 }, { "routingMode", 7 }, { "slot4Branch", -1 }, { "slot9Branch", 2 } }, 2, 0, 2 },
        { "no schema", { { "routingMode", 1 }, { "slot4Branch", 1 }, { "slot9Branch", 2 } }, 0, 0, 0 },
        { "schema 0", { { "topologySchema", 0 }, { "routingMode", 2 }, { "slot9Branch", 1 } }, 0, 0, 0 },
        { "valid", { { "topologySchema", 1 }, { "routingMode", 1 }, { "slot4Branch", 1 }, { "slot9Branch", 2 } }, 1, 1, 2 },
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        const auto rack = syncWith (p, c.properties);
        EXPECT_EQ (p.getFxRoutingTopology(), c.routing) << c.name;
        EXPECT_EQ (p.getFxSlotBranch (3), c.branch4) << c.name;
        EXPECT_EQ (p.getFxSlotBranch (8), c.branch9) << c.name;
        EXPECT_EQ ((int) rack.getProperty ("routingMode"), c.routing) << c.name;
        EXPECT_EQ ((int) rack.getProperty ("slot4Branch"), c.branch4) << c.name;
        EXPECT_EQ ((int) rack.getProperty ("slot9Branch"), c.branch9) << c.name;
        // The sync also stamps the current schema on trees that came without it.
        EXPECT_EQ ((int) rack.getProperty ("topologySchema"), 1) << c.name;
    }
}

TEST (FxRackState, RuntimeReloadRepairsTheSameWayWithoutWriting)
{
    KorvaneAudioProcessor p;
    auto rack = p.getFxRackState();
    // Written straight into the live tree and outside the history; only the reload below is to
    // react to it.
    for (int i = 0; i < 16; ++i)
        rack.setProperty ("position" + juce::String (i + 1), 5, nullptr);
    rack.setProperty ("routingMode", 9, nullptr);
    p.syncRuntimeFromStateTrees();

    // The same order as the all-fives case above gives.
    EXPECT_EQ (order (p), (std::vector<int> { 5, 1, 2, 3, 4, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }));
    EXPECT_EQ (p.getFxRoutingTopology(), 2);
    // The tree still holds the repeated fives and the routing mode 9, so a reload changes the
    // runtime without touching the stored state.
    EXPECT_EQ ((int) rack.getProperty ("position1"), 5);
    EXPECT_EQ ((int) rack.getProperty ("position2"), 5);
    EXPECT_EQ ((int) rack.getProperty ("routingMode"), 9);
}

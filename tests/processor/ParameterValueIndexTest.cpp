// The value index the processor's pointer tables read: every layout parameter has
// exactly one place, and a row, member and inner value reach the parameter whose
// ID the layout spelled for them.

#include "processor/ParameterLayout.h"
#include "processor/ParameterValueIndex.h"

#include <gtest/gtest.h>
#include "TestHelpers.h"

#include <set>

namespace
{
using kvane::ParameterValueIndex;
using kvane::params::MemberRef;
using kvane::params::RowRef;

// A bare processor that owns just an index and a tree, so the index is tested without the real
// processor's own setup.
class IndexedLayoutProcessor : public kvane::test::EmptyProcessor
{
public:
    IndexedLayoutProcessor()
        : EmptyProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          tree (*this, nullptr, "KorvaneState", createParameterLayout (index))
    {
        // The raw values belong to the tree, so the index can be tied to them only once the tree
        // has been built from the layout.
        index.resolve (tree);
    }

    const juce::String getName() const override { return "IndexedLayout"; }

    // Must stay declared before tree: members are initialised in this order, and the tree's
    // initialiser passes index to createParameterLayout.
    ParameterValueIndex index;
    juce::AudioProcessorValueTreeState tree;
};

TEST (ParameterValueIndex, EveryLayoutParameterHasExactlyOnePlace)
{
    IndexedLayoutProcessor p;

    // The set holds distinct addresses while places counts each hit. If two places led to one
    // parameter, places would exceed the set's size.
    std::set<const std::atomic<float>*> reached;
    int places = 0;
    const auto note = [&] (const std::atomic<float>* value)
    {
        // A null value is a place without a parameter, such as a row beyond an extended kind's
        // parameter count, and is not counted.
        if (value != nullptr)
        {
            ++places;
            reached.insert (value);
        }
    };

    for (int cell = 0; cell < kvane::params::numCells; ++cell)
        note (p.index.cellValue (cell));
    for (int slot = 1; slot <= kvane::numFxSlots; ++slot)
        for (int kind = 0; kind < kvane::numExtendedFxKinds; ++kind)
            for (int entry = 0; entry < ParameterValueIndex::numExtendedEntries; ++entry)
                note (p.index.extendedValue (slot, kind, entry));

    EXPECT_EQ (places, kvane::numLayoutParameters);
    EXPECT_EQ ((int) reached.size(), kvane::numLayoutParameters);

    // Equal totals alone would not prove that the right values were reached, so each parameter is
    // also looked up in the set by its own address.
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (reached.count (p.tree.getRawParameterValue (ranged->paramID)), 1u) << ranged->paramID;
    }
}

TEST (ParameterValueIndex, CellsReachTheParametersTheirRowsSpell)
{
    IndexedLayoutProcessor p;
    using I = ParameterValueIndex;

    // A second argument to MemberRef is the irregular ID used for number 1: cell (1) leads to
    // oscillatorGain, while cell (2) follows the pattern to osc2Gain.
    const std::pair<int, const char*> cells[] {
        { MemberRef ("osc<N>Gain", "oscillatorGain").cell (1), "oscillatorGain" },
        { MemberRef ("osc<N>Gain", "oscillatorGain").cell (2), "osc2Gain" },
        { MemberRef ("osc<N>Gain", "oscillatorGain").cell (4), "osc4Gain" },
        { MemberRef ("filter<N>Mode", "filterMode").cell (2), "filter2Mode" },
        { MemberRef ("<Env>HoldMs").cell (1), "ampEnvHoldMs" },
        { MemberRef ("<Env>Velocity").cell (3), "env3Velocity" },
        { MemberRef ("fxSlot<N>Mix").cell (16), "fxSlot16Mix" },         // a copy of slot 1's family
        { MemberRef ("fxSlot<N>HoldCc").cell (12), "fxSlot12HoldCc" },   // made for slots 1-16
        { MemberRef ("mod<N>Source").cell (9), "mod9Source" },           // routes 9-64 come in a later block
        { RowRef (kvane::params::msegRows, "mseg<N>Point<K>").cell (2, 8), "mseg2Point8" },
        { RowRef (kvane::params::msegExtensionRows, "mseg<N>Point<K>").cell (2, 32), "mseg2Point32" },
        { RowRef ("sceneAnchor<B><P>X").cell (3, 1), "sceneAnchor31X" },
        { RowRef ("sceneCustom<K><C>").cell (8, 4), "sceneCustom8D" },
        { RowRef ("sceneTone<C>2").cell (3), "sceneToneC2" },
        { RowRef ("masterGain").cell(), "masterGain" },
    };
    for (const auto& [cell, id] : cells)
        EXPECT_EQ (p.index.cellValue (cell), p.tree.getRawParameterValue (id)) << id;

    // Extended values are found by slot, kind and entry instead of by cell. The slot counts from
    // 1; kind and parameter entry count from 0, so parameterEntry (2) is P3.
    const std::tuple<int, int, int, const char*> extended[] {
        { 1, 0, I::modeEntry, "fxSlot1SpaceMode" },
        { 9, 0, I::divisionEntry, "fxSlot9SpaceDivision" },
        { 16, 15, I::parameterEntry (2), "fxSlot16LimitV2P3" },
    };
    for (const auto& [slot, kind, entry, id] : extended)
        EXPECT_EQ (p.index.extendedValue (slot, kind, entry), p.tree.getRawParameterValue (id)) << id;

    // Members and inner values the layout does not make have no cell.
    EXPECT_EQ (MemberRef ("osc<N>Gain").cell (5), -1);
    // 64 is the last route, so 65 is the first number without a cell.
    EXPECT_EQ (MemberRef ("mod<N>Source").cell (65), -1);
    // These rows stop before point 9. Later points are reached through msegExtensionRows, as point
    // 32 is above, so the choice of rows matters even though the pattern is the same.
    EXPECT_EQ (RowRef (kvane::params::msegRows, "mseg<N>Point<K>").cell (1, 9), -1);
    EXPECT_EQ (RowRef ("masterGain").cell (1), -1);
    EXPECT_EQ (p.index.extendedValue (1, 15, I::parameterEntry (3)), nullptr); // beyond the kind's count
}
} // namespace

// The host parameter layout: counts, order, and the settings of every family that
// the rest of the system relies on by ID.

#include "processor/ParameterLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>

using kvane::test::as;
using kvane::test::BuiltLayout;
using kvane::test::defaultOf;

namespace
{
// Gives the one layout shared by the tests in this file. It is built on the first call and then
// only read, which is what lets defaultOf take a parameter's current value as its default.
const BuiltLayout& layout() { return BuiltLayout::get(); }

enum class Kind
{
    Float,
    Choice,
    Int,
    Bool
};

// Sorts a parameter by trying casts in turn. The JUCE classes tried here are siblings, so the
// order of the casts does not matter. Whatever matches none of them counts as Float, so a
// parameter of a further class would raise the float count below instead of failing here.
Kind kindOf (const juce::RangedAudioParameter& p)
{
    if (as<juce::AudioParameterChoice> (&p) != nullptr)
        return Kind::Choice;
    if (as<juce::AudioParameterInt> (&p) != nullptr)
        return Kind::Int;
    if (as<juce::AudioParameterBool> (&p) != nullptr)
        return Kind::Bool;
    return Kind::Float;
}
} // namespace

TEST (ParameterLayout, HoldsEveryParameterOnceWithTheExpectedKinds)
{
    // An assertion rather than an expectation: idAt indexes the vector without a bounds check, so
    // the look at position 5737 below must not run on a shorter layout.
    ASSERT_EQ (layout().size(), 5737);

    int floats = 0, choices = 0, bools = 0, ints = 0;
    std::set<juce::String> ids;

    for (const auto& p : layout().all())
    {
        switch (kindOf (*p))
        {
            case Kind::Float: ++floats; break;
            case Kind::Choice: ++choices; break;
            case Kind::Int: ++ints; break;
            case Kind::Bool: ++bools; break;
        }

        // The set is needed because BuiltLayout keeps just the first position of a repeated ID, so
        // a lookup by ID would not show the second one.
        EXPECT_TRUE (ids.insert (p->paramID).second) << "duplicate ID " << p->paramID;
        // JUCE sorts Audio Unit parameters by version hint first, so one differing hint could move
        // a parameter away from its layout position in those hosts.
        EXPECT_EQ (p->getVersionHint(), 1) << p->paramID;
        EXPECT_TRUE (p->getLabel().isEmpty()) << p->paramID;
        EXPECT_FALSE (p->getName (128).isEmpty()) << p->paramID;

        // An ID may hold letters and digits only, so a placeholder such as <N> that was never
        // filled in fails at its first bracket. The assertion ends the test there.
        for (auto c : p->paramID)
            ASSERT_TRUE (std::isalnum (static_cast<unsigned char> (c))) << "pattern left in ID " << p->paramID;
        // Names may contain spaces and punctuation, so they are checked for leftover brackets
        // alone.
        EXPECT_FALSE (p->getName (128).containsAnyOf ("<>")) << p->paramID;
    }

    // The four counts add up to the total: 3873 + 1704 + 81 + 79 = 5737. Adding a parameter means
    // changing its kind's count and the total together.
    EXPECT_EQ (floats, 3873);
    EXPECT_EQ (choices, 1704);
    EXPECT_EQ (bools, 81);
    EXPECT_EQ (ints, 79);

    EXPECT_EQ (layout().idAt (1), "wavetablePosition");
    EXPECT_EQ (layout().idAt (5737), "fixedVelocityLevel");
}

// Checks defaults in the units each kind is stored in. A bool has no range to leave, so it takes
// none of the branches.
TEST (ParameterLayout, EveryDefaultLiesInsideItsRange)
{
    for (const auto& p : layout().all())
    {
        if (auto* f = as<juce::AudioParameterFloat> (p.get()))
        {
            // This is the value as given to the parameter, in plain units. getDefaultValue further
            // down is the same default mapped to 0..1, so the two pairs of checks catch different
            // mistakes.
            const auto def = defaultOf (*f);
            EXPECT_GE (def, f->getNormalisableRange().start) << p->paramID;
            EXPECT_LE (def, f->getNormalisableRange().end) << p->paramID;
            EXPECT_GE (p->getDefaultValue(), 0.0f) << p->paramID;
            EXPECT_LE (p->getDefaultValue(), 1.0f) << p->paramID;
        }
        else if (auto* c = as<juce::AudioParameterChoice> (p.get()))
        {
            // The index counts from 0, so it must stay below the number of choices: with two
            // choices, 0 and 1 are valid. A list of one would leave nothing to choose and a range
            // of no width.
            const auto index = defaultOf (*c);
            EXPECT_GE (index, 0) << p->paramID;
            EXPECT_LT (index, c->choices.size()) << p->paramID;
            EXPECT_GE (c->choices.size(), 2) << p->paramID;
        }
        else if (auto* i = as<juce::AudioParameterInt> (p.get()))
        {
            // Both ends of an int parameter's range are allowed values, hence LE at the end rather
            // than LT.
            const auto def = defaultOf (*i);
            EXPECT_GE (def, i->getRange().getStart()) << p->paramID;
            EXPECT_LE (def, i->getRange().getEnd()) << p->paramID;
        }
    }
}

// Pins the first ID of each block. A block's length is the gap to the next start: block 2 runs
// from 63 to 86, which is 24 rows. If a block grows by one row, the starts after it all move, so
// the lowest failing block number points just past the change.
TEST (ParameterLayout, BlocksStartWhereTheHostOrderPutsThem)
{
    struct Block
    {
        // Used in the failure message alone; the check itself rests on the position and the ID.
        int number;
        const char* firstId;
        int position;
    };

    // clang-format off
    const Block blocks[] = {
        {  1, "wavetablePosition", 1 },         {  2, "mod1Source", 63 },             {  3, "qualityMode", 87 },
        {  4, "osc1WarpMode", 92 },             {  5, "unisonCurve", 96 },            {  6, "fxDistEnabled", 99 },
        {  7, "pitchBendRange", 128 },          {  8, "macro1", 129 },                {  9, "performanceTempoBpm", 145 },
        { 10, "seqEnabled", 158 },              { 11, "seq1Pitch", 161 },             { 12, "osc3WavetablePosition", 353 },
        { 13, "vectorX", 371 },                 { 14, "mseg1Mode", 384 },             { 15, "mod1Enabled", 424 },
        { 16, "lfo1Scope", 912 },               { 17, "lfo3Wave", 916 },              { 18, "env4AttackMs", 926 },
        { 19, "modMidiCcNumber", 930 },         { 20, "mod1CurveMode", 931 },         { 21, "lfo1WaveExtension", 995 },
        { 22, "ampEnvHoldMs", 1035 },           { 23, "mseg1EnvelopeMode", 1058 },    { 24, "midiInputMode", 1304 },
        { 25, "filter1Mix", 1309 },             { 26, "filterSplitMode", 1312 },      { 27, "filter1ModelV2", 1314 },
        { 28, "fxRackMode", 1328 },             { 29, "fxSlot1Type", 1329 },          { 30, "fxSlot1DistMode", 1369 },
        { 31, "mod1FxTarget", 1521 },           { 32, "fxSlot1TypeV2", 1585 },        { 33, "fxSlot1TypeCode", 1665 },
        { 34, "fxSlot1CompressorThresholdDb", 1729 }, { 35, "fxSlot1DelayRouting", 1809 }, { 36, "fxRackParallelMix", 1865 },
        { 37, "ampEnvLoop", 1866 },             { 38, "noiseType", 1870 },            { 39, "vectorSculptMode", 1871 },
        { 40, "soundDnaMass", 1873 },           { 41, "homeSceneBank", 1877 },        { 42, "sceneToneA1", 1878 },
        { 43, "nebulaAmount", 1910 },           { 44, "fxSlot1ReactorTwist", 1914 },  { 45, "mod1FxTargetCode", 1970 },
        { 46, "fxSlot1FerrixMetal", 2034 },     { 47, "fxSlot1SpaceMode", 2130 },     { 48, "fxSlot9Type", 3450 },
        { 49, "fxSlot1HoldCc", 5394 },          { 50, "fxSendDb", 5426 },             { 51, "mod1FxTargetWide", 5429 },
        { 52, "fxSlot1Quality", 5493 },         { 53, "fxLevelMatch", 5509 },         { 54, "scenePosition0X", 5512 },
        { 55, "sceneCustom1Target", 5552 },     { 56, "voiceLimit", 5592 },           { 57, "sceneCustom1Curve", 5593 },
        { 58, "noiseExtension", 5601 },         { 59, "finishEnabled", 5602 },        { 60, "filterStereoSpread", 5611 },
        { 61, "mod1SynthTargetCode", 5614 },    { 62, "osc1Engine", 5678 },           { 63, "fm4Algorithm", 5694 },
        { 64, "fm4Op1Ratio", 5699 },            { 65, "filter1StereoEnabled", 5723 }, { 66, "sceneCustomRelativeControls", 5727 },
        { 67, "sceneLayerDepth0", 5730 },       { 68, "sceneRelativeTone", 5734 },    { 69, "fixedVelocityLevel", 5737 },
    };
    // clang-format on

    ASSERT_EQ (std::size (blocks), 69u);

    for (const auto& block : blocks)
        EXPECT_EQ (layout().idAt (block.position), block.firstId) << "block " << block.number;
}

// Pins rows inside blocks and at their ends, which the block starts cannot show. For example, 98
// is the last row before block 6 starts at 99, so a swap within a block is noticed too.
TEST (ParameterLayout, SingleParametersSitAtTheirPositions)
{
    struct Pin
    {
        int position;
        const char* id;
    };

    // clang-format off
    const Pin pins[] = {
        { 11, "oscillatorGain" },       { 26, "filterKeyTracking" },   { 27, "attackMs" },        { 31, "velocityAmount" },
        { 32, "voiceMode" },            { 35, "masterGain" },          { 36, "lfo1Wave" },        { 51, "env3ReleaseMs" },
        { 52, "filter2Mode" },          { 62, "ringAmount" },          { 98, "unisonRandomPan" }, { 127, "fxReverbMix" },
        { 157, "chordInterval4" },      { 160, "seqLength" },          { 352, "seq32Mod" },       { 353, "osc3WavetablePosition" },
        { 362, "osc4WavetablePosition" }, { 370, "osc4FilterRoute" },  { 383, "vectorMotionDirection" },
        { 911, "mod64SmoothingMs" },    { 915, "mseg2Scope" },         { 929, "env4ReleaseMs" },  { 1039, "ampEnvRetrigger" },
        { 1040, "env2HoldMs" },         { 1044, "env2Velocity" },      { 1057, "env4Retrigger" }, { 1303, "mseg2SegmentType31" },
        { 1308, "mpeMasterBendRange" }, { 1327, "filter2FormantShift" }, { 1864, "fxSlot8ReverbPreDelayDivision" },
        { 1869, "env4Loop" },           { 1876, "soundDnaKeepLow" },   { 1909, "sceneFxD4" },     { 1913, "nebulaTravel" },
        { 3449, "fxSlot8LimitV2Division" }, { 3692, "fxSlot9LimitV2Division" }, { 3693, "fxSlot10Type" },
        { 5393, "fxSlot16LimitV2Division" }, { 5425, "fxSlot16HoldLatch" }, { 5428, "fxDryDb" },
        { 5508, "fxSlot16Quality" },    { 5510, "sceneCustomEnabled" }, { 5511, "sceneOwnXY" },  { 5551, "sceneAnchor33Y" },
        { 5591, "sceneCustom8D" },      { 5600, "sceneCustom8Curve" }, { 5610, "finishTrim" },   { 5613, "filter2CutoffSpread" },
        { 5677, "mod64SynthTargetCode" }, { 5693, "osc4Drift" },       { 5698, "fm4ModDepth" },   { 5722, "fm4Op4Release" },
        { 5726, "filter2SceneCutoffEnabled" }, { 5729, "sceneLayered" }, { 5733, "sceneLayerDepth3" }, { 5735, "sceneRelativeFx" },
        { 5736, "fixedVelocityEnabled" },
    };
    // clang-format on

    for (const auto& pin : pins)
        EXPECT_EQ (layout().idAt (pin.position), pin.id) << "position " << pin.position;
}

TEST (ParameterLayout, NumberedFamiliesFollowTheirPositionFormulas)
{
    // Looks up from ID to position, the reverse of the tables above. An ID that is not in the
    // layout gives 0, which none of the formulas yields, so a misspelt or missing ID fails as
    // well.
    const auto expectAt = [] (int position, const juce::String& id)
    { EXPECT_EQ (layout().positionOf (id), position) << id; };

    for (int n = 1; n <= 8; ++n)
    {
        // Three rows per route: route 8 starts at 63 + 21 = 84 and ends at 86, just before block
        // 3.
        expectAt (63 + 3 * (n - 1), "mod" + juce::String (n) + "Source");
        // Each macro is followed directly by its CC row, so the numbers advance in steps of two:
        // macro1 at 129, macro1CC at 130, macro2 at 131.
        expectAt (129 + 2 * (n - 1), "macro" + juce::String (n));
        expectAt (130 + 2 * (n - 1), "macro" + juce::String (n) + "CC");
        // Routes 1-8 are split: their sources sit in block 2, while these five-row groups come
        // much later and end at 463, just before route 9.
        expectAt (424 + 5 * (n - 1), "mod" + juce::String (n) + "Enabled");
        expectAt (5552 + 5 * (n - 1), "sceneCustom" + juce::String (n) + "Target");
        expectAt (5593 + (n - 1), "sceneCustom" + juce::String (n) + "Curve");

        // Slot families of slots 1-8: block start + rows x (N - 1).
        const auto slot = "fxSlot" + juce::String (n);
        expectAt (1329 + 5 * (n - 1), slot + "Type");
        expectAt (1369 + 19 * (n - 1), slot + "DistMode");
        expectAt (1585 + 10 * (n - 1), slot + "TypeV2");
        expectAt (1665 + 8 * (n - 1), slot + "TypeCode");
        expectAt (1729 + 10 * (n - 1), slot + "CompressorThresholdDb");
        expectAt (1809 + 7 * (n - 1), slot + "DelayRouting");
        expectAt (1914 + 7 * (n - 1), slot + "ReactorTwist");
        expectAt (2034 + 12 * (n - 1), slot + "FerrixMetal");
        // The largest group of slots 1-8, with 165 rows each. Row 0, row 120 and the last row,
        // 164, are checked; for slot 8 the last is 2130 + 1155 + 164 = 3449.
        expectAt (2130 + 165 * (n - 1), slot + "SpaceMode");
        expectAt (2130 + 165 * (n - 1) + 120, slot + "ParamEQMode");
        expectAt (2130 + 165 * (n - 1) + 164, slot + "LimitV2Division");
    }

    // Routes from 9 on keep their rows together, eight per route, with the source at row 0 and
    // Enabled at row 3. Route 64 starts at 464 + 440 = 904 and ends at 911.
    for (int n = 9; n <= 64; ++n)
    {
        expectAt (464 + 8 * (n - 9), "mod" + juce::String (n) + "Source");
        expectAt (467 + 8 * (n - 9), "mod" + juce::String (n) + "Enabled");
    }

    // These families have one row per route for the full 1-64, so they ignore the split between
    // routes 8 and 9.
    for (int n = 1; n <= 64; ++n)
    {
        const auto route = "mod" + juce::String (n);
        expectAt (931 + n - 1, route + "CurveMode");
        expectAt (1521 + n - 1, route + "FxTarget");
        expectAt (1970 + n - 1, route + "FxTargetCode");
        expectAt (5429 + n - 1, route + "FxTargetWide");
        expectAt (5614 + n - 1, route + "SynthTargetCode");
    }

    for (int n = 1; n <= 16; ++n)
    {
        const auto slot = "fxSlot" + juce::String (n);
        expectAt (5394 + 2 * (n - 1), slot + "HoldCc");
        expectAt (5395 + 2 * (n - 1), slot + "HoldLatch");
        expectAt (5493 + n - 1, slot + "Quality");

        // Slots 9-16 hold their 243 rows in one piece, unlike slots 1-8, whose families are spread
        // over several blocks. Slot 16 starts at 3450 + 1701 = 5151 and ends at 5393.
        if (n >= 9)
            expectAt (3450 + 243 * (n - 9), slot + "Type");
    }

    // Six rows per step: step 32 starts at 161 + 186 = 347 and ends at 352, just before block 12.
    for (int n = 1; n <= 32; ++n)
        expectAt (161 + 6 * (n - 1), "seq" + juce::String (n) + "Pitch");

    for (int n = 1; n <= 4; ++n)
    {
        expectAt (995 + 10 * (n - 1), "lfo" + juce::String (n) + "WaveExtension");
        expectAt (5678 + 4 * (n - 1), "osc" + juce::String (n) + "Engine");
        expectAt (5699 + 6 * (n - 1), "fm4Op" + juce::String (n) + "Ratio");
    }

    for (int n = 1; n <= 2; ++n)
    {
        expectAt (384 + 20 * (n - 1), "mseg" + juce::String (n) + "Mode");
        expectAt (1058 + 123 * (n - 1), "mseg" + juce::String (n) + "EnvelopeMode");
    }

    const char letters[] = { 'A', 'B', 'C', 'D' };
    // The point counts from 0 and the lane from 1. Each point has four lanes of a tone row and an
    // fx row, eight in all: point D, lane 4 gives 1878 + 24 + 6 = 1908 for tone and 1909 for fx.
    for (int point = 0; point < 4; ++point)
        for (int lane = 1; lane <= 4; ++lane)
        {
            const auto tone = juce::String ("sceneTone") + letters[point] + juce::String (lane);
            expectAt (1878 + 8 * point + 2 * (lane - 1), tone);
            expectAt (1879 + 8 * point + 2 * (lane - 1), juce::String ("sceneFx") + letters[point] + juce::String (lane));
        }

    // Banks are numbered from 0 in the IDs themselves. Each takes ten rows, with X at row 0, the
    // first anchor X at row 1 and Y at row 5, so bank 3 ends at 5551.
    for (int bank = 0; bank < 4; ++bank)
    {
        expectAt (5512 + 10 * bank, "scenePosition" + juce::String (bank) + "X");
        expectAt (5517 + 10 * bank, "scenePosition" + juce::String (bank) + "Y");
        expectAt (5513 + 10 * bank, "sceneAnchor" + juce::String (bank) + "0X");
    }
}

// The point generators and diagrams behind the module visuals, checked as
// plain values.

#include "editor/panels/ModuleVisualFlow.h"
#include "editor/panels/ModuleVisualShapes.h"
#include "engine/sources/WavetableBank.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kvane::ui::visuals;

namespace
{
// Shared by the envelope tests. Its bottom is y = 120, so 50 % sustain lies at 70, and x runs from
// 10 to 310.
const Rect plot { 10.0f, 20.0f, 300.0f, 100.0f };
} // namespace

// Six nodes bound five segments: attack, hold, decay, sustain plateau and release. The values come
// in the order attack, hold, decay, sustain, release, so the plateau has no time of its own.
TEST (ModuleVisualShapes, EnvelopeNodesFollowCompressedTimesAndClampedSustain)
{
    // In the "100 ms each" case every time weighs 10, which with the plateau makes 55. Node 1
    // therefore stands at 10 + 300 * 10 / 55, about 64.5. With all times zero the plateau is the
    // whole sum, and the first four nodes share the left edge.
    struct Case
    {
        const char* name;
        EnvelopeValues values;
        std::array<float, 6> xs; // fractions of the plot width
        float sustainY;
    };
    // Weights sqrt(time); the sustain plateau weighs 15.
    const Case cases[] {
        { "all zero: the plateau fills the plot", { 0, 0, 0, 50, 0 }, { 0, 0, 0, 0, 1, 1 }, 70.0f },
        { "100 ms each", { 100, 100, 100, 50, 100 }, { 0, 10 / 55.f, 20 / 55.f, 30 / 55.f, 45 / 55.f, 1 }, 70.0f },
        { "sustain above 100 % is drawn at 100 %", { 0, 0, 0, 150, 0 }, { 0, 0, 0, 0, 1, 1 }, 20.0f },
        { "negative times count as zero", { -5, 0, 0, 0, 0 }, { 0, 0, 0, 0, 1, 1 }, 120.0f },
    };
    for (const auto& c : cases)
    {
        const auto nodes = envelopeNodes (c.values, plot);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR (nodes[i].x, plot.getX() + plot.getWidth() * c.xs[i], 1e-3f) << c.name << " node " << i;
        EXPECT_FLOAT_EQ (nodes[0].y, plot.getBottom()) << c.name;
        // Screen y grows downwards, so the peak at the end of the attack is the top of the plot.
        EXPECT_FLOAT_EQ (nodes[1].y, plot.getY()) << c.name;
        EXPECT_FLOAT_EQ (nodes[3].y, c.sustainY) << c.name;
        EXPECT_FLOAT_EQ (nodes[5].y, plot.getBottom()) << c.name;
    }
}

TEST (ModuleVisualShapes, EnvelopeEaseBendsBothWaysAndIsStraightNearZero)
{
    // The exponent is 1 + 5 * |curvature|: 0 gives 1, a straight line, 0.5 gives 3.5 and 1 gives
    // 6. At t = 0.5 full positive curvature yields 0.0156. Negative curvature mirrors the shape,
    // giving 0.984. Values past 1 are clamped, so 3 behaves like 1.
    const struct
    {
        float t, curvature, expected;
    } cases[] {
        { 0.5f, 0.0f, 0.5f },
        { 0.5f, 0.00001f, 0.5f },                               // at the straight limit
        { 0.5f, 1.0f, std::pow (0.5f, 6.0f) },                  // +100 %: exponent 6, slow start
        { 0.5f, -1.0f, 1.0f - std::pow (0.5f, 6.0f) },          // -100 %: fast start
        { 0.5f, 3.0f, std::pow (0.5f, 6.0f) },                  // clamped to 1
        { 0.25f, 0.5f, std::pow (0.25f, 3.5f) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (envelopeEase (c.t, c.curvature), c.expected, 1e-6f) << c.t << " " << c.curvature;
}

TEST (ModuleVisualShapes, EnvelopeCurveHas241PointsEndingOnTheNodes)
{
    // The last three values are the curvatures in percent, +100 for the attack, whereas
    // envelopeEase takes them as -1 to 1.
    const EnvelopeValues v { 10, 20, 300, 60, 800, 100, -100, 50 };
    const auto curve = envelopeCurve (v, plot);
    const auto nodes = envelopeNodes (v, plot);
    // Five segments of 48 steps plus the closing point make 241. Node k is therefore at index k *
    // 48, which the loop below relies on.
    ASSERT_EQ (curve.size(), 241u);
    for (size_t k = 0; k < 6; ++k)
    {
        // Curvature may bend a segment but must not move its ends, or the drawn handles would
        // leave the curve.
        EXPECT_NEAR (curve[k * 48].x, nodes[k].x, 1e-3f) << k;
        EXPECT_NEAR (curve[k * 48].y, nodes[k].y, 1e-3f) << k;
    }
    // A positive attack curvature starts slowly: the attack midpoint lies below the straight line.
    EXPECT_GT (curve[24].y, (nodes[0].y + nodes[1].y) / 2.0f);
}

// The compact form differs from envelopeNodes in one rule: a zero time still gets some width
// there, while envelopeNodes lets its nodes coincide.
TEST (ModuleVisualShapes, CompactEnvelopeAndVisibleNodes)
{
    const Rect area { 0.0f, 0.0f, 100.0f, 40.0f };
    const auto points = compactEnvelope ({ 0, 0, 0, 50, 0 }, area);
    EXPECT_EQ (points[0], (Point { 0.0f, 40.0f }));
    EXPECT_EQ (points[5], (Point { 100.0f, 40.0f }));
    EXPECT_NEAR (points[3].y, 20.0f, 1e-4f);
    // Times count at least 1 ms: weights 1, 1, 1, 15, 1 of 19.
    EXPECT_NEAR (points[1].x, 100.0f / 19.0f, 1e-3f);

    // All times 0: P1-P4 stand on P0 or each other; each place is marked once.
    const auto nodes = envelopeNodes ({ 0, 0, 0, 50, 0 }, plot);
    // P0, P1 (up), P3 (down to sustain), P4 (along), P5 (down); P2 stands on P1.
    EXPECT_EQ (visibleEnvelopeNodes (nodes).size(), 5u);
}

// Seconds with two decimals begin at exactly 1000 ms; anything shorter keeps milliseconds with one
// decimal. 999.9 checks that the unit is chosen from the value itself and not from a rounded one.
TEST (ModuleVisualShapes, EnvelopeTimeTexts)
{
    EXPECT_EQ (envelopeTimeText (1500.0f), "1.50 s");
    EXPECT_EQ (envelopeTimeText (1000.0f), "1.00 s");
    EXPECT_EQ (envelopeTimeText (999.9f), "999.9 ms");
    EXPECT_EQ (envelopeTimeText (12.0f), "12.0 ms");
}

TEST (ModuleVisualShapes, LfoShapeIndexAndValues)
{
    // With extension 0 the wave picks shapes 0 to 3, clamped at both ends: 7 gives 3 and -1 gives
    // 0. An extension above 0 takes over and the wave is ignored: 1 gives shape 4, 2 gives 5, and
    // larger ones stay at 5.
    const struct
    {
        float wave, extension;
        int shape;
    } cases[] { { 0, 0, 0 }, { 3, 0, 3 }, { 7, 0, 3 }, { -1, 0, 0 }, { 2, 1, 4 }, { 1, 2, 5 }, { 0, 5, 5 } };
    for (const auto& c : cases)
        EXPECT_EQ (getLfoShapeIndex (c.wave, c.extension), c.shape) << c.wave << " " << c.extension;

    // One cycle of a sine in 512 points, starting at the phase.
    const auto sine = lfoValues (0, 0.0f, false, 512, 1.0f);
    ASSERT_EQ (sine.size(), 512u);
    // Index 128 of 512 is a quarter of the cycle, the sine's peak, and 384 is three quarters, its
    // trough.
    EXPECT_NEAR (sine[128], 1.0f, 0.02f);
    EXPECT_NEAR (sine[384], -1.0f, 0.02f);
    // 450 degrees starts like 90.
    const auto at450 = lfoValues (0, 450.0f, false, 512, 1.0f);
    const auto at90 = lfoValues (0, 90.0f, false, 512, 1.0f);
    // 450 - 360 = 90, so the phase has to wrap instead of being clamped at a full turn.
    EXPECT_NEAR (at450[0], at90[0], 1e-4f);
    // Unipolar stays in 0..1.
    for (const float v : lfoValues (1, 0.0f, true, 128, 1.0f))
        EXPECT_TRUE (v >= -1e-5f && v <= 1.0f + 1e-5f) << v;
}

TEST (ModuleVisualShapes, StoredWaveOfTheFactoryBankAndTheEmptySlot)
{
    const auto& factory = kvane::WavetableBank::getFactoryBank();
    // An assertion that stops the test, because every check below reads frames from this bank.
    ASSERT_GT (factory.getNumFrames(), 0);
    // The empty slot plays the factory bank, so it shows it.
    EXPECT_EQ (&bankOrFactory (nullptr), &factory);
    // Positions outside 0..1 give the first or the last frame.
    for (const float phase : { 0.1f, 0.3f, 0.7f })
    {
        // Several phases are tried because two different frames could agree at a single one by
        // chance.
        EXPECT_FLOAT_EQ (storedWaveValue (factory, -0.5f, phase), storedWaveValue (factory, 0.0f, phase));
        EXPECT_FLOAT_EQ (storedWaveValue (factory, 1.5f, phase), storedWaveValue (factory, 1.0f, phase));
    }
    // Warp off: the rendered curve follows the stored one.
    const auto rendered = renderedWave (factory, 0.0f, 0, 0.0f);
    // The curve has 256 points for one cycle, so point i belongs to phase i / 256 in the
    // comparison below.
    ASSERT_EQ (rendered.size(), 256u);
    float largest = 0.0f;
    for (size_t i = 0; i < rendered.size(); ++i)
    {
        largest = std::max (largest, std::abs (rendered[i]));
        // The rendered curve need not equal the stored one exactly, so the tolerance is wide.
        EXPECT_NEAR (rendered[i], storedWaveValue (factory, 0.0f, (float) i / 256.0f), 0.08f) << i;
    }
    // Guards the loop above: two nearly flat curves would agree within 0.08 without showing a
    // wave.
    EXPECT_GT (largest, 0.3f);
}

TEST (ModuleVisualShapes, UnisonVoicesTable)
{
    const Rect graph { 0.0f, 0.0f, 200.0f, 100.0f };
    // The number of voices drawn is clamped to 1 to 8, whatever the parameter says. The other
    // values stay the same, so only the count differs between the cases.
    const struct
    {
        const char* name;
        UnisonValues v;
        size_t count;
    } cases[] {
        { "zero voices draw one", { 0, 0, 100, 40, 0, 0 }, 1 },
        { "twelve draw eight", { 12, 0, 100, 40, 0, 0 }, 8 },
        { "three", { 3, 0, 100, 40, 0, 0 }, 3 },
    };
    for (const auto& c : cases)
    {
        const auto voices = unisonVoices (c.v, graph);
        ASSERT_EQ (voices.size(), c.count) << c.name;
        // A single voice stays in the middle even with full spread and 40 cents of detune. The
        // front and back checks in the other branch need two different voices.
        if (c.count == 1)
            EXPECT_EQ (voices[0].centre, graph.getCentre()) << c.name;
        else
        {
            // 100 % spread puts the outer voices 0.42 G.w from the centre; 40 cents lifts them 0.36 G.h.
            EXPECT_NEAR (voices.front().centre.x, 100.0f - 84.0f, 1e-3f) << c.name;
            // 0.42 * 200 is 84, so the outer voices stand at x = 16 and 184. The last one is also
            // 0.36 * 100 = 36 px higher, at y = 14.
            EXPECT_NEAR (voices.back().centre.x, 100.0f + 84.0f, 1e-3f) << c.name;
            EXPECT_NEAR (voices.back().centre.y, 50.0f - 36.0f, 1e-3f) << c.name;
        }
        EXPECT_FLOAT_EQ (voices[0].radiusX, 4.0f) << c.name; // no random pan: the 4 px minimum
        EXPECT_FLOAT_EQ (voices[0].radiusY, 4.0f) << c.name;
    }
    const auto wide = unisonVoices ({ 1, 0, 0, 0, 100, 50 }, graph);
    // Its last two values widen the voice from the minimum of 4 px to 34 px, equally in both
    // directions.
    EXPECT_FLOAT_EQ (wide[0].radiusX, 34.0f);
    EXPECT_FLOAT_EQ (wide[0].radiusY, 34.0f);
}

TEST (ModuleVisualShapes, VectorMotionPathsStayInTheSquare)
{
    const Point centre { 0.5f, 0.5f };
    // Depth 50 reaches 0.25 to each side of the centre. The curved shapes have 128 steps plus a
    // closing point, so index 32 is a quarter of the way round. The box needs only four corners
    // and the closing one, and there index 1 is the telling point.
    const struct
    {
        int shape;
        size_t points;
        Point quarter; // point 32 (a quarter turn), or the box's second corner
    } cases[] { { 0, 129, { 0.5f, 0.75f } }, { 1, 129, { 0.75f, 0.5f } }, { 2, 129, { 0.5f, 0.75f } }, { 3, 5, { 0.75f, 0.25f } } };
    for (const auto& c : cases)
    {
        const auto path = vectorMotionPath (c.shape, centre, 50.0f, 50.0f);
        ASSERT_EQ (path.size(), c.points) << c.shape;
        const auto q = c.shape == 3 ? path[1] : path[32];
        EXPECT_NEAR (q.x, c.quarter.x, 1e-3f) << c.shape;
        EXPECT_NEAR (q.y, c.quarter.y, 1e-3f) << c.shape;
        // The first point is repeated at the end, so a stroked path has no gap.
        EXPECT_NEAR (path.front().x, path.back().x, 1e-4f) << c.shape; // closed
    }
    // Depth 0 collapses to the centre; a path off the square is flattened on its edge.
    for (const auto p : vectorMotionPath (0, centre, 0.0f, 0.0f))
        EXPECT_EQ (p, centre);
    // With the centre at 0.95, a depth of 100 would reach 1.45. The points are held at 1, so the
    // marker path can't leave the field.
    for (const auto p : vectorMotionPath (0, { 0.95f, 0.5f }, 100.0f, 100.0f))
        EXPECT_LE (p.x, 1.0f);
    // Values grow upwards while screen y grows downwards. The origin therefore maps to the bottom
    // left corner: x = 10 and y = 10 + 50 = 60.
    EXPECT_EQ (mapToField ({ 0.0f, 0.0f }, { 10, 10, 100, 50 }), (Point { 10.0f, 60.0f }));
}

TEST (ModuleVisualShapes, SequencerBarsAndMacroColours)
{
    std::array<StepValues, 32> steps;
    // Each step holds pitch, velocity and gate, in that order. These two steps sit at the small
    // and the large end of the drawing limits.
    steps[0] = { 0.0f, 0.0f, 5.0f };
    steps[1] = { 25.0f, 100.0f, 100.0f };
    // 32 columns over 320 px give each step 10 px, the column width behind the bar widths below.
    const Rect area { 0.0f, 0.0f, 320.0f, 100.0f };
    // All 32 steps are laid out even though the pattern has only 8; those past its end are marked
    // by inPattern.
    const auto bars = sequencerBars (steps, 8, area);
    EXPECT_FLOAT_EQ (bars[0].bar.getHeight(), 2.0f);  // velocity 0 still shows 2 px
    EXPECT_FLOAT_EQ (bars[0].bar.getWidth(), 1.0f);   // a tiny gate gives 1 px
    // A full gate fills the column except for 4 px, which keeps neighbouring bars apart.
    EXPECT_FLOAT_EQ (bars[1].bar.getWidth(), 6.0f);   // 10 px column less 4
    EXPECT_FLOAT_EQ (bars[0].pitchDot.y, 50.0f);      // pitch 0 on the middle line
    EXPECT_FLOAT_EQ (bars[1].pitchDot.y, 0.0f);       // pitch 25 at the top of this 100 px area
    EXPECT_TRUE (bars[7].inPattern);
    // Indices count from zero, so step 7 is the last one in a pattern of 8.
    EXPECT_FALSE (bars[8].inPattern);
    EXPECT_FLOAT_EQ (bars[31].blend, 1.0f);

    // Accent 3 is skipped: colours 0 to 2 map to themselves and 3 to 6 move up by one. Negative
    // colours fall back to 0, and from 7 on the result is -1, so a caller must test for it before
    // indexing a palette.
    const int expected[] { 0, 0, 1, 2, 4, 5, 6, 7, -1, -1 };
    const int colours[] { -3, 0, 1, 2, 3, 4, 5, 6, 7, 12 };
    for (size_t i = 0; i < std::size (colours); ++i)
        EXPECT_EQ (macroAccentIndex (colours[i]), expected[i]) << colours[i];
    EXPECT_EQ (macroWallCard (5, { 0, 0 }), (Rect { 270.0f, 291.0f, 220.0f, 220.0f }));
}

namespace
{
// Direction counts: a connector drawn from B to A does not satisfy a query from A to B, which is
// how the two serial orders are told apart. The small tolerance absorbs rounding in the computed
// endpoints.
bool connects (const SignalFlowDiagram& d, Point from, Point to)
{
    for (const auto& c : d.connectors)
        if (c.from.getDistanceFrom (from) < 0.01f && c.to.getDistanceFrom (to) < 0.01f)
            return true;
    return false;
}

// Gives the middle of the node's left edge, where connectors enter; rightOf gives the matching
// exit. Nodes are stored in the order of the FlowNode enum, so the enum value serves as the index.
Point leftOf (const SignalFlowDiagram& d, FlowNode n) { return { d.nodes[(size_t) n].getX(), d.nodes[(size_t) n].getCentreY() }; }
Point rightOf (const SignalFlowDiagram& d, FlowNode n) { return { d.nodes[(size_t) n].getRight(), d.nodes[(size_t) n].getCentreY() }; }
} // namespace

// Every expected link is checked as present or absent, so an extra connector fails as well as a
// lost one. The output chain check steps to the next node with n + 1, so amp, voice sum, FX rack,
// finish and master must stay consecutive in the enum.
TEST (ModuleVisualFlow, SignalFlowForEachRoutingTopology)
{
    const Rect area { 0.0f, 0.0f, 1400.0f, 200.0f };
    struct Case
    {
        const char* name;
        SignalFlowValues v;
        const char* mode;
        bool link12, link21, filter1ToAmp, filter2ToAmp;
        bool oscAToFilter1, oscAToFilter2; // oscillator A (route from the values)
    };
    // The values are routing, split, strict and one route per oscillator, where 0 is filter 1, 1
    // is filter 2 and 2 is both. Strict serial routing overrides the route: every oscillator
    // enters the first filter, so in "serial 2 > 1 strict" route 0 still goes to filter 2. Split
    // overrides serial routing, so filters 1 and 2 are not linked even with routing 1.
    const Case cases[] {
        { "parallel, every oscillator on both", { 0, 0, 0, { 2, 2, 2, 2 } }, "PARALLEL / BALANCE", false, false, true, true, true, true },
        { "serial 1 > 2", { 1, 0, 0, { 1, 1, 1, 1 } }, "SERIAL  1 > 2", true, false, false, true, false, true },
        { "serial 2 > 1 strict", { 2, 0, 1, { 0, 2, 2, 2 } }, "SERIAL  2 > 1", false, true, true, false, false, true },
        { "serial 1 > 2 strict", { 1, 0, 1, { 1, 2, 2, 2 } }, "SERIAL  1 > 2", true, false, false, true, true, false },
        { "split: both draws into filter 1 only", { 1, 1, 0, { 2, 2, 2, 2 } }, "SPLIT", false, false, true, true, true, false },
        { "split with parallel routing", { 0, 1, 0, { 1, 1, 1, 1 } }, "SPLIT", false, false, true, true, false, true },
    };
    for (const auto& c : cases)
    {
        const auto d = layoutSignalFlow (c.v, area);
        // The mode text is a C string, so its characters have to be compared and not its pointer.
        EXPECT_STREQ (d.modeText, c.mode) << c.name;
        EXPECT_EQ (connects (d, rightOf (d, FlowNode::filter1), leftOf (d, FlowNode::filter2)), c.link12) << c.name;
        EXPECT_EQ (connects (d, rightOf (d, FlowNode::filter2), leftOf (d, FlowNode::filter1)), c.link21) << c.name;
        EXPECT_EQ (connects (d, rightOf (d, FlowNode::filter1), leftOf (d, FlowNode::amp)), c.filter1ToAmp) << c.name;
        EXPECT_EQ (connects (d, rightOf (d, FlowNode::filter2), leftOf (d, FlowNode::amp)), c.filter2ToAmp) << c.name;
        // Connectors start at an oscillator's centre here, not at an edge as with the boxes.
        const auto a = d.oscillatorCentres[0];
        EXPECT_EQ (connects (d, a, leftOf (d, FlowNode::filter1)), c.oscAToFilter1) << c.name;
        EXPECT_EQ (connects (d, a, leftOf (d, FlowNode::filter2)), c.oscAToFilter2) << c.name;
        // The output chain always runs AMP > VOICE SUM > FX RACK > FINISH > MASTER.
        for (auto n : { FlowNode::amp, FlowNode::voiceSum, FlowNode::fxRack, FlowNode::finish })
            EXPECT_TRUE (connects (d, { d.nodes[(size_t) n].getRight(), d.centreLine },
                                   { d.nodes[(size_t) n + 1].getX(), d.centreLine }))
                << c.name;
    }
}

TEST (ModuleVisualFlow, DirectSourceAndFinishBypass)
{
    SignalFlowValues v;
    // Route 3 bypasses both filters. Its line leaves 19 px above the oscillator's centre and ends
    // at the top left corner of AMP, away from the points where the filters connect.
    v.oscillatorRoutes = { 3, 0, 0, 0 };
    v.finishEnabled = 0.0f;
    const auto d = layoutSignalFlow (v, { 0, 0, 1400, 200 });
    const auto a = d.oscillatorCentres[0];
    EXPECT_TRUE (connects (d, { a.x, a.y - 19.0f }, d.nodes[(size_t) FlowNode::amp].getTopLeft()));
    EXPECT_FALSE (connects (d, a, leftOf (d, FlowNode::filter1)));
    EXPECT_FALSE (connects (d, a, leftOf (d, FlowNode::filter2)));
    // Switching the finish off only clears this flag; the layout still has its node.
    EXPECT_FALSE (d.finishActive);
    // MASTER / OUT stands 160 px from the right edge.
    EXPECT_FLOAT_EQ (d.nodes[(size_t) FlowNode::masterOut].getX(), 1240.0f);
}

TEST (ModuleVisualFlow, FxFlowRowsForEachTopology)
{
    // An entry is its branch and whether it is on; the printed number is its place in the rack,
    // from one. Branch 2 goes to the post row. Branches 0 and 1 are A and B in the parallel
    // topology, while the other topologies join them into one chain in slot order. A slot that is
    // off keeps its place and number, marked "(off)".
    const struct
    {
        const char* name;
        int topology;
        std::vector<FxFlowEntry> entries;
        const char* sources;
        const char* post;
    } cases[] {
        { "empty linear rack", 0, {}, "IN > DRY", "POST: DRY > FINISH > MASTER > OUT" },
        { "empty parallel rack", 1, {}, "A: DRY    |    B: DRY", "POST: DRY > FINISH > MASTER > OUT" },
        { "linear with a post slot and one off", 0, { { 0, true }, { 1, true }, { 0, false }, { 2, true } },
          "IN > 01 > 02 > 03 (off)", "POST: 04 > FINISH > MASTER > OUT" },
        { "parallel branches", 1, { { 0, true }, { 1, true }, { 2, true }, { 1, false } }, "A: 01    |    B: 02 > 04 (off)",
          "POST: 03 > FINISH > MASTER > OUT" },
        { "send / return reads like linear", 2, { { 1, true }, { 2, true } }, "IN > 01", "POST: 02 > FINISH > MASTER > OUT" },
    };
    for (const auto& c : cases)
    {
        const auto rows = fxFlowRows (c.topology, c.entries);
        EXPECT_EQ (rows.sources, c.sources) << c.name;
        EXPECT_EQ (rows.post, c.post) << c.name;
        // Only topology 1 has the parallel title, so send / return shares the linear one.
        EXPECT_EQ (rows.title, c.topology == 1 ? "FX SIGNAL FLOW / PARALLEL A + B > POST > OUT"
                                               : "FX SIGNAL FLOW / LINEAR > POST > OUT")
            << c.name;
    }
}

// The MSEG graph: its rules on plain numbers, its readers against parameter
// values, its drawn curve against the engine's generator, and its mouse edits
// as named undo steps.

#include "editor/pages/mseg/MsegGraph.h"
#include "engine/modulation/MsegGenerator.h"
#include "processor/KorvaneAudioProcessor.h"

#include "editor/pages/MsegTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mseg = kvane::editor::mseg;
using kvane::test::setPlain;
using kvane::test::stepNames;

namespace
{
// Takes the point count from the list's length. Times are written by index without a check, so the
// list has to fit storedTimes.
mseg::ShapeValues shapeWithTimes (std::vector<float> times, bool custom = true)
{
    mseg::ShapeValues s;
    s.pointCount = (int) times.size();
    s.customTimes = custom;
    for (size_t i = 0; i < times.size(); ++i)
        s.storedTimes[i] = times[i];
    return s;
}
} // namespace

// Effective times are what the graph uses while stored times may be bad: the ends are pinned to 0
// and 1 and the points between are pushed 0.0005 apart. Repair is all or nothing: valid interior
// times are kept, otherwise all points are spaced evenly.
TEST (MsegGraphGeometry, EffectiveTimesAndRepairKeepPointsOrderedWithRoomForThoseAfter)
{
    const float nan = std::nanf ("");
    struct Case
    {
        const char* what;
        std::vector<float> stored;
        bool custom;
        // An empty repaired list means that the case checks the effective times alone.
        std::vector<double> effective, repaired;
    };
    // In the crowded case two points share 0.9999. The first has two points after it and is held
    // to 1 - 2 * 0.0005 = 0.999, the second has one and is held to 0.9995. In the tie case the
    // later point moves up from 0.5 to 0.5005.
    const Case cases[] = {
        { "equal timing ignores stored times", { 0.9f, 0.1f, 0.2f, 0.3f }, false, { 0, 1.0 / 3, 2.0 / 3, 1 }, {} },
        { "valid custom times", { 0.2f, 0.4f, 0.9f, 0.95f }, true, { 0, 0.4, 0.9, 1 }, { 0, 0.4, 0.9, 1 } },
        { "a tie is invalid and repairs to even spacing", { 0, 0.5f, 0.5f, 1 }, true, { 0, 0.5, 0.5005, 1 },
          { 0, 1.0 / 3, 2.0 / 3, 1 } },
        { "a non-finite time counts as even", { 0, nan, 0.7f, 1 }, true, { 0, 1.0 / 3, 0.7, 1 }, { 0, 1.0 / 3, 2.0 / 3, 1 } },
        { "crowded at the end leaves room per point", { 0, 0.9999f, 0.9999f, 1 }, true, { 0, 0.999, 0.9995, 1 },
          { 0, 1.0 / 3, 2.0 / 3, 1 } },
    };
    for (const auto& c : cases)
    {
        const auto shape = shapeWithTimes (c.stored, c.custom);
        for (size_t i = 0; i < c.effective.size(); ++i)
            EXPECT_NEAR (mseg::effectivePointTime (shape, (int) i), c.effective[i], 1.0e-6) << c.what << " point " << i;
        if (c.repaired.empty())
            continue;
        const auto repaired = mseg::repairedPointTimes (shape, shape.pointCount);
        for (size_t i = 0; i < c.repaired.size(); ++i)
            EXPECT_NEAR (repaired[i], c.repaired[i], 1.0e-6) << c.what << " point " << i;
    }
}

TEST (MsegGraphGeometry, CurveGridAndHitRules)
{
    // Smooth curves: +100 % is t^6, -100 % is 1 - (1 - t)^6, 0 is the line.
    EXPECT_FLOAT_EQ (mseg::shapeMsegCurve (0.5f, 1.0f), std::pow (0.5f, 6.0f));
    EXPECT_FLOAT_EQ (mseg::shapeMsegCurve (0.5f, -1.0f), 1.0f - std::pow (0.5f, 6.0f));
    EXPECT_FLOAT_EQ (mseg::shapeMsegCurve (0.3f, 0.0f), 0.3f);
    // Both inputs are held to their ranges first: time 2 becomes 1 and curve 5 becomes 1, and 1^6
    // is 1.
    EXPECT_FLOAT_EQ (mseg::shapeMsegCurve (2.0f, 5.0f), 1.0f);

    // Grid 1/8: 0.30 goes to 0.25; halves go away from zero.
    EXPECT_DOUBLE_EQ (mseg::snapToGrid (0.30, 8), 0.25);
    EXPECT_DOUBLE_EQ (mseg::snapToGrid (0.3125, 16), 5.0 / 16);
    // 0.1875 * 8 is 1.5, which rounds up to 2 and gives 2 / 8.
    EXPECT_DOUBLE_EQ (mseg::snapToGrid (0.1875, 8), 0.25);
    // Zero divisions means no grid, so the time comes back unchanged.
    EXPECT_DOUBLE_EQ (mseg::snapToGrid (0.31, 0), 0.31);
    EXPECT_EQ (mseg::gridDivisionsFromParameter (2.0f), 8);
    EXPECT_EQ (mseg::gridDivisionsFromParameter (0.0f), 0);
    EXPECT_EQ (mseg::segmentTypeFromParameter (-3.0f), 0);
    EXPECT_EQ (mseg::segmentTypeFromParameter (7.0f), 2);
    // The parameter is an offset from two points, as the reader test shows with 10 giving 12. 40
    // would therefore be 42 and is held to the maximum of 32.
    EXPECT_EQ (mseg::pointCountFromParameter (40.0f), 32);

    // A press 14 px from a point grabs it, 14.5 px does not; a tie keeps the lower index.
    mseg::ShapeValues s;
    s.pointCount = 3;
    const juce::Rectangle<float> plot (18, 18, 200, 100);
    const auto p1 = mseg::pointPosition (s, 1, plot);
    EXPECT_EQ (mseg::hitPoint (s, plot, p1.translated (0, 14)), 1);
    EXPECT_EQ (mseg::hitPoint (s, plot, p1.translated (0, 14.5f)), -1);
    s.customTimes = true;
    s.storedTimes = { 0.0f, 0.0f, 1.0f };
    // A plot of zero width puts all three points at x = 18, so time cannot tell them apart and the
    // lowest index wins.
    EXPECT_EQ (mseg::hitPoint (s, { 18, 18, 0.0f, 100 }, { 18, 68 }), 0);
    // The x stands for t = 0.5, which lies between the points at 0.25 and 1, so it belongs to
    // segment 1.
    EXPECT_EQ (mseg::segmentAtX (shapeWithTimes ({ 0, 0.25f, 1 }), plot, 18 + 0.5f * 200), 1);
}

TEST (MsegGraphReaders, ReadTheParametersOfTheShownMseg)
{
    KorvaneAudioProcessor processor;
    KorvaneMsegEditor::Graph graph (processor.getParameterTree());
    EXPECT_EQ (graph.getPointCount(), 8) << "the default";

    struct Case
    {
        const char* id;
        float value;
        std::function<double (const KorvaneMsegEditor::Graph&)> read;
        double expected;
    };
    // Parameter names count from 1 and the readers from 0, so Point3 is read as index 2. Times and
    // curves are stored in percent and read as fractions, point values are read as stored. The
    // writes add up on one processor, and the last case relies on the one before it having
    // switched custom times on.
    const Case cases[] = {
        { "mseg2PointCount", 10, [] (auto& g) { return g.getPointCount(); }, 12 },
        { "mseg2Point3", -45, [] (auto& g) { return g.getPointValue (2); }, -45 },
        { "mseg2Time4", 62.5f, [] (auto& g) { return g.getStoredPointTime (3); }, 0.625 },
        { "mseg2Curve2", -40, [] (auto& g) { return g.getSegmentCurve (1); }, -0.4 },
        { "mseg2SegmentType5", 2, [] (auto& g) { return g.getSegmentType (4); }, 2 },
        { "mseg2Grid", 3, [] (auto& g) { return g.getGridDivisions(); }, 16 },
        { "mseg2UsePointTimes", 1, [] (auto& g) { return g.usesCustomTimes() ? 1 : 0; }, 1 },
        // Custom times in effect: point 4 (index 3) at its stored time.
        { "mseg2Time4", 30, [] (auto& g) { return g.getPointTime (3); }, 0.30 },
    };
    graph.setMsegIndex (1);
    EXPECT_EQ (graph.getParameterPrefix(), "mseg2");
    for (const auto& c : cases)
    {
        setPlain (processor, c.id, c.value);
        EXPECT_NEAR (c.read (graph), c.expected, 1.0e-4) << c.id;
    }
    // MSEG 1 still reads its own defaults.
    graph.setMsegIndex (5);
    EXPECT_EQ (graph.getMsegIndex(), 1);
    graph.setMsegIndex (0);
    EXPECT_EQ (graph.getPointCount(), 8);
    EXPECT_FALSE (graph.usesCustomTimes());
}

// With no parameters in the tree the readers fall back on fixed values, and a write does nothing.
// Point 7 is the last of the default eight, so its time is 1.
TEST (MsegGraphReaders, MissingParametersReadAsTheDefaults)
{
    kvane::test::TreeHost host;
    juce::AudioProcessorValueTreeState empty (host, nullptr, "EMPTY", {});
    KorvaneMsegEditor::Graph graph (empty);
    EXPECT_EQ (graph.getPointCount(), 8);
    EXPECT_EQ (graph.getPointValue (3), 0.0f);
    EXPECT_EQ (graph.getSegmentType (2), 0);
    EXPECT_EQ (graph.getGridDivisions(), 0);
    EXPECT_NEAR (graph.getPointTime (7), 1.0, 1e-9);
    graph.setPointValue (3, 50.0f);
    EXPECT_FALSE (graph.isEditOpen()) << "a write to a missing parameter opens no edit";
}

// Reaches the same shape by two ways: the generator gets it from the processor's block parameters,
// the graph reads it from the parameter tree. The drawn path is then compared with the generator
// at each vertex.
TEST (MsegGraphCurve, TheDrawnCurveIsTheEnginesMsegOutput)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::String, float>> writes;
    };
    const Case cases[] = {
        { "default shape", {} },
        { "busy custom timing", kvane::test::busyMsegWrites() },
        { "two points, step", { { "mseg1PointCount", 0 }, { "mseg1SegmentType1", 2 }, { "mseg1Point1", 80 }, { "mseg1Point2", -20 } } },
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor processor;
        processor.prepareToPlay (48000.0, 128);
        for (const auto& [id, value] : c.writes)
            setPlain (processor, id, value);
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        // One block has to run after the writes, so that the block parameters used below hold the
        // new values.
        processor.processBlock (buffer, midi);

        kvane::MsegGenerator generator;
        generator.setShape (processor.getBlockParameters().msegs[0]);
        KorvaneMsegEditor::Graph graph (processor.getParameterTree());
        const auto shape = graph.readShape();

        // Every vertex of the drawn path lies on the engine's curve (at a
        // Step's jump, on the value just before or just after it).
        const juce::Rectangle<float> plot (0, 0, 1000, 200);
        const auto path = mseg::curvePath (shape, plot);
        juce::Path::Iterator it (path);
        int vertices = 0;
        // -1 marks "no vertex yet". It also lets the first vertex pass the order check.
        double first = -1.0, last = -1.0;
        while (it.next())
        {
            // For these two element types x1 and y1 are the vertex itself; for a curve element
            // they would be a control point.
            if (it.elementType != juce::Path::Iterator::startNewSubPath && it.elementType != juce::Path::Iterator::lineTo)
                continue;
            const double t = it.x1 / 1000.0;
            // The curve runs through the whole cycle, never back in time.
            EXPECT_GE (t, last - 1.0e-6) << c.what;
            first = first < 0.0 ? t : first;
            last = t;
            const double drawn = 100.0 - it.y1;
            const double engine = generator.valueAt (t) * 100.0;
            // The neighbouring times are held to 0..1 so that the first and last vertices do not
            // ask the generator for a time outside the cycle.
            const double before = generator.valueAt (std::max (0.0, t - 1.0e-6)) * 100.0;
            const double after = generator.valueAt (std::min (1.0, t + 1.0e-6)) * 100.0;
            EXPECT_TRUE (std::abs (drawn - engine) < 0.05 || std::abs (drawn - before) < 0.05 || std::abs (drawn - after) < 0.05)
                << c.what << " at t " << t << ": drawn " << drawn << " engine " << engine;
            ++vertices;
        }
        EXPECT_GT (vertices, 1) << c.what;
        EXPECT_NEAR (first, 0.0, 1.0e-6) << c.what;
        EXPECT_NEAR (last, 1.0, 1.0e-6) << c.what;
    }
}

// Follows one gesture from press to release: the press selects, the first real move opens the
// edit, later moves join it, and the release closes it as a single undo step.
TEST (MsegGraphEdits, ADragIsOneNamedStepThatFollowsTheMouse)
{
    KorvaneAudioProcessor processor;
    auto& history = processor.getUndoManager();
    KorvaneMsegEditor::Graph graph (processor.getParameterTree());
    graph.setBounds (0, 0, 436, 236); // plot (18, 18, 400, 200)
    // Flushes pending values before the history is cleared, so that the step list at the end holds
    // the drag alone.
    processor.getParameterTree().copyState();
    history.clearUndoHistory();

    int selections = 0;
    graph.onSelectionChanged = [&] (int, int) { ++selections; };
    const auto start = graph.getPointPosition (2, { 18, 18, 400, 200 });
    graph.mouseDown (kvane::test::mouseEvent (graph, start, kvane::test::leftButton(), start));
    EXPECT_EQ (graph.getDragIndex(), 2);
    EXPECT_EQ (graph.getSelectedPoint(), 2);
    EXPECT_EQ (graph.getSelectedSegment(), 2);
    // The press selects a point and its segment but reports both in one callback.
    EXPECT_EQ (selections, 1);

    // Within 2 px: nothing changes and no step opens.
    graph.mouseDrag (kvane::test::mouseEvent (graph, start.translated (1, 1), kvane::test::leftButton(), start, 1, true));
    EXPECT_FALSE (graph.isEditOpen());

    // Further: the value follows every move, and a sideways move under equal
    // timing makes the times custom first, all in the same step.
    for (const float y : { 40.0f, 68.0f, 118.0f })
    {
        const juce::Point<float> at (start.x + 30, y);
        graph.mouseDrag (kvane::test::mouseEvent (graph, at, kvane::test::leftButton(), start, 1, true));
        // The plot's 200 px cover 200 units, so one pixel is one unit: y = 40 gives 78, y = 68
        // gives 50 and y = 118 gives 0.
        EXPECT_NEAR (graph.getPointValue (2), 100.0f - (y - 18.0f), 0.01f);
    }
    EXPECT_TRUE (graph.usesCustomTimes());
    // 30 px of 400 add 0.075 to the even time 2/7, giving about 0.361. Point 3 at 3/7 is still
    // further on, so the neighbour limit does not come into play.
    EXPECT_NEAR (graph.getPointTime (2), (start.x + 30 - 18) / 400.0, 1.0e-4);
    graph.mouseUp (kvane::test::mouseEvent (graph, start, juce::ModifierKeys(), start, 1, true));
    EXPECT_FALSE (graph.isEditOpen());
    EXPECT_EQ (stepNames (history), juce::StringArray ({ "Move MSEG point" }));

    // Undo takes the whole drag back.
    history.undo();
    // The switch to custom times belongs to the same step, so one undo takes it back together with
    // the value.
    EXPECT_FALSE (graph.usesCustomTimes());
    EXPECT_NEAR (graph.getPointValue (2), 60.0f, 0.01f);
}

TEST (MsegGraphEdits, EndpointsKeepTheirTimesAndInteriorPointsStopShortOfNeighbours)
{
    KorvaneAudioProcessor processor;
    KorvaneMsegEditor::Graph graph (processor.getParameterTree());
    graph.setBounds (0, 0, 436, 236);
    const juce::Rectangle<float> plot (18, 18, 400, 200);

    // The first point moves only up and down.
    const auto first = graph.getPointPosition (0, plot);
    graph.mouseDown (kvane::test::mouseEvent (graph, first, kvane::test::leftButton(), first));
    // x = 200 would be t = 0.455, but an endpoint ignores the sideways part, so custom timing is
    // not switched on either.
    graph.mouseDrag (kvane::test::mouseEvent (graph, { 200, 30 }, kvane::test::leftButton(), first, 1, true));
    graph.mouseUp (kvane::test::mouseEvent (graph, { 200, 30 }, juce::ModifierKeys(), first, 1, true));
    EXPECT_EQ (graph.getPointTime (0), 0.0);
    EXPECT_FALSE (graph.usesCustomTimes());

    // Point 3 dragged past point 4 stops 0.001 before it.
    graph.setSelection (3, 3);
    // The setter works on the selected point and takes percent, so 95 asks for 0.95. Point 4 sits
    // at 4/7, about 0.571, which leaves 0.570 as the latest time for point 3.
    graph.beginEdit ("Change MSEG point time", true);
    graph.setSelectedPointTime (95.0);
    graph.endEdit();
    EXPECT_NEAR (graph.getPointTime (3), 4.0 / 7.0 - 0.001, 1.0e-5);

    // Grid 1/8: dropping point 2 at t = 0.30 stores 0.25.
    setPlain (processor, "mseg1Grid", 2);
    const auto p2 = graph.getPointPosition (2, plot);
    graph.mouseDown (kvane::test::mouseEvent (graph, p2, kvane::test::leftButton(), p2));
    // The drop lies between point 1 at 1/7 and point 3 at about 0.570, and so does the snapped
    // 0.25, so the result shows the grid alone and not the neighbour limit.
    const juce::Point<float> drop (18 + 0.30f * 400, p2.y);
    graph.mouseDrag (kvane::test::mouseEvent (graph, drop, kvane::test::leftButton(), p2, 1, true));
    graph.mouseUp (kvane::test::mouseEvent (graph, drop, juce::ModifierKeys(), p2, 1, true));
    EXPECT_NEAR (graph.getPointTime (2), 0.25, 1.0e-5);
}

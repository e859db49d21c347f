// What HOME's MODULATION card draws for each source, from the painter's own
// reading of the parameters: which parameters move each source's shape (and
// none of another source's), the header's texts, the MSEG's loop band and
// sustain line, and how each segment type of an MSEG is drawn.

#include "../HomeTestSupport.h"

#include "editor/home/drawing/ModulationCardShape.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
namespace shapes = kvane::home::drawing;

// Each test starts from a newly made home, so parameters moved in one test do not reach the next.
// The reference d binds to a member of home, so home has to stay declared before it.
struct ModulationCard : ::testing::Test
{
    kvane::test::ShownHome home;
    KorvaneDashboard& d = home.dashboard;

    // The painter takes no source number: it draws whichever source the dashboard has selected, so
    // the selection must come before the call. The source stays selected afterwards.
    shapes::ModulationCardShape shapeOf (int source)
    {
        d.selectModulationSource (source);
        return shapes::modulationCardShape (d, kvane::ui::themePalette (d.getThemeIndex()));
    }
    void set (const juce::String& id, float plain) { kvane::test::setPlainValue (home.p.tree, id, plain); }
};

// What the card shows of a shape: its path, points, markers and summary.
juce::String drawn (const shapes::ModulationCardShape& s)
{
    // Everything compared goes into one string, so that two shapes can be checked for any
    // difference with a single comparison.
    juce::String text = s.heading + "|" + s.summary + "|";
    for (juce::Path::Iterator it (s.path); it.next();)
        text << (int) it.elementType << ":" << it.x1 << "," << it.y1 << " ";
    for (const auto& p : s.points)
        text << "o" << p.x << "," << p.y;
    // An absent sustain line or loop band is written as -1, so gaining or losing one changes the
    // text just as moving one does.
    text << "|" << s.sustainX.value_or (-1.0f) << "|" << (s.loopBand ? s.loopBand->first : -1.0f) << "," << (s.loopBand ? s.loopBand->second : -1.0f);
    return text;
}

// Gives one point for each path element, the starting point included. It reads x1 and y1, which
// are the end of a start or line element; for a curve element they would be a control point.
std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        points.push_back ({ it.x1, it.y1 });
    return points;
}
} // namespace

TEST_F (ModulationCard, EachSourceReadsItsOwnParametersOnly)
{
    // A value away from the default for each setting the card reads.
    const std::map<juce::String, float> moves {
        { "AttackMs", 1500.0f }, { "DecayMs", 1200.0f },   { "ReleaseMs", 2500.0f }, { "Sustain", 20.0f },     { "HoldMs", 700.0f },
        { "AttackCurve", 80.0f }, { "DecayCurve", -70.0f }, { "ReleaseCurve", 60.0f }, { "Wave", 2.0f },       { "WaveExtension", 1.0f },
        { "PhaseDegrees", 45.0f }, { "Polarity", 1.0f },   { "PointCount", 3.0f },   { "Point2", 33.0f },    { "SegmentType1", 2.0f },
        { "RateMode", 1.0f },
    };
    // The number is the one selectModulationSource takes; the ids are the parameters that must
    // move this source's drawing and leave the others alone.
    struct Source
    {
        int number;
        juce::StringArray ids;
    };
    const auto envelope = [] (const juce::String& p) {
        return juce::StringArray { p + "AttackMs", p + "DecayMs", p + "ReleaseMs", p + "Sustain", p + "HoldMs", p + "AttackCurve",
                                   p + "DecayCurve", p + "ReleaseCurve" };
    };
    const auto lfo = [] (const juce::String& p) {
        return juce::StringArray { p + "Wave", p + "PhaseDegrees", p + "Polarity", p + "WaveExtension" };
    };
    // RateMode is expected to show through the header's summary, FREE or SYNC, which is why
    // drawn() includes that text beside the geometry.
    const auto mseg = [] (const juce::String& p) {
        return juce::StringArray { p + "PointCount", p + "Point2", p + "SegmentType1", p + "Polarity", p + "RateMode" };
    };
    // ENV 1 keeps the amplitude envelope's older IDs for its times and sustain.
    const Source sources[] {
        { 0, { "attackMs", "decayMs", "releaseMs", "sustainPercent", "ampEnvHoldMs", "ampEnvAttackCurve", "ampEnvDecayCurve", "ampEnvReleaseCurve" } },
        { 1, envelope ("env2") }, { 2, envelope ("env3") }, { 7, envelope ("env4") },
        { 3, lfo ("lfo1") },      { 4, lfo ("lfo2") },      { 8, lfo ("lfo3") },      { 9, lfo ("lfo4") },
        { 5, mseg ("mseg1") },    { 6, mseg ("mseg2") },
    };
    // Finds the moved value by the end of the ID, ignoring case because ENV 1 has "attackMs" where
    // the table says "AttackMs". "sustainPercent" ends in no listed suffix and is matched by name.
    // No ID here ends in two of the suffixes, so the map's order does not matter.
    const auto moveFor = [&moves] (const juce::String& id) {
        for (const auto& [suffix, value] : moves)
            if (id.endsWithIgnoreCase (suffix) || (id == "sustainPercent" && suffix == "Sustain"))
                return value;
        // An ID without a move fails the test here, rather than being set quietly to 0.
        ADD_FAILURE() << id;
        return 0.0f;
    };
    // Every envelope sustains at half level, so that its release has a slope to bend.
    for (const auto* id : { "sustainPercent", "env2Sustain", "env3Sustain", "env4Sustain" })
        set (id, 50.0f);
    // Taken after the sustains are set and before anything moves: every later comparison is
    // against this state.
    std::map<int, juce::String> baseline;
    for (const auto& shown : sources)
        baseline[shown.number] = drawn (shapeOf (shown.number));
    for (const auto& owner : sources)
        for (const auto& id : owner.ids)
        {
            const float was = home.p.plain (id);
            set (id, moveFor (id));
            // If the move equalled the current value, nothing could change and the comparisons
            // below would say nothing about the wiring.
            ASSERT_NE (home.p.plain (id), was) << id;
            // One check covers both directions: the owner's drawing must differ from its baseline,
            // and every other source's must equal its own.
            for (const auto& shown : sources)
                EXPECT_EQ (drawn (shapeOf (shown.number)) != baseline[shown.number], shown.number == owner.number)
                    << "source " << shown.number << ", " << id;
            // Put back before the next parameter, so that each difference comes from one moved
            // setting alone.
            set (id, was);
        }
}

TEST_F (ModulationCard, TheHeaderNamesTheSourceAndSumsUpItsSettings)
{
    set ("lfo1Polarity", 1.0f);
    // The stored value is two less than the number of points, so 4 gives the "6 POINTS" expected
    // below.
    set ("mseg1PointCount", 4.0f);
    set ("mseg2Polarity", 1.0f);
    set ("mseg2RateMode", 1.0f);
    const struct
    {
        int source;
        const char *heading, *summary;
    } cases[] {
        { 0, "ENVELOPE", "AHDSR / SUSTAIN HOLD SHOWN" }, { 7, "ENVELOPE", "AHDSR / SUSTAIN HOLD SHOWN" },
        { 3, "LFO 1", "STATIC SHAPE / UNIPOLAR" },       { 8, "LFO 3", "STATIC SHAPE / BIPOLAR" },
        { 9, "LFO 4", "STATIC SHAPE / BIPOLAR" },        { 5, "MSEG 1", "6 POINTS / BI / FREE" },
        { 6, "MSEG 2", "8 POINTS / UNI / SYNC" },
    };
    for (const auto& c : cases)
    {
        const auto shape = shapeOf (c.source);
        EXPECT_EQ (shape.heading, c.heading) << c.source;
        EXPECT_EQ (shape.summary, c.summary) << c.source;
        // An envelope has six corners and an LFO no points at all; the heading's first letter
        // tells those two apart. The MSEGs have 6 and 8, as their summaries say.
        EXPECT_EQ (shape.points.size(), c.source == 5 ? 6u : c.source == 6 ? 8u : c.heading[0] == 'L' ? 0u : 6u) << c.source;
    }
}

TEST_F (ModulationCard, AnMsegShowsItsSustainPointOrItsLoop)
{
    set ("mseg1PointCount", 4.0f); // six points
    set ("mseg1SustainPoint", 2.0f);
    set ("mseg1LoopStart", 1.0f);
    set ("mseg1LoopEnd", 3.0f);
    const struct
    {
        // In the cases below envelope mode wins over the loop: with mode at 1 in both, the band
        // appears when envelopeMode is 0 and not when it is 1. Within envelope mode, scope at 0
        // takes the sustain line away.
        const char* what;
        float envelopeMode, scope, mode;
        int sustain, loopFrom, loopTo; // point indices, -1 none
    } cases[] {
        { "envelope mode, sustain shown", 1.0f, 1.0f, 1.0f, 2, -1, -1 },
        { "envelope mode, no sustain", 1.0f, 0.0f, 1.0f, -1, -1, -1 },
        { "one shot", 0.0f, 1.0f, 0.0f, -1, -1, -1 },
        { "loop", 0.0f, 1.0f, 1.0f, -1, 1, 3 },
    };
    for (const auto& c : cases)
    {
        // All three are set for every case, since the parameters keep their values from the case
        // before.
        set ("mseg1EnvelopeMode", c.envelopeMode);
        set ("mseg1Scope", c.scope);
        set ("mseg1Mode", c.mode);
        const auto shape = shapeOf (5);
        // The checks below index the points, so a wrong count has to stop the test here.
        ASSERT_EQ (shape.points.size(), 6u) << c.what;
        EXPECT_EQ (shape.sustainX.has_value(), c.sustain >= 0) << c.what;
        // The second condition keeps an empty optional from being read when the check above has
        // already failed.
        if (c.sustain >= 0 && shape.sustainX)
            EXPECT_EQ (*shape.sustainX, shape.points[(size_t) c.sustain].x) << c.what;
        EXPECT_EQ (shape.loopBand.has_value(), c.loopFrom >= 0) << c.what;
        if (c.loopFrom >= 0 && shape.loopBand)
        {
            EXPECT_EQ (shape.loopBand->first, shape.points[(size_t) c.loopFrom].x) << c.what;
            EXPECT_EQ (shape.loopBand->second, shape.points[(size_t) c.loopTo].x) << c.what;
        }
    }
}

TEST_F (ModulationCard, EachMsegSegmentIsDrawnByItsType)
{
    set ("mseg1PointCount", 2.0f); // four points, three segments
    // The levels rise and fall by different amounts, so a segment drawn to the wrong point or from
    // the wrong level cannot pass by chance.
    const float values[] { 0.0f, 80.0f, -40.0f, 60.0f };
    for (int i = 0; i < 4; ++i)
        set ("mseg1Point" + juce::String (i + 1), values[i]);
    set ("mseg1SegmentType1", 2.0f); // a step
    set ("mseg1SegmentType2", 1.0f); // a line
    set ("mseg1SegmentType3", 0.0f); // a curve, bent by its own curve
    set ("mseg1Curve3", 50.0f);
    set ("mseg1Curve1", -90.0f); // steps and lines take no curve
    set ("mseg1Curve2", 90.0f);
    const auto shape = shapeOf (5);
    ASSERT_EQ (shape.points.size(), 4u);
    const auto& q = shape.points;
    const auto drawnPoints = pathPoints (shape.path);
    // One starting point, two for the step (along, then up), one for the line and 23 for the
    // curve: 27 in all. The indices below rely on this order.
    ASSERT_EQ (drawnPoints.size(), 1u + 2u + 1u + 23u);
    EXPECT_EQ (drawnPoints[0], q[0]);
    EXPECT_EQ (drawnPoints[1], juce::Point<float> (q[1].x, q[0].y)) << "the step holds the old level";
    EXPECT_EQ (drawnPoints[2], q[1]);
    EXPECT_EQ (drawnPoints[3], q[2]) << "the line goes straight to the next point";
    // The curve's points follow the four before it, so step j is at index 3 + j, from 4 to 26; the
    // last lands on q[3].
    for (int j = 1; j <= 23; ++j)
    {
        const float u = (float) j / 23.0f;
        // Time advances evenly while the level follows u to the power 3.5, so a curve setting of
        // 50 starts slowly. At j = 12, u is about 0.52 but only about a tenth of the level change
        // is done.
        const auto expected = juce::Point<float> (q[2].x + (q[3].x - q[2].x) * u, q[2].y + (q[3].y - q[2].y) * std::pow (u, 3.5f));
        EXPECT_NEAR (drawnPoints[(size_t) (3 + j)].x, expected.x, 1.0e-3f) << j;
        EXPECT_NEAR (drawnPoints[(size_t) (3 + j)].y, expected.y, 1.0e-3f) << j;
    }
}

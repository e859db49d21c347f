/*
 * Checks MsegGenerator from the repair of its settings up to the values it plays. The first tests
 * read the repaired shape back, or ask valueAt for the curve at a given position without playing
 * it. The middle ones play the shape sample by sample as a one-shot, a loop or an envelope, where
 * notes, resets and the transport move or release the position. The last four drive two generators
 * of the same shape side by side, one in single steps and one by skipping or in runs, and demand
 * exactly equal values or positions. Both must get the same shape changes and note events at the
 * same sample, or the comparison means nothing.
 */
#include "engine/modulation/MsegGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace
{
using kvane::MsegGenerator;
using kvane::MsegShape;

// Prepares before the shape goes in, so the increment already rests on the sample rate. At the
// default 48 kHz a shape of d seconds advances by 1 / (48000 d) a sample, which the sample counts
// below rely on.
MsegGenerator makeGenerator (const MsegShape& shape, double rate = 48000.0)
{
    MsegGenerator mseg;
    mseg.prepare (rate);
    mseg.setShape (shape);
    return mseg;
}

// A shape of n points rising in equal steps from -1 to 1.
MsegShape rampShape (int n, int segmentType = MsegGenerator::linear)
{
    MsegShape s;
    s.pointCount = n;
    // n must be at least 2, as n - 1 divides. Five points give -1, -0.5, 0, 0.5 and 1; entries
    // past n keep their defaults.
    for (int i = 0; i < n; ++i)
        s.points[(size_t) i] = -1.0f + 2.0f * (float) i / (float) (n - 1);
    s.segmentTypes.fill (segmentType);
    return s;
}

// A six-point ramp played in a mode: looping between points 1 and 4, held
// at point 3 as an envelope.
MsegShape shapeInMode (int mode, float durationSeconds, int segmentType = MsegGenerator::linear)
{
    // The six points are spaced equally, 0.2 apart, so the loop runs from 0.2 to 0.8 and the
    // envelope holds at 0.6. Loop and sustain settings are filled in whatever the mode, so the
    // mode alone decides which of them act.
    auto shape = rampShape (6, segmentType);
    shape.mode = mode;
    shape.durationSeconds = durationSeconds;
    shape.loopStart = 1;
    shape.loopEnd = 4;
    shape.sustainPoint = 3;
    return shape;
}

// Notes struck and released on given rounds of a test, on every generator alike.
void noteEvents (int round, std::initializer_list<MsegGenerator*> generators, std::initializer_list<int> onRounds,
                 std::initializer_list<int> offRounds)
{
    for (auto* mseg : generators)
    {
        // The strike comes before the release, so a round named in both lists would leave the note
        // released.
        if (std::find (onRounds.begin(), onRounds.end(), round) != onRounds.end())
            mseg->noteOn();
        if (std::find (offRounds.begin(), offRounds.end(), round) != offRounds.end())
            mseg->noteOff();
    }
}

TEST (MsegGenerator, InitialShapeValues)
{
    // Neither prepare nor setShape has been called: valueAt needs only the initial shape, whose
    // points lie 1/7 apart. Positions outside 0 to 1 give the end value, 0 here.
    MsegGenerator mseg;
    EXPECT_FLOAT_EQ (mseg.valueAt (0.0), 0.0f);
    EXPECT_FLOAT_EQ (mseg.valueAt (1.0 / 7.0), 1.0f);
    EXPECT_FLOAT_EQ (mseg.valueAt (0.5 / 7.0), 0.5f); // halfway through the first segment
    EXPECT_FLOAT_EQ (mseg.valueAt (2.0 / 7.0), 0.6f);
    EXPECT_FLOAT_EQ (mseg.valueAt (1.0), 0.0f);
    EXPECT_FLOAT_EQ (mseg.valueAt (2.0), 0.0f);
    EXPECT_FLOAT_EQ (mseg.valueAt (-1.0), 0.0f);

    // Two seconds at 48 kHz are 96000 samples, and one cycle is a distance of 1.
    mseg.prepare (48000.0);
    EXPECT_DOUBLE_EQ (mseg.getIncrement(), 1.0 / 96000.0); // 2 s, free
}

TEST (MsegGenerator, ShapeSettingsAreRepaired)
{
    // The first four numbers go into setShape, the expected ones are read back from getShape.
    struct Case
    {
        const char* what;
        int pointCount, loopStart, loopEnd, sustainPoint;
        int expectedCount, expectedStart, expectedEnd, expectedSustain;
    };

    // The count is held to 2..32, the loop end lies at least one point after the start and within
    // the count, and the sustain point stops at the last but one, so a segment is left to play
    // after release. With 40 points asked for, the count becomes 32, the loop end 31 and the
    // sustain point 30.
    const Case cases[] {
        { "loop end before start", 8, 5, 2, 4, 8, 5, 6, 4 },
        { "too many points", 40, 0, 39, 39, 32, 0, 31, 30 },
        { "one point", 1, 0, 7, 4, 2, 0, 1, 0 },
        { "negative indices", 8, -3, -3, -1, 8, 0, 1, 0 },
    };

    for (const auto& c : cases)
    {
        MsegShape s;
        s.pointCount = c.pointCount;
        s.loopStart = c.loopStart;
        s.loopEnd = c.loopEnd;
        s.sustainPoint = c.sustainPoint;
        const auto mseg = makeGenerator (s);
        const auto& r = mseg.getShape();
        EXPECT_EQ (r.pointCount, c.expectedCount) << c.what;
        EXPECT_EQ (r.loopStart, c.expectedStart) << c.what;
        EXPECT_EQ (r.loopEnd, c.expectedEnd) << c.what;
        EXPECT_EQ (r.sustainPoint, c.expectedSustain) << c.what;
    }

    MsegShape s;
    // One value out of range for each setting; all but the retrigger mode come back as the nearest
    // value allowed, such as mode 9 as 2 and 1000 s as 60 s.
    s.mode = 9;
    s.rateMode = -2;
    s.retriggerMode = 2;
    s.durationSeconds = 1000.0f;
    s.points[3] = 5.0f;
    s.curves[2] = -4.0f;
    s.segmentTypes[1] = 7;
    auto mseg = makeGenerator (s);
    EXPECT_EQ (mseg.getShape().mode, 2);
    EXPECT_EQ (mseg.getShape().rateMode, 0);
    // The retrigger mode is read back as a flag for notes; mode 2 restarts from the transport
    // instead, so the flag is off.
    EXPECT_FALSE (mseg.getShape().retriggerOnNote);
    EXPECT_EQ (mseg.getShape().durationSeconds, 60.0f);
    EXPECT_EQ (mseg.getShape().points[3], 1.0f);
    EXPECT_EQ (mseg.getShape().curves[2], -1.0f);
    EXPECT_EQ (mseg.getShape().segmentTypes[1], 2);

    // Non-finite values keep the previous ones.
    s = mseg.getShape();
    s.durationSeconds = std::numeric_limits<float>::quiet_NaN();
    s.points[3] = std::numeric_limits<float>::infinity();
    s.curves[2] = std::numeric_limits<float>::quiet_NaN();
    mseg.setShape (s);
    // The values kept are the repaired ones from the first setShape, not the 1000, 5 and -4 first
    // asked for.
    EXPECT_EQ (mseg.getShape().durationSeconds, 60.0f);
    EXPECT_EQ (mseg.getShape().points[3], 1.0f);
    EXPECT_EQ (mseg.getShape().curves[2], -1.0f);
}

TEST (MsegGenerator, CustomTimesKeepPointsApartAndInOrder)
{
    MsegShape s = rampShape (5);
    s.usePointTimes = true;
    // The first and last times are pinned to 0 and 1 whatever is given. Between them each time
    // must lie at least 0.0005 after the one before, so the three equal 0.5s spread to 0.5, 0.5005
    // and 0.501.
    s.times = { 0.3f, 0.5f, 0.5f, 0.5f, 0.2f };
    const auto mseg = makeGenerator (s);

    const auto& t = mseg.getShape().times;
    EXPECT_EQ (t[0], 0.0f);
    EXPECT_FLOAT_EQ (t[1], 0.5f);
    EXPECT_FLOAT_EQ (t[2], 0.5005f);
    EXPECT_FLOAT_EQ (t[3], 0.501f);
    EXPECT_EQ (t[4], 1.0f);
    EXPECT_FLOAT_EQ ((float) mseg.getPointTime (3), 0.501f);
    EXPECT_EQ (mseg.getPointTime (20), 1.0); // beyond the last point: the last time

    // A non-finite time falls back to equal spacing; a time crowded by its
    // successors is pushed back so they still fit, in order.
    s.times = { 0.0f, 0.2f, std::numeric_limits<float>::quiet_NaN(), 0.6f, 1.0f };
    // Point 2 of five falls back to 2 / 4 = 0.5, which fits between its neighbours at 0.2 and 0.6.
    EXPECT_FLOAT_EQ (makeGenerator (s).getShape().times[2], 0.5f);

    // Three inner points must fit before 1 with gaps of 0.0005, so point 1 can be no later than 1
    // - 3 * 0.0005 = 0.9985. Points 2 and 3 asked for earlier times and are pushed up behind it.
    s.times = { 0.0f, 0.9999f, 0.1f, 0.2f, 1.0f };
    const auto crowded = makeGenerator (s);
    EXPECT_NEAR (crowded.getShape().times[1], 0.9985f, 1.0e-6f);
    EXPECT_NEAR (crowded.getShape().times[2], 0.999f, 1.0e-6f);
    EXPECT_NEAR (crowded.getShape().times[3], 0.9995f, 1.0e-6f);
    EXPECT_LT (crowded.getShape().times[2], crowded.getShape().times[3]);

    // Custom times place the points: with point 1 at 0.8, position 0.4 is halfway through segment 0.
    s.times = { 0.0f, 0.8f, 0.85f, 0.9f, 1.0f };
    const auto placed = makeGenerator (s);
    EXPECT_FLOAT_EQ (placed.valueAt (0.4), -0.75f);
    // Halfway from point 3 at 0.9 to the last at 1, between the values 0.5 and 1.
    EXPECT_FLOAT_EQ (placed.valueAt (0.95), 0.75f);
}

TEST (MsegGenerator, ZeroLengthSegmentNeverDividesByZero)
{
    MsegShape s = rampShape (3);
    s.usePointTimes = true;
    s.pointCount = 2; // two points whose times collapse onto each other
    const auto mseg = makeGenerator (s);
    // Takes both ends and a position just short of the last point, where the search for a segment
    // is most likely to go astray.
    for (double x : { 0.0, 0.25, 0.999999, 1.0 })
        EXPECT_TRUE (std::isfinite (mseg.valueAt (x))) << x;

    // The time table itself: lengths are at least 1e-6, so identical times stay finite.
    MsegShape same = rampShape (4);
    same.usePointTimes = true;
    same.times = { 0.0f, 0.5f, 0.5f, 1.0f };
    const auto repaired = makeGenerator (same);
    // Strictly greater: the two equal times have been moved apart, so the segment between them has
    // a length to divide by.
    EXPECT_GT (repaired.getPointTime (2), repaired.getPointTime (1));
}

TEST (MsegGenerator, SegmentTypesAndCurves)
{
    struct Case
    {
        int type;
        float curve;
        double t;       // position within segment 0 of a 2-point shape (-1 to 1)
        float expected; // fraction of the way from -1 to 1
    };

    const Case cases[] {
        { MsegGenerator::step, 0.0f, 0.0, 0.0f },
        { MsegGenerator::step, 0.0f, 0.99, 0.0f },
        { MsegGenerator::linear, 1.0f, 0.5, 0.5f },           // linear ignores the curve
        { MsegGenerator::smooth, 0.0f, 0.25, 0.25f },
        { MsegGenerator::smooth, 1.0f, 0.5, 0.015625f },      // u^6
        { MsegGenerator::smooth, -1.0f, 0.5, 0.984375f },     // 1 - (1 - u)^6
        { MsegGenerator::smooth, 0.000009f, 0.3, 0.3f },      // below 1e-5: linear
        { MsegGenerator::smooth, -0.000009f, 0.3, 0.3f },
    };

    for (const auto& c : cases)
    {
        // With two points, segment 0 spans the whole cycle, so the position given to valueAt is
        // also the fraction of the segment.
        MsegShape s = rampShape (2);
        s.segmentTypes[0] = c.type;
        s.curves[0] = c.curve;
        const auto mseg = makeGenerator (s);
        // Turns the expected fraction into a value on the ramp: 0.015625 becomes -0.96875.
        EXPECT_NEAR (mseg.valueAt (c.t), -1.0f + 2.0f * c.expected, 1.0e-6f)
            << "type " << c.type << " curve " << c.curve << " at " << c.t;
    }

    // Step segments jump exactly at the next point.
    const auto steps = makeGenerator (rampShape (3, MsegGenerator::step));
    // The points lie at 0, 0.5 and 1. A step holds the value of the point on its left, so the last
    // point's value is heard only at position 1 itself.
    EXPECT_EQ (steps.valueAt (0.4999), -1.0f);
    EXPECT_EQ (steps.valueAt (0.5), 0.0f);
    EXPECT_EQ (steps.valueAt (0.9999), 0.0f);
    EXPECT_EQ (steps.valueAt (1.0), 1.0f);
}

TEST (MsegGenerator, CycleLengthFromDurationOrTempo)
{
    struct Case
    {
        int rateMode;
        int syncRate;
        float duration;
        double bpm;
        double expectedSeconds;
    };

    // A synced cycle lasts beats * 60 / BPM seconds and ignores the duration: one bar at 400 BPM
    // is 4 * 60 / 400 = 0.6 s, and an eighth triplet at 120 BPM is a third of a beat, 1/6 s.
    const Case cases[] {
        { 1, 2, 2.0f, 120.0, 2.0 },       // 1 bar at 120 BPM
        { 1, 2, 2.0f, 400.0, 0.6 },
        { 1, 4, 2.0f, 120.0, 0.5 },       // "1/4"
        { 1, 7, 2.0f, 120.0, 1.0 / 6.0 }, // "1/8T"
        { 1, 10, 2.0f, 120.0, 32.0 },     // "16 Bars"
        { 1, 12, 2.0f, 120.0, 0.03125 },  // "1/64"
        { 1, 42, 2.0f, 120.0, 2.0 },      // unknown index: 4 beats
        { 1, 2, 2.0f, 10.0, 12.0 },       // tempo clamped to 20
        { 0, 2, 0.5f, 120.0, 0.5 },
        { 0, 2, 0.001f, 120.0, 0.01 },    // duration clamped to 0.01 s
    };

    for (const auto& c : cases)
    {
        MsegShape s;
        s.rateMode = c.rateMode;
        s.syncRate = c.syncRate;
        s.durationSeconds = c.duration;
        auto mseg = makeGenerator (s);
        // The tempo arrives after the shape, so setTempo itself has to bring the increment up to
        // date.
        mseg.setTempo (c.bpm);
        // The increment is in cycles a sample; times the rate it is cycles a second, and the
        // inverse is the cycle's length.
        EXPECT_NEAR (1.0 / (mseg.getIncrement() * 48000.0), c.expectedSeconds, 1.0e-9)
            << c.rateMode << "/" << c.syncRate << "/" << c.bpm;
    }

    // A non-finite tempo is ignored.
    MsegShape s;
    s.rateMode = 1;
    auto mseg = makeGenerator (s);
    mseg.setTempo (std::numeric_limits<double>::quiet_NaN());
    // Still the 2 s cycle from before the call. A NaN let through would have spread into the
    // increment and from there into the position.
    EXPECT_DOUBLE_EQ (mseg.getIncrement(), 1.0 / 96000.0);
}

TEST (MsegGenerator, OneShotRunsToTheEndAndStays)
{
    MsegShape s = rampShape (2);
    s.durationSeconds = 0.01f; // 480 samples
    auto mseg = makeGenerator (s);

    // getNextValue reads at the current position and then moves on, so the first value is the
    // first point itself.
    EXPECT_EQ (mseg.getNextValue(), -1.0f);
    for (int i = 0; i < 600; ++i)
        mseg.getNextValue();
    // 601 samples have been read from a shape of 480, so the position has met the end. It is held
    // at exactly 1 and does not wrap.
    EXPECT_EQ (mseg.getPosition(), 1.0);
    EXPECT_EQ (mseg.getNextValue(), 1.0f);

    // Free running (retrigger mode 0): a note does not restart it; reset does.
    s.retriggerMode = 0;
    // setShape keeps the running position; otherwise the check after the note would not see 1.
    mseg.setShape (s);
    mseg.noteOn();
    EXPECT_EQ (mseg.getPosition(), 1.0);
    mseg.reset();
    EXPECT_EQ (mseg.getPosition(), 0.0);
}

TEST (MsegGenerator, LoopCyclesBetweenLoopPoints)
{
    MsegShape s = rampShape (5);
    s.mode = MsegGenerator::loop;
    s.loopStart = 1; // time 0.25
    s.loopEnd = 3;   // time 0.75
    s.durationSeconds = 0.1f;
    auto mseg = makeGenerator (s);

    // Each starts at the opposite extreme, so the first value compared replaces it.
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < 48000; ++i)
    {
        const float v = mseg.getNextValue();
        // The position enters from 0, below the loop start, and first reaches the loop end after
        // 3600 samples (0.75 of 4800). By sample 4800 the run-in is over and only the loop is
        // measured.
        if (i > 4800)
        {
            lowest = std::min (lowest, v);
            highest = std::max (highest, v);
            ASSERT_GE (mseg.getPosition(), 0.25);
            // The loop end is excluded: a position that reaches it goes back towards the loop
            // start.
            ASSERT_LT (mseg.getPosition(), 0.75);
        }
    }
    // The values of points 1 and 3. One sample moves the ramp by 2 / 4800, about 0.0004, so the
    // tolerance covers a peak that falls between samples.
    EXPECT_NEAR (lowest, -0.5f, 1.0e-3f);
    EXPECT_NEAR (highest, 0.5f, 1.0e-3f);
}

TEST (MsegGenerator, EnvelopeModeHoldsAtTheSustainPointUntilRelease)
{
    MsegShape s = rampShape (5);
    s.mode = MsegGenerator::envelope;
    s.sustainPoint = 2; // time 0.5, value 0
    s.durationSeconds = 0.01f;
    auto mseg = makeGenerator (s);
    mseg.noteOn();

    for (int i = 0; i < 1000; ++i)
        mseg.getNextValue();
    // The sustain point is 240 samples in, well within the 1000 played. The position stops on it
    // exactly rather than one step short or past.
    EXPECT_EQ (mseg.getPosition(), 0.5);
    EXPECT_EQ (mseg.getNextValue(), 0.0f);
    EXPECT_EQ (mseg.getNextValue(), 0.0f);

    mseg.noteOff();
    const float resumed = mseg.getNextValue();
    // The release does not move the position: the next read still gives the sustain value, and
    // only the one after it has left.
    EXPECT_EQ (resumed, 0.0f);
    EXPECT_GT (mseg.getNextValue(), 0.0f); // resumes from the sustain point
    for (int i = 0; i < 1000; ++i)
        mseg.getNextValue();
    EXPECT_EQ (mseg.getNextValue(), 1.0f);

    // A note restarts it in retrigger mode 1.
    mseg.noteOn();
    EXPECT_EQ (mseg.getPosition(), 0.0);
    // The restart must also clear the release, or the new note would run past its sustain point.
    EXPECT_FALSE (mseg.isReleased());
}

TEST (MsegGenerator, TransportRetriggerAndUnipolarOutput)
{
    MsegShape s = rampShape (2);
    s.retriggerMode = 2;
    s.unipolar = true;
    s.durationSeconds = 0.01f;
    auto mseg = makeGenerator (s);

    // Unipolar output is (v + 1) / 2.
    EXPECT_EQ (mseg.getNextValue(), 0.0f); // -1 maps to 0
    for (int i = 0; i < 600; ++i)
        mseg.getNextValue();
    EXPECT_EQ (mseg.getNextValue(), 1.0f); // +1 maps to 1

    mseg.noteOn();
    // In retrigger mode 2 a note leaves the position alone; only the transport call below restarts
    // it.
    EXPECT_EQ (mseg.getPosition(), 1.0);
    mseg.retriggerFromTransport();
    EXPECT_EQ (mseg.getPosition(), 0.0);
    // The middle of the ramp is 0; mapped to unipolar it would be 0.5.
    EXPECT_FLOAT_EQ (mseg.valueAt (0.5), 0.0f); // valueAt ignores polarity
}
} // namespace

TEST (MsegGenerator, SkippedSamplesLeaveTheSameStateAsReadOnes)
{
    for (int segmentType : { (int) MsegGenerator::linear, 1, 2 })
    {
        auto shape = rampShape (5, segmentType);
        auto reference = makeGenerator (shape);
        auto skipping = makeGenerator (shape);
        reference.noteOn();
        skipping.noteOn();
        for (int block = 0; block < 60; ++block)
        {
            // Only one block in four is read, and the first comes after 1031 skipped samples, so a
            // drift in advance shows in the next block read.
            const bool skip = (block % 4) != 1;
            for (int i = 0; i < 1031; ++i)
            {
                const float expected = reference.getNextValue();
                if (skip)
                    skipping.advance();
                else
                    ASSERT_EQ (skipping.getNextValue(), expected) << "segment type " << segmentType << " block " << block;
            }
        }
    }
}

TEST (MsegGenerator, AdvanceByMatchesSingleStepsInEveryMode)
{
    // One-shot to its end, a loop wrapping within runs, an envelope reaching
    // its sustain point, released and retriggered.
    const int runs[] { 1, 64, 300, 0, 7, 1500, 33 };
    for (int mode : { (int) MsegGenerator::oneShot, (int) MsegGenerator::loop, (int) MsegGenerator::envelope })
    {
        const auto shape = shapeInMode (mode, 0.05f);
        auto stepped = makeGenerator (shape);
        auto jumped = makeGenerator (shape);
        for (int round = 0; round < 70; ++round)
        {
            noteEvents (round, { &stepped, &jumped }, { 0, 40 }, { 25, 60 });
            const int n = runs[round % std::size (runs)];
            for (int k = 0; k < n; ++k)
                stepped.advance();
            jumped.advanceBy (n);
            // Exact, so advanceBy must round as repeated additions do; one product n * increment
            // would differ in its last bits.
            ASSERT_EQ (stepped.getPosition(), jumped.getPosition()) << "mode " << mode << " round " << round;
            // This read also moves both generators on by one sample, so the next run starts from
            // an equal state.
            ASSERT_EQ (stepped.getNextValue(), jumped.getNextValue()) << "mode " << mode << " round " << round;
        }
    }
}

TEST (MsegGenerator, LoopRunsMatchSingleStepsAcrossShapeChanges)
{
    // Loops whose segments differ in type and curve, one reaching the last
    // point (a position up to 1), and loop points moved under a running
    // position: ahead of it, behind it, and a loop end put before it.
    struct Case
    {
        // The first pair of loop points holds for rounds 0 to 2, the later pair from round 3.
        const char* name;
        int loopStart, loopEnd, laterStart, laterEnd;
    };
    const Case cases[] { { "to the last point", 0, 7, 0, 7 },
                         { "end moved before the position", 2, 7, 0, 2 },
                         { "start moved after the position", 0, 3, 5, 6 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto shape = rampShape (8);
        shape.mode = MsegGenerator::loop;
        // A full cycle is 624 samples, so each run of 700 passes a loop end at least once.
        shape.durationSeconds = 0.013f;
        shape.unipolar = true;
        // One entry for each of the seven segments between the eight points.
        shape.segmentTypes = { 0, 1, 2, 0, 0, 2, 1 };
        shape.curves = { 0.6f, 0.0f, 0.3f, -0.8f, 0.000001f, 0.0f, 0.2f };
        shape.loopStart = c.loopStart;
        shape.loopEnd = c.loopEnd;
        auto stepped = makeGenerator (shape);
        auto inRuns = makeGenerator (shape);
        std::vector<float> values (700);
        for (int round = 0; round < 6; ++round)
        {
            if (round == 3)
            {
                shape.loopStart = c.laterStart;
                shape.loopEnd = c.laterEnd;
                // The position carries over. In the second case it lies at or beyond 2/7, the new
                // loop end; in the third it is below 3/7 and has to travel to the new loop at 5/7.
                stepped.setShape (shape);
                inRuns.setShape (shape);
            }
            inRuns.getNextValues (values.data(), (int) values.size());
            for (size_t k = 0; k < values.size(); ++k)
                ASSERT_EQ (values[k], stepped.getNextValue()) << "round " << round << " sample " << k;
            ASSERT_EQ (inRuns.getPosition(), stepped.getPosition()) << "round " << round;
        }
    }
}

TEST (MsegGenerator, RunsOfValuesMatchSingleSteps)
{
    // getNextValues against getNextValue sample by sample, in every mode and
    // segment type, unipolar or not, with loops wrapping within runs, the
    // envelope released and retriggered between runs; and a position put
    // back with restorePosition goes on as it did from there.
    const int runs[] { 16, 1, 300, 0, 7, 33, 1500 };
    for (int mode : { (int) MsegGenerator::oneShot, (int) MsegGenerator::loop, (int) MsegGenerator::envelope })
        for (int segmentType : { (int) MsegGenerator::smooth, (int) MsegGenerator::linear, (int) MsegGenerator::step })
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << " segment type " << segmentType);
            auto shape = shapeInMode (mode, 0.02f, segmentType);
            shape.curves.fill (0.45f);
            shape.unipolar = segmentType == MsegGenerator::linear;
            auto stepped = makeGenerator (shape);
            auto inRuns = makeGenerator (shape);
            std::vector<float> values;
            for (int round = 0; round < 50; ++round)
            {
                noteEvents (round, { &stepped, &inRuns }, { 0, 30 }, { 20, 45 });
                const int n = runs[round % std::size (runs)];
                // One slot more than asked for, filled with 7, which no point value can reach. A
                // value left unwritten or written past the run then shows, and data() is valid
                // even for a run of 0.
                values.assign ((size_t) n + 1, 7.0f);
                const double start = inRuns.getPosition();
                inRuns.getNextValues (values.data(), n);
                // Rounds 2, 7, 12 and so on: over the 50 rounds this step of five meets each of
                // the seven run lengths.
                if (round % 5 == 2) // taken back, then again
                {
                    // The note events came before start was taken, so both passes begin in the
                    // same note state. The stepped generator plays the run once, so the pass taken
                    // back must leave no trace.
                    inRuns.restorePosition (start);
                    inRuns.getNextValues (values.data(), n);
                }
                for (int k = 0; k < n; ++k)
                    ASSERT_EQ (values[(size_t) k], stepped.getNextValue()) << "round " << round << " sample " << k;
                ASSERT_EQ (values[(size_t) n], 7.0f) << "round " << round;
                ASSERT_EQ (inRuns.getPosition(), stepped.getPosition()) << "round " << round;
            }
        }
}

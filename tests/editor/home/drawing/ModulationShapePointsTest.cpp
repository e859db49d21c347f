#include "editor/home/drawing/ModulationShapePoints.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kvane::home::drawing;

TEST (ModulationShapePoints, EnvelopeTimesKeepTheSustainPlateauVisible)
{
    struct Case
    {
        EnvelopePreviewValues values;
        std::array<float, 6> times;
        float sustain;
    };
    const Case cases[] {
        // All zero: the plateau still lasts 400 ms and so does the whole shape.
        { { 0, 0, 0, 50, 0 }, { 0, 0, 0, 0, 400, 400 }, 0.5f },
        // Long stages: half of attack + decay + release wins over 400 ms.
        { { 1000, 100, 400, 80, 600 }, { 0, 1000, 1100, 1500, 2500, 3100 }, 0.8f },
        // Negative times count as 0; sustain above 100 % is full.
        { { -5, -5, 10, 150, 20 }, { 0, 0, 0, 10, 410, 430 }, 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto points = envelopePreviewPoints (c.values);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ (points[i].time, c.times[i]) << "corner " << i;
        EXPECT_FLOAT_EQ (points[1].level, 1.0f);
        EXPECT_FLOAT_EQ (points[3].level, c.sustain);
        EXPECT_FLOAT_EQ (points[4].level, c.sustain);
        EXPECT_FLOAT_EQ (points[5].level, 0.0f);
    }
}

TEST (ModulationShapePoints, LfoShapesOverTwoCycles)
{
    // A 90 degree phase starts a sine at its maximum; the ramp down starts at 1.
    EXPECT_NEAR (lfoPreviewValues (0, 90.0f, false)[0], 1.0f, 1e-6f);
    EXPECT_NEAR (lfoPreviewValues (0, 0.0f, false)[0], 0.0f, 1e-6f);
    EXPECT_NEAR (lfoPreviewValues (4, 0.0f, false)[0], 1.0f, 1e-6f);
    EXPECT_NEAR (lfoPreviewValues (1, 0.0f, true)[0], 0.0f, 1e-6f); // triangle from -1, unipolar 0
    // Two cycles: the last point ends the second cycle where the first began.
    const auto saw = lfoPreviewValues (2, 0.0f, false);
    EXPECT_NEAR (saw[0], -1.0f, 1e-6f);
    EXPECT_NEAR (saw[124], 2.0f * (248.0f / 249.0f - 0.0f) - 1.0f, 1e-5f);
}

TEST (ModulationShapePoints, LfoSampleAndHoldStartsFromTheFixedSeed)
{
    const auto a = lfoPreviewValues (5, 0.0f, false);
    EXPECT_FLOAT_EQ (a[0], (float) 0.8947938617941058);
    EXPECT_FLOAT_EQ (a[124], a[0]); // held through the first cycle

    // The second cycle holds the first xorshift step of the seed.
    std::uint32_t x = lfoPreviewSeed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const float second = (float) ((double) (x & 0xFFFFFFu) / 16777215.0 * 2.0 - 1.0);
    EXPECT_FLOAT_EQ (a[125], second);
    EXPECT_NE (a[125], a[0]);

    EXPECT_EQ (lfoPreviewValues (5, 0.0f, false), a); // the same steps on every paint
    EXPECT_FLOAT_EQ (lfoPreviewValues (5, 0.0f, true)[0], (float) ((0.8947938617941058 + 1.0) / 2.0));
}

TEST (ModulationShapePoints, MsegPointCountIsCappedAt32)
{
    struct Case
    {
        float stored;
        int count;
    };
    for (const auto& c : { Case { 6.0f, 8 }, Case { 0.0f, 2 }, Case { -3.0f, 2 }, Case { 29.0f, 31 }, Case { 30.0f, 32 },
                           Case { 400.0f, 32 }, Case { NAN, 2 } })
        EXPECT_EQ (msegPreviewPointCount (c.stored), c.count) << c.stored;
}

TEST (ModulationShapePoints, MsegTimesEvenOrStoredAndNeverShared)
{
    MsegPreviewInput in;
    in.count = 5;
    const auto even = msegPreviewPoints (in);
    ASSERT_EQ (even.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ (even[k].time, (float) k / 4.0f);

    // Equal stored times spread 0.0005 apart; a time past the end keeps room
    // for the points after it; a non-finite time falls back to the even one.
    in.count = 32;
    in.usePointTimes = true;
    in.timesPercent.fill (50.0f);
    in.timesPercent[30] = 100.0f;
    in.timesPercent[3] = NAN;
    const auto spread = msegPreviewPoints (in);
    ASSERT_EQ (spread.size(), 32u);
    EXPECT_FLOAT_EQ (spread[0].time, 0.0f);
    EXPECT_FLOAT_EQ (spread[31].time, 1.0f);
    EXPECT_FLOAT_EQ (spread[1].time, 0.5f);
    EXPECT_FLOAT_EQ (spread[2].time, 0.5005f);
    EXPECT_NEAR (spread[3].time, 0.501f, 1e-6f); // 3/31 is below its neighbour, so it is pushed on
    EXPECT_NEAR (spread[30].time, 0.9995f, 1e-6f);
    for (size_t k = 1; k < spread.size(); ++k)
        EXPECT_GE (spread[k].time - spread[k - 1].time, 0.0005f - 1e-6f) << k;
}

TEST (ModulationShapePoints, MsegValuesAndLoopBand)
{
    MsegPreviewInput in;
    in.count = 3;
    in.valuesPercent = { -250.0f, 50.0f, 100.0f };
    auto points = msegPreviewPoints (in);
    EXPECT_FLOAT_EQ (points[0].level, -1.0f);
    EXPECT_FLOAT_EQ (points[1].level, 0.5f);
    in.unipolar = true;
    points = msegPreviewPoints (in);
    EXPECT_FLOAT_EQ (points[0].level, 0.0f);
    EXPECT_FLOAT_EQ (points[1].level, 0.75f);

    EXPECT_EQ (msegLoopBand (1, 4, 8), (std::array<int, 2> { 1, 4 }));
    EXPECT_EQ (msegLoopBand (3, 3, 8), (std::array<int, 2> { 3, 4 })); // end at the start: one segment
    EXPECT_EQ (msegLoopBand (5, 2, 8), (std::array<int, 2> { 5, 6 }));
    EXPECT_EQ (msegLoopBand (20, 40, 8), (std::array<int, 2> { 6, 7 }));
}

#include "dsp/LinearSmoother.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using kvane::LinearSmoother;

LinearSmoother makeSmoother (double rate, float seconds, float start)
{
    LinearSmoother s;
    s.reset (rate, seconds);
    s.setCurrentAndTargetValue (start);
    return s;
}

// Calls of getNextValue until the ramp has ended, or -1.
int stepsToTarget (LinearSmoother& s, int limit = 1000000)
{
    for (int i = 1; i <= limit; ++i)
    {
        s.getNextValue();
        if (! s.isSmoothing())
            return i;
    }
    return -1;
}

TEST (LinearSmoother, RampTakesWholeSamplesAndLandsExactly)
{
    struct Case
    {
        double rate;
        float seconds;
        int steps;
    };

    const Case cases[] {
        { 48000.0, 0.025f, 1200 },
        { 44100.0, 0.00001f, 1 },   // shorter than a sample: still one
        { 44100.0, 0.015f, 661 },   // truncated towards zero
        { 0.25, 2.0f, 2 },          // a rate below 1 behaves as 1
    };

    for (const auto& c : cases)
    {
        auto s = makeSmoother (c.rate, c.seconds, 0.1f);
        s.setTargetValue (0.7333f);
        EXPECT_EQ (stepsToTarget (s), c.steps) << c.rate << "/" << c.seconds;
        EXPECT_EQ (s.getCurrentValue(), 0.7333f) << c.rate << "/" << c.seconds; // bit for bit
        EXPECT_EQ (s.getNextValue(), 0.7333f);
    }
}

TEST (LinearSmoother, TinyTargetChangesAreIgnoredEvenMidRamp)
{
    // 1/32 s is exact in binary: 1,500 samples at 48 kHz.
    auto s = makeSmoother (48000.0, 0.03125f, 0.0f);
    s.setTargetValue (1.0f);
    for (int i = 0; i < 100; ++i)
        s.getNextValue();

    const float midway = s.getCurrentValue();
    s.setTargetValue (1.0f + 5.0e-7f);
    EXPECT_EQ (s.getTargetValue(), 1.0f);
    EXPECT_EQ (stepsToTarget (s), 1400); // the original ramp runs on
    EXPECT_GT (midway, 0.0f);

    // A real change restarts from the present value with the full length.
    s.setTargetValue (0.0f);
    EXPECT_EQ (stepsToTarget (s), 1500);
}

TEST (LinearSmoother, ZeroOrNegativeRampTimeAppliesAtOnce)
{
    for (float seconds : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        auto s = makeSmoother (48000.0, seconds, 0.0f);
        s.setTargetValue (0.5f);
        EXPECT_EQ (s.getCurrentValue(), 0.5f);
        EXPECT_EQ (s.getNextValue(), 0.5f);
    }
}

TEST (LinearSmoother, ResetMidRampKeepsTheStepCountAndTheTarget)
{
    auto s = makeSmoother (48000.0, 0.03125f, 0.0f);
    s.setTargetValue (1.0f);
    for (int i = 0; i < 750; ++i)
        s.getNextValue();

    s.reset (96000.0, 0.03125f);
    EXPECT_EQ (stepsToTarget (s), 750);
    EXPECT_EQ (s.getCurrentValue(), 1.0f);

    // The new rate applies to the next ramp.
    s.setTargetValue (0.0f);
    EXPECT_EQ (stepsToTarget (s), 3000);
}

TEST (LinearSmoother, SetCurrentAndTargetStopsARamp)
{
    auto s = makeSmoother (48000.0, 0.1f, 0.0f);
    s.setTargetValue (1.0f);
    s.getNextValue();
    s.setCurrentAndTargetValue (0.25f);
    EXPECT_FALSE (s.isSmoothing());
    EXPECT_EQ (s.getNextValue(), 0.25f);
    EXPECT_EQ (s.getTargetValue(), 0.25f);
}
} // namespace

/*
 * Pins down the numeric contract of the oscillator's sine, phase-wrap and step-correction helpers.
 * Table reads are compared with a plain reference that wraps, scales and interpolates over the
 * same table, so those comparisons test the indexing, not the table's contents. The table values,
 * the wrap, the precise sine and the step correction have their own checks.
 */
#include "engine/sources/OscillatorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using namespace kvane::oscmath;

// The table read as written out: wrap with x - floor (x), scale, index, interpolate.
float referenceSine (double x)
{
    if (x < 0.0 || x >= 1.0)
        x = x - std::floor (x);
    const double p = x * sineTableSize;
    // A tiny negative phase can wrap to exactly 1.0: -1.0e-18 + 1 rounds to 1.0, so p is 2048. The
    // clamp keeps i at 2047 and the fraction becomes 1, which reads the guard entry at 2048.
    const int i = std::min (static_cast<int> (p), sineTableSize - 1);
    const float a = sineTable[(size_t) i];
    const float b = sineTable[(size_t) i + 1];
    return a + (b - a) * static_cast<float> (p - i);
}

TEST (OscillatorMath, SineTableHoldsOneCycleAndAZeroGuard)
{
    EXPECT_EQ (sineTable[0], 0.0f);
    EXPECT_EQ (sineTable[512], 1.0f);
    EXPECT_EQ (sineTable[1536], -1.0f);
    EXPECT_EQ (sineTable[2048], 0.0f);
    EXPECT_FLOAT_EQ (sineTable[100], static_cast<float> (std::sin (2.0 * M_PI * 100 / 2048)));
}

TEST (OscillatorMath, FastTableReadsMatchTheWrapThenReadForm)
{
    // The fixed seed repeats the same phases each run, so a failure can be reproduced.
    std::mt19937_64 random (7);
    std::uniform_real_distribution<double> anywhere (-3.0, 3.0);
    std::uniform_real_distribution<double> positive (0.0, 8.0);

    for (int n = 0; n < 200000; ++n)
    {
        const double x = anywhere (random);
        ASSERT_EQ (sine (x), referenceSine (x)) << x;
        const double y = positive (random);
        ASSERT_EQ (sinePositive (y), referenceSine (y)) << y;
    }

    // Whole cycles, and phases a hair either side of them.
    for (double x : { 0.0, 1.0, -1.0, 2.0, 1.0e-18, -1.0e-18, 0.5, -0.5, 0.99999999999999989 })
        EXPECT_NEAR (sine (x), referenceSine (x), 1.0e-6f) << x;
}

TEST (OscillatorMath, WrapUnitIsTheFractionalPart)
{
    // For -1.0e-20 the expected result rounds to 1.0, so the wrap's upper end is not strictly
    // excluded.
    for (double x : { 0.0, 0.25, 1.0, 1.75, -0.25, -3.5, 123456.125, -1.0e-20 })
        EXPECT_EQ (wrapUnit (x), x - std::floor (x)) << x;
    EXPECT_EQ (wrapUnit (1.0e300), 0.0);
    // Needs its own check, since x - floor (x) would give NaN here.
    EXPECT_EQ (wrapUnit (std::nan ("")), 0.0);
}

TEST (OscillatorMath, SinTwoPiIsAccurateToDoublePrecision)
{
    std::mt19937_64 random (11);
    std::uniform_real_distribution<double> phase (0.0, 1.0);
    const long double twoPi = 6.283185307179586476925286766559L;

    double worst = 0.0;
    for (int n = 0; n < 200000; ++n)
    {
        const double x = phase (random);
        const long double exact = std::sin (twoPi * static_cast<long double> (x));
        worst = std::max (worst, static_cast<double> (std::fabs (static_cast<long double> (sinTwoPi (x)) - exact)));
    }
    EXPECT_LT (worst, 1.0e-15);

    // Exact at the quarter points, and signed zeros crossing correctly.
    EXPECT_EQ (sinTwoPi (0.0), 0.0);
    EXPECT_EQ (sinTwoPi (0.25), 1.0);
    EXPECT_EQ (sinTwoPi (0.75), -1.0);
    EXPECT_GT (sinTwoPi (0.5 - 1.0e-12), 0.0);
    EXPECT_LT (sinTwoPi (0.5 + 1.0e-12), 0.0);
}

TEST (OscillatorMath, PolyBlepCorrectsOnlyNearTheStep)
{
    const double d = 0.01;
    EXPECT_DOUBLE_EQ (polyBlep (0.0, d), -1.0);
    // With t = 0.005 / 0.01 = 0.5, 2t - t * t - 1 gives -0.25.
    EXPECT_NEAR (polyBlep (0.005, d), 2.0 * 0.5 - 0.25 - 1.0, 1.0e-12);
    EXPECT_DOUBLE_EQ (polyBlep (0.5, d), 0.0);
    // Before the step, t = (0.995 - 1) / 0.01 = -0.5, and t * t + 2t + 1 gives 0.25.
    EXPECT_NEAR (polyBlep (0.995, d), 0.25, 1.0e-12);
    EXPECT_NEAR (polyBlep (1.0 - 1.0e-12, d), 1.0, 1.0e-9);
}
} // namespace

/*
 * Checks a low-pass filter of two cascaded sections that runs at a multiple of the base sample
 * rate. Calling prepare turns a base rate and a quality into that factor and the section
 * coefficients, which the tests compare with separately designed sections. Samples then go through
 * processSample, whose output depends on earlier input until reset.
 */
#include "effects/AntiAliasFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kvane::AntiAliasFilter;

TEST (AntiAliasFilter, QualityChoosesTheFactor)
{
    // Values between or outside the factors 1, 2 and 4 drop to the one below, so 3 gives 2 and 7
    // gives 4, while -3 is raised to 1.
    const std::pair<int, int> cases[] = { { -3, 1 }, { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 4, 4 }, { 7, 4 } };
    for (auto [quality, factor] : cases)
    {
        AntiAliasFilter f;
        f.prepare (48000.0, quality);
        EXPECT_EQ (f.factor, factor) << quality;
    }
}

TEST (AntiAliasFilter, FactorOneReturnsItsInputExactly)
{
    AntiAliasFilter f;
    f.prepare (48000.0, 1);
    for (float x : { 0.0f, 0.123456f, -1.5f, 1.0e-30f })
        EXPECT_EQ (f.processSample (x), x);
}

TEST (AntiAliasFilter, SectionsMatchTheCookbookDesign)
{
    // Factor 4 at 48 kHz: designed at 192 kHz with the cut-off at 21.6 kHz.
    AntiAliasFilter f;
    f.prepare (48000.0, 4);
    AntiAliasFilter::Section expected1, expected2;
    // The two Q values are those of a fourth-order Butterworth low-pass split into two
    // second-order sections.
    expected1.designLowPass (192000.0, 21600.0, 0.541196100146197);
    expected2.designLowPass (192000.0, 21600.0, 1.306562964876377);
    EXPECT_EQ (f.section1.b0, expected1.b0);
    EXPECT_EQ (f.section1.a1, expected1.a1);
    EXPECT_EQ (f.section2.a2, expected2.a2);

    // Recomputes the coefficients without designLowPass, so an error there cannot cancel out: w is
    // about 0.707 and alpha 0.6, giving b0 near 0.075 and a2 near 0.25.
    const double w = 2.0 * M_PI * 21600.0 / 192000.0;
    const double alpha = std::sin (w) / (2.0 * 0.541196100146197);
    EXPECT_NEAR (f.section1.b0, (1.0 - std::cos (w)) / 2.0 / (1.0 + alpha), 1e-7);
    EXPECT_NEAR (f.section1.a2, (1.0 - alpha) / (1.0 + alpha), 1e-7);
}

TEST (AntiAliasFilter, VeryLowRatesClampTheCutoffTo10Hz)
{
    AntiAliasFilter f;
    f.prepare (20.0, 2);
    AntiAliasFilter::Section expected;
    // The cut-off is 0.45 of the base rate, here 9 Hz, so the 10 Hz floor applies.
    expected.designLowPass (40.0, 10.0, 0.541196100146197);
    EXPECT_EQ (f.section1.b0, expected.b0);
    EXPECT_EQ (f.section1.a1, expected.a1);
}

TEST (AntiAliasFilter, PassesLowsStopsHighsAndSurvivesBadInput)
{
    AntiAliasFilter f;
    f.prepare (48000.0, 2); // runs at 96 kHz
    const auto gainAt = [&f] (double hz) {
        f.reset();
        double peak = 0.0;
        for (int i = 0; i < 20000; ++i)
        {
            const float y = f.processSample ((float) std::sin (2.0 * M_PI * hz * i / 96000.0));
            // Skips the first half, where the start-up transient could raise the peak.
            if (i > 10000)
                peak = std::max (peak, (double) std::abs (y));
        }
        return peak;
    };
    EXPECT_NEAR (gainAt (1000.0), 1.0, 0.01);
    EXPECT_LT (gainAt (40000.0), 0.1);

    f.reset();
    EXPECT_EQ (f.processSample (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (f.processSample (std::numeric_limits<float>::infinity()), 0.0f);
    // The sections are recursive, so a NaN kept in their state would spoil every later sample.
    EXPECT_TRUE (std::isfinite (f.processSample (0.5f)));
    EXPECT_TRUE (std::isfinite (f.section1.s1) && std::isfinite (f.section2.s2));
}

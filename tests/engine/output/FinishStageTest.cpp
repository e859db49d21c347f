/*
 * Each test drives a stereo processor one sample pair at a time and compares the result with
 * figures worked out by hand, or with a second stage. Most take a settings struct from
 * neutralOn(), change the fields under test and let startedAt() turn it into a settled stage,
 * which run() or a loop then feeds. The stage keeps its filters and averages between calls, so a
 * second run() on the same stage continues the first. Tests about ramps and fades change the
 * settings without a reset, so that the transition stays in what they measure.
 */
#include "engine/output/FinishStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace
{
using kvane::FinishSettings;
using kvane::FinishStage;

constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// Everything neutral and on, without the loudness match, so one setting at a
// time can be heard.
FinishSettings neutralOn()
{
    FinishSettings s;
    s.finishEnabled = true;
    s.finishGainMatch = false;
    return s;
}

// A stage that starts at its settings instead of ramping to them.
FinishStage startedAt (const FinishSettings& s, double sampleRate = rate)
{
    FinishStage stage;
    stage.prepare (sampleRate);
    stage.setSettings (s);
    // The reset has to come last: it jumps to the targets setSettings() has just stored. Swapping
    // the two would leave ramps in the first samples of each test.
    stage.reset();
    return stage;
}

// Feeds the same pair again and again and returns only the last output, when ramps and filters
// have settled. With zero samples the loop is skipped and the input comes back unprocessed.
std::pair<float, float> run (FinishStage& stage, float l, float r, int samples)
{
    for (int i = 0; i < samples; ++i)
    {
        // process() writes its result in place, so each round needs new copies; otherwise the
        // output would be fed back as input.
        float a = l, b = r;
        stage.process (a, b);
        if (i == samples - 1)
            return { a, b };
    }
    return { l, r };
}

// Returns how much of a pure side sine survives, as a ratio to its input level: 1 is untouched, 0
// is gone. The phase uses the file's rate, so the stage must be prepared at 48 kHz, and samples
// must be at least 1 or the final division has no count.
double sideRms (FinishStage& stage, double frequency, int samples)
{
    double sum = 0.0;
    int counted = 0;
    for (int i = 0; i < samples; ++i)
    {
        const float side = 0.5f * static_cast<float> (std::sin (2.0 * pi * frequency * i / rate));
        float l = side, r = -side;
        stage.process (l, r);
        // The first half only lets the filters settle. Of 96,000 samples the last second is
        // measured, a whole number of cycles at both 30 Hz and 2 kHz.
        if (i >= samples / 2)
        {
            // The side is (l - r) / 2, hence the 0.25 on its square: l = 0.5 and r = -0.5 give
            // 0.25, which is 0.5 squared.
            sum += 0.25 * (l - r) * (l - r);
            ++counted;
        }
    }
    return std::sqrt (sum / counted) / (0.5 / std::sqrt (2.0));
}

TEST (FinishStage, OffLeavesTheSignalBitIdenticalAndHoldsItsRamps)
{
    FinishStage stage;
    stage.prepare (rate);
    auto off = neutralOn();
    off.finishEnabled = false;
    off.finishBody = 6.0f;
    off.finishDensity = 1.0f;
    stage.setSettings (off);

    std::mt19937 random (7);
    // The range goes past full scale, so any clipping while the stage is off would show in the
    // exact comparison.
    std::uniform_real_distribution<float> sample (-1.5f, 1.5f);
    for (int i = 0; i < 5000; ++i)
    {
        const float l = sample (random), r = sample (random);
        float a = l, b = r;
        stage.process (a, b);
        ASSERT_EQ (a, l);
        ASSERT_EQ (b, r);
    }
    EXPECT_FALSE (stage.isActive());

    // Switched on, the wet part still starts from nothing: the mix ramp did
    // not run while the stage was off.
    off.finishEnabled = true;
    off.finishBody = 0.0f;
    off.finishDensity = 0.0f;
    stage.setSettings (off);
    float a = 0.5f, b = 0.5f;
    stage.process (a, b);
    EXPECT_NEAR (a, 0.5f, 1.0e-3f);
}

TEST (FinishStage, ShelvesRaiseTheirBandBySixDecibels)
{
    auto body = neutralOn();
    body.finishBody = 6.0f;
    auto stage = startedAt (body);
    // A constant input is 0 Hz, the very bottom of the low shelf, so it settles at the full boost:
    // 10^(6/20) = 1.9953.
    const auto [l, r] = run (stage, 1.0f, 1.0f, 4000);
    EXPECT_NEAR (l, 1.9953f, 1.0e-3f);
    EXPECT_NEAR (r, 1.9953f, 1.0e-3f);

    // Air at the Nyquist frequency of 192 kHz, far above 6 kHz: nearly the same factor.
    auto air = neutralOn();
    air.finishAir = 6.0f;
    auto airStage = startedAt (air, 192000.0);
    float peak = 0.0f;
    for (int i = 0; i < 4000; ++i)
    {
        float a = (i % 2 == 0) ? 0.25f : -0.25f, b = a;
        airStage.process (a, b);
        // Only the samples after the first 3,001 count, which keeps the filter's start-up out of
        // the peak.
        if (i > 3000)
            peak = std::max (peak, std::abs (a));
    }
    EXPECT_NEAR (peak / 0.25f, 1.9953f, 0.1f);
}

TEST (FinishStage, DensityDrivesFiveTimesIntoTheSoftClip)
{
    auto dense = neutralOn();
    dense.finishDensity = 1.0f;
    auto stage = startedAt (dense);
    // The input is multiplied by five and then shaped by 1.5x - 0.5x^3, which is held at 1 from x
    // = 1 on. So 0.1 becomes 0.5 and then 0.75 - 0.0625 = 0.6875, and a negative input gives the
    // mirrored result.
    EXPECT_FLOAT_EQ (run (stage, 0.5f, 0.5f, 100).first, 1.0f); // 2.5 clips to 1
    EXPECT_NEAR (run (stage, 0.1f, 0.1f, 100).first, 1.5f * 0.5f - 0.5f * 0.125f, 1.0e-5f); // S(0.5) = 0.6875
    EXPECT_FLOAT_EQ (run (stage, -0.5f, -0.5f, 100).first, -1.0f);
}

TEST (FinishStage, WidthScalesTheSideSignal)
{
    auto mono = neutralOn();
    mono.finishWidth = 0.0f;
    auto monoStage = startedAt (mono);
    auto wide = neutralOn();
    wide.finishWidth = 2.0f;
    auto wideStage = startedAt (wide);

    std::mt19937 random (3);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    for (int i = 0; i < 2000; ++i)
    {
        const float l = sample (random), r = sample (random);
        float ml = l, mr = r, wl = l, wr = r;
        monoStage.process (ml, mr);
        wideStage.process (wl, wr);
        ASSERT_NEAR (ml, mr, 1.0e-6f);
        ASSERT_NEAR (ml, 0.5f * (l + r), 1.0e-6f);
        // Width scales the difference and leaves the sum alone. For l = 0.4 and r = 0.2, width 2
        // gives 0.5 and 0.1: the difference grows from 0.2 to 0.4 while the sum stays 0.6.
        ASSERT_NEAR (wl - wr, 2.0f * (l - r), 1.0e-5f);
        ASSERT_NEAR (wl + wr, l + r, 1.0e-5f);
    }
}

TEST (FinishStage, MonoBassTakesTheSideOutOfTheLowEndOnly)
{
    auto bass = neutralOn();
    bass.finishMonoBass = 120.0f;
    auto low = startedAt (bass);
    auto high = startedAt (bass);
    // 30 Hz lies two octaves below the 120 Hz setting and 2 kHz about four above it, so loose
    // limits are enough to tell the two sides apart.
    EXPECT_LT (sideRms (low, 30.0, 96000), 0.3);
    EXPECT_GT (sideRms (high, 2000.0, 96000), 0.95);
}

TEST (FinishStage, GainMatchCompensatesTheBodyBoostWithinTwelveDecibels)
{
    auto matched = neutralOn();
    matched.finishBody = 6.0f;
    matched.finishGainMatch = true;
    auto stage = startedAt (matched);

    double inPower = 0.0, outPower = 0.0;
    for (int i = 0; i < 3 * 48000; ++i)
    {
        const float x = 0.3f * static_cast<float> (std::sin (2.0 * pi * 30.0 * i / rate));
        float l = x, r = x;
        stage.process (l, r);
        // The level averages need time to settle, so the first two seconds are left out and only
        // the third is compared.
        if (i >= 2 * 48000)
        {
            inPower += x * x;
            outPower += l * l;
        }
    }
    EXPECT_NEAR (stage.getGainMatchGain(), std::pow (10.0f, -6.0f / 20.0f), 0.03f);
    EXPECT_NEAR (std::sqrt (outPower / inPower), 1.0, 0.05);

    // Width 0 on an almost pure side signal would need +34 dB: held at +12.
    auto collapse = neutralOn();
    collapse.finishWidth = 0.0f;
    collapse.finishGainMatch = true;
    auto limited = startedAt (collapse);
    for (int i = 0; i < 3 * 48000; ++i)
    {
        const float side = 0.5f * static_cast<float> (std::sin (2.0 * pi * 200.0 * i / rate));
        // The 0.01 common to both channels is all that width 0 lets through, so the output is very
        // quiet but not silent.
        float l = side + 0.01f, r = -side + 0.01f;
        limited.process (l, r);
    }
    EXPECT_NEAR (limited.getGainMatchDb(), 12.0f, 0.01f);
}

TEST (FinishStage, TrimActsOnTheWetHalfOnly)
{
    auto trimmed = neutralOn();
    trimmed.finishTrim = -12.0f;
    trimmed.finishMix = 0.5f;
    auto stage = startedAt (trimmed);
    const float wetGain = std::pow (10.0f, -12.0f / 20.0f);
    // The wet gain is 0.2512, so the half mix gives 0.8 x (0.5 + 0.1256) = 0.5005. A trim on the
    // whole signal would give 0.2010 instead.
    EXPECT_NEAR (run (stage, 0.8f, -0.4f, 10).first, 0.8f * (0.5f + 0.5f * wetGain), 1.0e-6f);
}

TEST (FinishStage, SwitchingOffFadesToDryThenForgetsItsFilters)
{
    auto body = neutralOn();
    body.finishBody = 6.0f;
    auto stage = startedAt (body);
    run (stage, 0.7f, 0.7f, 4000);

    auto off = body;
    off.finishEnabled = false;
    stage.setSettings (off);
    run (stage, 0.7f, 0.7f, 1200); // the 25 ms fade at 48 kHz
    EXPECT_FALSE (stage.isActive());
    float l = 0.7f, r = 0.7f;
    stage.process (l, r);
    EXPECT_EQ (l, 0.7f);

    // On again it behaves exactly like a stage that never held a signal.
    FinishStage fresh;
    fresh.prepare (rate);
    // The second stage starts from the off settings as well, so both fade in from dry. Started
    // from the body settings it would be fully wet at once, and the exact comparison below could
    // not hold.
    fresh.setSettings (off);
    fresh.reset();
    stage.setSettings (body);
    fresh.setSettings (body);
    for (int i = 0; i < 3000; ++i)
    {
        float a = 0.3f, b = -0.2f, c = 0.3f, d = -0.2f;
        stage.process (a, b);
        fresh.process (c, d);
        ASSERT_EQ (a, c) << i;
        ASSERT_EQ (b, d) << i;
    }
}

TEST (FinishStage, BadSettingsAndSamplesFallBackToNeutral)
{
    FinishSettings bad = neutralOn();
    bad.finishBody = std::nanf ("");
    bad.finishWidth = INFINITY;
    bad.finishMix = std::nanf ("");
    bad.finishTrim = 40.0f;
    FinishStage stage;
    stage.prepare (rate);
    stage.setSettings (bad);
    // Values that are not finite become the neutral setting, even infinity, while the finite trim
    // of 40 is held at its upper limit of 12.
    EXPECT_EQ (stage.getSettings().finishBody, 0.0f);
    EXPECT_EQ (stage.getSettings().finishWidth, 1.0f);
    EXPECT_EQ (stage.getSettings().finishMix, 1.0f);
    EXPECT_EQ (stage.getSettings().finishTrim, 12.0f);

    auto body = neutralOn();
    body.finishBody = 6.0f;
    body.finishGainMatch = true;
    auto healthy = startedAt (body);
    float l = std::nanf (""), r = INFINITY;
    healthy.process (l, r);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
    const auto [a, b] = run (healthy, 0.5f, 0.5f, 4000); // nothing stuck in the filters or averages
    EXPECT_TRUE (std::isfinite (a) && std::isfinite (b));
    // A stage stuck at zero would also be finite, so the level itself is checked.
    EXPECT_GT (a, 0.4f);
}
} // namespace

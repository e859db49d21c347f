/*
 * Runs the effects and the sine and tanh they build on with inputs whose results can be worked out
 * by hand: impulses, steady levels and noise from fixed seeds. The tests share no effect state;
 * most set up an effect through prepareWith and then feed it one stereo sample at a time. process
 * writes its output over the two samples it is given, so a loop sets both again before each call
 * and keeps a copy where it compares input with output. Clamps and derived times are read back
 * through getters, often with no audio run at all.
 */
#include "effects/FxDelay.h"
#include "effects/FxDistortion.h"
#include "effects/FxDsp.h"
#include "effects/FxDynamics.h"
#include "effects/FxModulationEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// 48 samples to the millisecond, so the 10 ms delays below land on sample 480 and their repeats on
// 960 and 1440.
constexpr double rate = 48000.0;

// Settings go in before prepare so that a test starts at its values: a change applied to a
// prepared effect may glide there, as the limiter's raised ceiling does.
template <typename Effect, typename Settings>
void prepareWith (Effect& effect, const Settings& settings, double sampleRate = rate)
{
    effect.applySettings (settings);
    effect.prepare (sampleRate);
}

TEST (FxDsp, CycleSineMatchesTheLibrarySine)
{
    // x counts cycles, not radians. Three cycles make the function wrap, and as 0.0013 does not
    // divide 1, each cycle is read at other phases than the one before.
    for (double x = 0.0; x < 3.0; x += 0.0013)
        ASSERT_NEAR (kvane::fxSinCycles (x), std::sin (kvane::fxTwoPi * x), 1.0e-9) << x;
}

TEST (FxDsp, TanhStaysWithinAFewFloatStepsOfTheLibrary)
{
    for (float x = -12.0f; x < 12.0f; x += 0.00137f)
    {
        const float expected = std::tanh (x);
        // The bound is relative: about 6e-7 where tanh is near 1, some ten float steps. Below 1e-3
        // it stops shrinking and stays at 1.6e-9, since a purely relative bound would vanish at 0.
        ASSERT_NEAR (kvane::fxTanh (x), expected, 6.0e-7f * std::max (std::abs (expected), 1.0e-3f) + 1.0e-9f) << x;
    }
    // NaN has to come through as NaN; a range clamp written with comparisons could turn it into an
    // ordinary number.
    EXPECT_TRUE (std::isnan (kvane::fxTanh (std::nanf (""))));
    EXPECT_EQ (kvane::fxTanh (100.0f), 1.0f);
    EXPECT_EQ (kvane::fxTanh (-100.0f), -1.0f);
}

TEST (FxDistortion, CurveValues)
{
    struct Case
    {
        int mode;
        float input, expected;
    };
    const Case cases[] {
        { 3, 2.5f, -0.5f },                    // one reflection
        { 3, 7.0f, -1.0f },                    // 7 -> -5 -> 3 -> -1
        { 3, 0.4f, 0.4f },                     // inside the range
        { 2, -1.0f, std::tanh (-0.68f) },      // asymmetric, negative side
        { 2, 1.0f, std::tanh (1.35f) },        // asymmetric, positive side
        { 0, 15.8f, 15.8f / 16.8f },           // soft clip of 0.5 driven by 30 dB
        { 1, 0.5f, std::tanh (0.5f) },
        { 9, 1.7f, 1.7f },                     // unknown modes pass the driven signal
    };
    for (const auto& c : cases)
    {
        kvane::FxDistortion d;
        kvane::FxDistortionSettings s;
        s.mode = c.mode;
        d.applySettings (s);
        // shape takes the signal after the drive, so it needs no prepare and the drive setting
        // plays no part in these values.
        EXPECT_NEAR (d.shape (c.input), c.expected, 1.0e-6f) << c.mode << " " << c.input;
    }
    // The asymmetric curve in plain decimals: an input of 1 gives 0.874 upwards but -1 only -0.591
    // downwards.
    EXPECT_NEAR (std::tanh (-0.68f), -0.591f, 1.0e-3f);
    EXPECT_NEAR (std::tanh (1.35f), 0.874f, 1.0e-3f);
}

TEST (FxDistortion, MixZeroAndDisabledPassTheInput)
{
    for (const bool enabled : { true, false })
    {
        kvane::FxDistortion d;
        kvane::FxDistortionSettings s;
        s.enabled = enabled;
        s.mix = 0.0f;
        s.highQuality = true;
        prepareWith (d, s);
        for (int i = 0; i < 100; ++i)
        {
            float l = std::sin (0.1f * (float) i), r = -0.3f;
            const float inL = l;
            d.process (l, r);
            // Output is held against the input of the same sample, so a delay that the
            // high-quality path put on the dry signal would fail here, not just a change of level.
            EXPECT_FLOAT_EQ (l, inL);
            EXPECT_FLOAT_EQ (r, -0.3f);
        }
    }
}

TEST (FxThreeBandEq, ZeroGainIsIdentityAndRangesClamp)
{
    kvane::FxThreeBandEq eq;
    kvane::FxThreeBandEqSettings s;
    s.enabled = true;
    s.lowFrequencyHz = 10.0f; // clamped to 30
    s.midQ = 20.0f;           // clamped to 8
    prepareWith (eq, s);
    for (const auto& section : eq.getSections())
    {
        // At 0 dB the numerator (b0, b1, b2) equals the denominator (1, a1, a2) and the two
        // cancel, whatever frequency and Q the clamps leave. The gains are not set here, so the
        // test relies on their default being 0 dB.
        EXPECT_NEAR (section.b0, 1.0f, 1.0e-6f);
        EXPECT_NEAR (section.b1, section.a1, 1.0e-6f);
        EXPECT_NEAR (section.b2, section.a2, 1.0e-6f);
    }
    std::mt19937 random (3);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const float inL = u (random), inR = u (random);
        float l = inL, r = inR;
        eq.process (l, r);
        // Looser than the coefficient check because rounding builds up in the recursive sections.
        ASSERT_NEAR (l, inL, 1.0e-4f);
        ASSERT_NEAR (r, inR, 1.0e-4f);
    }
}

TEST (FxChorus, DepthZeroIsAPureDelayWithHalvingRepeats)
{
    kvane::FxChorus chorus;
    kvane::FxChorusSettings s;
    s.enabled = true;
    s.depthMs = 0.0f;
    s.delayMs = 10.0f;
    s.feedback = 0.5f;
    s.mix = 1.0f;
    prepareWith (chorus, s);
    std::vector<float> out;
    for (int i = 0; i < 1500; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = l;
        chorus.process (l, r);
        out.push_back (l);
    }
    // With mix 1 there is no dry impulse. Each trip round the loop takes 480 samples and
    // multiplies by the feedback: 1, 0.5, 0.25. Sample 479 must stay empty, which shows that a
    // whole-sample delay does not spill into its neighbour.
    EXPECT_NEAR (out[480], 1.0f, 1.0e-5f);
    EXPECT_NEAR (out[960], 0.5f, 1.0e-5f);
    EXPECT_NEAR (out[1440], 0.25f, 1.0e-5f);
    EXPECT_NEAR (out[479], 0.0f, 1.0e-6f);
}

TEST (FxDimension, DepthZeroGivesTheDelayedMonoSum)
{
    kvane::FxDimension dimension;
    kvane::FxDimensionSettings s;
    s.enabled = true;
    s.depthMs = 0.0f;
    s.delayMs = 10.0f;
    s.width = 0.0f;
    s.mix = 1.0f;
    prepareWith (dimension, s);
    for (int i = 0; i < 600; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = i == 0 ? 0.5f : 0.0f;
        dimension.process (l, r);
        // The mono sum is the mean, (1 + 0.5) / 2 = 0.75, and width 0 puts it on both sides. Every
        // other sample must be 0, so neither dry signal nor a repeat may appear.
        EXPECT_NEAR (l, i == 480 ? 0.75f : 0.0f, 1.0e-5f) << i;
        EXPECT_NEAR (r, l, 1.0e-6f);
    }
}

TEST (FxPhaser, NegativeFeedbackDecaysToSilence)
{
    kvane::FxPhaser phaser;
    kvane::FxPhaserSettings s;
    s.enabled = true;
    s.feedback = -0.9f;
    s.depth = 1.0f;
    s.mix = 1.0f;
    prepareWith (phaser, s, 8000.0);
    float l = 1.0f, r = 1.0f;
    phaser.process (l, r);
    // Five seconds of silence at 8 kHz after a single impulse. If the loop ran away to NaN the
    // test would fail as well, since NaN compares false.
    for (int i = 0; i < 40000; ++i)
    {
        l = r = 0.0f;
        phaser.process (l, r);
    }
    EXPECT_LT (std::abs (l), 1.0e-6f);
}

TEST (FxDelay, TimesClampAndFollowTheTempo)
{
    struct Case
    {
        bool sync;
        float ms, beats;
        double bpm;
        float expected;
    };
    // A synced time is beats x 60000 / BPM: 0.75 x 500 = 375 ms at 120 BPM. One beat at 20 BPM is
    // exactly the 3000 ms limit.
    const Case cases[] {
        { false, 0.0f, 1.0f, 120.0, 1.0f },
        { false, 5000.0f, 1.0f, 120.0, 3000.0f },
        { true, 360.0f, 1.0f, 20.0, 3000.0f },
        { true, 360.0f, 1.0f, 10.0, 3000.0f }, // read as 20 BPM
        { true, 360.0f, 0.75f, 120.0, 375.0f },
        { true, 360.0f, 0.01f, 120.0, 20.8333f }, // beats clamp to 1/24
    };
    for (const auto& c : cases)
    {
        kvane::FxDelay delay;
        kvane::FxDelaySettings s;
        s.tempoSync = c.sync;
        s.timeLeftMs = c.ms;
        s.syncLeftBeats = c.beats;
        s.tempoBpm = c.bpm;
        delay.applySettings (s);
        const auto& applied = delay.getSettings();
        // The time is worked out from the settings the delay hands back, so a clamp counts whether
        // applySettings or delayTimeMs makes it.
        EXPECT_NEAR (delay.delayTimeMs (applied.timeLeftMs, applied.syncLeftBeats), c.expected, 1.0e-2f);
    }

    kvane::FxDelay delay;
    kvane::FxDelaySettings s;
    s.feedback = 1.0f;
    s.crossFeedback = 1.0f;
    delay.applySettings (s);
    EXPECT_FLOAT_EQ (delay.getSettings().feedback, 0.94f);
    EXPECT_FLOAT_EQ (delay.getSettings().crossFeedback, 0.9f);
}

TEST (FxDelay, ImpulseComesOutOnceAtTheSetTimeAndPingPongAlternates)
{
    for (const int routing : { 0, 1 })
    {
        kvane::FxDelay delay;
        kvane::FxDelaySettings s;
        s.enabled = true;
        s.timeLeftMs = s.timeRightMs = 10.0f;
        s.feedback = routing == 0 ? 0.0f : 0.5f;
        s.crossFeedback = 0.0f;
        s.lowpassHz = 20000.0f;
        s.mix = 1.0f;
        s.routing = routing;
        prepareWith (delay, s);
        std::vector<float> left, right;
        for (int i = 0; i < 2000; ++i)
        {
            float l = i == 0 ? 1.0f : 0.0f, r = 0.0f;
            delay.process (l, r);
            left.push_back (l);
            right.push_back (r);
        }
        // Sums 40 samples from the expected arrival, because the lowpass in the path can spread an
        // impulse over several samples. The window starts on the exact delay, so the one at 0
        // catches any dry signal.
        const auto energyAround = [] (const std::vector<float>& v, int at) {
            float e = 0.0f;
            for (int i = at; i < at + 40; ++i)
                e += std::abs (v[(size_t) i]);
            return e;
        };
        EXPECT_GT (energyAround (left, 480), 0.3f);
        EXPECT_LT (energyAround (left, 0), 1.0e-6f);
        if (routing == 0)
        {
            EXPECT_LT (energyAround (left, 960), 1.0e-6f); // once only
        }
        else
        {
            EXPECT_GT (energyAround (right, 960), 0.05f); // second repeat on the right
            EXPECT_LT (energyAround (left, 960), 1.0e-6f);
            EXPECT_GT (energyAround (left, 1440), 0.01f); // third back on the left
        }
    }
}

TEST (FxReverb, TuningPreDelayAndInputModes)
{
    kvane::FxReverb reverb;
    reverb.prepare (48000.0);
    // Lengths scale with the rate and are cut to whole samples: 1557 x 48000 / 44100 = 1694.7
    // gives 1694. The second prepare must work them out afresh on the same object.
    EXPECT_EQ (reverb.getCombLength (0), 1694);
    reverb.prepare (44100.0);
    const int combs[8] { 1557, 1617, 1491, 1422, 1580, 1640, 1514, 1445 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (reverb.getCombLength (i), combs[i]);
    EXPECT_EQ (reverb.getAllPassLength (0), 225);
    EXPECT_EQ (reverb.getAllPassLength (3), 573);
    // 35280 samples are 800 ms at 44.1 kHz, enough for the 750 ms synced pre-delay below.
    EXPECT_EQ (reverb.getPreDelayLength(), 8 + 35280);

    struct Case
    {
        bool sync;
        float ms, beats;
        double bpm;
        float expected;
    };
    // The 180 ms limit holds for the free time only: a quarter beat at 20 BPM keeps its full 750
    // ms. When synced, the 12 ms setting is ignored.
    for (const auto& c : { Case { false, 500.0f, 0.03125f, 120.0, 180.0f }, Case { true, 12.0f, 0.25f, 20.0, 750.0f },
                           Case { true, 12.0f, 0.25f, 120.0, 125.0f } })
    {
        kvane::FxReverbSettings s;
        s.preDelayMs = c.ms;
        s.preDelaySync = c.sync;
        s.preDelayBeats = c.beats;
        s.tempoBpm = c.bpm;
        reverb.applySettings (s);
        EXPECT_NEAR (reverb.effectivePreDelayMs(), c.expected, 1.0e-3f);
    }

    // Width 0: both channels carry the same wet signal.
    kvane::FxReverbSettings s;
    s.enabled = true;
    s.width = 0.0f;
    s.mix = 1.0f;
    s.inputMode = 1;
    prepareWith (reverb, s);
    for (int i = 0; i < 5000; ++i)
    {
        // Only the left side is fed, so matching outputs cannot come from matching inputs.
        float l = i == 0 ? 1.0f : 0.0f, r = 0.0f;
        reverb.process (l, r);
        ASSERT_FLOAT_EQ (l, r);
    }
}

TEST (FxCompressor, SteadyZeroDbApproachesMinusFifteen)
{
    kvane::FxCompressor compressor;
    kvane::FxCompressorSettings s;
    s.enabled = true;
    s.thresholdDb = -20.0f;
    s.ratio = 4.0f;
    s.kneeDb = 0.0f;
    s.attackMs = 1.0f;
    prepareWith (compressor, s);
    for (int i = 0; i < 4800; ++i)
    {
        // Opposite signs: a detector that summed the channels would see silence. At 20 dB over the
        // threshold the reduction is 20 x (1/4 - 1) = -15 dB, and 4800 samples are 100 attack
        // times, ample to settle.
        float l = 1.0f, r = -1.0f;
        compressor.process (l, r);
    }
    EXPECT_NEAR (compressor.getGainReductionDb(), -15.0f, 0.01f);

    // Ratio 1: no reduction at any level.
    s.ratio = 1.0f;
    kvane::FxCompressor unity;
    prepareWith (unity, s);
    float l = 1.0f, r = 1.0f;
    unity.process (l, r);
    EXPECT_FLOAT_EQ (l, 1.0f);
    EXPECT_FLOAT_EQ (unity.getGainReductionDb(), 0.0f);
}

TEST (FxLimiter, NeverExceedsTheCeiling)
{
    // -6 lies below the ceiling and so drives the input up by 5 dB; 3 lies above it and counts as
    // the ceiling, with no drive.
    for (const float threshold : { -6.0f, 3.0f })
    {
        kvane::FxLimiter limiter;
        kvane::FxLimiterSettings s;
        s.enabled = true;
        s.thresholdDb = threshold;
        s.ceilingDb = -1.0f;
        prepareWith (limiter, s);
        const float ceiling = std::pow (10.0f, -1.0f / 20.0f);
        std::mt19937 random (7);
        // Peaks reach 12 dB over full scale and each sample is independent of the last, so an
        // overshoot has to be stopped on the very sample where it occurs.
        std::uniform_real_distribution<float> u (-4.0f, 4.0f);
        for (int i = 0; i < 20000; ++i)
        {
            float l = u (random), r = u (random);
            limiter.process (l, r);
            ASSERT_LE (std::abs (l), ceiling * 1.000001f);
            ASSERT_LE (std::abs (r), ceiling * 1.000001f);
        }
    }
}
} // namespace

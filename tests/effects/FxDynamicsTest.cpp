// The compressor's and the limiter's gain curves, read at levels where the
// limiter's last hard clip does not act: below the ceiling, the clip would
// hide any fault in the drive, the knee or the ballistics.
#include "effects/FxDynamics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

double toDb (double gain) { return 20.0 * std::log10 (gain); }
float fromDb (double db) { return static_cast<float> (std::pow (10.0, db / 20.0)); }

kvane::FxCompressor compressorWith (float threshold, float ratio, float knee, float makeup = 0.0f)
{
    kvane::FxCompressorSettings s;
    s.enabled = true;
    s.thresholdDb = threshold;
    s.ratio = ratio;
    s.kneeDb = knee;
    s.makeupDb = makeup;
    s.attackMs = 0.1f; // the peak's reduction is reached within a few samples
    s.releaseMs = 2000.0f; // and barely recovers between a slow sine's peaks
    kvane::FxCompressor c;
    c.applySettings (s);
    c.prepare (rate);
    return c;
}

kvane::FxLimiter limiterWith (float threshold, float ceiling, float knee, float release = 2000.0f)
{
    kvane::FxLimiterSettings s;
    s.enabled = true;
    s.thresholdDb = threshold;
    s.ceilingDb = ceiling;
    s.kneeDb = knee;
    s.releaseMs = release;
    kvane::FxLimiter l;
    l.applySettings (s);
    l.prepare (rate);
    return l;
}

// The gain (dB) a steady 50 Hz sine of the given peak level comes out with,
// measured from its output peak over the last half second of two seconds,
// and the meter's reading at the end.
struct SineGain
{
    double outputPeakDb;
    float meterDb;
};

SineGain compressSine (kvane::FxCompressor& c, double levelDb)
{
    const double amplitude = std::pow (10.0, levelDb / 20.0);
    double peak = 0.0;
    const int samples = 2 * (int) rate;
    for (int i = 0; i < samples; ++i)
    {
        const auto x = static_cast<float> (amplitude * std::sin (2.0 * pi * 50.0 * i / rate));
        float l = x, r = -0.5f * x; // the louder channel sets the one gain of both
        c.process (l, r);
        if (i >= samples * 3 / 4)
            peak = std::max (peak, (double) std::abs (l));
    }
    return { toDb (peak / amplitude), c.getGainReductionDb() };
}

TEST (FxCompressor, SteadySineFollowsTheKneeCurve)
{
    struct Case
    {
        float threshold, ratio, knee, makeup;
        double levelDb, expectedReductionDb;
    };
    // Reductions worked out by hand: slope = 1 / ratio - 1; inside a knee of
    // width k around threshold t, (level - (t - k/2))^2 * slope / (2 k).
    const Case cases[] = {
        // threshold -20, ratio 4 (slope -0.75), knee 12: the knee spans -26 .. -14
        { -20, 4, 12, 0, -30.0, 0.0 },
        { -20, 4, 12, 0, -26.0, 0.0 },
        { -20, 4, 12, 0, -23.0, -0.28125 },
        { -20, 4, 12, 0, -20.0, -1.125 },
        { -20, 4, 12, 0, -17.0, -2.53125 },
        { -20, 4, 12, 0, -14.0, -4.5 },
        { -20, 4, 12, 0, -8.0, -9.0 },
        { -20, 4, 12, 0, 0.0, -15.0 },
        // threshold -30, ratio 20 (slope -0.95), knee 24: -42 .. -18
        { -30, 20, 24, 0, -36.0, -0.7125 },
        { -30, 20, 24, 0, -30.0, -2.85 },
        { -30, 20, 24, 0, -12.0, -17.1 },
        // hard knee: nothing below the threshold, the full slope above it
        { -20, 4, 0, 0, -21.0, 0.0 },
        { -20, 4, 0, 0, -19.0, -0.75 },
        // makeup is added after the reduction
        { -20, 4, 12, 6, -20.0, -1.125 },
        { -20, 1, 12, -6, -10.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        auto compressor = compressorWith (c.threshold, c.ratio, c.knee, c.makeup);
        const auto got = compressSine (compressor, c.levelDb);
        const auto what = ::testing::Message() << "threshold " << c.threshold << ", ratio " << c.ratio << ", knee " << c.knee
                                               << ", makeup " << c.makeup << ", level " << c.levelDb;
        EXPECT_NEAR (got.outputPeakDb, c.expectedReductionDb + c.makeup, 0.02) << what;
        EXPECT_NEAR (got.meterDb, c.expectedReductionDb, 0.02) << what;
    }
}

// The limiter's output magnitude for a steady square of the given level
// (each sample the same magnitude), sample by sample from the first.
TEST (FxLimiter, DriveAndKneeBelowTheCeilingFromTheFirstSample)
{
    struct Case
    {
        float threshold, ceiling, knee;
        double levelDb, expectedOutputDb;
    };
    const Case cases[] = {
        // Threshold at the ceiling: no drive; knee 6 around -1 spans -4 .. +2,
        // inside it the reduction is -(level - lo)^2 / (2 knee).
        { -1, -1, 6, -5.0, -5.0 },
        { -1, -1, 6, -4.0, -4.0 },
        { -1, -1, 6, -2.5, -2.5 - 0.1875 },
        { -1, -1, 6, -1.0, -1.0 - 0.75 },
        { -1, -1, 6, 0.5, 0.5 - 1.6875 },
        // Threshold -6 below a ceiling of -1: everything is raised by 5 dB first.
        { -6, -1, 6, -30.0, -25.0 },
        { -6, -1, 6, -10.0, -5.0 },
        { -6, -1, 6, -8.0, -3.0 - 1.0 / 12.0 },
        { -6, -1, 6, -6.5, -1.5 - 6.25 / 12.0 },
        { -12, -3, 0, -20.0, -11.0 },
        // Hard knee: up to the ceiling nothing is taken away.
        { -6, -1, 0, -6.5, -1.5 },
        // A threshold above the ceiling is the ceiling: no drive at all.
        { 3, -1, 0, -20.0, -20.0 },
        { 0, -6, 2, -9.0, -9.0 },
    };
    for (const auto& c : cases)
    {
        auto limiter = limiterWith (c.threshold, c.ceiling, c.knee);
        const float amplitude = fromDb (c.levelDb);
        const auto what = ::testing::Message() << "threshold " << c.threshold << ", ceiling " << c.ceiling << ", knee " << c.knee
                                               << ", level " << c.levelDb;
        for (int i = 0; i < 2000; ++i)
        {
            const float sign = (i / 24) % 2 == 0 ? 1.0f : -1.0f;
            float l = sign * amplitude, r = -0.25f * sign * amplitude;
            limiter.process (l, r);
            ASSERT_NEAR (toDb (std::abs (l) / 1.0), c.expectedOutputDb, 0.001) << what << ", sample " << i;
            ASSERT_NEAR (r, -0.25f * l, 1.0e-6f) << what << ", one gain for both channels";
        }
        EXPECT_NEAR (limiter.getGainReductionDb(), c.expectedOutputDb - (c.levelDb + std::max (0.0f, c.ceiling - std::min (c.threshold, c.ceiling))),
                     0.001)
            << what;
    }
}

TEST (FxLimiter, OneLoudSampleTakesTheWholeReductionAtOnceAndReleasesWithTheReleaseTime)
{
    // Threshold -6, ceiling -1: +5 dB of drive. One full-scale sample (+5 dB
    // driven, 6 dB over the ceiling) sets -6 dB at once; the quiet samples
    // after it (-20 dB, -15 dB driven, far below the ceiling) show the
    // reduction recovering as -6 x coefficient^n.
    for (const float releaseMs : { 10.0f, 100.0f, 1000.0f })
    {
        auto limiter = limiterWith (-6.0f, -1.0f, 0.0f, releaseMs);
        for (int i = 0; i < 100; ++i)
        {
            float l = 0.0f, r = 0.0f;
            limiter.process (l, r);
        }
        float l = 1.0f, r = 0.0f;
        limiter.process (l, r);
        EXPECT_NEAR (l, fromDb (-1.0), 1.0e-6f) << releaseMs;
        EXPECT_NEAR (limiter.getGainReductionDb(), -6.0f, 1.0e-4f) << "instant attack, release " << releaseMs;

        const double coefficient = std::exp (-1.0 / (releaseMs * 0.001 * rate));
        for (int n = 1; n <= 4800; ++n)
        {
            float ql = 0.1f, qr = 0.05f;
            limiter.process (ql, qr);
            const double reduction = -6.0 * std::pow (coefficient, n);
            if (n == 1 || n == 10 || n == 100 || n == 1000 || n == 4800)
            {
                EXPECT_NEAR (limiter.getGainReductionDb(), reduction, 1.0e-3) << "release " << releaseMs << ", sample " << n;
                EXPECT_NEAR (toDb (ql / 0.1), 5.0 + reduction, 1.0e-3) << "release " << releaseMs << ", sample " << n;
            }
        }
    }
}

TEST (FxLimiter, ALoweredCeilingActsAtOnceAndARaisedOneGlides)
{
    // Threshold -12: the drive is the distance up to the ceiling, so a quiet
    // signal (-40 dB, far below every ceiling) shows where the ceiling stands
    // on each sample without any limiting or clipping.
    kvane::FxLimiterSettings s;
    s.enabled = true;
    s.thresholdDb = -12.0f;
    s.ceilingDb = -1.0f;
    s.kneeDb = 0.0f;
    kvane::FxLimiter limiter;
    limiter.applySettings (s);
    limiter.prepare (rate);
    const float quiet = fromDb (-40.0);
    const auto driveDb = [&]
    {
        float l = quiet, r = quiet;
        limiter.process (l, r);
        return toDb (l / quiet);
    };
    for (int i = 0; i < 10; ++i)
        ASSERT_NEAR (driveDb(), 11.0, 1.0e-3);

    s.ceilingDb = -6.0f;
    limiter.applySettings (s);
    for (int i = 0; i < 1200; ++i)
        ASSERT_NEAR (driveDb(), 6.0, 1.0e-3) << "lowered, sample " << i;

    // Raised back: a 20 ms glide (960 samples at 48 kHz) from 6 dB up to 11 dB.
    s.ceilingDb = -1.0f;
    limiter.applySettings (s);
    double previous = 6.0;
    for (int i = 1; i <= 1200; ++i)
    {
        const double d = driveDb();
        ASSERT_GE (d, previous - 1.0e-4) << i;
        if (i == 1)
            EXPECT_LT (d, 6.05);
        if (i == 480)
            EXPECT_NEAR (d, 8.5, 0.02);
        if (i >= 961)
            ASSERT_NEAR (d, 11.0, 1.0e-3) << i;
        previous = d;
    }
}
} // namespace

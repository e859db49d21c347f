#include "CharacterFxTestKinds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kvane::test;
using kvane::FxThermion;
using kvane::FxThermionSettings;

// With heat, body and pressure at 0 only the tone filter acts: the input
// through two one-poles at min(tone, 0.42 x rate), mixed in by
// (18000 - tone) / 2000. No compression, unity gain.
TEST (FxThermion, ToneFilterAloneIsATwoPoleLowPassBlend)
{
    struct Case
    {
        double rate;
        float toneHz;
        float filterHz;
        float filtered;
    };
    const Case cases[] = { { 48000.0, 1000.0f, 1000.0f, 1.0f },
                           { 48000.0, 17000.0f, 17000.0f, 0.5f },
                           { 32000.0, 17000.0f, 13440.0f, 0.5f },
                           { 48000.0, 17500.0f, 17500.0f, 0.25f } };
    for (const auto& c : cases)
    {
        FxThermionSettings s;
        s.heat = s.body = s.pressure = 0.0f;
        s.toneHz = c.toneHz;
        s.keepLow = false;
        auto fx = prepared<ThermionKind> (s, c.rate);

        const float coef = (float) (1.0 - std::exp (-2.0 * M_PI * c.filterHz / c.rate));
        float t1 = 0.0f, t2 = 0.0f;
        auto b = noise (2048, 0.9f);
        const auto input = b;
        run (fx, b);
        for (size_t i = 0; i < b.left.size(); ++i)
        {
            t1 += (input.left[i] - t1) * coef;
            t2 += (t1 - t2) * coef;
            const float expected = input.left[i] + c.filtered * (t2 - input.left[i]);
            ASSERT_NEAR (b.left[i], expected, 2e-5f) << c.rate << " / " << c.toneHz << " @" << i;
        }
        EXPECT_EQ (fx.getGainReductionDb(), 0.0f);
    }
}

// Pressure 1 with the envelope ten times the threshold (-30 dB): ratio 12:1
// gives g = 10^(1/12 - 1), a reduction of 18.33 dB, and the pre-gain is
// 2 x 0.1212. Heat 0 and an open tone make the output that gain x the input.
TEST (FxThermion, FullPressureCompressesTwelveToOne)
{
    FxThermionSettings s;
    s.heat = 0.0f;
    s.body = 0.0f;
    s.pressure = 1.0f;
    s.toneHz = 18000.0f;
    s.keepLow = false;
    auto fx = prepared<ThermionKind> (s);

    const float x = 10.0f * std::pow (10.0f, -30.0f / 20.0f);
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < 48000; ++n)
    {
        l = x;
        r = -x;
        fx.process (l, r);
    }
    const double g = std::pow (10.0, 1.0 / 12.0 - 1.0);
    EXPECT_NEAR (fx.getGainReductionDb(), 18.33, 0.01);
    EXPECT_NEAR (l, x * 2.0 * g, 1e-4);
    EXPECT_NEAR (2.0 * g, 2.0 * 0.1212, 1e-4);
    EXPECT_NEAR (r, -l, 1e-6f);
}

// Keep Low on: a DC input (all below 180 Hz) comes out untouched by drive,
// shaper and tone, yet still drives the compressor's detector.
TEST (FxThermion, KeepLowPassesTheBassButStillFeedsTheDetector)
{
    FxThermionSettings s;
    s.heat = 1.0f;
    s.pressure = 0.8f;
    s.toneHz = 500.0f;
    s.keepLow = true;
    auto fx = prepared<ThermionKind> (s);
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < 48000; ++n)
    {
        l = r = 0.5f;
        fx.process (l, r);
    }
    EXPECT_NEAR (l, 0.5f, 1e-4f);
    EXPECT_GT (fx.getGainReductionDb(), 6.0f);
}

TEST (FxThermion, GainReductionReadsZeroAfterAClear)
{
    FxThermionSettings s;
    s.pressure = 1.0f;
    auto fx = prepared<ThermionKind> (s);
    auto b = noise (4800, 0.9f);
    run (fx, b);
    ASSERT_GT (fx.getGainReductionDb(), 1.0f);
    fx.bypassReset();
    EXPECT_EQ (fx.getGainReductionDb(), 0.0f);

    run (fx, b);
    ASSERT_GT (fx.getGainReductionDb(), 1.0f);
    s.heat = s.body = s.pressure = 0.0f;
    s.toneHz = 18000.0f;
    fx.applySettings (s);
    run (fx, b); // the ramps reach idle within 30 ms
    EXPECT_EQ (fx.getGainReductionDb(), 0.0f);
}
} // namespace

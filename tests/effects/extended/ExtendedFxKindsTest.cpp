#include "effects/extended/ExtendedFxProcessor.h"
#include "ExtendedFxTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>

using namespace kvane;
using kvane::test::defaultExtendedSettings;
using kvane::test::makeExtended;
using kvane::test::runExtended;
using kvane::test::toneLevel;

namespace
{
auto sine (double hz, float amplitude = 0.5f, double rate = 48000.0)
{
    return [=] (int n, float& l, float& r)
    {
        l = r = amplitude * (float) std::sin (2.0 * M_PI * hz * n / rate);
    };
}

auto impulse()
{
    return [] (int n, float& l, float& r) { l = r = n == 0 ? 1.0f : 0.0f; };
}

double rms (const std::vector<float>& x, std::size_t start, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t n = start; n < start + count; ++n)
        sum += (double) x[n] * x[n];
    return std::sqrt (sum / (double) count);
}
} // namespace

TEST (ExtendedEcho, MultiTapPlacesEvenTapsAtNinetyPercentOverN)
{
    auto s = defaultExtendedSettings (15, 3);
    s.params[0] = 400.0f;   // TIME
    s.params[1] = 0.0f;     // FEEDBACK
    s.params[2] = 20000.0f; // TONE
    s.params[4] = 0.0f;     // SPREAD
    s.params[6] = 2.0f;     // TAPS
    auto p = makeExtended (15, s);
    const auto out = runExtended (*p, 24000, impulse());
    // The one-pole tone filter smears each tap over a few samples; its DC gain is 1.
    const auto tapEnergy = [&] (int at)
    { return std::accumulate (out.left.begin() + at - 2, out.left.begin() + at + 40, 0.0); };
    EXPECT_NEAR (tapEnergy (9600), 0.45, 1.0e-3);
    EXPECT_NEAR (tapEnergy (19200), 0.45, 1.0e-3);
    EXPECT_NEAR (std::accumulate (out.left.begin(), out.left.begin() + 9590, 0.0), 0.0, 1.0e-6);
}

TEST (ExtendedEcho, LongRightTimesAreClampedToTheHistoryCapacity)
{
    auto s = defaultExtendedSettings (15, 5); // Ducked: plain read
    s.params[0] = 3000.0f;
    s.params[4] = 90.0f;   // right asks for 4350 ms
    s.params[5] = 0.0f;
    auto p = makeExtended (15, s, 8000.0);
    const auto out = runExtended (*p, 40000, impulse());
    const auto peak = std::max_element (out.right.begin(), out.right.end()) - out.right.begin();
    EXPECT_NEAR ((double) peak, 4.1 * 8000.0 + 6.0, 3.0); // capacity - 2 samples
}

TEST (ExtendedPitch, ShiftZeroIsAnExactDryPass)
{
    auto s = defaultExtendedSettings (16, 0);
    s.params[0] = 0.0f;
    auto p = makeExtended (16, s);
    for (int n = 0; n < 2000; ++n)
    {
        const float x = 0.3f * (float) std::sin (n * 0.01), y = -0.7f * (float) std::cos (n * 0.013);
        float l = x, r = y;
        p->process (l, r);
        ASSERT_EQ (l, x);
        ASSERT_EQ (r, y);
    }
}

TEST (ExtendedPitch, ShifterRaisesTheToneByTheRatio)
{
    auto s = defaultExtendedSettings (16, 0);
    s.params[0] = 12.0f;
    auto p = makeExtended (16, s);
    const auto out = runExtended (*p, 48000, sine (300.0));
    EXPECT_GT (toneLevel (out.left, 24000, 24000, 600.0, 48000.0), 4.0 * toneLevel (out.left, 24000, 24000, 300.0, 48000.0));
}

TEST (ExtendedPitch, DiatonicIntervals)
{
    struct Case
    {
        float note;     // tracked note, fed as a sine
        float steps;
        int root, scale, voice;
        float interval;
    };
    const Case cases[] = {
        { 57.0f, 2.0f, 0, 0, 0, 3.0f },    // A3 in C major, 2 steps up -> C
        { 57.0f, 7.0f, 0, 0, 0, 12.0f },   // a full octave of the scale
        { 57.0f, 2.0f, 0, 0, 1, 7.0f },    // voice 1: 4 steps -> E
        { 57.0f, -1.0f, 0, 0, 0, -2.0f },  // down to G
        { 61.0f, 1.0f, 0, 0, 0, 2.0f },    // C sharp: C and D tie, C wins, one step -> D
        { 57.0f, 1.0f, 0, 5, 0, 3.0f },    // pentatonic: A -> C
        { 57.0f, 1.0f, 9, 1, 0, 2.0f },    // A natural minor: A -> B
    };
    for (const auto& c : cases)
    {
        auto s = defaultExtendedSettings (16, 2);
        s.params[0] = c.steps;
        s.params[4] = (float) c.root;
        s.params[5] = (float) c.scale;
        auto p = makeExtended (16, s);
        const double hz = 440.0 * std::exp2 ((c.note - 69.0) / 12.0);
        runExtended (*p, 24000, sine (hz));
        EXPECT_NEAR (p->getTrackedNote(), c.note, 0.3f);
        EXPECT_EQ (p->diatonicInterval (c.voice), c.interval) << c.note << " " << c.steps << " " << c.voice;
    }
}

TEST (ExtendedPitch, TrackerFollowsASineAndKeepsItsNoteInSilence)
{
    struct Case
    {
        double hz;
        float note;
    };
    for (const auto& c : { Case { 110.0, 45.0f }, Case { 220.0, 57.0f }, Case { 261.63, 60.0f } })
    {
        auto p = makeExtended (16, 2);
        runExtended (*p, 24000, sine (c.hz));
        EXPECT_NEAR (p->getTrackedNote(), c.note, 0.35f) << c.hz;
        runExtended (*p, 24000, [] (int, float& l, float& r) { l = r = 0.0f; });
        EXPECT_NEAR (p->getTrackedNote(), c.note, 0.35f) << c.hz;
    }
    EXPECT_EQ (makeExtended (16, 2)->getTrackedNote(), 57.0f);
}

TEST (ExtendedStereo, WidthRotationAndPolarity)
{
    struct Case
    {
        int mode;
        float width, rotation;
        float inL, inR, outL, outR;
    };
    const Case cases[] = {
        { 0, 100.0f, 0.0f, 0.3f, -0.7f, 0.3f, -0.7f },   // identity
        { 0, 0.0f, 0.0f, 0.3f, -0.7f, -0.2f, -0.2f },    // mono
        { 0, 200.0f, 0.0f, 0.5f, 0.1f, 0.7f, -0.1f },    // side doubled
        { 0, 100.0f, 90.0f, 0.5f, 0.0f, 0.0f, 0.5f },    // left goes right
        { 0, 100.0f, 90.0f, 0.0f, 0.5f, -0.5f, 0.0f },   // right goes to minus left
        { 5, 140.0f, 0.0f, 0.5f, 0.1f, 0.58f, -0.02f },  // right inverted, side x1.4
        { 5, 50.0f, 0.0f, 0.5f, 0.1f, -0.4f, 0.2f },     // left inverted, side x0.5
    };
    for (const auto& c : cases)
    {
        auto s = defaultExtendedSettings (17, c.mode);
        s.params[0] = c.width;
        s.params[5] = c.rotation;
        auto p = makeExtended (17, s);
        float l = c.inL, r = c.inR;
        p->process (l, r);
        EXPECT_NEAR (l, c.outL, 1.0e-6f) << c.mode << " " << c.width << " " << c.rotation;
        EXPECT_NEAR (r, c.outR, 1.0e-6f) << c.mode << " " << c.width << " " << c.rotation;
    }
}

TEST (ExtendedMotion, FrequencyShifterDirectionFollowsDriveShift)
{
    struct Case
    {
        float shift;
        double expectedHz;
    };
    for (const auto& c : { Case { 50.0f, 1200.0 }, Case { 49.9f, 800.0 }, Case { 100.0f, 1200.0 } })
    {
        auto s = defaultExtendedSettings (18, 7);
        s.params[1] = 100.0f;  // DEPTH: shifted only
        s.params[2] = 200.0f;  // FREQUENCY
        s.params[6] = c.shift;
        auto p = makeExtended (18, s);
        const auto out = runExtended (*p, 9600, sine (1000.0));
        const double wanted = toneLevel (out.left, 4800, 4800, c.expectedHz, 48000.0);
        const double mirror = toneLevel (out.left, 4800, 4800, 2000.0 - c.expectedHz, 48000.0);
        EXPECT_GT (wanted, 0.4) << c.shift;
        EXPECT_LT (mirror, 0.05 * wanted) << c.shift;
    }
}

TEST (ExtendedMotion, TremoloSwingsBetweenSilenceAndUnity)
{
    auto s = defaultExtendedSettings (18, 0);
    s.params[1] = 100.0f;
    auto p = makeExtended (18, s);
    const auto out = runExtended (*p, 48000, [] (int, float& l, float& r) { l = r = 1.0f; });
    EXPECT_NEAR (*std::max_element (out.left.begin(), out.left.end()), 1.0f, 1.0e-3f);
    EXPECT_NEAR (*std::min_element (out.left.begin(), out.left.end()), 0.0f, 1.0e-3f);
}

TEST (ExtendedLoFi, BitcrusherLevelsAndSampleHolding)
{
    auto s = defaultExtendedSettings (20, 0);
    s.params[0] = 2.0f;       // BITS
    s.params[1] = 48000.0f;   // every sample
    s.params[3] = 0.0f;       // NOISE
    s.params[5] = 20000.0f;   // TONE (the one-pole still smooths a little)
    auto p = makeExtended (20, s);
    // A steady input settles through the tone filter onto its quantised level.
    const std::pair<float, float> levels[] = { { 0.3f, 0.5f }, { 0.2f, 0.0f }, { 0.8f, 1.0f }, { -0.3f, -0.5f },
                                               { -5.0f, -1.0f }, { 0.74f, 0.5f }, { 0.76f, 1.0f } };
    for (auto [x, level] : levels)
    {
        const auto out = runExtended (*p, 200, [x] (int, float& l, float& r) { l = r = x; });
        EXPECT_NEAR (out.left.back(), level, 1.0e-6f) << x;
    }

    // Sample Reducer at 12 kHz holds each value for 4 samples at 48 kHz; with the tone
    // filter's one-pole as a known linear stage, a step every 4 samples shows as plateaus.
    s.mode = 1;
    s.params[1] = 12000.0f;
    auto q = makeExtended (20, s);
    float held[8];
    for (int n = 0; n < 8; ++n)
    {
        float l = (float) n * 0.1f, r = 0.0f;
        q->process (l, r);
        held[n] = l;
    }
    // Inputs 0..3 give the held value 0: output stays 0; from sample 4 the held value is 0.4.
    EXPECT_EQ (held[0], 0.0f);
    EXPECT_EQ (held[3], 0.0f);
    EXPECT_GT (held[4], 0.0f);
}

TEST (ExtendedDynamics, GateFloorsAtMinus90)
{
    struct Case
    {
        float levelDb;
        float expectedGainDb;
    };
    for (const auto& c : { Case { -34.0f, -90.0f }, Case { -27.0f, -30.0f }, Case { -20.0f, 0.0f } })
    {
        auto p = makeExtended (27, 0);
        const float a = std::pow (10.0f, c.levelDb / 20.0f);
        const auto out = runExtended (*p, 48000, [a] (int, float& l, float& r) { l = r = a; });
        EXPECT_NEAR (20.0f * std::log10 (std::max (out.left.back(), 1.0e-12f) / a), c.expectedGainDb, 0.05f) << c.levelDb;
        EXPECT_NEAR (p->gainReductionDb, -c.expectedGainDb, 0.05f);
    }
}

TEST (ExtendedCompV2, KneeShapesTheReductionAroundTheThreshold)
{
    struct Case
    {
        float knee, overDb, expectedGr;
    };
    const float r = 1.0f - 1.0f / 4.0f;
    const Case cases[] = {
        { 6.0f, 0.0f, r * 9.0f / 12.0f },  // 0.75 r at the threshold
        { 0.0f, 0.0f, 0.0f },              // hard knee
        { 0.0f, 6.0f, r * 6.0f },
        { 6.0f, 6.0f, r * 6.0f },          // above the knee
        { 6.0f, -6.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto s = defaultExtendedSettings (28, 0);
        s.params[4] = c.knee;
        s.mode = 1;          // RMS: the high-passed square keeps its level
        auto p = makeExtended (28, s);
        const float a = std::pow (10.0f, (-18.0f + c.overDb) / 20.0f);
        runExtended (*p, 48000, [a] (int n, float& l, float& right) { l = right = (n / 6) % 2 == 0 ? a : -a; });
        EXPECT_NEAR (p->gainReductionDb, c.expectedGr, 0.1f) << c.knee << " " << c.overDb;
    }
}

TEST (ExtendedLimitV2, NeverAboveTheCeilingAndLateByTheLookAhead)
{
    for (int mode : { 0, 1 })
    {
        auto p = makeExtended (29, mode);
        const float ceiling = std::pow (10.0f, -0.3f / 20.0f);
        std::uint32_t seed = 1234;
        const auto out = runExtended (*p, 48000, [&] (int n, float& l, float& r)
        {
            seed = seed * 1664525u + 1013904223u;
            const float noise = (float) (seed >> 8) / 8388608.0f - 1.0f;
            l = (n % 4000 < 200 ? 4.0f : 0.3f) * noise;
            r = -l;
        });
        for (std::size_t n = 0; n < out.left.size(); ++n)
        {
            ASSERT_LE (std::abs (out.left[n]), ceiling) << n;
            ASSERT_LE (std::abs (out.right[n]), ceiling) << n;
        }
    }
    auto p = makeExtended (29, 0);
    const auto out = runExtended (*p, 300, [] (int n, float& l, float& r) { l = r = n == 0 ? 0.1f : 0.0f; });
    EXPECT_EQ (out.left[239], 0.0f);
    EXPECT_NEAR (out.left[240], 0.1f * std::pow (10.0f, 2.7f / 20.0f), 1.0e-6f); // lifted by 2.7 dB

    // The ceiling is held by the gain, which is down before a peak arrives,
    // not by the final clip: a tone 12 dB over the ceiling comes out as the
    // same tone, one gain lower, with its peaks at the ceiling (a clip would
    // flatten them).
    for (int mode : { 0, 1 })
    {
        auto limiter = makeExtended (29, mode);
        const float ceiling = std::pow (10.0f, -0.3f / 20.0f), preGain = std::pow (10.0f, 2.7f / 20.0f);
        const auto loud = [] (int n) { return 4.0f * (float) std::sin (2.0 * M_PI * 1000.0 * n / 48000.0); };
        const auto tone = runExtended (*limiter, 4800, [&] (int n, float& l, float& r) { l = r = loud (n); });
        const float gain = ceiling / (4.0f * preGain);
        for (int n = 2400; n < 4800; ++n)
            ASSERT_NEAR (tone.left[(std::size_t) n], gain * preGain * loud (n - 240), 2.0e-3f) << mode << " " << n;
        EXPECT_NEAR (limiter->gainReductionDb, -20.0f * std::log10 (gain), 0.05f) << mode;
    }
}

TEST (ExtendedParamEq, DefaultsAreTransparentAndBypassModesSilenceTheirBand)
{
    auto p = makeExtended (26, 0);
    const auto out = runExtended (*p, 1000, sine (440.0));
    for (int n = 0; n < 1000; ++n)
        ASSERT_FLOAT_EQ (out.left[(std::size_t) n], 0.5f * (float) std::sin (2.0 * M_PI * 440.0 * n / 48000.0));

    // A bell's gain at its own frequency is the band's GAIN; a bypassed band
    // (by its mode or its ON) gives 0 dB and leaves the other bands acting.
    struct Case
    {
        const char* name;
        int mode;
        float b2Gain, b2On, b3Gain;
        double hz, expectedDb;
    };
    const Case cases[] = {
        { "band 2 at +12", 0, 12.0f, 1.0f, 0.0f, 450.0, 12.0 },
        { "band 3 at -9", 0, 0.0f, 1.0f, -9.0f, 2000.0, -9.0 },
        { "Bypass Band 2", 2, 12.0f, 1.0f, 0.0f, 450.0, 0.0 },
        { "B2 ON off", 0, 12.0f, 0.0f, 0.0f, 450.0, 0.0 },
        { "Bypass Band 2, band 3 still at -9", 2, 12.0f, 1.0f, -9.0f, 2000.0, -9.0 },
    };
    for (const auto& c : cases)
    {
        auto s = defaultExtendedSettings (26, c.mode);
        s.params[4] = c.b2Gain;
        s.params[7] = c.b3Gain;
        s.params[13] = c.b2On;
        auto eq = makeExtended (26, s);
        const auto tone = runExtended (*eq, 9600, sine (c.hz));
        const double db = 20.0 * std::log10 (toneLevel (tone.left, 4800, 4800, c.hz, 48000.0) / 0.5);
        EXPECT_NEAR (db, c.expectedDb, 0.1) << c.name;
    }

    auto boosted = defaultExtendedSettings (26, 2); // Bypass Band 2
    boosted.params[4] = 12.0f;
    auto off = defaultExtendedSettings (26, 0);
    off.params[4] = 12.0f;
    off.params[13] = 0.0f; // B2 ON off
    auto a = makeExtended (26, boosted), b = makeExtended (26, off);
    const auto outA = runExtended (*a, 2000, sine (450.0)), outB = runExtended (*b, 2000, sine (450.0));
    EXPECT_EQ (outA.left, outB.left);
}

TEST (ExtendedSpectral, ResynthesisIsTheInputDelayedBy1024)
{
    auto p = makeExtended (22, 0);
    std::vector<float> input (8192);
    for (std::size_t n = 0; n < input.size(); ++n)
        input[n] = 0.4f * (float) std::sin (n * 0.031) + 0.2f * (float) std::sin (n * 0.17 + 1.0);
    const auto out = runExtended (*p, (int) input.size(), [&] (int n, float& l, float& r) { l = r = input[(std::size_t) n]; });
    for (std::size_t n = 0; n < 1024; ++n)
        ASSERT_EQ (out.left[n], 0.0f);
    for (std::size_t n = 2048; n < input.size(); ++n)
        ASSERT_NEAR (out.left[n], input[n - 1024], 2.0e-3f) << n;
}

TEST (ExtendedSpectral, HoldSustainsTheCapturedSpectrum)
{
    auto s = defaultExtendedSettings (22, 0);
    auto p = makeExtended (22, s);
    auto tone = [] (int n, float& l, float& r) { l = r = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * n / 48000.0); };
    runExtended (*p, 8192, tone);
    s.params[0] = 1.0f;
    p->applySettings (22, s);
    // The HOLD ramp crosses 0.5 within 15 ms; the next frame captures a clean tone.
    runExtended (*p, 2048, [&] (int n, float& l, float& r) { tone (n + 8192, l, r); });
    const auto out = runExtended (*p, 48000, [] (int, float& l, float& r) { l = r = 0.0f; });
    EXPECT_NEAR (toneLevel (out.left, 4800, 4800, 1000.0, 48000.0), 0.5, 0.05);
    EXPECT_NEAR (toneLevel (out.left, 43200, 4800, 1000.0, 48000.0), 0.5, 0.05);

    s.params[0] = 0.0f; // release: every frame captures the silence again
    p->applySettings (22, s);
    const auto released = runExtended (*p, 4800, [] (int, float& l, float& r) { l = r = 0.0f; });
    EXPECT_EQ (released.left.back(), 0.0f);
}

// HOLD already on when the state is cleared (a fresh slot, or a change of kind,
// as a preset saved with HOLD on gives): the first frame captures, and its phase
// advance is taken from phase 0, so every bin keeps turning and the tone goes on
// under the hold. With no turn at all the bins stand still and the hold is a
// buzz at the frame rate with almost nothing left of the tone.
TEST (ExtendedSpectral, HoldFromAClearedStateKeepsTheBinsTurning)
{
    auto tone = [] (int n, float& l, float& r) { l = r = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * n / 48000.0); };
    for (bool fromAnotherKind : { false, true })
    {
        auto s = defaultExtendedSettings (22, 0);
        s.params[0] = 1.0f; // HOLD
        auto p = fromAnotherKind ? makeExtended (15) : makeExtended (22, s);
        if (fromAnotherKind)
        {
            runExtended (*p, 4096, tone);
            p->applySettings (22, s);
        }
        runExtended (*p, 2048, tone);
        const auto out = runExtended (*p, 48000, [] (int, float& l, float& r) { l = r = 0.0f; });
        const double level = toneLevel (out.left, 24000, 4800, 1000.0, 48000.0);
        EXPECT_GT (level, 0.03) << (fromAnotherKind ? "after a kind change" : "fresh");
        EXPECT_LT (level, 0.07) << (fromAnotherKind ? "after a kind change" : "fresh");
    }
}

TEST (ExtendedSpace, FreezeSustainsTheTank)
{
    auto s = defaultExtendedSettings (14, 1);
    auto p = makeExtended (14, s);
    std::uint32_t seed = 99;
    runExtended (*p, 24000, [&] (int, float& l, float& r)
    {
        seed = seed * 1664525u + 1013904223u;
        l = r = (float) (seed >> 8) / 16777216.0f - 0.5f;
    });
    s.params[6] = 1.0f;
    p->applySettings (14, s);
    const auto out = runExtended (*p, 5 * 48000, [] (int, float& l, float& r) { l = r = 0.0f; });
    const double early = rms (out.left, 4800, 48000), late = rms (out.left, 4 * 48000, 48000);
    EXPECT_GT (early, 1.0e-3);
    EXPECT_NEAR (late / early, 1.0, 0.2);

    s.params[6] = 0.0f; // unfrozen, the same tail dies away
    p->applySettings (14, s);
    const auto decayed = runExtended (*p, 10 * 48000, [] (int, float& l, float& r) { l = r = 0.0f; });
    EXPECT_LT (rms (decayed.left, 9 * 48000, 48000), early * 1.0e-3);
}

TEST (ExtendedSpace, GatedAndDuckedFollowTheInputEnvelope)
{
    // Gated: a steady input above the opening level keeps the gate open; silence closes it.
    auto p = makeExtended (14, 8);
    const auto open = runExtended (*p, 24000, sine (300.0, 0.5f));
    EXPECT_GT (rms (open.left, 12000, 12000), 1.0e-3);
    const auto closed = runExtended (*p, 48000, [] (int, float& l, float& r) { l = r = 0.0f; });
    EXPECT_EQ (closed.left.back(), 0.0f);

    // Ducked: a square wave at full scale holds the envelope at 1, so DUCK 100
    // divides the output by 17 against DUCK 0; in silence the envelope falls
    // within a second and the ducked tail comes back to the full one.
    auto plain = defaultExtendedSettings (14, 10);
    plain.params[8] = 0.0f;
    auto deep = plain;
    deep.params[8] = 100.0f;
    auto undimmed = makeExtended (14, plain), ducked = makeExtended (14, deep);
    const auto square = [] (int n, float& l, float& r) { l = r = (n / 80) % 2 == 0 ? 1.0f : -1.0f; };
    const auto full = runExtended (*undimmed, 24000, square), dipped = runExtended (*ducked, 24000, square);
    EXPECT_NEAR (rms (dipped.left, 12000, 12000) / rms (full.left, 12000, 12000), 1.0 / 17.0, 0.001);
    const auto silence = [] (int, float& l, float& r) { l = r = 0.0f; };
    const auto tail = runExtended (*undimmed, 48000, silence), duckedTail = runExtended (*ducked, 48000, silence);
    EXPECT_NEAR (rms (duckedTail.left, 43200, 4800) / rms (tail.left, 43200, 4800), 1.0, 0.02);
}

TEST (ExtendedBuffer, ThreeSecondStutterLoopReplaysTheCapturedSegment)
{
    auto s = defaultExtendedSettings (21, 1); // Stutter
    s.sync = true;
    s.division = 12; // 1/4 at 20 BPM = 3000 ms
    s.tempoBpm = 20.0;
    s.params[6] = 0.0f; // FEEDBACK
    auto p = makeExtended (21, s);
    const int m = 144000;
    ASSERT_GE (p->getHistoryLength(), (std::size_t) 6 * m);

    // A signal that names its own sample index, so the replayed position can be read back.
    auto signal = [] (int n) { return (float) (n % 100000) * 1.0e-5f; };
    std::vector<float> out (8 * (std::size_t) m);
    for (int n = 0; n < 8 * m; ++n)
    {
        float l = signal (n), r = -signal (n);
        p->process (l, r);
        out[(std::size_t) n] = l;
    }
    // The second period starts at 4m and replays the segment that began 2m before it,
    // four times, the last time from 5 to 6 loop lengths (15 to 18 s) back.
    for (int c : { 10000, 70000, m + 5000, 2 * m + 77777, 3 * m + 4400, 3 * m + 130000 })
    {
        const int a = c % m;
        EXPECT_FLOAT_EQ (out[(std::size_t) (4 * m + c)], signal (2 * m + a)) << c;
    }
}

TEST (ExtendedModulationKinds, EdgeCases)
{
    // Comb "Through Zero" with DEPTH 0 and FEEDBACK 0: a plain 10 ms delay at full level.
    auto s = defaultExtendedSettings (25, 1);
    s.params[1] = 0.0f;
    s.params[3] = 0.0f;
    s.params[5] = 100.0f;
    auto comb = makeExtended (25, s);
    const auto out = runExtended (*comb, 1000, impulse());
    EXPECT_NEAR (out.left[480], 1.0f, 1.0e-6f);
    EXPECT_NEAR (std::accumulate (out.left.begin(), out.left.end(), 0.0), 1.0, 1.0e-6);

    // Sweep with DEPTH 0: notches still at CENTER; 2 stages give one notch there.
    auto w = defaultExtendedSettings (24, 0);
    w.params[1] = 0.0f;
    w.params[3] = 0.0f;
    auto sweep = makeExtended (24, w);
    const auto notch = runExtended (*sweep, 24000, sine (900.0));
    EXPECT_LT (toneLevel (notch.left, 12000, 12000, 900.0, 48000.0), 0.01);

    // Ensemble with DEPTH 20 and DELAY 1 stays finite (delays stop at 0.5 ms).
    auto e = defaultExtendedSettings (23, 0);
    e.params[1] = 20.0f;
    e.params[2] = 1.0f;
    auto ensemble = makeExtended (23, e);
    const auto eo = runExtended (*ensemble, 48000, sine (200.0));
    EXPECT_GT (rms (eo.left, 24000, 24000), 0.05);
}

TEST (ExtendedFuzz, HardClipSquaresASineAndRectifierSilenceIsRemoved)
{
    auto s = defaultExtendedSettings (19, 1);
    s.params[0] = 36.0f;
    s.params[1] = 20000.0f;
    s.params[2] = 0.0f;
    s.params[3] = 0.0f;
    auto p = makeExtended (19, s);
    const auto out = runExtended (*p, 48000, sine (100.0));
    // A square of amplitude 1 through the 0.75 output gain: 0.75 x 4 / pi at the fundamental.
    EXPECT_NEAR (toneLevel (out.left, 24000, 24000, 100.0, 48000.0), 0.75 * 4.0 / M_PI, 0.03);

    auto r = defaultExtendedSettings (19, 2);
    r.params[2] = 0.0f;
    auto rect = makeExtended (19, r);
    const auto silent = runExtended (*rect, 48000, [] (int, float& l, float& rr) { l = rr = 0.0f; });
    EXPECT_LT (std::abs (silent.left.back()), 1.0e-3f);
    EXPECT_GT (std::abs (silent.left[10]), 0.1f);
}

TEST (ExtendedPitch, VoiceIntervalsPerMode)
{
    struct Case
    {
        int mode;
        float voices;
        std::vector<double> semitones; // every voice's interval
    };
    const Case cases[] = {
        { 1, 3.0f, { 7.0, 14.0, 21.0 } },            // Chromatic Harmony: (i + 1) x SHIFT
        { 3, 1.0f, { -12.0 } },                      // Octaver with one voice
        { 3, 4.0f, { -12.0, -24.0, 12.0, 24.0 } },   // all four octaves
        { 0, 4.0f, { 7.0 } },                        // Pitch Shift always one voice
    };
    for (const auto& c : cases)
    {
        auto s = defaultExtendedSettings (16, c.mode);
        s.params[1] = c.voices;
        auto p = makeExtended (16, s);
        const auto out = runExtended (*p, 48000, sine (400.0));
        std::vector<float> mono (out.left.size());
        for (std::size_t n = 0; n < mono.size(); ++n)
            mono[n] = out.left[n] + out.right[n];
        for (double st : c.semitones)
            EXPECT_GT (toneLevel (mono, 24000, 24000, 400.0 * std::exp2 (st / 12.0), 48000.0), 0.1 / c.semitones.size())
                << c.mode << " " << st;
        EXPECT_LT (toneLevel (mono, 24000, 24000, 400.0, 48000.0), 0.05) << c.mode;
    }
}

TEST (ExtendedBuffer, FreezeLoopsTheNewestSegmentAnOctaveUp)
{
    auto s = defaultExtendedSettings (21, 5); // Buffer Freeze
    s.params[0] = 100.0f;                     // SIZE: 4800 samples
    s.params[1] = 12.0f;                      // PITCH
    s.params[6] = 0.0f;
    auto p = makeExtended (21, s);
    const auto out = runExtended (*p, 48000 * 2, [] (int n, float& l, float& r)
    {
        // 500 Hz until the history has frozen (after 2 x 4800 samples), silence after.
        l = r = n < 9601 ? 0.5f * (float) std::sin (2.0 * M_PI * 500.0 * n / 48000.0) : 0.0f;
    });
    EXPECT_TRUE (p->isHistoryFrozen());
    EXPECT_GT (toneLevel (out.left, 48000, 48000, 1000.0, 48000.0), 0.2);
    EXPECT_LT (toneLevel (out.left, 48000, 48000, 500.0, 48000.0), 0.05);
}

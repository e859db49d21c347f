#include "effects/extended/ExtendedFxProcessor.h"
#include "ExtendedFxTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kvane;
using kvane::test::defaultExtendedSettings;
using kvane::test::makeExtended;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

void processSilence (ExtendedFxProcessor& p, int samples)
{
    for (int n = 0; n < samples; ++n)
    {
        float l = 0.0f, r = 0.0f;
        p.process (l, r);
    }
}
} // namespace

TEST (ExtendedFxProcessor, TempoSyncTakesTheDivisionLength)
{
    struct Case
    {
        int kind;
        int division;
        double bpm;
        float expectedP1;
    };
    const Case cases[] = {
        { 15, 12, 20.0, 3000.0f },   // Echo 1/4 at 20 BPM
        { 15, 12, 10.0, 3000.0f },   // tempo clamped to 20
        { 15, 13, 20.0, 3000.0f },   // damaged division acts as 1/4
        { 15, 9, 120.0, 250.0f },    // 1/8 at 120
        { 21, 12, 20.0, 3000.0f },   // Buffer capped at 3 s
        { 18, 2, 400.0, 160.0f },    // Motion 1/64 T at 400 BPM: beyond RATE's 20 Hz maximum
        { 23, 12, 120.0, 2.0f },     // Ensemble one cycle per beat
        { 16, 12, 20.0, 7.0f },      // Pitch ignores sync: SHIFT stays
    };
    for (const auto& c : cases)
    {
        auto s = defaultExtendedSettings (c.kind);
        s.sync = true;
        s.division = c.division;
        s.tempoBpm = c.bpm;
        auto p = makeExtended (c.kind, s);
        processSilence (*p, 1);
        EXPECT_NEAR (p->getEffective (0), c.expectedP1, c.expectedP1 * 1.0e-4f) << c.kind << " " << c.division;
    }
}

// Sync switched on and off again while nothing else moves: the kind goes back
// to its own TIME, RATE or SIZE, whether the slot runs it sample by sample or in
// the block forms that hold the rows.
TEST (ExtendedFxProcessor, SyncOffReturnsToTheKindsOwnValue)
{
    struct Case
    {
        int kind;
        float synced; // 1/8 at 120 BPM
    };
    const Case cases[] = {
        { 15, 250.0f }, // Echo TIME in ms
        { 18, 4.0f },   // Motion RATE in Hz
        { 21, 250.0f }, // Buffer SIZE in ms
        { 23, 4.0f },   // Ensemble
        { 24, 4.0f },   // Sweep
        { 25, 4.0f },   // Comb
    };
    for (const auto& c : cases)
        for (bool blocks : { false, true })
        {
            auto s = defaultExtendedSettings (c.kind);
            s.division = 9;
            s.tempoBpm = 120.0;
            auto p = makeExtended (c.kind, s);
            const float own = p->getSettings().params[0];
            std::vector<float> l (256, 0.1f), r (256, -0.1f);
            const auto run = [&]
            {
                if (blocks)
                {
                    float reduction = 0.0f;
                    p->processBlock (l.data(), r.data(), (int) l.size(), reduction);
                }
                else
                    for (std::size_t n = 0; n < l.size(); ++n)
                        p->process (l[n], r[n]);
            };
            run(); // the rows settle and hold
            s.sync = true;
            p->applySettings (c.kind, s);
            run();
            EXPECT_NEAR (p->getEffective (0), c.synced, c.synced * 1.0e-5f) << c.kind << (blocks ? " blocks" : " samples");
            s.sync = false;
            p->applySettings (c.kind, s);
            run();
            EXPECT_EQ (p->getEffective (0), own) << c.kind << (blocks ? " blocks" : " samples");
        }
}

TEST (ExtendedFxProcessor, ModeChangesResetButTheSameModeDoesNot)
{
    auto s = defaultExtendedSettings (15, 0);
    auto p = makeExtended (15, s);
    processSilence (*p, 100);
    ASSERT_EQ (p->readHistory (0, 50.0), 0.0f);
    float l = 1.0f, r = 1.0f;
    p->process (l, r);
    EXPECT_EQ (p->readHistory (0, 1.0), 1.0f);

    p->applySettings (15, s); // same mode again
    EXPECT_EQ (p->readHistory (0, 1.0), 1.0f);

    s.mode = 1;
    p->applySettings (15, s); // different mode: history unreadable until refilled
    EXPECT_EQ (p->readHistory (0, 1.0), 0.0f);

    s.mode = 99; // clamped to the last mode
    p->applySettings (15, s);
    EXPECT_EQ (p->getSettings().mode, 7);
}

TEST (ExtendedFxProcessor, SettingsAreClampedAndNonFiniteValuesTakeTheDefault)
{
    auto s = defaultExtendedSettings (26);
    s.params[0] = notANumber;       // B1 FREQ -> 100
    s.params[1] = 1000.0f;   // B1 GAIN -> 18
    s.params[2] = -5.0f;     // B1 Q -> 0.2
    s.tempoBpm = std::numeric_limits<double>::infinity();
    s.division = -4;
    auto p = makeExtended (26, s);
    EXPECT_EQ (p->getSettings().params[0], 100.0f);
    EXPECT_EQ (p->getSettings().params[1], 18.0f);
    EXPECT_EQ (p->getSettings().params[2], 0.2f);
    EXPECT_EQ (p->getSettings().tempoBpm, 120.0);
    EXPECT_EQ (p->getSettings().division, 0);
}

TEST (ExtendedFxProcessor, ModulationIsExponentialOnFrequencyRowsAndLinearElsewhere)
{
    struct Case
    {
        int row;
        float modulation;
        float expected;
    };
    // Sweep: P3 CENTER 900 Hz (40..10000), P2 DEPTH 70 % (0..100), P4 FEEDBACK 30 % (-90..90).
    const Case cases[] = {
        { 2, 1.0f, 10000.0f },  // 900 x 16 = 14400, clamped
        { 2, 0.5f, 3600.0f },   // x 4
        { 2, -1.0f, 56.25f },   // / 16
        { 1, 0.5f, 100.0f },    // 70 + 50, clamped
        { 1, -0.2f, 50.0f },    // 70 - 20
        { 3, 0.5f, 90.0f },     // 30 + 90, clamped
        { 3, notANumber, 30.0f },      // non-finite counts as 0
    };
    for (const auto& c : cases)
    {
        auto p = makeExtended (24);
        p->modulation[(std::size_t) c.row] = c.modulation;
        processSilence (*p, 1);
        EXPECT_NEAR (p->getEffective (c.row), c.expected, c.expected * 1.0e-5f) << c.row << " " << c.modulation;
    }
}

TEST (ExtendedFxProcessor, LatencyIsReportedPerKind)
{
    struct Case
    {
        int kind;
        double rate;
        int latency;
    };
    const Case cases[] = { { 29, 44100.0, 221 }, { 29, 48000.0, 240 }, { 22, 44100.0, 1024 }, { 22, 96000.0, 1024 },
                           { 14, 48000.0, 0 }, { 28, 48000.0, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (makeExtended (c.kind, 0, c.rate)->getLatencySamples(), c.latency) << c.kind << " " << c.rate;
}

TEST (ExtendedFxProcessor, UnpreparedProcessorPassesAudioThrough)
{
    ExtendedFxProcessor p;
    p.applySettings (19, defaultExtendedSettings (19));
    float l = 0.25f, r = -0.5f;
    p.process (l, r);
    EXPECT_EQ (l, 0.25f);
    EXPECT_EQ (r, -0.5f);
}

TEST (ExtendedFxBlocks, ReadHistoryAfterResetAndAtTheEdges)
{
    auto p = makeExtended (17); // Stereo Tools: reads nothing and writes no feedback
    for (int n = 1; n <= 10; ++n)
    {
        float l = (float) n, r = -(float) n;
        p->process (l, r);
    }
    // After the 10th sample, delay d (>= 1) holds sample 11 - d.
    EXPECT_EQ (p->readHistory (0, 1.0), 10.0f);
    EXPECT_EQ (p->readHistory (1, 3.0), -8.0f);
    EXPECT_EQ (p->readHistory (0, 9.0), 2.0f);
    EXPECT_EQ (p->readHistory (0, 10.0), 0.0f);               // needs delay + 1 recorded samples
    EXPECT_EQ (p->readHistory (0, 1.0e7), 0.0f);              // clamped to the capacity, not recorded
    EXPECT_EQ (p->readHistory (0, std::nan ("")), 0.0f);
    EXPECT_FLOAT_EQ (p->readHistory (0, 2.5), 8.5f);          // linear at standard quality
    EXPECT_EQ (p->readHistory (0, -3.0), p->readHistory (0, 0.0));
}

TEST (ExtendedFxBlocks, HighQualityReadsUseTheCubicCurveFromDelayTwo)
{
    auto s = defaultExtendedSettings (17);
    s.highQuality = true;
    auto p = makeExtended (17, s);
    const float values[] = { 0.0f, 1.0f, 0.0f, 4.0f, 0.0f, 0.0f, 2.0f, 0.0f };
    for (float v : values)
    {
        float l = v, r = v;
        p->process (l, r);
    }
    // Delays 1..8 now hold 0, 2, 0, 0, 4, 0, 1, 0. Delay 3.5 lies between delays 4 (0) and 3 (0),
    // with neighbours 4 (delay 5) and 2 (delay 2): Catmull-Rom gives -0.375 where linear gives 0.
    EXPECT_FLOAT_EQ (p->readHistory (0, 3.5), -0.375f);
    EXPECT_FLOAT_EQ (p->readHistory (0, 1.5), 1.0f); // below 2 stays linear: (2 + 0) / 2
    s.highQuality = false;
    p->applySettings (17, s);
    EXPECT_FLOAT_EQ (p->readHistory (0, 3.5), 0.0f);
}

TEST (ExtendedFxBlocks, LfoShapes)
{
    struct Case
    {
        double phase;
        int shape;
        float value;
    };
    const Case cases[] = { { 0.25, 1, 0.0f }, { 0.5, 1, 1.0f }, { 0.0, 1, -1.0f }, { 0.75, 2, -1.0f }, { 0.25, 2, 1.0f },
                           { 0.5, 3, 0.0f }, { 1.75, 3, 0.5f }, { 0.25, 7, 1.0f }, { -0.75, 0, 1.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (ExtendedFxProcessor::lfoValue (c.phase, c.shape), c.value, 1.0e-6f) << c.phase << " " << c.shape;
}

TEST (ExtendedFxBlocks, SanitizeAndNoise)
{
    EXPECT_EQ (ExtendedFxProcessor::sanitizeSample (notANumber), 0.0f);
    EXPECT_EQ (ExtendedFxProcessor::sanitizeSample (std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ (ExtendedFxProcessor::sanitizeSample (1.0e30f), 32.0f);
    EXPECT_EQ (ExtendedFxProcessor::sanitizeSample (-40.0f), -32.0f);
    EXPECT_EQ (ExtendedFxProcessor::sanitizeSample (0.5f), 0.5f);

    auto p = makeExtended (20);
    // First value from the reset state 0x913724AF, by hand.
    std::uint32_t s = 0x913724AFu;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    EXPECT_EQ (p->nextNoise(), (float) (s & 0xFFFFFFu) * (1.0f / 8388608.0f) - 1.0f);
    for (int n = 0; n < 10000; ++n)
    {
        const float v = p->nextNoise();
        ASSERT_GE (v, -1.0f);
        ASSERT_LE (v, 1.0f);
    }
}

TEST (ExtendedFxBlocks, FftRoundTripAndKnownSpectrum)
{
    std::array<std::complex<float>, 1024> data;
    for (int i = 0; i < 1024; ++i)
        data[(std::size_t) i] = { (float) std::sin (2.0 * M_PI * 5.0 * i / 1024.0) + 0.25f, (float) (i % 7) * 0.01f };
    const auto original = data;

    fft1024 (data.data(), false);
    // Against a direct DFT at a few bins.
    for (int k : { 0, 5, 100, 1019 })
    {
        std::complex<double> sum;
        for (int i = 0; i < 1024; ++i)
            sum += std::complex<double> (original[(std::size_t) i]) * std::polar (1.0, -2.0 * M_PI * k * i / 1024.0);
        EXPECT_NEAR (data[(std::size_t) k].real(), sum.real(), 2.0e-2) << k;
        EXPECT_NEAR (data[(std::size_t) k].imag(), sum.imag(), 2.0e-2) << k;
    }

    fft1024 (data.data(), true);
    for (int i = 0; i < 1024; ++i)
    {
        EXPECT_NEAR (data[(std::size_t) i].real(), original[(std::size_t) i].real(), 1.0e-5f);
        EXPECT_NEAR (data[(std::size_t) i].imag(), original[(std::size_t) i].imag(), 1.0e-5f);
    }
}

TEST (ExtendedFxBlocks, PitchVoiceWithAFrozenPhaseIsASteadyUnityCopy)
{
    // Stereo "Doubler" with DETUNE 0 leaves the voice phases at 0: two taps at delays 4 and W/2 + 4.
    for (bool hq : { false, true })
    {
        auto s = defaultExtendedSettings (17, 2);
        s.params[4] = 0.0f;
        s.highQuality = hq;
        auto p = makeExtended (17, s);
        for (int n = 0; n < 4000; ++n)
        {
            float l = 0.5f, r = 0.5f;
            p->process (l, r);
        }
        EXPECT_NEAR (p->readPitchVoice (0, 0, 35.0f), 0.5f, 1.0e-6f) << hq;
    }
}

TEST (ExtendedFxProcessor, HistoryFreezesOnlyAfterEnoughSamplesAndResumesOnRelease)
{
    auto s = defaultExtendedSettings (21, 2); // Retrigger, SIZE 100 ms = 4800 samples
    s.params[5] = 1.0f;                       // HOLD
    auto p = makeExtended (21, s);
    processSilence (*p, 2 * 4800);
    EXPECT_FALSE (p->isHistoryFrozen());
    processSilence (*p, 2);
    EXPECT_TRUE (p->isHistoryFrozen());

    s.params[5] = 0.0f;
    p->applySettings (21, s);
    processSilence (*p, 1); // the ramp moves HOLD below 0.5 within the 30 ms ramp
    processSilence (*p, 1500);
    EXPECT_FALSE (p->isHistoryFrozen());
}

TEST (ExtendedFxBlocks, TabledFftIsBitIdenticalToTheRecurrence)
{
    std::array<std::complex<float>, 1024> a, b;
    std::uint32_t seed = 7;
    for (auto& v : a)
    {
        seed = seed * 1664525u + 1013904223u;
        const float re = (float) (seed >> 8) / 8388608.0f - 1.0f;
        seed = seed * 1664525u + 1013904223u;
        v = { re, (float) (seed >> 8) / 8388608.0f - 1.0f };
    }
    for (bool inverse : { false, true })
    {
        b = a;
        auto c = a;
        fft1024 (b.data(), inverse);
        fft1024Reference (c.data(), inverse);
        for (std::size_t i = 0; i < 1024; ++i)
        {
            ASSERT_EQ (b[i].real(), c[i].real()) << i;
            ASSERT_EQ (b[i].imag(), c[i].imag()) << i;
        }
    }
}

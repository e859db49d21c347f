#include "engine/sources/WavetableBank.h"
#include "engine/sources/WavetableOscillator.h"
#include "engine/sources/TableSampling.h"
#include "engine/sources/UnisonLanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
using kvane::FmSettings;
using kvane::OscillatorEngineSettings;
using kvane::WavetableBank;
using kvane::WavetableOscillator;
using kvane::unisonlanes::KernelKind;

constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586476925286766559;

OscillatorEngineSettings engineSettings (int engine, int shape = WavetableOscillator::saw, float character = 0.35f,
                                         float drift = 0.0f)
{
    OscillatorEngineSettings s;
    s.engine = engine;
    s.sourceShape = shape;
    s.character = character;
    s.drift = drift;
    return s;
}

WavetableOscillator makeOscillator (const OscillatorEngineSettings& settings, double hz,
                                    const WavetableBank* bank = &WavetableBank::getFactoryBank(),
                                    const FmSettings& fm = {})
{
    WavetableOscillator osc;
    osc.prepare (rate, bank);
    osc.setEngineSettings (settings, fm);
    osc.setFrequency (hz);
    osc.resetPhase (0.0);
    osc.startNote (true);
    return osc;
}

std::vector<float> render (WavetableOscillator& osc, int count, float position = 0.0f, int warpMode = 0,
                           float warpAmount = 0.0f)
{
    std::vector<float> out ((size_t) count);
    for (auto& v : out)
        v = osc.renderSample (position, 0.0, warpMode, warpAmount, 0.0f);
    return out;
}

// 64 frames that differ at every level above 0 (frame F adds F/63 of the 2nd harmonic).
const WavetableBank& rampBank()
{
    static const auto bank = []
    {
        WavetableBank::Frames frames;
        for (int f = 0; f < 64; ++f)
        {
            std::vector<float> frame (2048);
            for (int k = 0; k < 2048; ++k)
                frame[(size_t) k] = static_cast<float> (std::sin (twoPi * k / 2048) + f / 63.0 * std::sin (twoPi * 2 * k / 2048));
            frames.push_back (frame);
        }
        return WavetableBank::createFromFrames (frames, "ramp");
    }();
    return *bank;
}

TEST (WavetableOscillator, WithoutABankTheWavetableEngineIsSilentAndStill)
{
    auto osc = makeOscillator (engineSettings (WavetableOscillator::wavetable), 440.0, nullptr);
    for (float v : render (osc, 256))
        ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (osc.getPhase(), 0.0);

    // The other engines play without a bank.
    for (int engine = 1; engine <= 4; ++engine)
    {
        auto other = makeOscillator (engineSettings (engine), 440.0, nullptr);
        float peak = 0.0f;
        for (float v : render (other, 2048))
            peak = std::max (peak, std::abs (v));
        EXPECT_GT (peak, 0.1f) << "engine " << engine;
        EXPECT_GT (other.getPhase(), 0.0) << "engine " << engine;
    }
}

TEST (WavetableOscillator, PositionSelectsAndBlendsFrames)
{
    const auto& bank = rampBank();
    auto osc = makeOscillator (engineSettings (WavetableOscillator::wavetable), 440.0, &bank);

    struct Case
    {
        float position;
        int frameA, frameB;
        float blend;
    };
    const Case cases[] {
        { 0.5f, 31, 32, 0.5f },
        { 0.0f, 0, 1, 0.0f },
        { 1.0f, 63, 63, 0.0f },
        { -3.0f, 0, 1, 0.0f },   // outside 0..1: the nearest end
        { 7.0f, 63, 63, 0.0f },
    };
    for (const auto& c : cases)
    {
        osc.resetPhase (0.3);
        const float got = osc.renderSample (c.position, 0.0, 0, 0.0f, 0.0f);
        EXPECT_EQ (osc.getFrameA(), c.frameA) << c.position;
        EXPECT_EQ (osc.getFrameB(), c.frameB) << c.position;
        EXPECT_FLOAT_EQ (osc.getFrameBlend(), c.blend) << c.position;
        EXPECT_FLOAT_EQ (got, kvane::ui::sampleTableLinear (bank, 5, 0.3, c.position)) << c.position;
    }

    // One frame: the position does nothing.
    const auto single = WavetableBank::createFromFrames ({ std::vector<float> (100, 0.0f) }, "one");
    auto one = makeOscillator (engineSettings (WavetableOscillator::wavetable), 440.0, &WavetableBank::getFactoryBank());
    one.prepare (rate, single.get());
    one.renderSample (0.8f, 0.0, 0, 0.0f, 0.0f);
    EXPECT_EQ (one.getFrameA(), 0);
    EXPECT_EQ (one.getFrameB(), 0);
}

TEST (WavetableOscillator, MipLevelFollowsPitch)
{
    auto osc = makeOscillator (engineSettings (WavetableOscillator::wavetable), 440.0);
    EXPECT_EQ (osc.getMipLevel(), 5);

    osc.setFrequency (15000.0);
    EXPECT_EQ (osc.getMipLevel(), 0);
    osc.resetPhase (0.25);
    EXPECT_NEAR (osc.renderSample (0.66f, 0.0, 0, 0.0f, 0.0f), 1.0f, 1.0e-6f); // level 0: a sine

    osc.setFrequency (-20.0);
    EXPECT_EQ (osc.getFrequency(), 0.0);
    EXPECT_EQ (osc.getPhaseIncrement(), 0.0);
}

TEST (WavetableOscillator, EngineSwitchMidNoteHasNoStep)
{
    for (int to : { 1, 2, 3, 4 })
    {
        auto osc = makeOscillator (engineSettings (WavetableOscillator::wavetable), 220.0);
        const auto before = render (osc, 301, 0.66f);

        osc.setEngineSettings (engineSettings (to, WavetableOscillator::pulse), FmSettings {});
        const float first = osc.renderSample (0.66f, 0.0, 0, 0.0f, 0.0f);
        EXPECT_NEAR (first, before.back(), 1.0e-6f) << "to engine " << to; // up to the rounding of a + (b - a)

        if (to == WavetableOscillator::fmOperators)
            continue; // its operators run on phases of their own; the first sample is what counts

        // The correction fades (15 ms time constant): after 150 ms it is gone.
        // (A fresh oscillator fades in from 0 after its first engine change, so
        // the reference runs as long first.)
        auto reference = makeOscillator (engineSettings (to, WavetableOscillator::pulse), 220.0);
        render (reference, 7200, 0.66f);
        render (osc, 7200, 0.66f);
        reference.resetPhase (osc.getPhase());
        EXPECT_NEAR (osc.renderSample (0.66f, 0.0, 0, 0.0f, 0.0f), reference.renderSample (0.66f, 0.0, 0, 0.0f, 0.0f), 1.0e-3f)
            << "to engine " << to;
    }
}

TEST (WavetableOscillator, WarpModes)
{
    using W = WavetableOscillator;
    struct Case
    {
        int mode;
        float amount;
        double p;
        double expected;
    };
    const Case cases[] {
        { W::warpOff, 1.0f, 0.3, 0.3 },
        { W::bendPlus, 0.5f, 0.5, 0.125 },          // p^3
        { W::bendMinus, 0.5f, 0.5, 0.875 },         // 1 - (1 - p)^3
        { W::asym, 1.0f, 0.475, 0.25 },             // k = 0.95: the first half squeezed into 0..0.95
        { W::pwm, 1.0f, 0.475, 0.25 },
        { W::asym, 1.0f, 0.975, 0.75 },
        { W::fold, 1.0f, 0.25, 1.0 },               // 4p = 1
        { W::fold, 1.0f, 0.375, 0.5 },              // 4p = 1.5 folds to 0.5
        { W::fold, 1.0f, 0.625, 0.5 },              // 4p = 2.5: mod 2 = 0.5
        { W::bendPlus, 1.0e-6f, 0.3, 0.3 },         // at or below 1e-6: unchanged
        { W::bendPlus, 2.0f, 0.5, 0.03125 },        // amount clamped to 1: p^5
        { 9, 1.0f, 0.3, 0.3 },                      // unknown mode
    };
    for (const auto& c : cases)
        EXPECT_NEAR (W::warpPhase (c.p, c.mode, c.amount), c.expected, 1.0e-12) << c.mode << " " << c.amount << " " << c.p;

    // PWM sounds exactly like Asym.
    auto asym = makeOscillator (engineSettings (W::wavetable), 330.0);
    auto pwm = makeOscillator (engineSettings (W::wavetable), 330.0);
    EXPECT_EQ (render (asym, 512, 0.66f, W::asym, 0.4f), render (pwm, 512, 0.66f, W::pwm, 0.4f));
}

TEST (WavetableOscillator, PulseWidthFollowsCharacter)
{
    struct Case
    {
        float character;
        double positiveShare;
    };
    // Vintage keeps 92 % of the basic shape, so the sign of the output is the pulse's.
    for (const auto& c : { Case { 0.0f, 0.1 }, Case { 0.5f, 0.5 }, Case { 1.0f, 0.9 } })
    {
        auto osc = makeOscillator (engineSettings (WavetableOscillator::vintage, WavetableOscillator::pulse, c.character), 100.0);
        const auto out = render (osc, 4800);
        int positive = 0;
        for (float v : out)
            positive += v > 0.0f ? 1 : 0;
        EXPECT_NEAR (positive / 4800.0, c.positiveShare, 0.01) << c.character;
    }

    // Character 0.5: a square of +-0.92 away from the edges.
    auto square = makeOscillator (engineSettings (WavetableOscillator::vintage, WavetableOscillator::pulse, 0.5f), 100.0);
    const auto out = render (square, 480);
    EXPECT_NEAR (out[100], 0.92f, 0.05f);
    EXPECT_NEAR (out[340], -0.92f, 0.05f);
}

TEST (WavetableOscillator, NonFiniteSettingsFallBackToDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto withNan = makeOscillator (engineSettings (WavetableOscillator::hardDigital, WavetableOscillator::saw, nan, nan), 300.0);
    auto reference = makeOscillator (engineSettings (WavetableOscillator::hardDigital, WavetableOscillator::saw, 0.35f, 0.0f), 300.0);
    EXPECT_EQ (render (withNan, 1024), render (reference, 1024));

    // Out-of-range engine and shape are clamped.
    auto clamped = makeOscillator (engineSettings (17, -4), 300.0);
    EXPECT_EQ (clamped.getEngine(), WavetableOscillator::fmOperators);

    // A non-finite phase offset counts as none.
    auto a = makeOscillator (engineSettings (WavetableOscillator::wavetable), 300.0);
    auto b = makeOscillator (engineSettings (WavetableOscillator::wavetable), 300.0);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (a.renderSample (0.2f, std::numeric_limits<double>::infinity(), 0, 0.0f, 0.0f),
                   b.renderSample (0.2f, 0.0, 0, 0.0f, 0.0f));
}

TEST (WavetableOscillator, DriftIsBoundedToTwelveCents)
{
    // Drift 0 gives a steady pitch.
    auto steady = makeOscillator (engineSettings (WavetableOscillator::vintage), 1000.0);
    double previous = steady.getPhase();
    for (int i = 0; i < 48000; ++i)
    {
        steady.renderSample (0.0f, 0.0, 0, 0.0f, 0.0f);
        const double step = steady.getPhase() - previous + (steady.hasWrapped() ? 1.0 : 0.0);
        ASSERT_NEAR (step, 1000.0 / rate, 1.0e-12);
        previous = steady.getPhase();
    }

    // Drift 12: within +-12 cents, and it does move well away from the note.
    auto drifting = makeOscillator (engineSettings (WavetableOscillator::vintage, 0, 0.35f, 12.0f), 1000.0);
    previous = drifting.getPhase();
    double lowest = 1.0e9, highest = 0.0;
    for (int i = 0; i < 48000 * 20; ++i)
    {
        drifting.renderSample (0.0f, 0.0, 0, 0.0f, 0.0f);
        const double step = drifting.getPhase() - previous + (drifting.hasWrapped() ? 1.0 : 0.0);
        previous = drifting.getPhase();
        const double cents = 1200.0 * std::log2 (step * rate / 1000.0);
        lowest = std::min (lowest, cents);
        highest = std::max (highest, cents);
    }
    // The pitch factor is 1 + 12 x ln2 / 1200 x (-1..1), a linear stand-in for
    // 2^(cents / 1200): at most 11.96 cents up and 12.04 down.
    EXPECT_GE (lowest, -12.05);
    EXPECT_LE (highest, 12.0);
    EXPECT_GT (highest - lowest, 12.0);
}

TEST (WavetableOscillator, ResetPhaseWrapsAndWrappedFlagsTheCycle)
{
    auto osc = makeOscillator (engineSettings (WavetableOscillator::wavetable), 12000.0); // 4 samples a cycle
    osc.resetPhase (-0.25);
    EXPECT_DOUBLE_EQ (osc.getPhase(), 0.75);
    osc.resetPhase (2.5);
    EXPECT_DOUBLE_EQ (osc.getPhase(), 0.5);
    osc.resetPhase (-1.0e-20);
    EXPECT_LT (osc.getPhase(), 1.0);

    osc.resetPhase (0.0);
    int wraps = 0;
    for (int i = 0; i < 16; ++i)
    {
        osc.renderSample (0.0f, 0.0, 0, 0.0f, 0.0f);
        wraps += osc.hasWrapped() ? 1 : 0;
    }
    EXPECT_EQ (wraps, 4);
}
} // namespace

namespace
{
TEST (WavetableOscillator, SilentStepsOverARunEndWhereSingleStepsEnd)
{
    // Low and high pitches (no wrap, several wraps, a wrap on the last step)
    // over run lengths up to a whole run and past many cycles.
    for (const double hz : { 1.0, 440.0, 11025.0, 23999.0 })
        for (const int count : { 0, 1, 7, 32, 64, 5000 })
        {
            auto single = makeOscillator (engineSettings (WavetableOscillator::wavetable), hz);
            single.resetPhase (0.9);
            auto run = single;
            for (int i = 0; i < count; ++i)
                single.advanceSilently();
            run.advanceSilently (count);
            EXPECT_EQ (run.getPhase(), single.getPhase()) << hz << " Hz, " << count;
            EXPECT_EQ (run.hasWrapped(), single.hasWrapped()) << hz << " Hz, " << count;
        }
}
} // namespace

namespace
{
TEST (WavetableOscillator, APlainRunIsItsSamplesOneByOne)
{
    // The plain read on one frame and between two (a new position as the run
    // starts), the general path's fallbacks (no bank, a shaped engine, an
    // engine switch's declick), pitches with no wrap, several and one a
    // sample, a quarter cycle a step (its wraps land on the last sample of
    // four and of eight), a phase about to wrap; counts around the four- and
    // eight-sample groups and past the run's stretch of 64, under each kernel
    // kind this CPU has (the AVX2 one runs eight samples a register). Every
    // sample, the phase, the wrap flag and the last output alike, and the next
    // sample after the run too.
    struct Case
    {
        const char* name;
        const WavetableBank* bank;
        int engine;
        float position;
        bool switchEngine;
    };
    const Case cases[] {
        { "one frame", &WavetableBank::getFactoryBank(), WavetableOscillator::wavetable, 0.0f, false },
        { "between frames", &rampBank(), WavetableOscillator::wavetable, 0.37f, false },
        { "first frame, blend 0", &rampBank(), WavetableOscillator::wavetable, 0.0f, false },
        { "last frame", &rampBank(), WavetableOscillator::wavetable, 1.0f, false },
        { "no bank", nullptr, WavetableOscillator::wavetable, 0.0f, false },
        { "shaped engine", nullptr, 1, 0.0f, false },
        { "declick", &rampBank(), WavetableOscillator::wavetable, 0.5f, true },
    };
    const auto startUp = kvane::unisonlanes::activeKernelKind();
    for (const auto kind : { KernelKind::sse2, KernelKind::avx2 })
    {
        if (! kvane::unisonlanes::useKernel (kind))
            continue;
        const std::string kindName = kind == KernelKind::avx2 ? "AVX2: " : "SSE2: ";
        for (const auto& c : cases)
            for (const double hz : { 3.0, 440.0, 11025.0, 12000.0, 23999.0 })
                for (const double start : { 0.0, 0.9999999 })
                    for (const int count : { 0, 1, 3, 4, 5, 7, 8, 9, 16, 17, 63, 64, 65, 200 })
                    {
                        auto single = makeOscillator (engineSettings (c.switchEngine ? 1 : c.engine), hz, c.bank);
                        single.resetPhase (start);
                        render (single, 3, 0.8f); // a selection made elsewhere
                        if (c.switchEngine)
                            single.setEngineSettings (engineSettings (c.engine), {});
                        auto run = single;
                        std::vector<float> ran ((std::size_t) count + 1, 7.0f);
                        run.renderPlainRun (c.position, count, ran.data());
                        const auto label = [&] (int t)
                        { return kindName + c.name + ", " + std::to_string (hz) + " Hz from " + std::to_string (start)
                                 + ", sample " + std::to_string (t) + " of " + std::to_string (count); };
                        for (int t = 0; t < count; ++t)
                            ASSERT_EQ (std::bit_cast<std::uint32_t> (ran[(std::size_t) t]),
                                       std::bit_cast<std::uint32_t> (single.renderSample (c.position, 0.0, 0, 0.0f, 0.0f)))
                                << label (t);
                        EXPECT_EQ (ran[(std::size_t) count], 7.0f) << label (count) << ": written past the run";
                        EXPECT_EQ (run.getPhase(), single.getPhase()) << label (count);
                        EXPECT_EQ (run.hasWrapped(), single.hasWrapped()) << label (count);
                        EXPECT_EQ (std::bit_cast<std::uint32_t> (run.getLastOutput()),
                                   std::bit_cast<std::uint32_t> (single.getLastOutput()))
                            << label (count);
                        EXPECT_EQ (std::bit_cast<std::uint32_t> (run.renderSample (c.position, 0.0, 0, 0.0f, 0.0f)),
                                   std::bit_cast<std::uint32_t> (single.renderSample (c.position, 0.0, 0, 0.0f, 0.0f)))
                            << label (count) << ", the sample after";
                    }
    }
    kvane::unisonlanes::useKernel (startUp);
}
} // namespace

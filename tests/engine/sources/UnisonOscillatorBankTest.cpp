// The unison bank against the copies it stands for: every kernel (scalar,
// SSE2, AVX2 where the processor has it) gives what independent
// WavetableOscillator copies give, bit for bit, and skipping silent copies
// leaves exactly the state rendering them would.

#include "engine/sources/UnisonLanesWide.h"
#include "engine/sources/UnisonOscillatorBank.h"
#include "engine/sources/WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace
{
using kvane::UnisonOscillatorBank;
using kvane::WavetableOscillator;
using kvane::unisonlanes::KernelKind;

constexpr double rate = 96000.0;

std::vector<KernelKind> availableKinds()
{
    std::vector<KernelKind> kinds;
    for (auto kind : { KernelKind::scalar, KernelKind::sse2, KernelKind::avx2 })
        if (kvane::unisonlanes::getKernel (kind) != nullptr)
            kinds.push_back (kind);
    return kinds;
}

// Restores the start-up choice when a test has forced a kernel.
struct KernelScope
{
    ~KernelScope() { kvane::unisonlanes::useKernel (startUp); }
    KernelKind startUp = kvane::unisonlanes::activeKernelKind();
};

std::shared_ptr<const kvane::WavetableBank> fourFrameBank()
{
    kvane::WavetableBank::Frames frames;
    for (int f = 0; f < 4; ++f)
    {
        std::vector<float> frame (2048);
        for (int i = 0; i < 2048; ++i)
        {
            const double x = i / 2048.0;
            frame[(std::size_t) i] = static_cast<float> (std::sin (6.283185307179586 * x * (f + 1)) * (1.0 - 0.2 * f) + 0.3 * f * (2.0 * x - 1.0));
        }
        frames.push_back (frame);
    }
    return kvane::WavetableBank::createFromFrames (frames, "Test");
}

std::uint32_t bitsOf (float v) { return std::bit_cast<std::uint32_t> (v); }

// Copies at spread pitches (some cross mip levels between copies), phase
// offsets now and then out of [0, 1), huge or not a number, a moving position
// and resets as a sync would make them.
TEST (UnisonOscillatorBank, EveryKernelGivesTheCopiesResults)
{
    KernelScope scope;
    const auto bank = fourFrameBank();
    for (auto kind : availableKinds())
        for (int n : { 1, 3, 4, 5, 8 })
            for (bool offsets : { false, true })
            {
                SCOPED_TRACE (std::to_string ((int) kind) + " copies " + std::to_string (n) + (offsets ? " offsets" : ""));
                ASSERT_TRUE (kvane::unisonlanes::useKernel (kind));

                UnisonOscillatorBank lanes;
                std::array<WavetableOscillator, 8> copies;
                lanes.prepare (rate, bank.get());
                for (int c = 0; c < 8; ++c)
                {
                    copies[(std::size_t) c].prepare (rate, bank.get());
                    const double hz = 30.0 * std::pow (2.3, c) + 0.37 * c;
                    lanes.setFrequency (c, hz);
                    copies[(std::size_t) c].setFrequency (hz);
                    lanes.resetPhase (c, 0.11 * c);
                    copies[(std::size_t) c].resetPhase (0.11 * c);
                }

                std::mt19937 random (1234u + (unsigned) n);
                std::uniform_real_distribution<float> offset (-2.5f, 2.5f);
                alignas (32) std::array<float, 8> phaseOffsets {};
                alignas (32) std::array<float, 8> out {};
                float position = 0.0f;
                for (int sample = 0; sample < 3000; ++sample)
                {
                    position = sample < 2500 ? sample / 2500.0f : 0.37f;
                    for (auto& o : phaseOffsets)
                        o = offsets ? offset (random) * (random() % 3 == 0 ? 0.1f : 1.0f) : 0.0f;
                    if (offsets && sample % 97 == 0)
                        phaseOffsets[(std::size_t) (sample / 97) % 8] = std::numeric_limits<float>::quiet_NaN();
                    if (offsets && sample % 131 == 0)
                        phaseOffsets[(std::size_t) (sample / 131) % 8] = 3.0e12f;

                    const unsigned wraps = lanes.render (n, position, offsets ? phaseOffsets.data() : nullptr, 0, 0.0f, 0.0f, out.data());
                    for (int c = 0; c < 8; ++c)
                    {
                        if (c >= n)
                        {
                            ASSERT_EQ (out[(std::size_t) c], 0.0f) << c;
                            continue;
                        }
                        auto& copy = copies[(std::size_t) c];
                        const float expected = copy.renderSample (position, phaseOffsets[(std::size_t) c], 0, 0.0f, 0.0f);
                        ASSERT_EQ (bitsOf (out[(std::size_t) c]), bitsOf (expected)) << "sample " << sample << " copy " << c;
                        ASSERT_EQ ((wraps >> c) & 1u, copy.hasWrapped() ? 1u : 0u) << "sample " << sample << " copy " << c;
                        ASSERT_EQ (lanes.getPhase (c), copy.getPhase()) << "sample " << sample << " copy " << c;
                        if (copy.hasWrapped() && c % 2 == 0)
                        {
                            lanes.resetPhase (c, 0.25);
                            copy.resetPhase (0.25);
                        }
                    }
                }
            }
}

// A bank that skips copies for a while, through warps and a switch to another
// engine (which declicks from the last output a skipped copy would have
// given), stays bit for bit with one that rendered all along.
TEST (UnisonOscillatorBank, SkippingIsExact)
{
    const auto bank = fourFrameBank();
    for (int warp : { 0, 2 })
    {
        SCOPED_TRACE (warp);
        UnisonOscillatorBank rendered, skipped;
        for (auto* b : { &rendered, &skipped })
        {
            b->prepare (rate, bank.get());
            for (int c = 0; c < 8; ++c)
            {
                b->setFrequency (c, 110.0 * (1.0 + 0.013 * c));
                b->resetPhase (c, 0.05 * c);
            }
        }

        alignas (32) std::array<float, 8> a {}, b {};
        const int n = 6;
        for (int sample = 0; sample < 4000; ++sample)
        {
            const float position = 0.2f + sample * 1.0e-4f;
            if (sample == 1500)
            {
                // Pitch and engine change while the copies are skipped.
                for (auto* o : { &rendered, &skipped })
                    o->setFrequency (2, 3000.0);
            }
            if (sample == 3000)
            {
                kvane::OscillatorEngineSettings vintage;
                vintage.engine = WavetableOscillator::vintage;
                for (auto* o : { &rendered, &skipped })
                    o->setEngineSettings (vintage, {});
            }
            const unsigned wrapsA = rendered.render (n, position, nullptr, warp, 0.6f, 0.0f, a.data());
            const bool skip = sample < 3000 && (sample / 700) % 2 == 0;
            ASSERT_EQ (skipped.canSkip (n), sample < 3000);
            const unsigned wrapsB = skip ? skipped.skipSilent (n, position, warp, 0.6f)
                                         : skipped.render (n, position, nullptr, warp, 0.6f, 0.0f, b.data());
            ASSERT_EQ (wrapsA, wrapsB) << sample;
            for (int c = 0; c < n; ++c)
            {
                ASSERT_EQ (rendered.getPhase (c), skipped.getPhase (c)) << sample;
                if (! skip)
                    ASSERT_EQ (bitsOf (a[(std::size_t) c]), bitsOf (b[(std::size_t) c])) << "sample " << sample << " copy " << c;
            }
        }
    }
}
// A run of skipped samples in one call against the same count of single
// skips: the phases, and the last outputs the skipped copies would have given
// (read through the declick of a later switch to another engine), bit for bit.
// Cases: a count that changes from the copies skipped before (the record of
// those is settled first), a warp, pitches that wrap on every sample and
// runs of 0 and 1.
TEST (UnisonOscillatorBank, SkippingARunEqualsSkippingSampleBySample)
{
    const auto bank = fourFrameBank();
    struct Case
    {
        const char* name;
        int skippedBefore; // copies skipped one sample before the run (0: rendered)
        int n;
        int count;
        int warp;
        double frequency;
    };
    const Case cases[] {
        { "after rendering", 0, 8, 37, WavetableOscillator::warpOff, 110.0 },
        { "fewer copies than before", 8, 3, 64, 2, 440.0 },
        { "more copies than before", 2, 7, 16, WavetableOscillator::warpOff, 95.0 },
        { "wrapping every sample", 4, 4, 23, 2, 70000.0 },
        { "a single sample", 5, 5, 1, 2, 1234.5 },
        { "no samples", 6, 2, 0, WavetableOscillator::warpOff, 330.0 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        UnisonOscillatorBank byRun, bySample;
        alignas (32) std::array<float, 8> a {}, b {};
        for (auto* o : { &byRun, &bySample })
        {
            o->prepare (rate, bank.get());
            for (int c = 0; c < 8; ++c)
            {
                o->setFrequency (c, k.frequency * (1.0 + 0.017 * c));
                o->resetPhase (c, 0.11 * c);
            }
            for (int t = 0; t < 9; ++t)
                o->render (8, 0.3f, nullptr, WavetableOscillator::warpOff, 0.0f, 0.0f, a.data());
            if (k.skippedBefore > 0)
                o->skipSilent (k.skippedBefore, 0.45f, 2, 0.3f);
        }

        byRun.skipSilentRun (k.n, k.count, 0.6f, k.warp, 0.7f);
        for (int t = 0; t < k.count; ++t)
            bySample.skipSilent (k.n, 0.6f, k.warp, 0.7f);
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ (byRun.getPhase (c), bySample.getPhase (c)) << "copy " << c;

        kvane::OscillatorEngineSettings vintage;
        vintage.engine = WavetableOscillator::vintage;
        for (auto* o : { &byRun, &bySample })
            o->setEngineSettings (vintage, {});
        for (int t = 0; t < 50; ++t)
        {
            ASSERT_EQ (byRun.render (8, 0.6f, nullptr, WavetableOscillator::warpOff, 0.0f, 0.0f, a.data()),
                       bySample.render (8, 0.6f, nullptr, WavetableOscillator::warpOff, 0.0f, 0.0f, b.data()));
            for (int c = 0; c < 8; ++c)
                ASSERT_EQ (bitsOf (a[(std::size_t) c]), bitsOf (b[(std::size_t) c])) << "sample " << t << " copy " << c;
        }
    }
}

// Silent runs in a row are only counted and taken at once by whatever next
// reads or changes the phases: each such step against skipping sample by
// sample, with a run after it and then rendering.
TEST (UnisonOscillatorBank, CountedSilentRunsAreTakenBeforeWhatFollows)
{
    const auto bank = fourFrameBank();
    // What comes next, and the wraps it reports (0 where it reports none).
    using Step = std::function<unsigned (UnisonOscillatorBank&)>;
    alignas (32) std::array<float, 8 * 8> scratch {};
    const struct
    {
        const char* name;
        Step next;
    } cases[] {
        { "new frequency", [] (UnisonOscillatorBank& o) { return o.setFrequency (2, 2345.0), 0u; } },
        { "phase reset", [] (UnisonOscillatorBank& o) { return o.resetPhase (1, 0.7), 0u; } },
        { "one skipped sample", [] (UnisonOscillatorBank& o) { return o.skipSilent (4, 0.2f, 0, 0.0f); } },
        { "fewer copies skipped", [] (UnisonOscillatorBank& o) { return o.skipSilentRun (2, 3, 0.2f, 2, 0.4f), 0u; } },
        { "a rendered sample", [&scratch] (UnisonOscillatorBank& o) { return o.render (4, 0.4f, nullptr, 0, 0.0f, 0.0f, scratch.data()); } },
        { "a run", [&scratch] (UnisonOscillatorBank& o) { return o.renderRun (4, 0.4f, 0.0f, 8, scratch.data()), 0u; } },
        { "another engine", [] (UnisonOscillatorBank& o)
          {
              kvane::OscillatorEngineSettings vintage;
              vintage.engine = WavetableOscillator::vintage;
              return o.setEngineSettings (vintage, {}), 0u;
          } },
        { "prepared again", [&bank] (UnisonOscillatorBank& o) { return o.prepare (rate, bank.get()), 0u; } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        UnisonOscillatorBank byRun, bySample;
        for (auto* o : { &byRun, &bySample })
        {
            o->prepare (rate, bank.get());
            for (int c = 0; c < 8; ++c)
            {
                o->setFrequency (c, 210.0 * (1.0 + 0.031 * c));
                o->resetPhase (c, 0.13 * c);
            }
            // Copy 3 wraps on the 24th step, the one after the counted runs.
            o->resetPhase (3, 1.0 - 23.5 * o->getCopy (3).getPhaseIncrement());
        }
        byRun.skipSilentRun (4, 16, 0.6f, 2, 0.7f);
        byRun.skipSilentRun (4, 7, 0.6f, 2, 0.7f);
        for (int t = 0; t < 23; ++t)
            bySample.skipSilent (4, 0.6f, 2, 0.7f);
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ (byRun.getPhase (c), bySample.getPhase (c)) << "copy " << c;

        ASSERT_EQ (k.next (byRun), k.next (bySample));
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ (byRun.getPhase (c), bySample.getPhase (c)) << "after, copy " << c;

        byRun.skipSilentRun (4, 5, 0.3f, 0, 0.0f);
        for (int t = 0; t < 5; ++t)
            bySample.skipSilent (4, 0.3f, 0, 0.0f);
        alignas (32) std::array<float, 8> a {}, b {};
        for (int t = 0; t < 40; ++t)
        {
            ASSERT_EQ (byRun.render (6, 0.5f, nullptr, 0, 0.0f, 0.0f, a.data()),
                       bySample.render (6, 0.5f, nullptr, 0, 0.0f, 0.0f, b.data()));
            for (int c = 0; c < 8; ++c)
                ASSERT_EQ (bitsOf (a[(std::size_t) c]), bitsOf (b[(std::size_t) c])) << "sample " << t << " copy " << c;
        }
    }
}

// A held note's silent oscillator skips a minute in runs: the phases then
// stand where stepping every sample puts them (and where the closed form
// start + steps x increment does, up to the steps' rounding), and the bank
// never owes more than a few steps, so whatever reads a phase (the editor's
// live state, every block) does work that does not grow with the minute.
TEST (UnisonOscillatorBank, ALongSilentStretchOwesOnlyAFewSteps)
{
    const auto bank = fourFrameBank();
    constexpr int n = 4;
    constexpr int stretch = static_cast<int> (60 * rate); // a minute of samples at the 2x rate
    const struct
    {
        const char* name;
        int run;   // samples per skipSilentRun call
        double hz; // copy 0's pitch; the others a little higher
    } cases[] {
        { "the voice's runs, middle C", 128, 261.63 },
        { "runs that do not divide the bound, a high note", 1000, 4186.0 },
        { "the whole stretch in one call, a low note", stretch, 32.7 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        UnisonOscillatorBank o;
        o.prepare (rate, bank.get());
        std::array<WavetableOscillator, n> reference;
        std::array<double, n> start {};
        for (int c = 0; c < n; ++c)
        {
            const double hz = k.hz * (1.0 + 0.013 * c);
            start[(std::size_t) c] = 0.05 + 0.21 * c;
            o.setFrequency (c, hz);
            o.resetPhase (c, start[(std::size_t) c]);
            auto& r = reference[(std::size_t) c];
            r.prepare (rate, bank.get());
            r.setFrequency (hz);
            r.resetPhase (start[(std::size_t) c]);
        }

        int mostOwed = 0;
        for (int done = 0; done < stretch; done += k.run)
        {
            o.skipSilentRun (n, std::min (k.run, stretch - done), 0.3f, WavetableOscillator::warpOff, 0.0f);
            mostOwed = std::max (mostOwed, o.getPendingSteps());
        }
        EXPECT_LT (mostOwed, UnisonOscillatorBank::maxPendingSteps);

        for (int c = 0; c < n; ++c)
        {
            auto& r = reference[(std::size_t) c];
            for (int t = 0; t < stretch; ++t)
                r.advanceSilently();
            const double phase = o.getPhase (c);
            EXPECT_EQ (phase, r.getPhase()) << "copy " << c;
            const double cycles = start[(std::size_t) c] + stretch * r.getPhaseIncrement();
            const double apart = std::abs (phase - (cycles - std::floor (cycles)));
            EXPECT_LT (std::min (apart, 1.0 - apart), 1.0e-8) << "copy " << c;
        }
    }
}

// Runs of samples against the single-sample reference read, on the lane
// state itself so every awkward phase and increment can be set: each kernel
// kind, every copy count, runs short and long (across the kernels' inner
// stretches), wraps inside the run, sums landing exactly on a whole cycle,
// steps near half a cycle, and increments no
// fast run handles (one cycle or more, infinite), which must fall back and
// still give the same samples and state.
TEST (UnisonOscillatorBank, RunKernelsGiveTheSingleSampleResults)
{
    using kvane::unisonlanes::CopyLanes;
    using kvane::unisonlanes::FramePair;
    const auto bank = fourFrameBank();
    constexpr double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        double phase[8];
        double increment[8];
        float position; // 0.5 blends two frames; 1.0 reads one frame alone
    };
    const Case cases[] {
        { "wrapping", { 0.999, 1.0 - 1.0e-12, 0.97, 0.5, 0.9999999, 0.0, 0.75, 0.99 },
          { 0.013, 1.0e-4, 0.31, 0.0071, 2.0e-7, 0.049, 0.123, 0.0021 }, 0.5f },
        { "near half", { 0.2, 0.7, 0.4999, 0.5, 0.0, 0.9, 0.31, 0.6 },
          { 0.5, 0.5 - 1.0e-13, 0.49999, 0.5 + 1.0e-13, 0.4999999999, 0.5000001, 0.47, 0.5 }, 1.0f },
        { "landing on whole cycles", { 0.0, 0.5, 0.75, 0.25, 0.0, 0.875, 0.5, 0.0 },
          { 0.5, 0.5, 0.25, 0.25, 0.125, 0.125, 0.0625, 0.5 }, 0.25f },
        { "still and tiny", { 0.0, 0.25, 0.5, 1.0e-300, 0.125, 0.0, 0.3, 0.9 },
          { 0.0, 5.0e-324, 1.0e-300, 0.0, 1.0e-9, 0.0, 3.0e-17, 0.0 }, 0.37f },
        { "whole cycles and more", { 0.1, 0.6, 0.3, 0.8, 0.45, 0.05, 0.95, 0.5 },
          { 0.37, 1.0, 1.5, 0.2, 12.25, 0.001, 0.6, 0.99 }, 0.5f },
        { "huge and infinite", { 0.3, 0.1, 0.6, 0.2, 0.9, 0.0, 0.4, 0.7 },
          { 1.0e12, 0.02, inf, 0.3, 3.0e9, 0.011, 0.5, 0.8 }, 0.81f },
        // A sum that only rounding carries onto the wrap (the largest phase
        // below 1 plus half its spacing ties to 1), next to copies that wrap
        // on the first, second, seventh, eighth and ninth step of a run.
        { "rounded onto the wrap", { 1.0 - 0x1.0p-53, 0.75, 1.0 - 0x1.0p-53, 0.995, 0.93, 0.9125, 0.9, 0.5 },
          { 0x1.0p-54, 0.25, 0x1.0p-53, 0.0025, 0.01, 0.0125, 0.0125, 0.0 }, 0.0f },
        // Sums that tie (half a spacing over), so rounding to even makes the
        // steps alternate, and phases crossing into the next binade (a new
        // spacing) partway through a run.
        { "ties and binades", { 0.6, 0.7, 0.6 + 0x1.0p-53, 0.2499999, 0.4999999, 0.12499, 0.75, 0.0 },
          { 1.5 * 0x1.0p-53, 0.5 * 0x1.0p-53, 2.5 * 0x1.0p-53, 1.0e-8, 3.0e-9, 1.1e-6, 0.5 * 0x1.0p-52, 1.0e-300 }, 0.4f },
        { "quiet then wrapping", { 0.9, 0.99, 0.0, 0.5, 0.999, 0.9875, 0.3, 0.7 },
          { 0.0125, 0.0005, 0.4999, 0.25, 1.0e-5, 0.0015625, 0.07, 0.035 }, 0.62f },
        // One copy alone out of the fast runs' range, in the upper four: a
        // step of more than a cycle, a phase below zero, and a phase of -0
        // (which may take the slower path, but to the same samples).
        { "a whole cycle and more in copy 4 alone", { 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8 },
          { 0.01, 0.02, 0.03, 0.04, 1.25, 0.05, 0.06, 0.07 }, 0.5f },
        { "a phase below zero in copy 6 alone", { 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, -0.25, 0.8 },
          { 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08 }, 0.5f },
        { "a phase of -0 in copy 7", { 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, -0.0 },
          { 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08 }, 0.5f },
    };

    const auto lanesOf = [&bank] (const Case& k, FramePair& frames)
    {
        CopyLanes lanes;
        for (int c = 0; c < 8; ++c)
        {
            lanes.phase[c] = k.phase[c];
            lanes.increment[c] = k.increment[c];
            lanes.levelOffset[c] = (c * 3 % kvane::WavetableBank::numMipLevels) * kvane::WavetableBank::tableStride;
            lanes.lastOutput[c] = 0.25f * (float) c;
        }
        int frameA = 0, frameB = 0;
        WavetableOscillator::framesAround (bank->getNumFrames(), k.position, frameA, frameB, frames.blend);
        frames.tables = bank->getTable (0, 0);
        frames.offsetA = frameA * kvane::WavetableBank::floatsPerFrame;
        frames.offsetB = frameB * kvane::WavetableBank::floatsPerFrame;
        return lanes;
    };

    // Every run length a control interval can give, and a long one.
    std::vector<int> counts;
    for (int count = 0; count <= 33; ++count)
        counts.push_back (count);
    counts.push_back (150);

    // Each kind's run kernel, and the AVX-512 runs where the processor has them.
    std::vector<std::pair<std::string, kvane::unisonlanes::RunKernel>> kernels;
    for (auto kind : availableKinds())
        kernels.emplace_back ("kind " + std::to_string ((int) kind), kvane::unisonlanes::getRunKernel (kind));
    if (const auto wide = kvane::unisonlanes::getWideRunKernel())
        kernels.emplace_back ("AVX-512", wide);

    for (const auto& [kernelName, kernel] : kernels)
        for (const auto& k : cases)
            for (int n = 1; n <= 8; ++n)
                for (int count : counts)
                {
                    SCOPED_TRACE (std::string (k.name) + " " + kernelName + " copies " + std::to_string (n)
                                  + " run " + std::to_string (count));
                    FramePair frames;
                    CopyLanes run = lanesOf (k, frames);
                    CopyLanes reference = run;

                    // Two runs in a row: the state a run leaves is the next one's start.
                    for (int r = 0; r < 2; ++r)
                    {
                        std::vector<float> got ((std::size_t) (count * 8), -1.0f);
                        kernel (run, n, frames, count, got.data());
                        for (int t = 0; t < count; ++t)
                        {
                            alignas (32) std::array<float, 8> expected {};
                            kvane::unisonlanes::renderScalar (reference, n, frames, nullptr, expected.data());
                            for (int c = 0; c < 8; ++c)
                                ASSERT_EQ (bitsOf (got[(std::size_t) (t * 8 + c)]), bitsOf (expected[(std::size_t) c]))
                                    << "run " << r << " sample " << t << " copy " << c;
                        }
                        for (int c = 0; c < 8; ++c)
                        {
                            ASSERT_EQ (std::bit_cast<std::uint64_t> (run.phase[c]), std::bit_cast<std::uint64_t> (reference.phase[c]))
                                << "run " << r << " copy " << c;
                            ASSERT_EQ (bitsOf (run.lastOutput[c]), bitsOf (reference.lastOutput[c])) << "run " << r << " copy " << c;
                        }
                    }
                }
}

// The bank's run against render() sample by sample, through all it can meet
// between runs: plain copies at moving positions and pitches (mip levels
// change), samples rendered with a warp, copies skipped while silent, a switch
// to the FM engine (runs go sample by sample, with an FM index change) and
// back (the declick dies away inside a run, which then finishes in the kernel).
TEST (UnisonOscillatorBank, RunsEqualRenderingSampleBySample)
{
    KernelScope scope;
    const auto bank = fourFrameBank();
    const int runLengths[] { 16, 1, 7, 32, 3, 64, 16 };
    for (auto kind : availableKinds())
        for (int n = 1; n <= 8; ++n)
        {
            SCOPED_TRACE ("kind " + std::to_string ((int) kind) + " copies " + std::to_string (n));
            ASSERT_TRUE (kvane::unisonlanes::useKernel (kind));

            // A low rate, so the engine-switch declick dies away within the test.
            UnisonOscillatorBank byRun, bySample;
            for (auto* b : { &byRun, &bySample })
            {
                b->prepare (4000.0, bank.get());
                for (int c = 0; c < 8; ++c)
                {
                    b->setFrequency (c, 97.0 * (1.0 + 0.021 * c));
                    b->resetPhase (c, 0.13 * c);
                }
            }

            std::vector<float> a (64 * 8), b (64 * 8);
            alignas (32) std::array<float, 8> one {};
            for (int step = 0; step < 130; ++step)
            {
                const int count = runLengths[step % 7];
                const float position = 0.1f + 0.0065f * (float) step;
                const float fmIndex = step % 3 == 0 ? 0.2f : 0.0f;
                const int phase = step / 10; // what happens between the runs changes every ten steps

                if (phase == 1 && step % 2 == 0)
                    for (auto* o : { &byRun, &bySample })
                        o->setFrequency (step % n, 20.0 * (1 + step)); // crosses mip levels
                if (phase == 2)
                {
                    alignas (32) std::array<float, 8> other {};
                    const unsigned wraps = byRun.render (n, position, nullptr, WavetableOscillator::bendMinus, 0.4f, 0.0f, one.data());
                    ASSERT_EQ (wraps, bySample.render (n, position, nullptr, WavetableOscillator::bendMinus, 0.4f, 0.0f, other.data()));
                }
                if (phase == 3 && step % 2 == 1)
                    for (auto* o : { &byRun, &bySample })
                        for (int s = 0; s < 5; ++s)
                            o->skipSilent (n, position, s % 2 == 0 ? 2 : 0, 0.5f);
                if (step == 40 || step == 50)
                {
                    kvane::OscillatorEngineSettings settings;
                    settings.engine = step == 40 ? WavetableOscillator::fmOperators : WavetableOscillator::wavetable;
                    for (auto* o : { &byRun, &bySample })
                        o->setEngineSettings (settings, {});
                }

                std::fill (a.begin(), a.end(), -1.0f);
                std::fill (b.begin(), b.end(), -1.0f);
                byRun.renderRun (n, position, fmIndex, count, a.data());
                for (int t = 0; t < count; ++t)
                    bySample.render (n, position, nullptr, WavetableOscillator::warpOff, 0.0f, fmIndex, b.data() + t * 8);
                for (int i = 0; i < count * 8; ++i)
                    ASSERT_EQ (bitsOf (a[(std::size_t) i]), bitsOf (b[(std::size_t) i])) << "step " << step << " sample " << i / 8 << " copy " << i % 8;
                for (int c = 0; c < n; ++c)
                    ASSERT_EQ (byRun.getPhase (c), bySample.getPhase (c)) << "step " << step << " copy " << c;
            }
            // The declick died away, so the last runs took the kernel again.
            EXPECT_TRUE (byRun.canSkip (n));
        }
}
} // namespace

namespace
{
// The reference: one addition per step, wrapped at 1.
double stepOneByOne (double& phase, double increment, int count)
{
    double before = phase;
    for (int t = 0; t < count; ++t)
    {
        before = phase;
        double next = phase + increment;
        if (next >= 1.0)
            next = kvane::oscmath::wrapUnit (next);
        phase = next;
    }
    return before;
}

std::uint64_t bitsOfDouble (double x) { return std::bit_cast<std::uint64_t> (x); }

// A silent phase's jumps against its steps one at a time: phases and
// increments that cross powers of two, land on one or wrap within the run,
// increments halfway between two grid points of a binade the phase crosses,
// increments too small or too large to jump, and phases or increments no
// jump may take (negative, at 1, infinite, NaN); then random ones.
TEST (UnisonOscillatorBank, APhasesJumpsMatchItsSteps)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double phase, increment;
        int count;
    };
    const Case cases[] {
        { "a low note for a whole cycle and more", 0.013, 110.0 / rate, 2000 },
        { "starting at 0", 0.0, 440.0 / rate, 500 },
        { "just below a power of two", 0.5 - 0x1p-50, 0.003, 100 },
        { "landing exactly on 0.5", 0.5 - 16 * 0x1p-20, 0x1p-20, 40 },
        { "landing exactly on 1", 1.0 - 64 * 0x1p-12, 0x1p-12, 100 },
        { "halfway between grid points above 0.5", 0.6, (12345.0 + 0.5) * 0x1p-53, 300 },
        { "halfway between grid points above 0.25", 0.26, (98765.0 + 0.5) * 0x1p-54, 300 },
        { "increment below the jump range", 0.3, 0x1p-45, 64 },
        { "increment of a quarter cycle and more", 0.1, 0.3, 64 },
        { "an increment that is not below the binade", 0.01, 0.2, 64 },
        { "a single step", 0.7, 0.01, 1 },
        { "negative phase", -0.25, 0.001, 64 },
        { "phase at 1", 1.0, 0.001, 64 },
        { "negative increment", 0.5, -0.001, 64 },
        { "infinite increment", 0.5, inf, 8 },
        { "NaN increment", 0.5, nan, 8 },
        { "NaN phase", nan, 0.01, 8 },
        { "subnormal increment", 0.5, 4.9e-324, 16 },
    };
    const auto expectSame = [] (double phase, double increment, int count)
    {
        double stepped = phase, jumped = phase;
        const double beforeStepped = stepOneByOne (stepped, increment, count);
        const double beforeJumped = kvane::unisonlanes::stepPhase (jumped, increment, count);
        ASSERT_EQ (bitsOfDouble (jumped), bitsOfDouble (stepped)) << phase << " + " << increment << " x " << count;
        ASSERT_EQ (bitsOfDouble (beforeJumped), bitsOfDouble (beforeStepped)) << phase << " + " << increment << " x " << count;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int count : { 1, 2, 3, 31, 64, c.count })
            expectSame (c.phase, c.increment, count);
    }

    std::mt19937_64 random (23);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (int i = 0; i < 20000; ++i)
    {
        const double phase = unit (random);
        // Increments from a near-standstill to a quarter cycle, spread over
        // the binades.
        const double increment = std::exp2 (-2.0 - 36.0 * unit (random)) * (1.0 + unit (random));
        expectSame (phase, increment, 1 + (int) (random() % 700));
    }
}
} // namespace

namespace
{
// Flush-to-zero and denormals-are-zero on x86 while it lives, when asked.
struct FlushScope
{
    explicit FlushScope (bool on) noexcept
    {
#if defined(__SSE2__) || defined(_M_X64)
        if (on)
            _mm_setcsr (saved | 0x8040u);
#else
        (void) on;
#endif
    }
    ~FlushScope()
    {
#if defined(__SSE2__) || defined(_M_X64)
        _mm_setcsr (saved);
#endif
    }
#if defined(__SSE2__) || defined(_M_X64)
    unsigned saved = _mm_getcsr();
#endif
};

// A position on a frame (blend 0) lets the bank read frame A alone where the
// bank's samples allow it; copies reading both frames must still agree bit for
// bit, for every kernel, in runs and sample by sample, at each frame and
// between them, with copies spread over mip levels.
TEST (UnisonOscillatorBank, APositionOnAFrameReadsAsBothFrames)
{
    KernelScope scope;
    const auto bank = fourFrameBank();
    ASSERT_TRUE (bank->readsOneFrameAtBlendZero());
    ASSERT_TRUE (kvane::WavetableBank::getFactoryBank().readsOneFrameAtBlendZero());

    const float positions[] { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f, 0.5f, 0.0f };
    for (bool flush : { false, true })
        for (auto kind : availableKinds())
            for (int n : { 1, 2, 3, 4, 6, 8 })
            {
                SCOPED_TRACE ("kind " + std::to_string ((int) kind) + " copies " + std::to_string (n) + (flush ? " flushing denormals" : ""));
                ASSERT_TRUE (kvane::unisonlanes::useKernel (kind));
                // As the audio thread runs: flush-to-zero and denormals-are-zero.
                const FlushScope flushing (flush);

                UnisonOscillatorBank lanes;
                std::array<WavetableOscillator, 8> copies;
                lanes.prepare (rate, bank.get());
                for (int c = 0; c < 8; ++c)
                {
                    copies[(std::size_t) c].prepare (rate, bank.get());
                    const double hz = 40.0 * std::pow (1.9, c) + 0.53 * c;
                    lanes.setFrequency (c, hz);
                    copies[(std::size_t) c].setFrequency (hz);
                    lanes.resetPhase (c, 0.07 * c);
                    copies[(std::size_t) c].resetPhase (0.07 * c);
                }

                std::vector<float> run (40 * 8);
                alignas (32) std::array<float, 8> one {};
                for (float position : positions)
                    for (int pass = 0; pass < 3; ++pass)
                    {
                        SCOPED_TRACE ("position " + std::to_string (position) + " pass " + std::to_string (pass));
                        const int count = pass == 1 ? 1 : 37;
                        if (pass == 2)
                        {
                            lanes.render (n, position, nullptr, WavetableOscillator::warpOff, 0.0f, 0.0f, one.data());
                            for (int c = 0; c < n; ++c)
                                ASSERT_EQ (bitsOf (one[(std::size_t) c]), bitsOf (copies[(std::size_t) c].renderSample (position, 0.0, 0, 0.0f, 0.0f)))
                                    << "copy " << c;
                        }
                        lanes.renderRun (n, position, 0.0f, count, run.data());
                        for (int t = 0; t < count; ++t)
                            for (int c = 0; c < n; ++c)
                                ASSERT_EQ (bitsOf (run[(std::size_t) (t * 8 + c)]),
                                           bitsOf (copies[(std::size_t) c].renderSample (position, 0.0, 0, 0.0f, 0.0f)))
                                    << "sample " << t << " copy " << c;
                    }
            }
}

// Which samples let a read at blend 0 leave frame B out: +0 or a magnitude
// in [2^-100, 2^100) (a -0 in frame A read at blend 0 against a positive frame
// B gives +0, not the -0 of frame A alone; with denormals taken as zero a
// negative subnormal is such a -0).
TEST (UnisonOscillatorBank, SamplesThatLetBlendZeroReadOneFrame)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        float odd;
        bool allowed;
    } cases[] {
        { "+0", 0.0f, true },
        { "-0", -0.0f, false },
        { "a subnormal below zero", -std::numeric_limits<float>::denorm_min(), false },
        { "a subnormal above zero", std::numeric_limits<float>::denorm_min(), false },
        { "-2^-100", -0x1p-100f, true },
        { "just below 2^-100", std::nextafter (0x1p-100f, 0.0f), false },
        { "just below 2^100", std::nextafter (0x1p100f, 0.0f), true },
        { "2^100", 0x1p100f, false },
        { "-2^101", -0x1p101f, false },
        { "infinity", inf, false },
        { "minus infinity", -inf, false },
        { "NaN", std::numeric_limits<float>::quiet_NaN(), false },
    };
    for (const auto& k : cases)
        for (std::size_t at : { std::size_t { 0 }, std::size_t { 6 } })
        {
            std::vector<float> samples { 0.5f, -0.25f, 1.0f, -1.0f, 0.0f, 1.0e-30f, -3.0f };
            samples[at] = k.odd;
            EXPECT_EQ (kvane::WavetableBank::samplesAllowOneFrameAtBlendZero (samples.data(), samples.size()), k.allowed)
                << k.name << " at " << at;
        }
    EXPECT_TRUE (kvane::WavetableBank::samplesAllowOneFrameAtBlendZero (nullptr, 0));
}
} // namespace

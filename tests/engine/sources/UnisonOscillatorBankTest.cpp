// The unison bank against the copies it stands for: every kernel (scalar,
// SSE2, AVX2 where the processor has it) gives what independent
// WavetableOscillator copies give, bit for bit, and skipping silent copies
// leaves exactly the state rendering them would.

#include "engine/sources/UnisonOscillatorBank.h"
#include "engine/sources/WavetableBank.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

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
} // namespace

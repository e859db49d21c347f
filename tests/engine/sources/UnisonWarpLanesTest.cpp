// The unison bank with a phase warp against the copies it stands for: every
// warp kernel (scalar, AVX2 where the processor has it) gives what
// independent WavetableOscillator copies give with the same warp, bit for bit.

#include "engine/sources/UnisonOscillatorBank.h"
#include "engine/sources/UnisonWarpLanes.h"
#include "engine/sources/WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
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

struct KernelScope
{
    ~KernelScope() { kvane::unisonlanes::useKernel (startUp); }
    KernelKind startUp = kvane::unisonlanes::activeKernelKind();
};

std::vector<KernelKind> availableKinds()
{
    std::vector<KernelKind> kinds;
    for (auto kind : { KernelKind::scalar, KernelKind::sse2, KernelKind::avx2 })
        if (kvane::unisonlanes::getWarpKernel (kind) != nullptr && kvane::unisonlanes::getKernel (kind) != nullptr)
            kinds.push_back (kind);
    return kinds;
}

std::shared_ptr<const kvane::WavetableBank> threeFrameBank()
{
    kvane::WavetableBank::Frames frames;
    for (int f = 0; f < 3; ++f)
    {
        std::vector<float> frame (2048);
        for (int i = 0; i < 2048; ++i)
        {
            const double x = i / 2048.0;
            frame[(std::size_t) i] = static_cast<float> (std::sin (6.283185307179586 * x * (2 * f + 1)) * (1.0 - 0.25 * f)
                                                         + 0.4 * f * (2.0 * x - 1.0));
        }
        frames.push_back (frame);
    }
    return kvane::WavetableBank::createFromFrames (frames, "Warp test");
}

std::uint32_t bitsOf (float v) { return std::bit_cast<std::uint32_t> (v); }

struct WarpCase
{
    const char* name;
    int mode;
};
const WarpCase warpCases[] {
    { "bend +", WavetableOscillator::bendPlus }, { "bend -", WavetableOscillator::bendMinus },
    { "asym", WavetableOscillator::asym },       { "pwm", WavetableOscillator::pwm },
    { "fold", WavetableOscillator::fold },       { "unknown mode", 9 },
};
// 0 and a NaN leave the phase as it is (but for the wrap a set mode makes);
// the rest bend it, 1 the furthest; 1.7 is taken as 1.
const float warpAmounts[] { 0.0f, 0.34f, 0.5f, 1.0f, 1.7f, std::numeric_limits<float>::quiet_NaN() };

// Copies at spread pitches (mip levels differ between copies), a moving
// position, phase offsets now and then out of [0, 1), huge or not a number,
// and phases restarted at 0 with a tiny negative offset (a phase of exactly 1
// to warp), for every mode, amount and copy count.
TEST (UnisonWarpLanes, EveryWarpKernelGivesTheCopiesResults)
{
    KernelScope scope;
    const auto bank = threeFrameBank();
    for (auto kind : availableKinds())
        for (const auto& warp : warpCases)
            for (float amount : warpAmounts)
                for (bool offsets : { false, true })
                    for (int n = 1; n <= 8; ++n)
                    {
                        SCOPED_TRACE (std::string (warp.name) + " amount " + std::to_string (amount) + " kind "
                                      + std::to_string ((int) kind) + " copies " + std::to_string (n)
                                      + (offsets ? " offsets" : ""));
                        ASSERT_TRUE (kvane::unisonlanes::useKernel (kind));

                        UnisonOscillatorBank lanes;
                        std::array<WavetableOscillator, 8> copies;
                        lanes.prepare (rate, bank.get());
                        for (int c = 0; c < 8; ++c)
                        {
                            copies[(std::size_t) c].prepare (rate, bank.get());
                            const double hz = 40.0 * std::pow (2.1, c) + 0.31 * c;
                            lanes.setFrequency (c, hz);
                            copies[(std::size_t) c].setFrequency (hz);
                            lanes.resetPhase (c, 0.13 * c);
                            copies[(std::size_t) c].resetPhase (0.13 * c);
                        }

                        std::mt19937 random (77u + (unsigned) n);
                        std::uniform_real_distribution<float> offset (-2.5f, 2.5f);
                        alignas (32) std::array<float, 8> phaseOffsets {};
                        alignas (32) std::array<float, 8> out {};
                        for (int sample = 0; sample < 400; ++sample)
                        {
                            const float position = sample < 300 ? sample / 300.0f : 0.5f;
                            const bool restart = sample % 113 == 0;
                            for (auto& o : phaseOffsets)
                                o = ! offsets ? 0.0f : restart ? -1.0e-20f : offset (random) * (random() % 3 == 0 ? 0.1f : 1.0f);
                            if (offsets && sample % 47 == 5)
                                phaseOffsets[(std::size_t) (sample / 47) % 8] = std::numeric_limits<float>::quiet_NaN();
                            if (offsets && sample % 61 == 7)
                                phaseOffsets[(std::size_t) (sample / 61) % 8] = 3.0e12f;
                            if (restart)
                                for (int c = 0; c < 8; ++c)
                                {
                                    lanes.resetPhase (c, 0.0);
                                    copies[(std::size_t) c].resetPhase (0.0);
                                }

                            const unsigned wraps = lanes.render (n, position, offsets ? phaseOffsets.data() : nullptr, warp.mode,
                                                                 amount, 0.0f, out.data());
                            for (int c = 0; c < 8; ++c)
                            {
                                if (c >= n)
                                {
                                    ASSERT_EQ (bitsOf (out[(std::size_t) c]), 0u) << c;
                                    continue;
                                }
                                auto& copy = copies[(std::size_t) c];
                                const float expected = copy.renderSample (position, phaseOffsets[(std::size_t) c], warp.mode, amount, 0.0f);
                                ASSERT_EQ (bitsOf (out[(std::size_t) c]), bitsOf (expected)) << "sample " << sample << " copy " << c;
                                ASSERT_EQ ((wraps >> c) & 1u, copy.hasWrapped() ? 1u : 0u) << "sample " << sample << " copy " << c;
                                ASSERT_EQ (lanes.getPhase (c), copy.getPhase()) << "sample " << sample << " copy " << c;
                            }
                        }
                    }
}
// renderWarpRun against render sample by sample, runs of many lengths in a
// row: positions and warp amounts held or moving (through 0, where the warp
// leaves the phase alone), and a switch away from the FM engine just before,
// whose declick dies away partway through a run.
TEST (UnisonWarpLanes, WarpRunsEqualRenderingSampleBySample)
{
    KernelScope scope;
    const auto bank = threeFrameBank();
    struct RunCase
    {
        const char* name;
        int mode;
        bool positionsMove, amountsMove, fromFm;
    };
    const RunCase cases[] {
        { "pwm held", WavetableOscillator::pwm, false, false, false },
        { "fold, positions moving", WavetableOscillator::fold, true, false, false },
        { "asym, amounts moving", WavetableOscillator::asym, false, true, false },
        { "bend +, both moving", WavetableOscillator::bendPlus, true, true, false },
        { "bend -, after leaving FM", WavetableOscillator::bendMinus, false, true, true },
        { "off, both moving", WavetableOscillator::warpOff, true, true, false },
    };
    const int lengths[] { 1, 7, 64, 3, 250, 16 };
    for (auto kind : availableKinds())
        for (const auto& k : cases)
            for (int n : { 1, 3, 5, 8 })
            {
                SCOPED_TRACE (std::string (k.name) + " kind " + std::to_string ((int) kind) + " copies " + std::to_string (n));
                ASSERT_TRUE (kvane::unisonlanes::useKernel (kind));
                UnisonOscillatorBank byRun, bySample;
                for (auto* o : { &byRun, &bySample })
                {
                    o->prepare (rate, bank.get());
                    for (int c = 0; c < 8; ++c)
                    {
                        o->setFrequency (c, 55.0 * (c + 1) + 0.7 * c);
                        o->resetPhase (c, 0.09 * c);
                    }
                    if (k.fromFm)
                    {
                        kvane::OscillatorEngineSettings fm;
                        fm.engine = WavetableOscillator::fmOperators;
                        o->setEngineSettings (fm, {});
                        o->startNote (true);
                        alignas (32) std::array<float, 8> scratch {};
                        for (int t = 0; t < 40; ++t)
                            o->render (n, 0.3f, nullptr, k.mode, 0.5f, 0.0f, scratch.data());
                        o->setEngineSettings ({}, {});
                    }
                }

                int start = 0;
                for (int count : lengths)
                {
                    std::vector<float> positions ((std::size_t) count), amounts ((std::size_t) count);
                    for (int t = 0; t < count; ++t)
                    {
                        const int at = start + t;
                        positions[(std::size_t) t] = k.positionsMove ? 0.5f + 0.5f * std::sin (at * 0.01f) : 0.4f;
                        amounts[(std::size_t) t] = k.amountsMove ? std::max (0.0f, std::sin (at * 0.02f)) : 0.6f;
                    }
                    std::vector<float> got ((std::size_t) count * 8, -1.0f), expected ((std::size_t) count * 8, -1.0f);
                    byRun.renderWarpRun (n, positions[0], k.positionsMove ? positions.data() : nullptr, k.mode, amounts[0],
                                         k.amountsMove ? amounts.data() : nullptr, 0.0f, count, got.data());
                    for (int t = 0; t < count; ++t)
                        bySample.render (n, positions[(std::size_t) t], nullptr, k.mode, amounts[(std::size_t) t], 0.0f,
                                         expected.data() + t * 8);
                    for (std::size_t i = 0; i < got.size(); ++i)
                        ASSERT_EQ (bitsOf (got[i]), bitsOf (expected[i])) << "sample " << start + (int) i / 8 << " copy " << i % 8;
                    for (int c = 0; c < n; ++c)
                        ASSERT_EQ (byRun.getPhase (c), bySample.getPhase (c)) << "copy " << c;
                    start += count;
                }
            }
}
} // namespace

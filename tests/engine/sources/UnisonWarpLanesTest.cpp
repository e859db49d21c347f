// The unison bank with a phase warp against the copies it stands for: every
// warp kernel (scalar, AVX2 where the processor has it) gives what
// independent WavetableOscillator copies give with the same warp, bit for bit.

#include "engine/sources/UnisonOscillatorBank.h"
#include "engine/sources/UnisonRampLanes.h"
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
            for (int n : { 1, 2, 3, 4, 5, 8 })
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
// A warp ramp of every kind, plain and phase-modulated, against its kind's
// warp kernel sample by sample (which the test above holds to the copies'
// own results):
// the samples, the rows' zeros beyond the copies, the phases and last outputs,
// and the copies beyond n left alone. Knees and fold gains move per sample up
// to their ends (an amount of 1 bends furthest), frames move with B now on A,
// now not, and copies start just below 1 with steps that wrap within a few
// samples; copies in quarter steps fold at 1 (phases of a quarter and three
// quarters folding onto 1, which wraps to 0); one case starts a copy outside
// [0, 1), which the ramp hands to the warp kernel. Modulated, the offsets are
// wild now and then (which sends one or two copies' ramps to the lanes two
// samples a register) or tame throughout (which they take across samples).
TEST (UnisonWarpLanes, AWarpRampGivesWhatTheWarpKernelGivesSampleBySample)
{
    namespace lanes = kvane::unisonlanes;
    const auto bank = threeFrameBank();
    struct RampCase
    {
        const char* name;
        int mode;
        int count;
        float amountFrom, amountTo;
        double increment; // of copy 0; the others a little faster
        double phase7;    // copy 7's phase (outside [0, 1) takes the fallback)
        bool quarters = false; // every copy at a multiple of a quarter, stepping by a quarter
    };
    const RampCase cases[] {
        { "pwm, one sample", WavetableOscillator::pwm, 1, 0.34f, 0.34f, 0.01, 0.5 },
        { "pwm, amount moving to the end", WavetableOscillator::pwm, 64, 0.2f, 1.0f, 0.013, 0.999 },
        { "asym, fast copies", WavetableOscillator::asym, 23, 0.9f, 0.4f, 0.31, 0.2 },
        { "fold, amount moving to the end", WavetableOscillator::fold, 61, 0.0001f, 1.0f, 0.0071, 0.7 },
        { "fold, fast copies, odd length", WavetableOscillator::fold, 9, 0.66f, 0.67f, 0.43, 0.99999 },
        { "straight: amount at the floor", WavetableOscillator::pwm, 17, 0.0f, 0.0f, 0.05, 0.1 },
        { "pwm, a copy outside the cycle", WavetableOscillator::pwm, 30, 0.5f, 0.6f, 0.02, 1.25 },
        { "fold onto 1", WavetableOscillator::fold, 12, 1.0f, 1.0f, 0.25, 0.75, true },
    };
    for (auto kind : { KernelKind::scalar, KernelKind::sse2, KernelKind::avx2 })
    {
        const auto rampKernel = lanes::getWarpRampKernel (kind);
        const auto modulatedKernel = lanes::getModulatedWarpKernel (kind);
        const auto warpKernel = lanes::getWarpKernel (kind);
        if (rampKernel == nullptr || modulatedKernel == nullptr)
            continue;
        for (const auto& rc : cases)
            for (int modulation : { 0, 1, 2 })
                for (int n = 0; n <= lanes::maxLanes; ++n)
                {
                    const bool modulated = modulation > 0, tame = modulation == 2;
                    SCOPED_TRACE (std::string (rc.name) + ", kernel " + std::to_string ((int) kind) + ", copies " + std::to_string (n)
                                  + (modulated ? tame ? ", modulated, tame" : ", modulated" : ""));
                    std::vector<float> amounts ((std::size_t) rc.count);
                    lanes::FrameRamp frames {};
                    frames.tables = bank->getTable (0, 0);
                    for (int t = 0; t < rc.count; ++t)
                    {
                        const float along = rc.count > 1 ? (float) t / (float) (rc.count - 1) : 0.0f;
                        amounts[(std::size_t) t] = rc.amountFrom + (rc.amountTo - rc.amountFrom) * along;
                        const int a = t % 3 == 0 ? 2 : t % 2;
                        frames.offsetA[t] = a * kvane::WavetableBank::floatsPerFrame;
                        frames.offsetB[t] = (t % 4 == 1 ? a : std::min (a + 1, 2)) * kvane::WavetableBank::floatsPerFrame;
                        frames.blend[t] = frames.offsetB[t] == frames.offsetA[t] ? 0.0f : 0.37f * along;
                    }
                    lanes::WarpRamp warps;
                    ASSERT_TRUE (lanes::fillWarpRamp (warps, rc.mode, 0.0f, amounts.data(), rc.count));
                    // Offsets that push phases past both ends, now and then a
                    // tiny one below a phase of 0, a NaN or one beyond the vector
                    // wrap's reach.
                    std::vector<float> offsets ((std::size_t) rc.count * lanes::maxLanes, 0.0f);
                    if (modulated)
                        for (std::size_t i = 0; i < offsets.size(); ++i)
                            offsets[i] = i % 37 == 5 && ! tame ? std::numeric_limits<float>::quiet_NaN()
                                       : i % 53 == 9 && ! tame ? 3.0e12f
                                       : i % 11 == 2 ? -1.0e-20f
                                                     : 0.7f * std::sin (0.37f * (float) i);

                    lanes::CopyLanes reference;
                    for (int c = 0; c < lanes::maxLanes; ++c)
                    {
                        reference.phase[c] = c == 7 ? rc.phase7 : rc.quarters ? 0.25 * (c % 4) : 1.0 - 1.0e-3 * (c + 1) * (c + 1);
                        reference.increment[c] = rc.quarters ? rc.increment : rc.increment * (1.0 + 0.013 * c);
                        reference.levelOffset[c] = (c / 2 % kvane::WavetableBank::numMipLevels) * kvane::WavetableBank::tableStride;
                        reference.lastOutput[c] = 0.25f * (float) c;
                    }
                    lanes::CopyLanes tested = reference;
                    std::vector<float> expected ((std::size_t) rc.count * lanes::maxLanes, -1.0f), got (expected.size(), -1.0f);
                    for (int t = 0; t < rc.count; ++t)
                    {
                        lanes::FramePair pair;
                        pair.tables = frames.tables;
                        pair.offsetA = frames.offsetA[t];
                        pair.offsetB = frames.offsetB[t];
                        pair.blend = frames.blend[t];
                        warpKernel (reference, n, pair, modulated ? offsets.data() + t * lanes::maxLanes : nullptr,
                                    lanes::phaseWarpOf (rc.mode, amounts[(std::size_t) t]), expected.data() + t * lanes::maxLanes);
                    }
                    if (modulated)
                        modulatedKernel (tested, n, frames, warps, offsets.data(), rc.count, got.data());
                    else
                        rampKernel (tested, n, frames, warps, rc.count, got.data());

                    for (std::size_t i = 0; i < got.size(); ++i)
                        ASSERT_EQ (bitsOf (got[i]), bitsOf (expected[i])) << "sample " << i / lanes::maxLanes << " copy " << i % lanes::maxLanes;
                    for (int c = 0; c < lanes::maxLanes; ++c)
                    {
                        EXPECT_EQ (std::bit_cast<std::uint64_t> (tested.phase[c]), std::bit_cast<std::uint64_t> (reference.phase[c])) << "copy " << c;
                        EXPECT_EQ (bitsOf (tested.lastOutput[c]), bitsOf (reference.lastOutput[c])) << "copy " << c;
                    }
                }
    }
}

// A ramp takes one shape throughout: the power shapes and an amount that
// crosses the floor (bending, then not) are left to the warp kernel.
TEST (UnisonWarpLanes, AWarpRampTakesOneShapeOfTheLanes)
{
    namespace lanes = kvane::unisonlanes;
    lanes::WarpRamp warps;
    const float crossing[] { 0.3f, 0.1f, 0.0f };
    const float held[] { 0.25f, 0.25f, 0.5f };
    EXPECT_FALSE (lanes::fillWarpRamp (warps, WavetableOscillator::bendPlus, 0.5f, nullptr, 8));
    EXPECT_FALSE (lanes::fillWarpRamp (warps, WavetableOscillator::pwm, 0.0f, crossing, 3));
    ASSERT_TRUE (lanes::fillWarpRamp (warps, WavetableOscillator::fold, 0.0f, held, 3));
    EXPECT_EQ (warps.shape, lanes::PhaseWarp::fold);
    for (int t = 0; t < 3 + 8; ++t)
        EXPECT_EQ (warps.value[t], lanes::phaseWarpOf (WavetableOscillator::fold, held[std::min (t, 2)]).foldGain) << t;
    ASSERT_TRUE (lanes::fillWarpRamp (warps, WavetableOscillator::asym, 0.0f, nullptr, 4));
    EXPECT_EQ (warps.shape, lanes::PhaseWarp::straight);
}
} // namespace

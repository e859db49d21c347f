// The ramp kernels against what they stand for: a ramp of samples, each at
// its own frame pair, gives exactly what one-sample calls of the run kernel
// give one after another (each kind against the run kernel of its kind), in the
// samples, the rows' zeros beyond the copies, the phases and the last outputs;
// and the bank's ramp at moving positions exactly what its one-sample runs give;
// phase-modulated ramps and the bank's modulated runs likewise against
// single-sample calls with each sample's offsets.

#include "engine/sources/UnisonOscillatorBank.h"
#include "engine/sources/UnisonLanesWide.h"
#include "engine/sources/UnisonRampLanes.h"
#include "engine/sources/WavetableBank.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
namespace lanes = kvane::unisonlanes;
using kvane::WavetableBank;
using lanes::KernelKind;

std::shared_ptr<const WavetableBank> bankOf (int frameCount)
{
    WavetableBank::Frames frames;
    for (int f = 0; f < frameCount; ++f)
    {
        std::vector<float> frame (2048);
        for (int i = 0; i < 2048; ++i)
        {
            const double x = i / 2048.0;
            frame[(std::size_t) i] = static_cast<float> (std::sin (6.283185307179586 * x * (f + 1)) * (1.0 - 0.15 * f)
                                                         + 0.25 * f * (2.0 * x - 1.0));
        }
        frames.push_back (frame);
    }
    return WavetableBank::createFromFrames (frames, "Ramp");
}

std::shared_ptr<const WavetableBank> fiveFrameBank() { return bankOf (5); }

// The frame pair of a position, as the oscillators select it (frame B is A
// on a frame when A alone gives every bit).
lanes::FramePair pairAt (const WavetableBank& bank, float position)
{
    const int last = bank.getNumFrames() - 1;
    const float s = static_cast<float> (last) * position;
    const int a = std::min (static_cast<int> (s), last);
    lanes::FramePair pair;
    pair.tables = bank.getTable (0, 0);
    pair.blend = s - static_cast<float> (a);
    pair.offsetA = a * WavetableBank::floatsPerFrame;
    pair.offsetB = (pair.blend == 0.0f ? a : std::min (a + 1, last)) * WavetableBank::floatsPerFrame;
    return pair;
}

struct Copies
{
    lanes::CopyLanes state;

    // Copies at spread pitches, a few on higher mip levels, phases spread
    // over [0, 1); copies beyond the played ones hold values of their own,
    // which no kernel may touch.
    Copies (double baseIncrement, int firstLevel)
    {
        for (int c = 0; c < lanes::maxLanes; ++c)
        {
            state.phase[c] = std::fmod (0.137 * c + 0.05, 1.0);
            state.increment[c] = baseIncrement * (1.0 + 0.013 * c);
            state.levelOffset[c] = ((firstLevel + c / 3) % WavetableBank::numMipLevels) * WavetableBank::tableStride;
            state.lastOutput[c] = 0.25f * (float) c;
        }
    }
};

std::uint32_t bits (float v) { return std::bit_cast<std::uint32_t> (v); }
std::uint64_t bits (double v) { return std::bit_cast<std::uint64_t> (v); }

struct RampCase
{
    const char* name;
    int count;
    float from, to;     // the position glides from -> to over the ramp
    bool onFrames;      // every position on a frame: blend 0, B is A
    double increment;   // of copy 0
    int firstLevel;
};

TEST (UnisonRampLanes, ARampGivesWhatOneSampleRunsGiveEveryKernelEveryCopyCount)
{
    const auto bank = fiveFrameBank();
    const RampCase cases[] {
        { "one sample", 1, 0.3f, 0.3f, false, 0.01, 0 },
        { "crossing every frame", 64, 0.0f, 1.0f, false, 0.013, 0 },
        { "on frames only, blend 0", 37, 0.0f, 1.0f, true, 0.021, 2 },
        { "down across two frames, odd length", 9, 0.8f, 0.3f, false, 0.0071, 1 },
        { "fast copies wrapping every few samples", 23, 0.1f, 0.6f, false, 0.31, 5 },
        { "position at the ends", 16, 1.0f, 0.0f, false, 0.002, 9 },
        { "held position, slow copies", 40, 0.45f, 0.45f, false, 1.0e-5, 10 },
    };
    for (auto kind : { KernelKind::scalar, KernelKind::sse2, KernelKind::avx2 })
    {
        const auto ramp = lanes::getRampKernel (kind);
        if (ramp == nullptr)
            continue;
        for (const auto& rc : cases)
            for (int n = 0; n <= lanes::maxLanes; ++n)
            {
                SCOPED_TRACE (std::string (rc.name) + ", kernel " + std::to_string ((int) kind) + ", copies " + std::to_string (n));
                lanes::FrameRamp frames {};
                frames.tables = bank->getTable (0, 0);
                std::vector<lanes::FramePair> pairs;
                for (int t = 0; t < rc.count; ++t)
                {
                    float position = rc.count > 1 ? rc.from + (rc.to - rc.from) * (float) t / (float) (rc.count - 1) : rc.from;
                    if (rc.onFrames)
                        position = std::round (position * 4.0f) / 4.0f;
                    pairs.push_back (pairAt (*bank, position));
                    frames.offsetA[t] = pairs.back().offsetA;
                    frames.offsetB[t] = pairs.back().offsetB;
                    frames.blend[t] = pairs.back().blend;
                }

                Copies reference (rc.increment, rc.firstLevel), tested = reference;
                std::vector<float> expected ((std::size_t) rc.count * lanes::maxLanes, -1.0f), got (expected.size(), -1.0f);
                for (int t = 0; t < rc.count; ++t)
                    lanes::getRunKernel (kind) (reference.state, n, pairs[(std::size_t) t], 1, expected.data() + t * lanes::maxLanes);
                ramp (tested.state, n, frames, rc.count, got.data());

                for (std::size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ (bits (got[i]), bits (expected[i])) << "sample " << i / lanes::maxLanes << " copy " << i % lanes::maxLanes;
                for (int c = 0; c < lanes::maxLanes; ++c)
                {
                    EXPECT_EQ (bits (tested.state.phase[c]), bits (reference.state.phase[c])) << "copy " << c;
                    EXPECT_EQ (bits (tested.state.lastOutput[c]), bits (reference.state.lastOutput[c])) << "copy " << c;
                }
            }
    }
}

// Ramps in a row with the pitch moving between them (increments and mip
// levels change as a control update changes them), phases left out of range
// (the lanes' fallback) and each ramp's state carried into the next.
TEST (UnisonRampLanes, RampsInARowFollowThePitchAndLeaveTheSameState)
{
    const auto bank = fiveFrameBank();
    for (auto kind : { KernelKind::scalar, KernelKind::sse2, KernelKind::avx2 })
    {
        const auto ramp = lanes::getRampKernel (kind);
        if (ramp == nullptr)
            continue;
        for (int n : { 1, 2, 3, 4, 6, 8 })
        {
            SCOPED_TRACE ("kernel " + std::to_string ((int) kind) + ", copies " + std::to_string (n));
            Copies reference (0.004, 0), tested = reference;
            float position = 0.1f;
            for (int r = 0; r < 12; ++r)
            {
                // The pitch moves: every copy's increment and mip level.
                for (auto* copies : { &reference, &tested })
                    for (int c = 0; c < lanes::maxLanes; ++c)
                    {
                        copies->state.increment[c] = 0.004 * std::exp2 (0.45 * r) * (1.0 + 0.017 * c);
                        copies->state.levelOffset[c] = std::min (r / 2 + c % 2, WavetableBank::numMipLevels - 1) * WavetableBank::tableStride;
                    }
                // Twice a phase outside [0, 1): a wrap of a tiny negative value, and 1 itself.
                if (r == 5 || r == 9)
                    for (auto* copies : { &reference, &tested })
                        copies->state.phase[n - 1] = r == 5 ? -1.0e-300 : 1.0;

                const int count = 1 + (r * 13) % lanes::maxRampSamples;
                lanes::FrameRamp frames {};
                frames.tables = bank->getTable (0, 0);
                std::vector<float> expected ((std::size_t) count * lanes::maxLanes), got (expected.size());
                for (int t = 0; t < count; ++t)
                {
                    position = std::fmod (position + 0.0173f, 1.0f);
                    const auto pair = pairAt (*bank, position);
                    frames.offsetA[t] = pair.offsetA;
                    frames.offsetB[t] = pair.offsetB;
                    frames.blend[t] = pair.blend;
                    lanes::getRunKernel (kind) (reference.state, n, pair, 1, expected.data() + t * lanes::maxLanes);
                }
                ramp (tested.state, n, frames, count, got.data());
                for (std::size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ (bits (got[i]), bits (expected[i])) << "ramp " << r << " sample " << i / lanes::maxLanes;
                for (int c = 0; c < lanes::maxLanes; ++c)
                {
                    ASSERT_EQ (bits (tested.state.phase[c]), bits (reference.state.phase[c])) << "ramp " << r << " copy " << c;
                    ASSERT_EQ (bits (tested.state.lastOutput[c]), bits (reference.state.lastOutput[c])) << "ramp " << r;
                }
            }
        }
    }
}
} // namespace

namespace
{
// Two banks set up alike for a comparison: copies at spread pitches and start
// phases, optionally some samples skipped silent first, and optionally
// declicking from an engine switch (so they do not run the plain read yet).
void prepareAlike (std::initializer_list<kvane::UnisonOscillatorBank*> banks, const kvane::WavetableBank* bank, double hz,
                   double spread, double phaseStep, int n, bool skippedBefore, bool declicking)
{
    using kvane::WavetableOscillator;
    for (auto* o : banks)
    {
        o->prepare (96000.0, bank);
        for (int c = 0; c < lanes::maxLanes; ++c)
        {
            o->setFrequency (c, hz * (1.0 + spread * c));
            o->resetPhase (c, phaseStep * c);
        }
        if (skippedBefore)
            o->skipSilentRun (n, 17, 0.7f, WavetableOscillator::warpOff, 0.0f);
        if (declicking)
        {
            kvane::OscillatorEngineSettings vintage, plain;
            vintage.engine = WavetableOscillator::vintage;
            alignas (32) std::array<float, lanes::maxLanes> scratch {};
            o->setEngineSettings (vintage, {});
            o->render (n, 0.5f, nullptr, WavetableOscillator::warpOff, 0.0f, 0.0f, scratch.data());
            o->setEngineSettings (plain, {});
        }
    }
}

// The bank's ramp against renderRun one sample at a time: copies declicking
// after an engine switch (rendered sample by sample until they run the plain
// read again), copies skipped before the ramp (their last outputs settled
// first), ramps longer than the kernel takes at once, and the state each
// leaves read back through the phases, a following run at the last position
// and the declick of a later switch.
TEST (UnisonRampLanes, TheBanksRampEqualsRunsOfOneSample)
{
    using kvane::UnisonOscillatorBank;
    using kvane::WavetableOscillator;
    const auto bank = fiveFrameBank();
    struct BankCase
    {
        const char* name;
        int n, count;
        bool declicking, skippedBefore;
    };
    const BankCase cases[] {
        { "one copy", 1, 40, false, false },
        { "three copies declicking", 3, 300, true, false },
        { "eight copies, skipped before", 8, 130, false, true },
        { "five copies declicking after a skip", 5, 64, true, true },
        { "two copies, one sample", 2, 1, false, false },
    };
    for (const auto& bc : cases)
    {
        SCOPED_TRACE (bc.name);
        UnisonOscillatorBank byRamp, bySample;
        prepareAlike ({ &byRamp, &bySample }, bank.get(), 180.0, 0.021, 0.11, bc.n, bc.skippedBefore, bc.declicking);
        if (bc.declicking)
            ASSERT_FALSE (byRamp.canSkip (bc.n));

        std::vector<float> positions;
        for (int t = 0; t < bc.count; ++t)
            positions.push_back (0.5f + 0.45f * std::sin (0.05f * (float) t));
        std::vector<float> expected ((std::size_t) bc.count * lanes::maxLanes), got (expected.size());
        for (int t = 0; t < bc.count; ++t)
            bySample.renderRun (bc.n, positions[(std::size_t) t], 0.0f, 1, expected.data() + t * lanes::maxLanes);
        byRamp.renderRamp (bc.n, positions.data(), 0.0f, bc.count, got.data());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ (bits (got[i]), bits (expected[i])) << "sample " << i / lanes::maxLanes << " copy " << i % lanes::maxLanes;
        for (int c = 0; c < lanes::maxLanes; ++c)
            ASSERT_EQ (bits (byRamp.getPhase (c)), bits (bySample.getPhase (c))) << "copy " << c;

        // What follows reads the selection and the last outputs the ramp left.
        alignas (32) std::array<float, 9 * lanes::maxLanes> afterA {}, afterB {};
        byRamp.renderRun (bc.n, positions.back(), 0.0f, 8, afterA.data());
        bySample.renderRun (bc.n, positions.back(), 0.0f, 8, afterB.data());
        kvane::OscillatorEngineSettings vintage;
        vintage.engine = WavetableOscillator::vintage;
        byRamp.setEngineSettings (vintage, {});
        bySample.setEngineSettings (vintage, {});
        byRamp.render (bc.n, 0.3f, nullptr, WavetableOscillator::warpOff, 0.0f, 0.0f, afterA.data() + 8 * lanes::maxLanes);
        bySample.render (bc.n, 0.3f, nullptr, WavetableOscillator::warpOff, 0.0f, 0.0f, afterB.data() + 8 * lanes::maxLanes);
        for (std::size_t i = 0; i < afterA.size(); ++i)
            ASSERT_EQ (bits (afterA[i]), bits (afterB[i])) << "after the ramp, value " << i;
    }
}
} // namespace

namespace
{
// Phase offsets of a modulated ramp: a smooth modulator per copy, scaled by
// depth, with one kind of awkward value thrown in at a few samples.
enum class Awkward
{
    none,
    tinyBelowZero, // the copies start at phase 0 and are pulled just below it: the wrap gives 1
    nonFinite,     // NaN and infinities, which count as no offset
    huge,          // beyond the vector wrap's reach
};

std::vector<float> modulatorOffsets (int count, float depth, Awkward awkward)
{
    std::vector<float> offsets ((std::size_t) count * lanes::maxLanes);
    for (int t = 0; t < count; ++t)
        for (int c = 0; c < lanes::maxLanes; ++c)
        {
            float o = depth * static_cast<float> (std::sin (0.37 * t + 1.1 * c));
            if (awkward == Awkward::tinyBelowZero)
                o = t == 0 ? -1.0e-30f : o;
            else if (awkward == Awkward::nonFinite && t % 5 == 2)
                o = c % 3 == 0 ? NAN : (c % 3 == 1 ? INFINITY : -INFINITY);
            else if (awkward == Awkward::huge && t % 7 == 3)
                o = c % 2 == 0 ? 3.0e9f : -7.5e12f;
            offsets[(std::size_t) (t * lanes::maxLanes + c)] = o;
        }
    return offsets;
}

struct ModulatedCase
{
    const char* name;
    int count;
    float from, to; // the position glides from -> to over the ramp
    double increment;
    float depth;
    Awkward awkward;
    bool onlyLastMoves = false; // held at from but for the last sample, at to
};

// The held modulated ramps the bank may take: the AVX2 one, and the AVX-512
// one where the processor has it.
struct HeldKernel
{
    const char* name;
    bool (*given) (lanes::CopyLanes&, int, const lanes::FramePair&, const float*, int, float*) noexcept;
    bool (*fromRows) (lanes::CopyLanes&, int, const lanes::FramePair&, const lanes::PhaseModulator&, int, float*) noexcept;
};

std::vector<HeldKernel> heldKernels()
{
    std::vector<HeldKernel> kernels { { "AVX2", lanes::renderModulatedHeldAvx2, lanes::renderModulatedHeldAvx2 } };
    if (lanes::getWideRunKernel() != nullptr)
        kernels.push_back ({ "AVX-512", lanes::renderModulatedHeldAvx512, lanes::renderModulatedHeldAvx512 });
    return kernels;
}

// Every kind's modulated ramp against the scalar single-sample kernel called
// once per sample with that sample's frames and offsets: the samples, the
// rows' zeros beyond the copies, the phases and the last outputs. Ramps held
// at one frame pair (between frames, on one) and ramps that leave it only at
// their last sample, in a register's first or last lane, since a held ramp
// takes its pair once.
TEST (UnisonRampLanes, AModulatedRampGivesWhatOneSampleCallsGive)
{
    const auto bank = fiveFrameBank();
    const ModulatedCase cases[] {
        { "one sample", 1, 0.3f, 0.3f, 0.01, 0.2f, Awkward::none },
        { "held position, offsets inside the cycle", 64, 0.45f, 0.45f, 0.013, 0.05f, Awkward::none },
        { "offsets pushing phases past both ends", 37, 0.0f, 1.0f, 0.021, 1.7f, Awkward::none },
        { "fast copies wrapping, odd length", 23, 0.8f, 0.3f, 0.31, 0.6f, Awkward::none },
        { "phase 0 pulled below zero", 9, 1.0f, 0.0f, 0.002, 0.3f, Awkward::tinyBelowZero },
        { "held, phase 0 pulled below zero", 9, 0.45f, 0.45f, 0.002, 0.3f, Awkward::tinyBelowZero },
        { "non-finite offsets", 17, 0.2f, 0.7f, 0.0071, 0.4f, Awkward::nonFinite },
        { "offsets beyond the vector wrap", 29, 0.6f, 0.1f, 0.017, 0.4f, Awkward::huge },
        { "held between frames, offsets beyond the vector wrap", 29, 0.45f, 0.45f, 0.017, 0.4f, Awkward::huge },
        { "held on a frame, non-finite offsets", 17, 0.5f, 0.5f, 0.0071, 0.4f, Awkward::nonFinite },
        { "held but for the last sample", 23, 0.45f, 0.7f, 0.021, 0.6f, Awkward::none, true },
        { "held but for the last blend of two registers", 16, 0.45f, 0.47f, 0.013, 0.3f, Awkward::none, true },
    };
    for (auto kind : { KernelKind::scalar, KernelKind::sse2, KernelKind::avx2 })
    {
        const auto modulated = lanes::getModulatedKernel (kind);
        if (modulated == nullptr)
            continue;
        for (const auto& mc : cases)
            for (int n = 0; n <= lanes::maxLanes; ++n)
            {
                SCOPED_TRACE (std::string (mc.name) + ", kernel " + std::to_string ((int) kind) + ", copies " + std::to_string (n));
                lanes::FrameRamp frames {};
                frames.tables = bank->getTable (0, 0);
                std::vector<lanes::FramePair> pairs;
                for (int t = 0; t < mc.count; ++t)
                {
                    float position = mc.count > 1 ? mc.from + (mc.to - mc.from) * (float) t / (float) (mc.count - 1) : mc.from;
                    if (mc.onlyLastMoves)
                        position = t + 1 < mc.count ? mc.from : mc.to;
                    pairs.push_back (pairAt (*bank, position));
                    frames.offsetA[t] = pairs.back().offsetA;
                    frames.offsetB[t] = pairs.back().offsetB;
                    frames.blend[t] = pairs.back().blend;
                }
                const auto offsets = modulatorOffsets (mc.count, mc.depth, mc.awkward);

                Copies reference (mc.increment, 1), tested = reference;
                if (mc.awkward == Awkward::tinyBelowZero)
                    for (auto* copies : { &reference, &tested })
                        for (int c = 0; c < lanes::maxLanes; ++c)
                            copies->state.phase[c] = 0.0;
                std::vector<float> expected ((std::size_t) mc.count * lanes::maxLanes, -1.0f), got (expected.size(), -1.0f);
                for (int t = 0; t < mc.count; ++t)
                    lanes::renderScalar (reference.state, n, pairs[(std::size_t) t], offsets.data() + t * lanes::maxLanes,
                                         expected.data() + t * lanes::maxLanes);
                const Copies before = tested;
                modulated (tested.state, n, frames, offsets.data(), mc.count, got.data());
                const auto expectSame = [&] (const std::vector<float>& samples, const Copies& state)
                {
                    for (std::size_t i = 0; i < samples.size(); ++i)
                        ASSERT_EQ (bits (samples[i]), bits (expected[i])) << "sample " << i / lanes::maxLanes << " copy " << i % lanes::maxLanes;
                    for (int c = 0; c < lanes::maxLanes; ++c)
                    {
                        EXPECT_EQ (bits (state.state.phase[c]), bits (reference.state.phase[c])) << "copy " << c;
                        EXPECT_EQ (bits (state.state.lastOutput[c]), bits (reference.state.lastOutput[c])) << "copy " << c;
                    }
                };
                expectSame (got, tested);

                // A held ramp straight from its pair, as the bank hands it
                // over at a held position: the same, where it applies, from
                // the AVX2 kernel and (where the processor has it) the
                // AVX-512 one.
                const bool held = mc.from == mc.to && ! mc.onlyLastMoves;
                if (kind != KernelKind::avx2 || ! held)
                    continue;
                const auto givenExpected = expected;
                const Copies givenReference = reference;
                for (const auto& heldKernel : heldKernels())
                {
                    SCOPED_TRACE (std::string ("from the held pair, ") + heldKernel.name);
                    expected = givenExpected;
                    reference = givenReference;
                    Copies direct = before;
                    std::vector<float> fromPair (expected.size(), -1.0f);
                    if (heldKernel.given (direct.state, n, pairs[0], offsets.data(), mc.count, fromPair.data()))
                    {
                        EXPECT_GE (n, 5);
                        expectSame (fromPair, direct);
                    }
                    else
                        EXPECT_LT (n, 5);

                    // And with each sample's offsets formed from the rows,
                    // at a moving amount and at one held throughout:
                    // against the offsets formed first.
                    std::vector<float> moving;
                    for (int t = 0; t < mc.count; ++t)
                        moving.push_back (0.6f + 0.05f * (float) (t % 9));
                    for (const bool amountMoves : { true, false })
                    {
                        SCOPED_TRACE (amountMoves ? "offsets from the rows, amount moving" : "offsets from the rows, amount held");
                        std::vector<float> formed (offsets.size());
                        for (std::size_t i = 0; i < offsets.size(); ++i)
                            formed[i] = (amountMoves ? moving[i / lanes::maxLanes] : 0.85f) * offsets[i] * 0.25f;
                        Copies formedReference = before, fromRows = before;
                        for (int t = 0; t < mc.count; ++t)
                            lanes::renderScalar (formedReference.state, n, pairs[(std::size_t) t], formed.data() + t * lanes::maxLanes,
                                                 expected.data() + t * lanes::maxLanes);
                        reference = formedReference;
                        const lanes::PhaseModulator modulator { offsets.data(), 0.85f, amountMoves ? moving.data() : nullptr, 0.25f };
                        std::fill (fromPair.begin(), fromPair.end(), -1.0f);
                        if (heldKernel.fromRows (fromRows.state, n, pairs[0], modulator, mc.count, fromPair.data()))
                            expectSame (fromPair, fromRows);
                        else
                            EXPECT_LT (n, 5);
                    }
                }
            }
    }
}

// The bank's modulated run against render called once per sample, as the
// voice called it: held and moving positions, warps (their amounts moving,
// through 0 where the warp stops bending), copies declicking after an engine switch, copies skipped
// before, runs longer than a ramp; then the state left behind, read through
// the phases, a following run and the declick of a later switch.
TEST (UnisonRampLanes, TheBanksModulatedRunEqualsRenderingSampleBySample)
{
    using kvane::UnisonOscillatorBank;
    using kvane::WavetableOscillator;
    const auto bank = fiveFrameBank();
    struct BankCase
    {
        const char* name;
        int n, count;
        bool positionsMove, declicking, skippedBefore;
        int warpMode;
        bool warpCrossesZero = false; // the amount falls to 0, where the warp stops bending, and back
        bool amountsMove = false;     // the modulation's amount moves from sample to sample
    };
    const BankCase cases[] {
        { "one copy, held position", 1, 40, false, false, false, WavetableOscillator::warpOff },
        { "two copies, moving position, one sample", 2, 1, true, false, false, WavetableOscillator::warpOff },
        { "five copies declicking, moving position", 5, 97, true, true, false, WavetableOscillator::warpOff },
        { "eight copies skipped before, longer than a ramp", 8, 130, false, false, true, WavetableOscillator::warpOff, false, true },
        { "six copies, held position, odd length", 6, 75, false, false, false, WavetableOscillator::warpOff },
        { "seven copies declicking, held position", 7, 33, false, true, false, WavetableOscillator::warpOff, false, true },
        { "six copies, moving warp", 6, 45, true, false, false, WavetableOscillator::fold },
        { "five copies, pwm crossing zero, longer than a ramp", 5, 150, false, false, false, WavetableOscillator::pwm, true, true },
        { "three copies, bend +", 3, 20, true, false, false, WavetableOscillator::bendPlus },
    };
    for (const auto& bc : cases)
    {
        SCOPED_TRACE (bc.name);
        UnisonOscillatorBank byRun, bySample, byRows;
        prepareAlike ({ &byRun, &bySample, &byRows }, bank.get(), 230.0, 0.027, 0.13, bc.n, bc.skippedBefore, bc.declicking);
        if (bc.declicking)
            ASSERT_FALSE (byRun.canSkip (bc.n));

        std::vector<float> positions, warps;
        for (int t = 0; t < bc.count; ++t)
        {
            positions.push_back (bc.positionsMove ? 0.5f + 0.45f * std::sin (0.05f * (float) t) : 0.35f);
            warps.push_back (bc.warpCrossesZero ? std::max (0.0f, 0.4f * std::sin (0.09f * (float) t))
                                                : 0.3f + 0.2f * std::sin (0.09f * (float) t));
        }
        // The offsets as a modulating oscillator's rows give them, at an
        // amount held or moving: handed over formed, or as the rows.
        const auto rows = modulatorOffsets (bc.count, 3.1f, Awkward::none);
        std::vector<float> amounts;
        for (int t = 0; t < bc.count; ++t)
            amounts.push_back (bc.amountsMove ? 1.0f + 0.3f * std::sin (0.07f * (float) t) : 0.93f);
        std::vector<float> offsets (rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            offsets[i] = amounts[i / lanes::maxLanes] * rows[i] * 0.25f;
        const lanes::PhaseModulator modulator { rows.data(), amounts[0], bc.amountsMove ? amounts.data() : nullptr, 0.25f };

        const float* warpAmounts = bc.warpMode != WavetableOscillator::warpOff ? warps.data() : nullptr;
        std::vector<float> expected ((std::size_t) bc.count * lanes::maxLanes), got (expected.size()), fromRows (expected.size());
        for (int t = 0; t < bc.count; ++t)
            bySample.render (bc.n, positions[(std::size_t) t], offsets.data() + t * lanes::maxLanes, bc.warpMode,
                             warpAmounts != nullptr ? warps[(std::size_t) t] : 0.0f, 0.0f, expected.data() + t * lanes::maxLanes);
        byRun.renderModulatedRun (bc.n, positions[0], bc.positionsMove ? positions.data() : nullptr, offsets.data(), bc.warpMode,
                                  0.0f, warpAmounts, 0.0f, bc.count, got.data());
        byRows.renderModulatedRun (bc.n, positions[0], bc.positionsMove ? positions.data() : nullptr, modulator, bc.warpMode, 0.0f,
                                   warpAmounts, 0.0f, bc.count, fromRows.data());
        for (const auto* run : { &byRun, &byRows })
        {
            SCOPED_TRACE (run == &byRun ? "offsets formed" : "offsets from the rows");
            const auto& samples = run == &byRun ? got : fromRows;
            for (std::size_t i = 0; i < samples.size(); ++i)
                ASSERT_EQ (bits (samples[i]), bits (expected[i])) << "sample " << i / lanes::maxLanes << " copy " << i % lanes::maxLanes;
            for (int c = 0; c < lanes::maxLanes; ++c)
                ASSERT_EQ (bits (run->getPhase (c)), bits (bySample.getPhase (c))) << "copy " << c;
        }

        alignas (32) std::array<float, 9 * lanes::maxLanes> afterA {}, afterB {}, afterC {};
        byRun.renderRun (bc.n, positions.back(), 0.0f, 8, afterA.data());
        bySample.renderRun (bc.n, positions.back(), 0.0f, 8, afterB.data());
        byRows.renderRun (bc.n, positions.back(), 0.0f, 8, afterC.data());
        kvane::OscillatorEngineSettings vintage;
        vintage.engine = WavetableOscillator::vintage;
        for (auto* o : { &byRun, &bySample, &byRows })
            o->setEngineSettings (vintage, {});
        byRun.render (bc.n, 0.3f, nullptr, WavetableOscillator::warpOff, 0.0f, 0.0f, afterA.data() + 8 * lanes::maxLanes);
        bySample.render (bc.n, 0.3f, nullptr, WavetableOscillator::warpOff, 0.0f, 0.0f, afterB.data() + 8 * lanes::maxLanes);
        byRows.render (bc.n, 0.3f, nullptr, WavetableOscillator::warpOff, 0.0f, 0.0f, afterC.data() + 8 * lanes::maxLanes);
        for (std::size_t i = 0; i < afterA.size(); ++i)
        {
            ASSERT_EQ (bits (afterA[i]), bits (afterB[i])) << "after the run, value " << i;
            ASSERT_EQ (bits (afterC[i]), bits (afterB[i])) << "after the run from the rows, value " << i;
        }
    }
}
} // namespace

namespace
{
// The frame pairs a ramp works out for itself, eight or four positions at a
// time (eight where the AVX2 kind is in use), against the one-sample run's own
// selection: every kind of position (out of range, NaN and infinite, signed
// zeros, on a frame, between), ramps whose length leaves each width a
// remainder or none, banks of one frame, of two and of five, under each
// kernel kind.
TEST (UnisonRampLanes, TheBanksRampSelectsTheFramesOneSampleRunsSelect)
{
    using kvane::UnisonOscillatorBank;
    struct Restore
    {
        ~Restore() { lanes::useKernel (startUp); }
        KernelKind startUp = lanes::activeKernelKind();
    } restore;
    const float awkward[] { NAN, -0.0f, 0.0f, -1.0f, 2.0f, INFINITY, -INFINITY, 1.0f, 0.25f, 0.5f, 0.75f,
                            1.0e-8f, 0.99999994f, 0.3f, -1.0e-30f, 1.0000001f, 0.62f, 0.124999993f };
    for (auto kind : { KernelKind::scalar, KernelKind::sse2, KernelKind::avx2 })
    {
        if (! lanes::useKernel (kind))
            continue;
        for (int frames : { 1, 2, 5 })
        {
            const auto bank = bankOf (frames);
            for (int count : { 1, 3, 4, 7, 8, 12, 13, 18, 70 })
                for (int n : { 3, 8 })
                {
                    SCOPED_TRACE ("kind " + std::to_string ((int) kind) + ", " + std::to_string (frames) + " frames, "
                                  + std::to_string (count) + " samples, copies " + std::to_string (n));
                    UnisonOscillatorBank byRamp, bySample;
                    prepareAlike ({ &byRamp, &bySample }, bank.get(), 310.0, 0.019, 0.07, n, false, false);
                    std::vector<float> positions;
                    for (int t = 0; t < count; ++t)
                        positions.push_back (awkward[(std::size_t) (t * 7 + count) % std::size (awkward)]);
                    std::vector<float> expected ((std::size_t) count * lanes::maxLanes), got (expected.size());
                    for (int t = 0; t < count; ++t)
                        bySample.renderRun (n, positions[(std::size_t) t], 0.0f, 1, expected.data() + t * lanes::maxLanes);
                    byRamp.renderRamp (n, positions.data(), 0.0f, count, got.data());
                    for (std::size_t i = 0; i < got.size(); ++i)
                        ASSERT_EQ (bits (got[i]), bits (expected[i]))
                            << "sample " << i / lanes::maxLanes << " at position " << positions[i / lanes::maxLanes];
                }
        }
    }
}
} // namespace

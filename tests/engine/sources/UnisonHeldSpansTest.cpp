// Ramps whose positions hold in spans (a run carried across control updates,
// the drift stepping the positions at each): where the search finds the
// spans, and the bank's ramps and modulated runs over them, which take each
// span through the run kernels, against one-sample calls in a row.

#include "engine/sources/UnisonHeldSpans.h"
#include "engine/sources/UnisonOscillatorBank.h"
#include "engine/sources/WavetableBank.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace lanes = kvane::unisonlanes;
using kvane::UnisonOscillatorBank;
using kvane::WavetableBank;
using kvane::WavetableOscillator;

std::uint32_t bits (float v) { return std::bit_cast<std::uint32_t> (v); }
std::uint64_t bits (double v) { return std::bit_cast<std::uint64_t> (v); }

// Positions in spans of the given lengths, each span at its own position
// (a step of the drift from the last); a length of 1 is a moving sample.
std::vector<float> spanwise (const std::vector<int>& lengths, float first = 0.31f)
{
    std::vector<float> positions;
    float at = first;
    for (const int length : lengths)
    {
        for (int s = 0; s < length; ++s)
            positions.push_back (at);
        at += 0.0137f;
    }
    return positions;
}

// Samples that each move, then a span held.
std::vector<int> movingThen (int moving, int held)
{
    std::vector<int> lengths ((std::size_t) moving, 1);
    lengths.push_back (held);
    return lengths;
}

TEST (UnisonHeldSpans, FindsTheFirstSpanOfEightOrMoreAlikeInTheirBits)
{
    struct Case
    {
        const char* name;
        std::vector<float> positions;
        int start, end;
    };
    std::vector<float> zeros { 0.2f, 0.0f, 0.0f, 0.0f, -0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    std::vector<float> nans (12, NAN);
    const Case cases[] {
        { "a held ramp", spanwise ({ 40 }), 0, 40 },
        { "spans of sixteen", spanwise ({ 16, 16, 16 }), 0, 16 },
        { "eight, the shortest span", spanwise ({ 3, 8, 5 }), 3, 11 },
        { "seven alike are no span", spanwise ({ 2, 7, 1, 7, 2 }), 19, 19 },
        { "moving throughout", spanwise (movingThen (12, 1)), 13, 13 },
        // -0 compares equal to 0 but may select otherwise: it breaks a span.
        { "signed zeros", zeros, 5, 13 },
        { "NaNs alike in their bits", nans, 0, 12 },
        // Beyond the window of a ramp's length: a span begun in it goes on past
        // it, and with none in it only the samples that cannot begin one are
        // ruled out.
        { "a span past the window", spanwise ({ 60, 30 }), 0, 60 },
        { "a span held past the window", spanwise ({ 100 }), 0, 100 },
        { "no span in the window", spanwise (movingThen (63, 20)), 57, 57 },
        { "a span starting just inside the window's end", spanwise (movingThen (56, 30)), 56, 86 },
        { "one sample", spanwise ({ 1 }), 1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto span = lanes::findHeldSpan (c.positions.data(), (int) c.positions.size());
        EXPECT_EQ (span.start, c.start);
        EXPECT_EQ (span.end, c.end);
    }
}

std::shared_ptr<const WavetableBank> threeFrameBank()
{
    WavetableBank::Frames frames;
    for (int f = 0; f < 3; ++f)
    {
        std::vector<float> frame (2048);
        for (int i = 0; i < 2048; ++i)
        {
            const double x = i / 2048.0;
            frame[(std::size_t) i] = static_cast<float> (std::sin (6.283185307179586 * x * (f + 1)) * (1.0 - 0.2 * f) + 0.3 * f * x);
        }
        frames.push_back (frame);
    }
    return WavetableBank::createFromFrames (frames, "Spans");
}

void prepareAlike (std::initializer_list<UnisonOscillatorBank*> banks, const WavetableBank* bank)
{
    for (auto* o : banks)
    {
        o->prepare (96000.0, bank);
        for (int c = 0; c < lanes::maxLanes; ++c)
        {
            o->setFrequency (c, 210.0 * (1.0 + 0.023 * c));
            o->resetPhase (c, 0.12 * c);
        }
    }
}

// What the bank's ramps and modulated runs are given: copy counts on both sides
// of the search's, spans of the control interval, spans too short to be
// taken, the last span short, a span across a ramp's length, and a warp
// (which takes no span: it must give the same all the same).
struct SpanCase
{
    const char* name;
    int n;
    std::vector<int> lengths;
    int warpMode = WavetableOscillator::warpOff;
};

const SpanCase spanCases[] {
    { "six copies, spans of sixteen, the last short", 6, { 16, 16, 16, 16, 5 } },
    { "eight copies, a span across a ramp's length", 8, { 11, 16, 16, 16, 16, 16, 9 } },
    { "five copies, spans of eight and seven", 5, { 8, 7, 8, 1, 1, 8 } },
    { "seven copies, odd spans", 7, { 9, 13, 1, 17, 3 } },
    { "three copies, spans of sixteen", 3, { 16, 16, 16, 3 } },
    { "four copies, one long span", 4, { 150 } },
    { "two copies, not searched", 2, { 16, 16, 4 } },
    { "one copy, not searched", 1, { 16, 16 } },
    { "six copies, warped", 6, { 16, 16, 10 }, WavetableOscillator::fold },
};

TEST (UnisonHeldSpans, TheBanksRampInSpansEqualsRunsOfOneSample)
{
    const auto bank = threeFrameBank();
    for (const auto& pc : spanCases)
    {
        SCOPED_TRACE (pc.name);
        UnisonOscillatorBank byRamp, bySample;
        prepareAlike ({ &byRamp, &bySample }, bank.get());
        const auto positions = spanwise (pc.lengths);
        const int count = (int) positions.size();
        const std::vector<float> warps (positions.size(), 0.35f);
        const bool warped = pc.warpMode != WavetableOscillator::warpOff;
        std::vector<float> expected ((std::size_t) count * lanes::maxLanes), got (expected.size());
        for (int t = 0; t < count; ++t)
            bySample.render (pc.n, positions[(std::size_t) t], nullptr, pc.warpMode, 0.35f, 0.0f, expected.data() + t * lanes::maxLanes);
        if (warped)
            byRamp.renderWarpRun (pc.n, positions[0], positions.data(), pc.warpMode, 0.35f, warps.data(), 0.0f, count, got.data());
        else
            byRamp.renderRamp (pc.n, positions.data(), 0.0f, count, got.data());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ (bits (got[i]), bits (expected[i])) << "sample " << i / lanes::maxLanes << " copy " << i % lanes::maxLanes;
        for (int c = 0; c < lanes::maxLanes; ++c)
            ASSERT_EQ (bits (byRamp.getPhase (c)), bits (bySample.getPhase (c))) << "copy " << c;

        // A run after it reads the selection and last outputs the ramp left.
        alignas (32) std::array<float, 4 * lanes::maxLanes> afterA {}, afterB {};
        byRamp.renderRun (pc.n, positions.back(), 0.0f, 4, afterA.data());
        bySample.renderRun (pc.n, positions.back(), 0.0f, 4, afterB.data());
        for (std::size_t i = 0; i < afterA.size(); ++i)
            ASSERT_EQ (bits (afterA[i]), bits (afterB[i])) << "after the ramp, value " << i;
    }
}

TEST (UnisonHeldSpans, TheBanksModulatedRunInSpansEqualsRenderingSampleBySample)
{
    const auto bank = threeFrameBank();
    for (const auto& pc : spanCases)
        for (const bool amountsMove : { false, true })
        {
            SCOPED_TRACE (std::string (pc.name) + (amountsMove ? ", the amount moving" : ", the amount held"));
            UnisonOscillatorBank byRun, bySample;
            prepareAlike ({ &byRun, &bySample }, bank.get());
            const auto positions = spanwise (pc.lengths);
            const int count = (int) positions.size();
            const std::vector<float> warps (positions.size(), 0.35f);
            const float* warpAmounts = pc.warpMode != WavetableOscillator::warpOff ? warps.data() : nullptr;

            // A modulator's rows, its amount held or moving, and the offsets
            // as the modulator forms them (amount times row times scale).
            std::vector<float> rows ((std::size_t) count * lanes::maxLanes), amounts, offsets (rows.size());
            for (int t = 0; t < count; ++t)
            {
                amounts.push_back (amountsMove ? 1.0f + 0.3f * std::sin (0.07f * (float) t) : 0.9f);
                for (int c = 0; c < lanes::maxLanes; ++c)
                {
                    const auto i = (std::size_t) (t * lanes::maxLanes + c);
                    rows[i] = 2.7f * std::sin (0.37f * (float) t + 1.1f * (float) c);
                    offsets[i] = amounts.back() * rows[i] * 0.25f;
                }
            }
            const lanes::PhaseModulator modulator { rows.data(), amounts[0], amountsMove ? amounts.data() : nullptr, 0.25f };

            std::vector<float> expected ((std::size_t) count * lanes::maxLanes), got (expected.size());
            for (int t = 0; t < count; ++t)
                bySample.render (pc.n, positions[(std::size_t) t], offsets.data() + t * lanes::maxLanes, pc.warpMode, 0.35f, 0.0f,
                                 expected.data() + t * lanes::maxLanes);
            byRun.renderModulatedRun (pc.n, positions[0], positions.data(), modulator, pc.warpMode, 0.35f, warpAmounts, 0.0f, count,
                                      got.data());
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ (bits (got[i]), bits (expected[i])) << "sample " << i / lanes::maxLanes << " copy " << i % lanes::maxLanes;
            for (int c = 0; c < lanes::maxLanes; ++c)
                ASSERT_EQ (bits (byRun.getPhase (c)), bits (bySample.getPhase (c))) << "copy " << c;

            alignas (32) std::array<float, 4 * lanes::maxLanes> afterA {}, afterB {};
            byRun.renderRun (pc.n, positions.back(), 0.0f, 4, afterA.data());
            bySample.renderRun (pc.n, positions.back(), 0.0f, 4, afterB.data());
            for (std::size_t i = 0; i < afterA.size(); ++i)
                ASSERT_EQ (bits (afterA[i]), bits (afterB[i])) << "after the run, value " << i;
        }
}
} // namespace

// Fuzz run a block at a time gives bit for bit what it gives one sample at a
// time, in every mode, with and without oversampling, with band gains, and
// across what sends a block back to single samples (a ramp, modulation) and
// what the frame repairs (input beyond range, not finite, long silence).

#include "ExtendedFxTestHelpers.h"
#include "effects/extended/Fft1024.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
constexpr int fuzzKind = 19;

struct FuzzCase
{
    int mode;
    bool highQuality;
    float lowGainDb, highGainDb, sag;
};

constexpr FuzzCase cases[] {
    { 0, true, 0.0f, 0.0f, 25.0f },  { 0, false, 0.0f, 0.0f, 25.0f }, { 1, true, 3.0f, -6.0f, 80.0f },
    { 2, true, -12.0f, 12.0f, 0.0f }, { 3, true, 0.0f, 4.5f, 25.0f },  { 3, false, 6.0f, 0.0f, 100.0f },
};

enum class Input
{
    music,
    loud,     // beyond the frame's +-32
    broken,   // infinities and NaN among the samples
    silence,  // long enough for the filters to decay through the subnormal range
};

struct Block
{
    int length;
    Input input;
    int change; // 0 none, 1 DRIVE moves (a ramp), 2 a row modulated, 3 modulation off
};

constexpr Block script[] {
    { 64, Input::music, 0 },  { 37, Input::music, 0 },   { 1, Input::music, 0 },    { 128, Input::music, 1 },
    { 2000, Input::music, 0 }, { 64, Input::loud, 0 },   { 64, Input::broken, 0 },  { 100, Input::music, 2 },
    { 100, Input::music, 3 },  { 4000, Input::silence, 0 }, { 300, Input::music, 0 },
};

float sample (Input input, int i, int channel)
{
    const float x = 0.5f * std::sin (0.021f * (float) i + (float) channel) + 0.3f * std::sin (0.37f * (float) i * (1.0f + 0.2f * (float) channel));
    switch (input)
    {
        case Input::loud: return 60.0f * x;
        case Input::broken:
            if (i % 9 == 4)
                return channel == 0 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
            return x;
        case Input::silence: return 0.0f;
        default: return x;
    }
}

TEST (FuzzBlock, ABlockGivesWhatItsSamplesGiveOneAtATime)
{
    struct Restore
    {
        ~Restore() { kvane::allowExtendedFxAvx2 (true); }
    } restore;
    constexpr int caseCount = (int) std::size (cases);
    for (int run = 0; run < 2 * caseCount; ++run)
    {
        const bool wide = run < caseCount;
        const auto& c = cases[run % caseCount];
        kvane::allowExtendedFxAvx2 (wide); // the baseline path as well where AVX2 would run
        auto s = kvane::test::defaultExtendedSettings (fuzzKind, c.mode);
        s.highQuality = c.highQuality;
        s.params[3] = c.sag;
        s.params[4] = c.lowGainDb;
        s.params[5] = c.highGainDb;
        auto bySample = kvane::test::makeExtended (fuzzKind, s);
        auto byBlock = kvane::test::makeExtended (fuzzKind, s);

        int at = 0;
        for (int b = 0; b < (int) std::size (script); ++b)
        {
            const auto& block = script[b];
            if (block.change == 1)
            {
                s.params[0] = 27.0f;
                bySample->applySettings (fuzzKind, s);
                byBlock->applySettings (fuzzKind, s);
            }
            else if (block.change >= 2)
            {
                bySample->modulation[1] = byBlock->modulation[1] = block.change == 2 ? -0.1f : 0.0f;
            }

            std::vector<float> l1 ((std::size_t) block.length), r1 ((std::size_t) block.length);
            for (int i = 0; i < block.length; ++i)
            {
                l1[(std::size_t) i] = sample (block.input, at + i, 0);
                r1[(std::size_t) i] = sample (block.input, at + i, 1);
            }
            auto l2 = l1, r2 = r1;
            at += block.length;

            for (int i = 0; i < block.length; ++i)
                bySample->process (l1[(std::size_t) i], r1[(std::size_t) i]);
            float reduction = 0.0f;
            byBlock->processBlock (l2.data(), r2.data(), block.length, reduction);

            for (int i = 0; i < block.length; ++i)
            {
                ASSERT_EQ (std::bit_cast<std::uint32_t> (l1[(std::size_t) i]), std::bit_cast<std::uint32_t> (l2[(std::size_t) i]))
                    << (wide ? "" : "baseline, ") << "mode " << c.mode << (c.highQuality ? " HIGH" : " ECO") << ", block " << b << ", sample " << i << " left";
                ASSERT_EQ (std::bit_cast<std::uint32_t> (r1[(std::size_t) i]), std::bit_cast<std::uint32_t> (r2[(std::size_t) i]))
                    << (wide ? "" : "baseline, ") << "mode " << c.mode << (c.highQuality ? " HIGH" : " ECO") << ", block " << b << ", sample " << i << " right";
            }
        }
    }
}
} // namespace

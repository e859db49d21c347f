// FERRIX run a block at a time gives bit for bit what it gives one sample at
// a time: through every decision its samples take (idle and back, the upper
// modes emptied on leaving HIGH, new mode coefficients as the tone moves, a
// mode count changing inside a block), modulation, blocks longer than the
// stretches it runs at once, and input the frame clamps or flushes.

#include "CharacterFxTestKinds.h"
#include "effects/extended/Fft1024.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using namespace kvane::test;
using kvane::FxFerrix;
using kvane::FxFerrixSettings;

enum class Input
{
    music,
    loud,    // beyond the frame's +-8
    broken,  // infinities and NaN among the samples
    silence, // long enough for the modes to ring out to exact zeros
};

struct Block
{
    int length;
    Input input = Input::music;
    // What changes before the block.
    enum Change
    {
        none,
        toEco,
        toHigh,
        tone,
        modulate,
        unmodulate,
        idle,    // Metal, Attack and Raw ramp to 0 inside the block
        wake,
        noKeepLow,
    } change = none;
};

constexpr Block script[] {
    { 64 },
    { 37 },
    { 1 },
    { 200, Input::music, Block::toEco },
    { 1700 },
    { 128, Input::music, Block::toHigh },
    { 64, Input::music, Block::tone },
    { 2000 },
    { 64, Input::loud },
    { 64, Input::broken },
    { 96, Input::music, Block::modulate },
    { 300 },
    { 64, Input::music, Block::unmodulate },
    { 500, Input::music, Block::idle },
    { 300 },
    { 64, Input::music, Block::wake },
    { 400, Input::music, Block::noKeepLow },
    { 24000, Input::silence },
    { 128 },
};

float sample (Input input, int i, int channel)
{
    const float x = 0.5f * std::sin (0.017f * (float) i + (float) channel) + 0.3f * std::sin (0.29f * (float) i * (1.0f + 0.2f * (float) channel));
    switch (input)
    {
        case Input::loud: return 20.0f * x;
        case Input::broken:
            if (i % 11 == 3)
                return channel == 0 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
            return x;
        case Input::silence: return 0.0f;
        default: return x;
    }
}

void change (FxFerrixSettings& s, float (&offsets)[4], Block::Change c)
{
    switch (c)
    {
        case Block::toEco: s.quality = false; break;
        case Block::toHigh: s.quality = true; break;
        case Block::tone: s.toneHz = 2300.0f; break;
        case Block::modulate: offsets[0] = -0.2f, offsets[1] = 0.7f, offsets[2] = 0.1f, offsets[3] = 0.3f; break;
        case Block::unmodulate: offsets[0] = offsets[1] = offsets[2] = offsets[3] = 0.0f; break;
        case Block::idle: s.metal = s.attack = s.raw = 0.0f; break;
        case Block::wake: s.metal = 0.4f, s.attack = 0.8f, s.raw = 0.9f; break;
        case Block::noKeepLow: s.keepLow = false; break;
        default: break;
    }
}

TEST (FxFerrixBlock, ABlockGivesWhatItsSamplesGiveOneAtATime)
{
    struct Restore
    {
        ~Restore() { kvane::allowExtendedFxAvx2 (true); }
    } restore;
    for (const int run : { 0, 1, 2, 3 })
    {
        const bool wide = run < 2, startHigh = run % 2 == 0;
        kvane::allowExtendedFxAvx2 (wide); // the baseline path as well where AVX2 would run
        FxFerrixSettings s;
        s.quality = startHigh;
        auto bySample = prepared<FerrixKind> (s);
        auto byBlock = prepared<FerrixKind> (s);
        float offsets[4] {};

        int at = 0;
        for (int b = 0; b < (int) std::size (script); ++b)
        {
            const auto& block = script[b];
            change (s, offsets, block.change);
            bySample.applySettings (s);
            byBlock.applySettings (s);

            std::vector<float> l1 ((std::size_t) block.length), r1 ((std::size_t) block.length);
            for (int i = 0; i < block.length; ++i)
            {
                l1[(std::size_t) i] = sample (block.input, at + i, 0);
                r1[(std::size_t) i] = sample (block.input, at + i, 1);
            }
            auto l2 = l1, r2 = r1;
            at += block.length;

            for (int i = 0; i < block.length; ++i)
            {
                bySample.setModulation (offsets[0], offsets[1], offsets[2], offsets[3]);
                bySample.process (l1[(std::size_t) i], r1[(std::size_t) i]);
            }
            float reduction = -1.0f;
            byBlock.setModulation (offsets[0], offsets[1], offsets[2], offsets[3]);
            byBlock.processBlock (l2.data(), r2.data(), block.length, reduction);
            EXPECT_EQ (reduction, 0.0f);

            for (int i = 0; i < block.length; ++i)
            {
                ASSERT_EQ (std::bit_cast<std::uint32_t> (l1[(std::size_t) i]), std::bit_cast<std::uint32_t> (l2[(std::size_t) i]))
                    << (wide ? "" : "baseline, ") << (startHigh ? "HIGH" : "ECO") << " start, block " << b << ", sample " << i << " left";
                ASSERT_EQ (std::bit_cast<std::uint32_t> (r1[(std::size_t) i]), std::bit_cast<std::uint32_t> (r2[(std::size_t) i]))
                    << (wide ? "" : "baseline, ") << (startHigh ? "HIGH" : "ECO") << " start, block " << b << ", sample " << i << " right";
            }
        }
    }
}
} // namespace

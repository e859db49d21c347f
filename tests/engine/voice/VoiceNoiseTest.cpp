#include "engine/voice/VoiceNoise.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
TEST (VoiceNoise, SkippingWhiteDrawsReachesTheStateOfTheDrawsThemselves)
{
    // Counts with every low bit pattern, the longest run, and one past a
    // power of two; seeds at 0, the voice's start state and the top value.
    for (const std::uint32_t seed : { 0u, 324508639u, 0xffffffffu })
        for (const int count : { 0, 1, 2, 3, 5, 16, 17, 31, 32, 1000 })
        {
            std::uint32_t drawn = seed, skipped = seed;
            for (int i = 0; i < count; ++i)
                kvane::VoiceNoise::whiteFrom (drawn);
            kvane::VoiceNoise::skipWhite (skipped, count);
            EXPECT_EQ (skipped, drawn) << "seed " << seed << ", " << count << " draws";
        }
}
} // namespace

#include "engine/voice/VoiceNoise.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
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

TEST (VoiceNoise, AFilledRunIsTheSamplesOneByOne)
{
    // White (the interleaved runs: counts around multiples of four), pink and
    // brown (white runs taken in turn) and a coloured kind (one by one), from
    // the same states: every value and the state after them alike, over a
    // first run (pink sets its rows inside it) and a second one, with the pink
    // counter at rest or about to wrap (row 15 at the wrap).
    using kvane::VoiceNoise;
    for (const int kind : { (int) VoiceNoise::white, (int) VoiceNoise::pink, (int) VoiceNoise::brown, (int) VoiceNoise::rain })
        for (const std::uint32_t seed : { 0u, 324508639u, 0xffffffffu })
            for (const std::int32_t counter : { 0, -3 })
                for (const int count : { 0, 1, 3, 4, 5, 7, 8, 9, 16, 127, 128 })
                {
                    VoiceNoise single, filled;
                    single.prepare (96000.0);
                    filled.prepare (96000.0);
                    single.pinkCounter = filled.pinkCounter = counter;
                    std::uint32_t singleState = seed, filledState = seed;
                    for (const int run : { count, 128 - count })
                    {
                        std::array<float, 128> values {};
                        filled.fill (kind, filledState, values.data(), run);
                        for (int t = 0; t < run; ++t)
                            ASSERT_EQ (std::bit_cast<std::uint32_t> (values[(std::size_t) t]),
                                       std::bit_cast<std::uint32_t> (single.next (kind, singleState)))
                                << "kind " << kind << ", seed " << seed << ", counter " << counter << ", sample " << t
                                << " of " << run << " after " << (run == count ? 0 : count);
                        EXPECT_EQ (filledState, singleState) << "kind " << kind << ", seed " << seed << ", " << run;
                    }
                    EXPECT_EQ (filled.next (kind, filledState), single.next (kind, singleState));
                }
}
} // namespace

// The decimation the voices and the engine share must be, bit for bit, the
// anti-alias filter run sample by sample with every factor-th output kept,
// whatever the signal: the fast path that leaves the flushes out has to hand
// over to the flushing one wherever a flush would change a value.

#include "dsp/SampleSanitise.h"
#include "effects/AntiAliasFilter.h"
#include "engine/voice/VoiceDecimation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using kvane::AntiAliasFilter;

struct SignalCase
{
    const char* name;
    std::function<float (int)> sample; // internal sample i of the left channel (the right is the same, delayed)
};

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

TEST (VoiceDecimation, MatchesTheFilterRunSampleBySampleBitForBit)
{
    const float tiny = std::numeric_limits<float>::denorm_min() * 7.0f;
    const SignalCase cases[] {
        { "tones", [] (int i) { return 0.4f * std::sin (0.02f * (float) i) + 0.2f * std::sin (0.9f * (float) i); } },
        { "silence between tones", [] (int i) { return (i / 150) % 2 == 0 ? 0.5f * std::sin (0.05f * (float) i) : 0.0f; } },
        { "negative zeros", [] (int i) { return i % 3 == 0 ? -0.0f : 0.25f * std::cos (0.03f * (float) i); } },
        { "subnormal input", [tiny] (int i) { return i > 200 ? tiny * (float) (i % 5) : 0.3f * std::sin (0.1f * (float) i); } },
        { "a not-a-number spike", [] (int i) { return i == 333 ? std::numeric_limits<float>::quiet_NaN() : std::sin (0.07f * (float) i); } },
        { "an infinite spike", [] (int i) { return i == 97 ? std::numeric_limits<float>::infinity() : 0.5f * std::sin (0.2f * (float) i); } },
        { "a decaying tail", [] (int i) { return i < 40 ? 0.8f : 0.8f * std::pow (0.5f, (float) (i - 40)); } },
    };
    // Host lengths that split the internal run across and within chunks.
    const int lengths[] { 1, 31, 32, 33, 100, 7 };

    for (int factor : { 1, 2, 4 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", factor " << factor);
            std::array<AntiAliasFilter, 2> shared, reference;
            for (auto* pair : { &shared, &reference })
                for (auto& f : *pair)
                    f.prepare (48000.0, factor);

            int internal = 0;
            for (int host : lengths)
            {
                std::vector<float> inL ((size_t) (host * factor)), inR (inL.size());
                for (std::size_t i = 0; i < inL.size(); ++i)
                {
                    inL[i] = c.sample (internal + (int) i);
                    inR[i] = c.sample (internal + (int) i + 11);
                }
                internal += host * factor;

                // Both add to what the outputs already hold.
                std::vector<float> left ((size_t) host, 0.125f), right ((size_t) host, -0.5f);
                std::vector<float> expectedL = left, expectedR = right;
                kvane::voicedecimation::decimateAdd (shared, factor, inL.data(), inR.data(), host, left.data(), right.data());
                for (int k = 0; k < host; ++k)
                {
                    float yl = 0.0f, yr = 0.0f;
                    for (int r = 0; r < factor; ++r)
                    {
                        yl = reference[0].processSample (inL[(size_t) (k * factor + r)]);
                        yr = reference[1].processSample (inR[(size_t) (k * factor + r)]);
                    }
                    expectedL[(size_t) k] = kvane::flushToZero (expectedL[(size_t) k] + yl);
                    expectedR[(size_t) k] = kvane::flushToZero (expectedR[(size_t) k] + yr);
                }
                for (int k = 0; k < host; ++k)
                {
                    ASSERT_TRUE (sameBits (left[(size_t) k], expectedL[(size_t) k])) << "left " << k << " of " << host;
                    ASSERT_TRUE (sameBits (right[(size_t) k], expectedR[(size_t) k])) << "right " << k << " of " << host;
                }
                // The state carries on as the filter's own.
                for (std::size_t side = 0; side < 2; ++side)
                    for (auto section : { &AntiAliasFilter::section1, &AntiAliasFilter::section2 })
                    {
                        EXPECT_TRUE (sameBits ((shared[side].*section).s1, (reference[side].*section).s1));
                        EXPECT_TRUE (sameBits ((shared[side].*section).s2, (reference[side].*section).s2));
                    }
            }
        }
}
} // namespace

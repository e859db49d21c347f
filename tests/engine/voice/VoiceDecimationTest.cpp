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

// Runs one stretch through decimateAdd on `shared` and through the filters'
// own sample-by-sample processing on `reference`, both adding to the same
// starting outputs (zeros where the outputs' smallest bits matter), and checks
// outputs and state bit for bit.
void expectSameAsTheFilter (std::array<AntiAliasFilter, 2>& shared, std::array<AntiAliasFilter, 2>& reference,
                            int factor, const std::vector<float>& inL, const std::vector<float>& inR, int host,
                            bool fromSilence = false)
{
    std::vector<float> left ((size_t) host), right ((size_t) host);
    for (int k = 0; k < host && ! fromSilence; ++k)
    {
        left[(size_t) k] = 0.03125f * (float) (k % 7) - 0.09375f;
        right[(size_t) k] = k % 5 == 0 ? -0.0f : 0.25f;
    }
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
    for (std::size_t side = 0; side < 2; ++side)
        for (auto section : { &AntiAliasFilter::section1, &AntiAliasFilter::section2 })
        {
            ASSERT_TRUE (sameBits ((shared[side].*section).s1, (reference[side].*section).s1)) << "side " << side;
            ASSERT_TRUE (sameBits ((shared[side].*section).s2, (reference[side].*section).s2)) << "side " << side;
        }
}

// Two filter pairs alike: prepared for the factor (a factor outside 1, 2 and
// 4 runs on the factor-2 design, as a caller could ask for it).
void preparePairs (std::array<AntiAliasFilter, 2>& a, std::array<AntiAliasFilter, 2>& b, int factor)
{
    for (auto* pair : { &a, &b })
        for (auto& f : *pair)
            f.prepare (48000.0, factor == 1 || factor == 4 ? factor : 2);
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
            preparePairs (shared, reference, factor);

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
                expectSameAsTheFilter (shared, reference, factor, inL, inR, host);
            }
        }
}

// Every stretch length from 1 to 128 host samples in turn (odd ones, ones that
// end inside a chunk, ones longer than several), the state carried from each
// to the next, over signals that keep the run without flushes and ones that
// send it to the flushing run at any point: silence, a tail decaying through
// the subnormal range into zero, values large enough to overflow the filter,
// infinities and not-a-number values, negative zeros.
TEST (VoiceDecimation, EveryStretchLengthMatchesTheFilterWhateverTheSignal)
{
    constexpr float huge = 3.0e38f;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float smallest = std::numeric_limits<float>::denorm_min();
    const SignalCase cases[] {
        { "tones", [] (int i) { return 0.6f * std::sin (0.013f * (float) i) + 0.3f * std::sin (1.1f * (float) i); } },
        { "silence", [] (int) { return 0.0f; } },
        { "a tail decaying into the subnormal range and to zero",
          [] (int i) { return i < 3000 ? 0.9f * std::pow (0.96f, (float) i) * std::sin (0.3f * (float) i) : 0.0f; } },
        { "a loud stretch that overflows the filter",
          [huge] (int i)
          { return (i / 700) % 2 == 1 ? (i % 2 == 0 ? huge : -huge) : 0.5f * std::sin (0.01f * (float) i); } },
        { "infinities and not-a-number values now and then",
          [inf, nan] (int i)
          {
              if (i % 997 == 500)
                  return i % 2 == 0 ? -inf : nan;
              return 0.4f * std::cos (0.05f * (float) i);
          } },
        { "a lone subnormal or negative zero among normal values",
          [smallest] (int i)
          {
              if (i % 611 == 300)
                  return i % 2 == 0 ? -0.0f : -smallest * 3.0f;
              return 0.2f + 0.1f * std::sin (0.2f * (float) i);
          } },
        { "values near the smallest normal",
          [] (int i) { return std::numeric_limits<float>::min() * (float) (1 + i % 9) * (i % 2 == 0 ? 1.0f : -1.0f); } },
    };

    for (int factor : { 1, 2, 4, 3 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", factor " << factor);
            std::array<AntiAliasFilter, 2> shared, reference;
            preparePairs (shared, reference, factor);
            int internal = 0;
            for (int host = 1; host <= 128; ++host)
            {
                std::vector<float> inL ((size_t) (host * factor)), inR (inL.size());
                for (std::size_t i = 0; i < inL.size(); ++i)
                {
                    inL[i] = c.sample (internal + (int) i);
                    inR[i] = c.sample (internal + (int) i + 37);
                }
                internal += host * factor;
                SCOPED_TRACE (testing::Message() << "stretch of " << host);
                expectSameAsTheFilter (shared, reference, factor, inL, inR, host);
                if (HasFatalFailure())
                    return;
            }
        }
}

// State that comes in already holding a value a flush would change (the
// filters' own run never leaves one, but the state is the caller's) is taken
// as the filter takes it, in any one of the four sections.
TEST (VoiceDecimation, TakesInStateAsTheFilterDoes)
{
    const float values[] { -0.0f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::min() / 3.0f,
                           std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 2.0e38f };
    for (int factor : { 2, 4 })
        for (float value : values)
            for (std::size_t side = 0; side < 2; ++side)
                for (auto section : { &AntiAliasFilter::section1, &AntiAliasFilter::section2 })
                    for (auto member : { &AntiAliasFilter::Section::s1, &AntiAliasFilter::Section::s2 })
                    {
                        SCOPED_TRACE (testing::Message() << "factor " << factor << ", value " << value << ", side " << side
                                                         << ", section " << (section == &AntiAliasFilter::section1 ? 1 : 2));
                        std::array<AntiAliasFilter, 2> shared, reference;
                        preparePairs (shared, reference, factor);
                        for (auto* pair : { &shared, &reference })
                        {
                            for (auto& f : *pair)
                            {
                                f.section1.s1 = 0.125f;
                                f.section1.s2 = -0.0625f;
                                f.section2.s1 = 0.25f;
                                f.section2.s2 = 0.03125f;
                            }
                            ((*pair)[side].*section).*member = value;
                        }
                        for (int host : { 1, 40 })
                        {
                            std::vector<float> inL ((size_t) (host * factor)), inR (inL.size());
                            for (std::size_t i = 0; i < inL.size(); ++i)
                            {
                                // Never zero, so only the state holds a value a flush would change.
                                inL[i] = 0.5f * std::sin (0.1f * (float) i + 0.7f);
                                inR[i] = 0.5f * std::cos (0.1f * (float) i + 0.7f);
                            }
                            expectSameAsTheFilter (shared, reference, factor, inL, inR, host);
                            if (HasFatalFailure())
                                return;
                        }
                    }
}

// A subnormal input can change values that all stay normal: where the
// signal runs a little above the smallest normal value, the input's own
// contribution moves the outputs, which the filter's flush of the input
// would have left out.
TEST (VoiceDecimation, ASubnormalInputIsFlushedWhereItWouldMoveNormalValues)
{
    const float subnormal = std::numeric_limits<float>::min() * 0.9f;
    const float quiet = 4.0e-36f;
    for (int factor : { 2, 4 })
        for (int host : { 1, 2, 5 })
            for (bool atTheEnd : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "factor " << factor << ", stretch of " << host
                                                 << (atTheEnd ? ", at the end" : ", at the start"));
                std::array<AntiAliasFilter, 2> shared, reference;
                preparePairs (shared, reference, factor);
                // Both pairs settle on the quiet signal first.
                for (auto* pair : { &shared, &reference })
                    for (auto& f : *pair)
                        for (int i = 0; i < 400; ++i)
                            f.processSample (quiet);

                std::vector<float> inL ((size_t) (host * factor), quiet), inR (inL.size(), -quiet);
                const std::size_t at = atTheEnd ? inL.size() - 1 : 0;
                inL[at] = subnormal;
                inR[at] = -subnormal;
                expectSameAsTheFilter (shared, reference, factor, inL, inR, host, true);
                if (HasFatalFailure())
                    return;
            }
}
} // namespace

// The ladder, OTA and clean state-variable blocks in vector lanes against
// VoiceFilter::process sample by sample: every response the models have (and
// one they pass), one pole pair or section or two, resonance up to self-oscillation, each drive style, Bypass
// fading in and out, inputs down at the subnormal level, silent, or holding
// infinities and NaN, from one lane to sixteen on every register width the
// processor runs, with blocks joining and leaving the lanes between runs.
// Outputs and the state the blocks are left with must match bit for bit.

#include "engine/voice/VoiceFilterLadder.h"
#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceGroupLadder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
using kvane::VoiceFilter;
using kvane::VoiceLadderLanes;

std::uint32_t bits (float x) { return std::bit_cast<std::uint32_t> (x); }

enum class Input
{
    loud,      // a full-scale mix of sines, into the drive's clipping
    subnormal, // products and poles below the normal range, which the flushes clear
    decaying,  // a tone dying away through the subnormals to silence
    odd        // infinities, NaN, -0 and subnormals among a tone
};

struct Case
{
    const char* name;
    int model, response;
    bool twoStages;
    float resonance;
    int style;
    float drive;
    Input input;
    bool bypassMoves; // Bypass takes hold in the second run and lets go in the fourth
};

VoiceFilter blockFor (const Case& c, int lane)
{
    VoiceFilter f;
    f.prepare (96000.0);
    f.setModel (c.model);
    f.setResponse (c.response);
    f.setTwoStage (c.twoStages);
    // Each lane its own cutoff and resonance, so that no two lanes agree.
    f.setCutoffResonance (180.0f + 410.0f * (float) lane, std::min (1.0f, c.resonance + 0.013f * (float) lane));
    return f;
}

float inputAt (const Case& c, int lane, int i)
{
    const double t = (double) i;
    const float tone = (float) (0.8 * std::sin (0.021 * t * (1 + lane % 5) + lane) + 0.35 * std::sin (0.37 * t + 2 * lane));
    switch (c.input)
    {
        case Input::loud:      return 1.7f * tone;
        case Input::subnormal: return 3.0e-38f * tone;
        case Input::decaying:  return i > 300 ? 0.0f : tone * (float) std::pow (0.62, (double) i);
        case Input::odd:
        {
            constexpr float inf = std::numeric_limits<float>::infinity();
            const float odd[] { inf, -inf, std::numeric_limits<float>::quiet_NaN(), -0.0f, 0x1p-140f, -0x1p-127f };
            return (i + lane) % 11 == 0 ? odd[(std::size_t) ((i / 11 + lane) % 6)] : tone;
        }
    }
    return tone;
}

// Runs of these lengths, one after another; between them blocks leave the
// lanes (run sample by sample instead) and join again.
constexpr int runLengths[] { 37, 64, 1, 96, 33, 130 };

// Which lanes run in lanes in run r: all, or every lane but a changing few.
bool inLanes (int lane, int run, int lanes) { return lanes == 1 || run % 2 == 0 || (lane + run) % 3 != 0; }

void expectLanesMatchProcess (const Case& c, int lanes)
{
    std::vector<VoiceFilter> own, laned;
    for (int lane = 0; lane < lanes; ++lane)
    {
        own.push_back (blockFor (c, lane));
        laned.push_back (blockFor (c, lane));
    }

    // Inputs at a stride of 3 floats, outputs at a stride of 2, as a voice's
    // chain and lane buffers interleave them.
    int at = 0;
    for (int run = 0; run < (int) std::size (runLengths); ++run)
    {
        const int n = runLengths[run];
        if (c.bypassMoves && (run == 1 || run == 3))
            for (auto* blocks : { &own, &laned })
                for (auto& f : *blocks)
                    f.setResponse (run == 1 ? VoiceFilter::bypass : c.response);

        std::vector<float> in ((std::size_t) (3 * n * lanes)), out ((std::size_t) (2 * n * lanes), -7.0f);
        std::vector<VoiceLadderLanes::Block> blocks;
        for (int lane = 0; lane < lanes; ++lane)
        {
            float* x = in.data() + 3 * n * lane;
            for (int i = 0; i < n; ++i)
                x[3 * i] = inputAt (c, lane, at + i);
            if (inLanes (lane, run, lanes))
                blocks.push_back ({ &laned[(std::size_t) lane], x, out.data() + 2 * n * lane, 3, 2, c.drive, c.style });
            else
                for (int i = 0; i < n; ++i)
                    out[(std::size_t) (2 * n * lane + 2 * i)] = laned[(std::size_t) lane].process (x[3 * i], c.drive, c.style);
        }
        VoiceLadderLanes::run (blocks.data(), (int) blocks.size(), n);

        for (int lane = 0; lane < lanes; ++lane)
            for (int i = 0; i < n; ++i)
            {
                const float x = in[(std::size_t) (3 * n * lane + 3 * i)];
                const float expected = own[(std::size_t) lane].process (x, c.drive, c.style);
                ASSERT_EQ (bits (out[(std::size_t) (2 * n * lane + 2 * i)]), bits (expected))
                    << "run " << run << ", lane " << lane << ", sample " << i << ": " << out[(std::size_t) (2 * n * lane + 2 * i)]
                    << " against " << expected;
            }
        at += n;
    }

    // The state each block is left with: what it gives from here on.
    for (int lane = 0; lane < lanes; ++lane)
    {
        auto& a = laned[(std::size_t) lane];
        auto& b = own[(std::size_t) lane];
        ASSERT_EQ (bits (a.getDryAmount()), bits (b.getDryAmount())) << "lane " << lane;
        for (int i = 0; i < 64; ++i)
        {
            const float x = 0.6f * (float) std::sin (0.05 * i + lane);
            ASSERT_EQ (bits (a.process (x, 2.0f, 2)), bits (b.process (x, 2.0f, 2))) << "lane " << lane << ", after " << i;
        }
    }
}

const Case cases[] {
    { "ladder low-pass, two pole pairs, Tanh driven", VoiceFilter::ladder24, VoiceFilter::lp, true, 0.12f, 2, 2.0f,
      Input::loud, false },
    { "ladder low-pass, one pole pair, no drive", VoiceFilter::ladder24, VoiceFilter::lp, false, 0.4f, 4, 1.0f,
      Input::loud, false },
    { "ladder high-pass at full resonance, Soft Clip", VoiceFilter::ladder24, VoiceFilter::hp, true, 1.0f, 1, 6.0f,
      Input::loud, false },
    { "ladder band-pass, Asymmetric", VoiceFilter::ladder24, VoiceFilter::bp, false, 0.85f, 3, 3.5f, Input::loud, false },
    { "ladder notch (passes the driven input), Clean", VoiceFilter::ladder24, VoiceFilter::notch, true, 0.3f, 0, 4.0f,
      Input::loud, false },
    { "ladder low-pass, Bypass fading in and out", VoiceFilter::ladder24, VoiceFilter::lp, true, 0.5f, 2, 1.0f,
      Input::loud, true },
    { "ladder low-pass, subnormal inputs", VoiceFilter::ladder24, VoiceFilter::lp, true, 0.95f, 0, 1.0f,
      Input::subnormal, false },
    { "ladder band-pass, a tone decaying to silence", VoiceFilter::ladder24, VoiceFilter::bp, true, 0.7f, 4, 1.0f,
      Input::decaying, false },
    { "ladder high-pass, infinities and NaN among the inputs", VoiceFilter::ladder24, VoiceFilter::hp, false, 0.6f, 2,
      8.0f, Input::odd, true },
    { "OTA low-pass, Tanh driven", VoiceFilter::ota12, VoiceFilter::lp, false, 0.3f, 2, 2.5f, Input::loud, false },
    { "OTA high-pass at full resonance, Clean", VoiceFilter::ota12, VoiceFilter::hp, false, 1.0f, 0, 1.0f, Input::loud,
      false },
    { "OTA band-pass, Bypass fading in and out, Asymmetric", VoiceFilter::ota12, VoiceFilter::bp, false, 0.5f, 3, 5.0f,
      Input::loud, true },
    { "OTA low-pass, subnormal inputs, Soft Clip", VoiceFilter::ota12, VoiceFilter::lp, false, 0.9f, 1, 1.0f,
      Input::subnormal, false },
    { "OTA low-pass, infinities and NaN among the inputs", VoiceFilter::ota12, VoiceFilter::lp, false, 0.2f, 4, 1.0f,
      Input::odd, false },
    { "clean low-pass, two sections, Tanh driven", VoiceFilter::cleanSvf, VoiceFilter::lp, true, 0.3f, 2, 2.0f,
      Input::loud, false },
    { "clean high-pass, two sections at full resonance, Soft Clip", VoiceFilter::cleanSvf, VoiceFilter::hp, true, 1.0f, 1,
      6.0f, Input::loud, false },
    { "clean band-pass (one section however many asked), Asymmetric", VoiceFilter::cleanSvf, VoiceFilter::bp, true, 0.85f,
      3, 3.5f, Input::loud, false },
    { "clean notch, Clean drive", VoiceFilter::cleanSvf, VoiceFilter::notch, false, 0.6f, 0, 4.0f, Input::loud, false },
    { "clean peak, no drive, Bypass fading in and out", VoiceFilter::cleanSvf, VoiceFilter::peak, false, 0.7f, 4, 1.0f,
      Input::loud, true },
    { "clean low-pass, one section, Bypass fading in and out", VoiceFilter::cleanSvf, VoiceFilter::lp, false, 0.2f, 2,
      2.5f, Input::loud, true },
    { "clean low-pass, two sections, subnormal inputs", VoiceFilter::cleanSvf, VoiceFilter::lp, true, 0.95f, 0, 1.0f,
      Input::subnormal, false },
    { "clean band-pass, a tone decaying to silence", VoiceFilter::cleanSvf, VoiceFilter::bp, false, 0.7f, 4, 1.0f,
      Input::decaying, false },
    { "clean high-pass, two sections, infinities and NaN among the inputs", VoiceFilter::cleanSvf, VoiceFilter::hp, true,
      0.5f, 2, 8.0f, Input::odd, true },
};

TEST (VoiceLadderLanes, LanesMatchProcessSampleBySampleBitForBit)
{
    const int inUse = kvane::voicegroupfilter::ladderLanesInUse();
    for (int floats : { 4, 8, 16 })
    {
        if (! kvane::voicegroupfilter::useLadderLanes (floats))
            continue;
        for (const auto& c : cases)
            for (int lanes : { 1, 2, 4, 5, 8, 9, 16 })
            {
                SCOPED_TRACE (std::string (c.name) + ", registers of " + std::to_string (floats) + ", " + std::to_string (lanes)
                              + " lanes");
                expectLanesMatchProcess (c, lanes);
                if (testing::Test::HasFatalFailure())
                {
                    kvane::voicegroupfilter::useLadderLanes (inUse);
                    return;
                }
            }
    }
    kvane::voicegroupfilter::useLadderLanes (inUse);
}

// Blocks of every model and several drive styles in one call: each goes with
// the blocks it shares a model (and number of sections) and style with, and
// comes out as alone.
TEST (VoiceLadderLanes, MixedModelsAndStylesInOneCall)
{
    struct Block
    {
        int model, response, style;
        bool twoStages;
    };
    const Block kinds[] {
        { VoiceFilter::ladder24, VoiceFilter::lp, 2, true }, { VoiceFilter::ota12, VoiceFilter::hp, 2, false },
        { VoiceFilter::ladder24, VoiceFilter::bp, 0, false }, { VoiceFilter::ladder24, VoiceFilter::lp, 2, false },
        { VoiceFilter::ota12, VoiceFilter::lp, 7, false },     { VoiceFilter::ladder24, VoiceFilter::hp, 0, true },
        { VoiceFilter::cleanSvf, VoiceFilter::lp, 2, true },   { VoiceFilter::cleanSvf, VoiceFilter::lp, 2, false },
        { VoiceFilter::cleanSvf, VoiceFilter::notch, 2, true }, { VoiceFilter::cleanSvf, VoiceFilter::hp, 0, true },
    };
    constexpr int kindCount = (int) std::size (kinds);
    constexpr int lanes = 16, n = 150;
    std::vector<VoiceFilter> own, laned;
    for (int lane = 0; lane < lanes; ++lane)
        for (auto* blocks : { &own, &laned })
        {
            const auto& k = kinds[lane % kindCount];
            const Case c { "", k.model, k.response, k.twoStages, 0.45f, k.style, 3.0f, Input::loud, false };
            blocks->push_back (blockFor (c, lane));
        }
    std::vector<float> in ((std::size_t) (lanes * n)), out ((std::size_t) (lanes * n));
    std::vector<VoiceLadderLanes::Block> blocks;
    for (int lane = 0; lane < lanes; ++lane)
    {
        for (int i = 0; i < n; ++i)
            in[(std::size_t) (lane * n + i)] = 1.2f * (float) std::sin (0.03 * i * (lane + 1));
        blocks.push_back ({ &laned[(std::size_t) lane], in.data() + lane * n, out.data() + lane * n, 1, 1, 3.0f,
                            kinds[lane % kindCount].style });
    }
    VoiceLadderLanes::run (blocks.data(), lanes, n);
    for (int lane = 0; lane < lanes; ++lane)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (bits (out[(std::size_t) (lane * n + i)]),
                       bits (own[(std::size_t) lane].process (in[(std::size_t) (lane * n + i)], 3.0f, kinds[lane % kindCount].style)))
                << "lane " << lane << ", sample " << i;
}
} // namespace

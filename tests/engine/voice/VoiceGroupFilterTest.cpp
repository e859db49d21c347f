// The group loop against each voice's own vector path, run by run: voices of
// every loop shape (drive style and gain, low-pass only or mixed responses,
// one or two sections, outputs filtered, held at the input by Bypass, or
// blended with passing lanes), two to four side by side at every width the
// processor runs (a part-filled group too; two voices with their drive in
// AVX2 registers and, where the processor has them, AVX-512 ones), give the
// same outputs and leave the same state, bit for bit, through runs whose
// chunks meet decaying and silent inputs (the watched sections' reruns).

#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceGroupFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using kvane::VoiceFilter;
namespace group = kvane::voicegroupfilter;

struct Shape
{
    const char* name;
    int model1, response1, model2, response2;
    bool twoStages;
    int style;
    float drive;
};

// Four blocks as a voice sets them up; v varies the cutoffs per voice.
std::unique_ptr<std::array<VoiceFilter, 4>> blocksFor (const Shape& s, int v)
{
    auto blocks = std::make_unique<std::array<VoiceFilter, 4>>();
    for (std::size_t b = 0; b < 4; ++b)
    {
        auto& f = (*blocks)[b];
        f.prepare (96000.0);
        const bool second = b >= 2;
        f.setModel (second ? s.model2 : s.model1);
        f.setResponse (second ? s.response2 : s.response1);
        f.setTwoStage (s.twoStages);
        f.setCutoffResonance (300.0f * (float) (b + 1) + 170.0f * (float) v, 0.15f * (float) b + 0.1f * (float) v);
    }
    return blocks;
}

// Rows of eight floats: the four block inputs, the direct pair, two unused.
// The inputs start tiny, later decay into the subnormal range and fall silent
// in parts, so some chunks leave the watched sections for the flushed ones.
// Run 6 meets infinities, NaN, -0 and subnormals among the block inputs,
// which the input's flush clears. Runs 4 and 5 leave filter 2's inputs at
// +0 (nothing routed to it), in run
// 5 but for one voice's -0 on one sample, whose group must not take the
// filter 1 inputs alone.
std::vector<float> inputsFor (int v, int count, int run)
{
    std::vector<float> rows ((std::size_t) (8 * count));
    for (int i = 0; i < count; ++i)
        for (int lane = 0; lane < 6; ++lane)
        {
            const double t = (double) (i + run * count);
            float x = 0.7f * (float) std::sin (0.031 * t * (lane + 1) + v);
            if (run == 0)
                x *= 1.0e-36f; // products in the subnormal range, which the flushes clear
            if (run == 2)
                x *= (float) std::pow (0.5, (double) i * 1.2); // down to subnormals and zero
            if (run == 3 && lane < 4 && (v + lane) % 2 == 0)
                x = 0.0f;
            if ((run == 4 || run == 5) && (lane == 2 || lane == 3))
                x = run == 5 && v == 1 && lane == 3 && i == 40 ? -0.0f : 0.0f;
            if (run == 6 && lane < 4 && i % 7 == lane + v)
            {
                constexpr float inf = std::numeric_limits<float>::infinity();
                const float odd[] { inf, -inf, std::numeric_limits<float>::quiet_NaN(), -0.0f, 0x1p-140f, -0x1p-127f };
                x = odd[(std::size_t) ((i / 7 + lane) % 6)];
            }
            rows[(std::size_t) (8 * i + lane)] = x;
        }
    return rows;
}

std::uint32_t bits (float x) { return std::bit_cast<std::uint32_t> (x); }

TEST (VoiceGroupFilter, GroupLoopMatchesEachVoicesOwnPathBitForBit)
{
    const Shape shapes[] {
        { "default sound: low-pass, filter 2 bypassed, unit Tanh", VoiceFilter::cleanSvf, VoiceFilter::lp,
          VoiceFilter::cleanSvf, VoiceFilter::bypass, false, 2, 1.0f },
        { "both low-pass, two sections, Soft Clip driven", VoiceFilter::cleanSvf, VoiceFilter::lp, VoiceFilter::cleanSvf,
          VoiceFilter::lp, true, 1, 4.0f },
        { "high-pass and band-pass, Asymmetric", VoiceFilter::cleanSvf, VoiceFilter::hp, VoiceFilter::cleanSvf,
          VoiceFilter::bp, false, 3, 2.5f },
        { "notch and peak, unit Clean", VoiceFilter::cleanSvf, VoiceFilter::notch, VoiceFilter::cleanSvf, VoiceFilter::peak,
          false, 0, 1.0f },
        { "high-pass, two sections, Clean driven", VoiceFilter::cleanSvf, VoiceFilter::hp, VoiceFilter::cleanSvf,
          VoiceFilter::hp, true, 0, 8.0f },
        { "a passing response beside low-pass, no drive", VoiceFilter::cleanSvf, VoiceFilter::vowelMorph,
          VoiceFilter::cleanSvf, VoiceFilter::lp, false, 4, 1.0f },
        { "bypass beside a passing response, unit Soft Clip", VoiceFilter::cleanSvf, VoiceFilter::bypass,
          VoiceFilter::cleanSvf, VoiceFilter::combPlus, false, 1, 1.0f },
        { "filter 1 bypassed, filter 2 band-pass, Tanh driven", VoiceFilter::cleanSvf, VoiceFilter::bypass,
          VoiceFilter::cleanSvf, VoiceFilter::bp, false, 2, 3.0f },
        { "both low-pass, two sections, unit Asymmetric", VoiceFilter::cleanSvf, VoiceFilter::lp, VoiceFilter::cleanSvf,
          VoiceFilter::lp, true, 3, 1.0f },
        { "a passing response beside band-pass, unit Tanh", VoiceFilter::cleanSvf, VoiceFilter::combPlus,
          VoiceFilter::cleanSvf, VoiceFilter::bp, false, 2, 1.0f },
        { "high-pass and filter 2 bypassed, unit Asymmetric", VoiceFilter::cleanSvf, VoiceFilter::hp,
          VoiceFilter::cleanSvf, VoiceFilter::bypass, false, 3, 1.0f },
    };
    constexpr int count = 96;
    const int inUse = group::width();
    for (const auto& shape : shapes)
        for (int width : { 2, 4 })
            for (int voices = 2; voices <= width; ++voices)
                {
                    if (! group::useWidth (width))
                        continue;
                    SCOPED_TRACE (std::string (shape.name) + ", width " + std::to_string (width) + ", voices "
                                  + std::to_string (voices));
                    std::vector<std::unique_ptr<std::array<VoiceFilter, 4>>> own, grouped;
                    std::vector<kvane::VoiceFilterQuad> ownQuads ((std::size_t) voices), groupQuads ((std::size_t) voices);
                    for (int v = 0; v < voices; ++v)
                    {
                        own.push_back (blocksFor (shape, v));
                        grouped.push_back (blocksFor (shape, v));
                        ownQuads[(std::size_t) v].load (*own.back());
                        groupQuads[(std::size_t) v].load (*grouped.back());
                    }
                    for (int run = 0; run < 7; ++run)
                    {
                        // The last runs end on an odd chunk.
                        const int n = run >= 4 ? count - 3 : count;
                        std::vector<std::vector<float>> rows;
                        std::vector<std::vector<float>> ownL, ownR, groupL, groupR;
                        std::vector<group::Lane> lanes ((std::size_t) voices);
                        std::vector<const group::Lane*> members;
                        group::Kind kind, first;
                        for (int v = 0; v < voices; ++v)
                        {
                            const auto i = (std::size_t) v;
                            rows.push_back (inputsFor (v, count, run));
                            for (auto* out : { &ownL, &ownR, &groupL, &groupR })
                                out->emplace_back ((std::size_t) count, -1.0f);
                            const float mix1 = 0.8f, mix2 = 0.6f, gain1 = 1.0f, gain2 = 0.7f;
                            ASSERT_TRUE (ownQuads[i].processMixdown (rows[i].data(), 8, n, shape.drive, shape.style,
                                                                     shape.drive, shape.style,
                                                                     { rows[i].data() + 4, ownL[i].data(), ownR[i].data(), mix1,
                                                                       mix2, gain1, gain2 }));
                            auto& lane = lanes[i];
                            ASSERT_TRUE (groupQuads[i].prepareGroup (shape.drive, shape.style, shape.drive, shape.style, lane,
                                                                     kind));
                            if (v == 0)
                                first = kind;
                            ASSERT_TRUE (kind == first);
                            lane.in = rows[i].data();
                            lane.direct = rows[i].data() + 4;
                            lane.stride = 8;
                            lane.left = groupL[i].data();
                            lane.right = groupR[i].data();
                            for (std::size_t b = 0; b < 4; ++b)
                            {
                                lane.mixes[b] = b < 2 ? mix1 : mix2;
                                lane.weights[b] = b < 2 ? gain1 : gain2;
                            }
                            members.push_back (&lane);
                        }
                        group::run (first, members.data(), voices, n);
                        for (std::size_t v = 0; v < (std::size_t) voices; ++v)
                            for (int i = 0; i < count; ++i)
                            {
                                ASSERT_EQ (bits (groupL[v][(std::size_t) i]), bits (ownL[v][(std::size_t) i]))
                                    << "run " << run << ", voice " << v << ", left " << i;
                                ASSERT_EQ (bits (groupR[v][(std::size_t) i]), bits (ownR[v][(std::size_t) i]))
                                    << "run " << run << ", voice " << v << ", right " << i;
                            }
                    }
                    // The state each voice is left with: the blocks it hands back.
                    for (int v = 0; v < voices; ++v)
                    {
                        ownQuads[(std::size_t) v].store (*own[(std::size_t) v]);
                        groupQuads[(std::size_t) v].store (*grouped[(std::size_t) v]);
                        for (std::size_t b = 0; b < 4; ++b)
                            for (float x : { 0.25f, -0.5f, 0.125f })
                                ASSERT_EQ (bits ((*grouped[(std::size_t) v])[b].process (x, shape.drive, shape.style)),
                                           bits ((*own[(std::size_t) v])[b].process (x, shape.drive, shape.style)))
                                    << "voice " << v << ", block " << b;
                    }
                }
    group::useWidth (inUse);
}
} // namespace

// The gliding run of the voice's parallel arrangement on the vector path
// (voicefilterglide::run) with AVX2, which takes a run whose samples all keep
// the same shares at one set of drive gains, mixes and weights, against the
// baseline loop that works every sample's out from its own shares. Runs
// whose shares stand still, and runs where one share of one sample differs
// (first, middle, last, the tail a check of eight floats at a time leaves),
// must come out the same bit for bit, and leave the same state behind.

#include "engine/modulation/ModMatrix.h"
#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceFilterGlide.h"
#include "engine/voice/VoiceFilters.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
using kvane::VoiceFilter;
using kvane::voicefilterglide::Shares;
using Sum = kvane::ModDestinationValues::Sum;

struct Setting
{
    int style;
    int response1;
    bool twoStages;
    bool filter2Bypassed; // held at its input: the quad's inputOrFiltered loop
};

struct Moving
{
    int share = -1; // none
    int sample = 0; // counted from the run's end where negative
    float value = 0.0f;
};

constexpr int stride = 8; // a sample's four block inputs, its direct pair, two more

float input (int i, int lane)
{
    const float x = static_cast<float> (std::sin (0.0231 * i * (lane + 1)) + 0.4 * std::sin (0.57 * i + lane));
    return (i / 40) % 2 == 0 ? 2.5f * x : 0.7f * x;
}

std::unique_ptr<std::array<VoiceFilter, 4>> blocksFor (const Setting& s)
{
    auto blocks = std::make_unique<std::array<VoiceFilter, 4>>();
    for (std::size_t b = 0; b < 4; ++b)
    {
        auto& f = (*blocks)[b];
        f.prepare (96000.0);
        f.setModel (VoiceFilter::cleanSvf);
        f.setResponse (b < 2 ? s.response1 : VoiceFilter::lp);
        f.setTwoStage (s.twoStages);
        f.setCutoffResonance ((b < 2 ? 1400.0f : 600.0f) * (b % 2 == 0 ? 1.0f : 1.3f), 0.4f);
        if (b >= 2 && s.filter2Bypassed)
        {
            // Until the fade to the input stops, just short of it.
            f.setResponse (VoiceFilter::bypass);
            float before = -1.0f;
            for (int i = 0; i < 100000 && f.getDryAmount() != before; ++i)
            {
                before = f.getDryAmount();
                f.process (0.0f, 1.0f, 0);
            }
        }
    }
    return blocks;
}

struct Rendered
{
    std::vector<float> left, right;
    std::array<float, 8> after; // what the next sample gives, from the state left behind
};

// Three runs through one quad: the run under test between two plain ones.
Rendered render (const Setting& s, int count, const Moving& moving, const kvane::ModDestinationValues& d, bool ok[3])
{
    const auto blocks = blocksFor (s);
    kvane::VoiceFilterQuad quad;
    quad.load (*blocks);

    Rendered out;
    int sample = 0;
    for (int run = 0; run < 3; ++run)
    {
        const int n = run == 1 ? count : 16;
        std::vector<float> in ((std::size_t) (n * stride));
        for (int i = 0; i < n; ++i)
            for (int lane = 0; lane < 6; ++lane)
                in[(std::size_t) (i * stride + lane)] = input (sample + i, lane) * (lane < 4 ? 1.0f : 0.5f);
        std::vector<Shares> shares ((std::size_t) n, Shares { 3.5f, 1.75f, 0.8f, 0.6f, 0.35f, 0.0f });
        if (run == 1 && moving.share >= 0)
        {
            const int at = moving.sample >= 0 ? moving.sample : n + moving.sample;
            shares[(std::size_t) at][(std::size_t) moving.share] = moving.value;
        }
        std::vector<float> left ((std::size_t) n), right ((std::size_t) n);
        const kvane::voicefilterglide::Run r { in.data(),    in.data() + 4, stride,  left.data(), right.data(),
                                               n,            shares.data(), s.style, s.style };
        ok[run] = kvane::voicefilterglide::run (quad, d, r);
        if (run == 1)
        {
            out.left = left;
            out.right = right;
        }
        else if (run == 2)
            for (std::size_t k = 0; k < 4; ++k)
            {
                out.after[2 * k] = left[k];
                out.after[2 * k + 1] = right[k];
            }
        sample += n;
    }
    return out;
}

void expectSameBits (const std::vector<float>& got, const std::vector<float>& expected, const std::string& what)
{
    ASSERT_EQ (got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ (std::bit_cast<std::uint32_t> (got[i]), std::bit_cast<std::uint32_t> (expected[i]))
            << what << " sample " << i << ": " << got[i] << " against " << expected[i];
}

TEST (VoiceFilterGlide, RunsWhoseSharesStandStillMatchTheBaselineLoop)
{
    using kvane::unisonlanes::KernelKind;
    const auto before = kvane::unisonlanes::activeKernelKind();
    if (! kvane::unisonlanes::useKernel (KernelKind::avx2))
        GTEST_SKIP() << "the processor lacks AVX2";

    // Each drive style, over a low-pass or band-pass filter 1 at either
    // slope, filter 2 filtering or held at its input by a Bypass.
    const std::vector<Setting> settings { { 1, VoiceFilter::lp, false, false }, { 2, VoiceFilter::lp, false, false },
                                          { 2, VoiceFilter::lp, true, true },   { 3, VoiceFilter::bp, false, true },
                                          { 1, VoiceFilter::hp, true, false },  { 3, VoiceFilter::lp, true, false } };
    // Runs of every length the check takes apart: one to three samples (a
    // row or two of floats), a control interval's 16, one past it, and past
    // the loop's stretch of 64.
    const std::vector<int> lengths { 1, 2, 3, 16, 17, 70 };
    // The share that differs on one sample: the drives, the mixes, the
    // balance on either side of its middle, and a spread of -0 (no spread,
    // but other bits).
    const std::vector<Moving> moves { {},
                                      { 0, -1, 3.25f },  { 1, 1, 2.0f },    { 2, 0, 0.5f },  { 3, -1, 0.9f },
                                      { 4, -1, 0.75f },  { 4, 5, 0.3501f }, { 5, -1, -0.0f }, { 0, 9, 3.5001f } };
    // The run's modulation: none, and the drive's in dB with the mixes' and
    // the balance's on top.
    std::array<kvane::ModDestinationValues, 2> modulations {};
    modulations[1].sums[(std::size_t) Sum::filter1Drive] = 4.5f;
    modulations[1].sums[(std::size_t) Sum::filter2Drive] = -2.0f;
    modulations[1].sums[(std::size_t) Sum::filter1Mix] = 0.3f;
    modulations[1].sums[(std::size_t) Sum::filter2Mix] = -0.2f;
    modulations[1].sums[(std::size_t) Sum::filterBalance] = 0.15f;

    for (const auto& s : settings)
        for (int count : lengths)
            for (const auto& m : moves)
                for (std::size_t mod = 0; mod < modulations.size(); ++mod)
                {
                    const int at = m.sample >= 0 ? m.sample : count + m.sample;
                    if (m.share >= 0 && (at < 0 || at >= count))
                        continue;
                    const std::string label = "style " + std::to_string (s.style) + " response " + std::to_string (s.response1)
                                            + (s.twoStages ? " 24 dB" : " 12 dB") + (s.filter2Bypassed ? " filter 2 bypassed" : "")
                                            + " length " + std::to_string (count) + " share " + std::to_string (m.share)
                                            + " at " + std::to_string (at) + " modulation " + std::to_string (mod);
                    bool avx2Ran[3] {}, baselineRan[3] {};
                    kvane::unisonlanes::useKernel (KernelKind::avx2);
                    const auto got = render (s, count, m, modulations[mod], avx2Ran);
                    kvane::unisonlanes::useKernel (KernelKind::sse2);
                    const auto expected = render (s, count, m, modulations[mod], baselineRan);
                    for (int run = 0; run < 3; ++run)
                    {
                        ASSERT_TRUE (avx2Ran[run]) << label;
                        ASSERT_TRUE (baselineRan[run]) << label;
                    }
                    expectSameBits (got.left, expected.left, label + " left");
                    expectSameBits (got.right, expected.right, label + " right");
                    expectSameBits ({ got.after.begin(), got.after.end() }, { expected.after.begin(), expected.after.end() },
                                    label + " the state left behind");
                }
    kvane::unisonlanes::useKernel (before);
}
} // namespace

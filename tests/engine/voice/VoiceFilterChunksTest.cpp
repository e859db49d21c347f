#include "engine/voice/VoiceFilters.h"

#include "engine/sources/UnisonLanes.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The four blocks' sections run chunks of samples without the flushes on
// their feedback path and with doubled coefficients, watched, and run a chunk
// again with the flushes where a value would differ. Here that is held
// against the flushed arithmetic on every sample (the reference switch), over
// every response, slope, drive style and output form of the common settings,
// at the internal rates of 1x, 2x and 4x oversampling (and a far higher one),
// with cutoffs from 20 Hz to the top of the range, low and high resonance,
// and signals that decay into the subnormal range, fall silent, overflow or
// go bad.
namespace
{
using kvane::VoiceFilter;
using kvane::VoiceFilterQuad;

// Filter 2 beside filter 1: set alike (every lane filtered), held at the input
// by a Bypass from the start (the default sound), or a response that passes
// (a State Variable block at Peak), which takes the blended output.
enum class Filter2
{
    alike,
    bypassed,
    passing
};

struct ChunkCase
{
    int response;
    bool twoStages;
    int style;
    float drive;
    Filter2 filter2;
    bool quietFilter2; // filter 2's input silent but for a few stretches
};

// Segments of 97 samples: a loud sine, silence the states decay in, inputs
// so small the states turn subnormal, then inputs small enough that what a
// flush changed in them would show, inputs large enough to overflow them
// (where the drive lets them through), a lone bad sample, negative zeros, and
// a quiet sine.
float chunkInput (int i, int lane)
{
    const int segment = (i / 97) % 9;
    const float wave = static_cast<float> (std::sin (0.031 * i * (lane + 1)) + 0.4 * std::sin (0.53 * i + lane));
    switch (segment)
    {
        case 0:  return 0.9f * wave;
        case 1:
        case 2:  return 0.0f;
        case 3:  return 1.0e-38f * wave;
        case 4:  return 1.0e-36f * wave;
        case 5:  return 1.0e38f * wave;
        case 6:  return i % 97 == 40 + lane ? (lane % 2 == 0 ? NAN : -INFINITY) : 0.25f * wave;
        case 7:  return -0.0f;
        default: return 1.0e-3f * wave;
    }
}

void configure (std::array<VoiceFilter, 4>& blocks, const ChunkCase& c, double rate, float cutoff, float resonance)
{
    for (std::size_t b = 0; b < 4; ++b)
    {
        auto& f = blocks[b];
        const bool second = b >= 2;
        const bool passing = second && c.filter2 == Filter2::passing;
        f.setModel (passing ? VoiceFilter::stateVariable : VoiceFilter::cleanSvf);
        f.setResponse (passing ? VoiceFilter::peak : second && c.filter2 == Filter2::bypassed ? VoiceFilter::bypass : c.response);
        f.setTwoStage (c.twoStages);
        // The lanes spread over the range: the cutoff asked for, a tenth of
        // it, and the top of the range (clamped to 0.45 x rate).
        const float lane = b == 0 ? cutoff : b == 1 ? 0.1f * cutoff : b == 2 ? static_cast<float> (0.449 * rate) : 1.0e6f;
        f.setCutoffResonance (lane, resonance);
    }
}

using Blocks = std::array<VoiceFilter, 4>;

// Both sets of blocks are prepared afresh; they are large, so the cases share
// them. setMode (true) is in force for the first quad, setMode (false) for the
// second, and setMode (true) after.
void expectQuadsMatch (const ChunkCase& c, double rate, const std::string& label, Blocks* watchedBlocks,
                       Blocks* flushedBlocks, void (*setMode) (bool) noexcept)
{
    for (auto* blocks : { watchedBlocks, flushedBlocks })
    {
        for (auto& f : *blocks)
            f.prepare (rate);
        configure (*blocks, c, rate, 20.0f, 0.0f);
    }
    VoiceFilterQuad watched, flushed;
    watched.load (*watchedBlocks);
    flushed.load (*flushedBlocks);

    constexpr int stride = 6; // the four blocks' inputs, then the direct pair
    constexpr std::array<int, 6> runLengths { 32, 16, 75, 1, 31, 200 };
    constexpr std::array<float, 3> cutoffs { 20.0f, 1000.0f, 15000.0f };
    constexpr std::array<float, 3> resonances { 0.0f, 1.0f, 0.5f };
    int sample = 0;
    for (int round = 0; round < 9; ++round)
        for (std::size_t r = 0; r < runLengths.size(); ++r)
        {
            const int n = runLengths[r];
            std::vector<float> in ((std::size_t) (n * stride));
            for (int i = 0; i < n; ++i)
                for (int lane = 0; lane < stride; ++lane)
                {
                    const bool quiet = c.quietFilter2 && (lane == 2 || lane == 3) && (sample + i) % 1000 > 300;
                    in[(std::size_t) (i * stride + lane)] = quiet ? 0.0f : chunkInput (sample + i, lane % 4);
                }

            // Half the runs mix down as the voice does, half give the four outputs.
            const bool mix = r % 2 == 0;
            std::array<std::vector<float>, 2> outputs;
            for (std::size_t q = 0; q < 2; ++q)
            {
                auto& quad = q == 0 ? watched : flushed;
                setMode (q == 0);
                auto& o = outputs[q];
                o.assign ((std::size_t) (4 * n), 0.0f);
                const VoiceFilterQuad::Mixdown mixdown { in.data() + 4, o.data(), o.data() + n, 1.0f, 0.7f, 1.0f, 0.8f };
                if (! (mix && quad.processMixdown (in.data(), stride, n, c.drive, c.style, c.drive, c.style, mixdown)))
                    quad.processBlock (in.data(), stride, o.data(), n, c.drive, c.style, c.drive, c.style);
            }
            setMode (true);
            for (std::size_t i = 0; i < outputs[0].size(); ++i)
                ASSERT_EQ (std::bit_cast<std::uint32_t> (outputs[0][i]), std::bit_cast<std::uint32_t> (outputs[1][i]))
                    << label << " run at sample " << sample << " value " << i << ": " << outputs[0][i] << " against "
                    << outputs[1][i];
            sample += n;

            // A control update now and then moves cutoff and resonance.
            if (r % 3 == 2)
            {
                const float cutoff = cutoffs[(std::size_t) ((round + r) % 3)];
                const float resonance = resonances[(std::size_t) (round % 3)];
                watched.store (*watchedBlocks);
                flushed.store (*flushedBlocks);
                configure (*watchedBlocks, c, rate, cutoff, resonance);
                configure (*flushedBlocks, c, rate, cutoff, resonance);
                watched.load (*watchedBlocks);
                flushed.load (*flushedBlocks);
            }
        }

    // The states left behind are the same too.
    watched.store (*watchedBlocks);
    flushed.store (*flushedBlocks);
    for (std::size_t b = 0; b < 4; ++b)
        for (int i = 0; i < 8; ++i)
        {
            const float x = 0.1f * (float) (i + 1);
            const float a = (*watchedBlocks)[b].process (x, 1.0f, 0), f = (*flushedBlocks)[b].process (x, 1.0f, 0);
            ASSERT_EQ (std::bit_cast<std::uint32_t> (a), std::bit_cast<std::uint32_t> (f)) << label << " block " << b;
        }
}

TEST (VoiceFilterChunks, WatchedSectionsMatchTheFlushedOnesBitForBit)
{
    std::vector<ChunkCase> cases;
    for (int response : { VoiceFilter::lp, VoiceFilter::hp, VoiceFilter::bp, VoiceFilter::notch, VoiceFilter::peak })
        for (bool twoStages : { false, true })
            for (int style = 0; style <= 4; ++style)
                for (float drive : { 1.0f, 32.0f })
                    for (auto filter2 : { Filter2::alike, Filter2::bypassed, Filter2::passing })
                        for (bool quiet : { false, true })
                            cases.push_back ({ response, twoStages, style, drive, filter2, quiet });

    auto watchedBlocks = std::make_unique<Blocks>();
    auto flushedBlocks = std::make_unique<Blocks>();
    using kvane::unisonlanes::KernelKind;
    const auto before = kvane::unisonlanes::activeKernelKind();
    for (auto kind : { KernelKind::sse2, KernelKind::avx2 })
    {
        if (! kvane::unisonlanes::useKernel (kind))
            continue;
        for (const auto& c : cases)
            // The internal rates of 1x, 2x and 4x at 48 kHz, and one so high
            // that the coefficients at low cutoffs leave the watched form.
            for (double rate : { 48000.0, 96000.0, 192000.0, 2.0e9 })
            {
                const std::string label = "response " + std::to_string (c.response) + (c.twoStages ? " 24 dB" : " 12 dB")
                                        + " style " + std::to_string (c.style) + " drive " + std::to_string (c.drive)
                                        + " filter 2 " + std::to_string ((int) c.filter2) + (c.quietFilter2 ? " quiet" : "") + " rate " + std::to_string (rate)
                                        + (kind == KernelKind::avx2 ? " (AVX2)" : " (SSE2)");
                expectQuadsMatch (c, rate, label, watchedBlocks.get(), flushedBlocks.get(),
                                  &VoiceFilterQuad::setWatchedSections);
                if (HasFatalFailure())
                {
                    kvane::unisonlanes::useKernel (before);
                    return;
                }
            }
    }
    kvane::unisonlanes::useKernel (before);
}
// The voice's own AVX2 kernel (the drive of the next samples beside the
// sections) against the loops it stands for, on the same fixture: every
// response, slope, drive style (strong, moderate and unit drives) and filter 2
// form, at every internal rate, watched and with the flushes on every sample.
TEST (VoiceFilterChunks, TheVoiceKernelMatchesTheLoopsItStandsForBitForBit)
{
    using kvane::unisonlanes::KernelKind;
    const auto before = kvane::unisonlanes::activeKernelKind();
    if (! kvane::unisonlanes::useKernel (KernelKind::avx2))
        GTEST_SKIP() << "the processor lacks AVX2";

    std::vector<ChunkCase> cases;
    for (int response : { VoiceFilter::lp, VoiceFilter::hp, VoiceFilter::bp, VoiceFilter::notch, VoiceFilter::peak })
        for (bool twoStages : { false, true })
            for (int style = 0; style <= 4; ++style)
                for (float drive : { 1.0f, 3.7f, 32.0f })
                    for (auto filter2 : { Filter2::alike, Filter2::bypassed, Filter2::passing })
                        for (bool quiet : { false, true })
                            cases.push_back ({ response, twoStages, style, drive, filter2, quiet });

    auto kernelBlocks = std::make_unique<Blocks>();
    auto loopBlocks = std::make_unique<Blocks>();
    for (bool watched : { true, false })
    {
        VoiceFilterQuad::setWatchedSections (watched);
        for (const auto& c : cases)
            for (double rate : { 48000.0, 96000.0, 192000.0, 2.0e9 })
            {
                const std::string label = "response " + std::to_string (c.response) + (c.twoStages ? " 24 dB" : " 12 dB")
                                        + " style " + std::to_string (c.style) + " drive " + std::to_string (c.drive)
                                        + " filter 2 " + std::to_string ((int) c.filter2) + (c.quietFilter2 ? " quiet" : "")
                                        + " rate " + std::to_string (rate) + (watched ? " watched" : " flushed");
                expectQuadsMatch (c, rate, label, kernelBlocks.get(), loopBlocks.get(), &VoiceFilterQuad::setVoiceKernel);
                if (HasFatalFailure())
                    break;
            }
        if (HasFatalFailure())
            break;
    }
    VoiceFilterQuad::setWatchedSections (true);
    kvane::unisonlanes::useKernel (before);
}
} // namespace

// Cost of the voice's four filter blocks on the vector path per internal
// sample, as the parallel arrangement runs them (the mixdown form), for the
// default sound (filter 1 a 12 dB low-pass, filter 2 held at the input by
// Bypass, Tanh drive at 0 dB), both filters playing, and a Bypass fade under
// way (the general loop), over runs of one control interval (16) and longer,
// in the Tanh drive style and in Clean (no tanh: the sections' own cost).
// The "ns_per_sample" counter is the figure to compare.

#include "effects/AntiAliasFilter.h"
#include "engine/voice/VoiceDecimation.h"
#include "engine/voice/VoiceFilters.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
enum class Arrangement
{
    defaultSound,
    bothPlaying,
    fadeUnderWay
};

void runFilters (benchmark::State& state, Arrangement arrangement, bool quietFilter2 = false, bool beside = false)
{
    const int runLength = static_cast<int> (state.range (0));
    const int style = beside ? 2 : static_cast<int> (state.range (1)); // drive style, 2 Tanh (the default)
    auto blocks = std::make_unique<std::array<kvane::VoiceFilter, 4>>();
    for (std::size_t b = 0; b < 4; ++b)
    {
        auto& f = (*blocks)[b];
        f.prepare (96000.0);
        const bool filter2 = b >= 2;
        if (filter2 && arrangement == Arrangement::defaultSound)
            f.setResponse (kvane::VoiceFilter::bypass);
        else
            f.setResponse (kvane::VoiceFilter::lp);
        if (filter2 && arrangement == Arrangement::fadeUnderWay)
            f.setResponse (kvane::VoiceFilter::bypass);
        f.setCutoffResonance (b % 2 == 0 ? 1200.0f : 1500.0f, 0.2f);
    }
    kvane::VoiceFilterQuad quad;
    quad.load (*blocks);

    constexpr int stride = 8;
    std::vector<float> in ((std::size_t) (runLength * stride));
    for (int i = 0; i < runLength; ++i)
        for (int lane = 0; lane < 6; ++lane)
            in[(std::size_t) (i * stride + lane)] = quietFilter2 && (lane == 2 || lane == 3)
                                                        ? 0.0f
                                                        : 0.5f * (float) std::sin (0.05 * i + lane);
    std::vector<float> left ((std::size_t) runLength), right ((std::size_t) runLength);
    const kvane::VoiceFilterQuad::Mixdown mixdown { in.data() + 4, left.data(), right.data(), 1.0f, 1.0f, 1.0f, 1.0f };
    std::vector<float> out ((std::size_t) (4 * runLength));

    // A lone voice's decimation at factor 2 beside the run: as many internal
    // samples as the run has, handed back before it.
    std::array<kvane::AntiAliasFilter, 2> decimation;
    for (auto& d : decimation)
        d.prepare (96000.0, 2);
    std::vector<float> internalL ((std::size_t) runLength), internalR (internalL.size());
    for (int i = 0; i < runLength; ++i)
    {
        internalL[(std::size_t) i] = 0.5f * (float) std::sin (0.031 * i + 0.3);
        internalR[(std::size_t) i] = 0.4f * (float) std::cos (0.027 * i);
    }
    std::vector<float> hostL ((std::size_t) runLength / 2), hostR (hostL.size());
    kvane::voicedecimation::Beside job;

    for (auto _ : state)
    {
        if (beside)
        {
            job.begin (decimation, 2, internalL.data(), internalR.data(), hostL.data(), hostR.data());
            job.ready = runLength / 2;
            quad.setBesideDecimation (&job);
        }
        if (! quad.processMixdown (in.data(), stride, runLength, 1.0f, style, 1.0f, style, mixdown))
            quad.processBlock (in.data(), stride, out.data(), runLength, 1.0f, style, 1.0f, style);
        if (beside)
        {
            job.finish (decimation, runLength / 2);
            quad.setBesideDecimation (nullptr);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (out.data());
        benchmark::DoNotOptimize (hostL.data());
        benchmark::ClobberMemory();
        if (arrangement == Arrangement::fadeUnderWay)
        {
            // Keep the fade from settling: start it again now and then.
            quad.store (*blocks);
            if ((*blocks)[2].getDryAmount() > 0.5f)
                for (std::size_t b = 2; b < 4; ++b)
                {
                    (*blocks)[b].setResponse (kvane::VoiceFilter::lp);
                    (*blocks)[b].reset();
                    (*blocks)[b].setResponse (kvane::VoiceFilter::bypass);
                }
            quad.load (*blocks);
        }
    }

    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * runLength * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VoiceFiltersDefaultSound (benchmark::State& state) { runFilters (state, Arrangement::defaultSound); }
void BM_VoiceFiltersBothPlaying (benchmark::State& state) { runFilters (state, Arrangement::bothPlaying); }
void BM_VoiceFiltersFadeUnderWay (benchmark::State& state) { runFilters (state, Arrangement::fadeUnderWay); }
// The voice's own AVX2 kernel (kernel 1) against the loops it stands for
// (kernel 0), in the default sound with filter 2's input silent (as when
// nothing is routed to it) or playing, in one run to compare them.
void BM_VoiceFiltersKernel (benchmark::State& state)
{
    kvane::VoiceFilterQuad::setVoiceKernel (state.range (2) != 0);
    runFilters (state, Arrangement::defaultSound, state.range (3) != 0);
    kvane::VoiceFilterQuad::setVoiceKernel (true);
}

// The default sound's run with a lone voice's decimation at factor 2 beside it
// (the run's length of internal samples): compare with the kernel's row above
// plus BM_VoiceDecimation's factor 2 row.
void BM_VoiceFiltersBesideDecimation (benchmark::State& state)
{
    runFilters (state, Arrangement::defaultSound, true, true);
}

BENCHMARK (BM_VoiceFiltersBesideDecimation)->Arg (256)->Arg (64);
BENCHMARK (BM_VoiceFiltersKernel)
    ->ArgNames ({ "run", "style", "kernel", "quiet2" })
    ->Args ({ 256, 2, 0, 1 })
    ->Args ({ 256, 2, 1, 1 })
    ->Args ({ 256, 2, 0, 0 })
    ->Args ({ 256, 2, 1, 0 })
    ->Args ({ 256, 0, 0, 0 })
    ->Args ({ 256, 0, 1, 0 })
    ->Args ({ 16, 2, 0, 1 })
    ->Args ({ 16, 2, 1, 1 });
BENCHMARK (BM_VoiceFiltersDefaultSound)->Args ({ 16, 2 })->Args ({ 256, 2 })->Args ({ 256, 0 });
BENCHMARK (BM_VoiceFiltersBothPlaying)->Args ({ 16, 2 })->Args ({ 256, 2 })->Args ({ 256, 0 });
BENCHMARK (BM_VoiceFiltersFadeUnderWay)->Args ({ 16, 2 })->Args ({ 256, 2 });
} // namespace

// Cost of the way back from the voices' internal rate to the host rate (the
// left and right anti-alias filters over a stretch, every factor-th output
// added to the host buffers), as the engine runs it on the sum of its voices:
// a 128-sample host block at factor 2 and 4, and short stretches. A playing
// signal, so the run never meets a value a flush would change; "zeros" puts an
// exact zero into every 32 host samples, the rare case that runs the flushing
// path too. The "ns_per_internal_sample" counter is the figure to compare.

#include "effects/AntiAliasFilter.h"
#include "engine/voice/VoiceDecimation.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
void BM_VoiceDecimation (benchmark::State& state)
{
    const int factor = static_cast<int> (state.range (0));
    const int hostSamples = static_cast<int> (state.range (1));
    const bool zeros = state.range (2) != 0;
    std::array<kvane::AntiAliasFilter, 2> filters;
    for (auto& f : filters)
        f.prepare (48000.0, factor);

    const int internalSamples = hostSamples * factor;
    std::vector<float> inL ((std::size_t) internalSamples), inR (inL.size());
    for (int i = 0; i < internalSamples; ++i)
    {
        inL[(std::size_t) i] = 0.5f * (float) std::sin (0.031 * i + 0.3) + 0.1f * (float) std::sin (0.7 * i);
        inR[(std::size_t) i] = 0.4f * (float) std::cos (0.027 * i);
        if (zeros && i % (32 * factor) == 5)
            inL[(std::size_t) i] = 0.0f;
    }
    std::vector<float> left ((std::size_t) hostSamples), right (left.size());

    for (auto _ : state)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        kvane::voicedecimation::decimateAdd (filters, factor, inL.data(), inR.data(), hostSamples, left.data(),
                                             right.data());
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    state.counters["ns_per_internal_sample"] =
        benchmark::Counter (static_cast<double> (state.iterations()) * internalSamples * 1.0e-9,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_VoiceDecimation)
    ->ArgNames ({ "factor", "host", "zeros" })
    ->Args ({ 2, 128, 0 })
    ->Args ({ 4, 128, 0 })
    ->Args ({ 2, 16, 0 })
    ->Args ({ 2, 1, 0 })
    ->Args ({ 2, 128, 1 });
} // namespace

// Cost of the fold-and-route of a run's unison copies (the form the voices
// use: foldRouteRunInUse), per internal sample of one voice: four oscillators of 4 or 8 copies (the
// argument), runs of 64 samples as a voice renders them, oscillators 1
// and 3 into filter 1 and 2 and 4 into filter 2, no ring (its gain 0, so the
// fold proves it adds nothing). "FoldRouteRun/Ring/<copies>" hears the ring,
// "FoldRouteRun/Halves/<copies>" routes every oscillator half into each
// filter.

#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceMixLanes.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>

namespace
{
using namespace kvane::voicemixlanes;

constexpr std::size_t runSamples = 64;
constexpr std::size_t stride = 8;

enum class Shape
{
    plain,
    ring,
    halves
};

void foldRouteRun (benchmark::State& state, Shape shape, bool avx2Alone)
{
    if (kvane::unisonlanes::getKernel (kvane::unisonlanes::KernelKind::avx2) == nullptr)
    {
        state.SkipWithError ("no AVX2");
        return;
    }
    const auto copies = static_cast<std::size_t> (state.range (0));
    alignas (64) static float rows[4][runSamples * maxCopies];
    alignas (32) static float pans[8 * maxCopies];
    alignas (32) static float ringPans[2 * maxCopies];
    alignas (32) static float mono[runSamples];
    alignas (32) static float out[runSamples * stride];
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t t = 0; t < runSamples; ++t)
            for (std::size_t c = 0; c < maxCopies; ++c)
                rows[k][t * maxCopies + c] = c < copies ? 0.8f * std::sin (0.05f * static_cast<float> (t * (c + 1) + 7 * k)) : 0.0f;
    for (std::size_t i = 0; i < 8 * maxCopies; ++i)
        pans[i] = 0.3f + 0.05f * static_cast<float> (i % 9);
    for (std::size_t i = 0; i < 2 * maxCopies; ++i)
        ringPans[i] = 0.4f + 0.02f * static_cast<float> (i);
    for (std::size_t t = 0; t < runSamples; ++t)
        mono[t] = 0.01f * static_cast<float> (t);

    const RunFold fold { { rows[0], rows[1], rows[2], rows[3] },
                         pans,
                         ringPans,
                         { 0.25f, 0.25f, 0.25f, 0.25f },
                         shape == Shape::ring ? 0.2f : 0.0f,
                         {},
                         false,
                         copies > 4 ? std::size_t { 2 } : std::size_t { 1 },
                         runSamples / 4 };
    RunRoute route { { Into::filter1, Into::filter2, Into::filter1, Into::filter2 }, false, mono, out, stride };
    if (shape == Shape::halves)
        for (auto& into : route.into)
            into = Into::halves;
    const FoldRouteRun run = avx2Alone ? foldRouteRunAvx2 : foldRouteRunInUse();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (rows);
        run (fold, route);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * runSamples * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE (foldRouteRun, Plain, Shape::plain, false)->Name ("FoldRouteRun/Plain")->Arg (4)->Arg (8);
BENCHMARK_CAPTURE (foldRouteRun, Ring, Shape::ring, false)->Name ("FoldRouteRun/Ring")->Arg (4)->Arg (8);
BENCHMARK_CAPTURE (foldRouteRun, Halves, Shape::halves, false)->Name ("FoldRouteRun/Halves")->Arg (4)->Arg (8);
BENCHMARK_CAPTURE (foldRouteRun, Avx2Plain, Shape::plain, true)->Name ("FoldRouteRunAvx2/Plain")->Arg (4)->Arg (8);

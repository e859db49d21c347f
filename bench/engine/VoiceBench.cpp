// Per-host-sample cost of one voice at 48 kHz, default quality (2x), outside
// the engine: the default patch, then four oscillators with unison 4 and 8
// through both filters. The "ns_per_sample" counter is the figure to compare.

#include "engine/snapshot/EngineParameters.h"
#include "engine/voice/SynthVoice.h"
#include "engine/sources/WavetableBank.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

// Builds a fresh voice per call, so no filter or oscillator state carries over from one benchmark
// to the next; setup stays outside the timed loop.
void renderVoice (benchmark::State& state, int unison, bool fourOscillators)
{
    auto snapshot = std::make_unique<kvane::EngineParameters>();
    snapshot->unisonVoices = unison;
    if (fourOscillators)
    {
        // Oscillator 1 keeps its default gain, and oscillators 1 and 3 keep their default routes.
        snapshot->osc2Gain = snapshot->osc3Gain = snapshot->osc4Gain = 0.5f;
        snapshot->osc2FilterRoute = snapshot->osc4FilterRoute = 1;
    }

    auto voice = std::make_unique<kvane::SynthVoice>();
    const auto* factory = &kvane::WavetableBank::getFactoryBank();
    voice->prepare (rate, { factory, factory, factory, factory });
    voice->applySettings (*snapshot);
    // The note starts once and is never released here, so every timed block continues the same
    // held note.
    voice->noteOn (48, 0.8f, 1, 1);

    for (auto _ : state)
    {
        // Applied once per block inside the timing, so its cost is spread over 128 samples in the
        // reported figure.
        voice->applySettings (*snapshot);
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < blockSize; ++i)
            voice->renderSample (l, r, false);
        benchmark::DoNotOptimize (l);
        benchmark::DoNotOptimize (r);
    }

    // Inverting the rate gives seconds / (iterations * 128 * 1e-9): 1000 iterations in 0.128 s
    // read as 1000 ns per sample.
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VoiceDefaultPatch (benchmark::State& state) { renderVoice (state, 1, false); }
void BM_VoiceFourOscillatorsUnison4 (benchmark::State& state) { renderVoice (state, 4, true); }
void BM_VoiceFourOscillatorsUnison8 (benchmark::State& state) { renderVoice (state, 8, true); }
BENCHMARK (BM_VoiceDefaultPatch);
BENCHMARK (BM_VoiceFourOscillatorsUnison4);
BENCHMARK (BM_VoiceFourOscillatorsUnison8);
} // namespace

// One voice at 48 kHz, default quality (2x), rendered in 128-sample blocks as
// the engine renders it, under modulation patches of rising weight: the
// default patch (the per-voice modulators run, nobody reads them), two routes
// (most modulators still unread), and a busy patch (routes from sixteen
// sources, the FM index read from an envelope, slewed and delayed LFOs). The
// "ns_per_sample" counter is the figure to compare.

#include "engine/modulation/ModulationTargets.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/sources/WavetableBank.h"
#include "engine/voice/SynthVoice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

enum class Weight
{
    none,
    twoRoutes,
    busy
};

void modulationPatch (kvane::EngineParameters& p, Weight weight)
{
    using kvane::ModSource;
    using kvane::ModDestination;
    if (weight == Weight::none)
        return;

    auto& a = p.modRoutes[0];
    a.source = (int) ModSource::Lfo1;
    a.destination = (int) ModDestination::Filter1Cutoff;
    a.amount = 0.3f;
    auto& b = p.modRoutes[1];
    b.source = (int) ModSource::Env2;
    b.destination = (int) ModDestination::Osc1WtPos;
    b.amount = 0.5f;
    if (weight == Weight::twoRoutes)
        return;

    for (int s = 1; s <= 16; ++s)
    {
        auto& r = p.modRoutes[(std::size_t) s + 1];
        r.source = s * 2 - 1;
        r.destination = 1 + (s * 5) % 47;
        r.amount = 0.04f;
        r.via = s % 4 == 0 ? (int) ModSource::Mseg1 : 0;
        r.smoothingSeconds = s % 3 == 0 ? 0.002f : 0.0f;
    }
    p.fmModSource = 5; // ENV 2
    p.fmModDepth = 0.4f;
    p.lfos[2].slewSeconds = 0.003f;
    p.lfos[3].delaySeconds = 0.2f;
    p.msegs[0].mode = 1;
}

void renderModulatedVoice (benchmark::State& state, Weight weight)
{
    auto snapshot = std::make_unique<kvane::EngineParameters>();
    modulationPatch (*snapshot, weight);

    auto voice = std::make_unique<kvane::SynthVoice>();
    const auto* factory = &kvane::WavetableBank::getFactoryBank();
    voice->prepare (rate, { factory, factory, factory, factory });
    voice->applySettings (*snapshot);
    voice->noteOn (48, 0.8f, 1, 1);

    std::vector<kvane::VoiceHostInputs> inputs ((std::size_t) blockSize);
    std::vector<float> left ((std::size_t) blockSize), right ((std::size_t) blockSize);
    for (auto _ : state)
    {
        voice->applySettings (*snapshot);
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        voice->renderBlock (left.data(), right.data(), blockSize, inputs.data(), -1, false);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VoiceModulationDefault (benchmark::State& state) { renderModulatedVoice (state, Weight::none); }
void BM_VoiceModulationTwoRoutes (benchmark::State& state) { renderModulatedVoice (state, Weight::twoRoutes); }
void BM_VoiceModulationBusy (benchmark::State& state) { renderModulatedVoice (state, Weight::busy); }
BENCHMARK (BM_VoiceModulationDefault);
BENCHMARK (BM_VoiceModulationTwoRoutes);
BENCHMARK (BM_VoiceModulationBusy);
} // namespace

// Real-time factor of the engine alone at 48 kHz in 128-sample blocks, default
// quality (2x), with modulation that moves what the oscillators are given on
// every internal sample: "ModulatedVoices/<shape>/<what moves>/<ramps>".
// Shapes as the voice scenarios of RenderBench (16 voices of four oscillators
// at unison 4, 64 at unison 8, 16 and one of the default patch); what moves:
// an LFO on every wavetable position, or an LFO on osc1's level and an
// envelope on the ring amount. "ramps" carries the moving values sample by
// sample through one sources' run; "own-runs" makes each such sample a run of
// its own, the form it replaces. The "realtime_x" counter is seconds of audio
// per second of CPU time.

#include "engine/SynthEngine.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/sources/UnisonRampLanes.h"
#include "engine/sources/WavetableBank.h"
#include "engine/voice/SynthVoice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

struct Shape
{
    const char* name;
    int notes, unison;
    bool fourOscillators;
};

const Shape shapes[] {
    { "Voices16Unison4", 16, 4, true },
    { "Voices64Unison8", 64, 8, true },
    { "SixteenNotes", 16, 1, false },
    { "OneVoice", 1, 1, false },
};

void renderModulated (benchmark::State& state, const Shape& shape, bool levels, bool ramps)
{
    auto engine = std::make_unique<kvane::SynthEngine>();
    auto snapshot = std::make_unique<kvane::EngineParameters>();
    snapshot->unisonVoices = shape.unison;
    snapshot->voiceCount = shape.notes > 16 ? 64 : 16;
    if (shape.fourOscillators)
    {
        snapshot->osc2Gain = snapshot->osc3Gain = snapshot->osc4Gain = 0.5f;
        snapshot->osc2FilterRoute = snapshot->osc4FilterRoute = 1;
    }
    const auto route = [&] (int slot, kvane::ModSource source, kvane::ModDestination destination, float amount)
    {
        auto& r = snapshot->modRoutes[(std::size_t) slot];
        r.source = (int) source;
        r.destination = (int) destination;
        r.amount = amount;
    };
    if (levels)
    {
        snapshot->ringAmount = 0.2f;
        route (0, kvane::ModSource::Lfo1, kvane::ModDestination::Osc1Level, 0.5f);
        route (1, kvane::ModSource::Env2, kvane::ModDestination::RingAmount, 0.3f);
    }
    else
    {
        route (0, kvane::ModSource::Lfo1, kvane::ModDestination::AllOscWtPos, 0.4f);
    }
    engine->prepare (rate);
    engine->applyParameters (*snapshot);

    std::vector<kvane::EngineEvent> notes;
    for (int n = 0; n < shape.notes; ++n)
    {
        kvane::EngineEvent e;
        e.type = kvane::EngineEventType::noteOn;
        e.note = 36 + n;
        e.velocity = 0.8f;
        notes.push_back (e);
    }

    kvane::SynthVoice::setRenderSourcesInRamps (ramps);
    std::vector<float> left (blockSize), right (blockSize);
    engine->render (left.data(), right.data(), blockSize, notes.data(), (int) notes.size());
    for (auto _ : state)
    {
        engine->applyParameters (*snapshot, false);
        engine->render (left.data(), right.data(), blockSize, nullptr, 0);
        benchmark::DoNotOptimize (left.data());
    }
    kvane::SynthVoice::setRenderSourcesInRamps (true);

    state.counters["realtime_x"] =
        benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / rate, benchmark::Counter::kIsRate);
}

// The copies' kernels alone on the factory bank over 64 samples between two
// frames: "RampKernel/<copies>" with the frame pair moving every sample, and
// "RunKernel/<copies>" at one pair (both frames read), the run it stands
// beside. "ns_per_copy" is the time per copy-sample.
void kernelOf (benchmark::State& state, bool ramp)
{
    namespace lanes = kvane::unisonlanes;
    const int n = static_cast<int> (state.range (0));
    const auto& bank = kvane::WavetableBank::getFactoryBank();
    lanes::CopyLanes copies;
    for (int c = 0; c < lanes::maxLanes; ++c)
    {
        copies.phase[c] = 0.1 * c;
        copies.increment[c] = 0.0057 * (1.0 + 0.01 * c);
        copies.levelOffset[c] = 2 * kvane::WavetableBank::tableStride;
    }
    lanes::FramePair pair;
    pair.tables = bank.getTable (0, 0);
    pair.offsetB = kvane::WavetableBank::floatsPerFrame;
    pair.blend = 0.3f;
    lanes::FrameRamp frames {};
    frames.tables = pair.tables;
    for (int t = 0; t < lanes::maxRampSamples; ++t)
    {
        frames.offsetB[t] = kvane::WavetableBank::floatsPerFrame;
        frames.blend[t] = 0.01f * (float) t;
    }
    alignas (32) float out[lanes::maxRampSamples * lanes::maxLanes];
    const auto rampKernel = lanes::activeRampKernel();
    const auto runKernel = lanes::activeRunKernel();
    for (auto _ : state)
    {
        if (ramp)
            rampKernel (copies, n, frames, lanes::maxRampSamples, out);
        else
            runKernel (copies, n, pair, lanes::maxRampSamples, out);
        benchmark::DoNotOptimize (out);
    }
    state.counters["ns_per_copy"] = benchmark::Counter (static_cast<double> (state.iterations()) * lanes::maxRampSamples * n * 1.0e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const int registered = [] {
    for (bool ramp : { true, false })
        benchmark::RegisterBenchmark (ramp ? "RampKernel" : "RunKernel", [ramp] (benchmark::State& state) { kernelOf (state, ramp); })
            ->Arg (1)
            ->Arg (2)
            ->Arg (4)
            ->Arg (8);
    for (const auto& shape : shapes)
        for (bool levels : { false, true })
            for (bool ramps : { true, false })
                benchmark::RegisterBenchmark ((std::string ("ModulatedVoices/") + shape.name + (levels ? "/levels" : "/positions")
                                               + (ramps ? "/ramps" : "/own-runs"))
                                                  .c_str(),
                                              [&shape, levels, ramps] (benchmark::State& state)
                                              { renderModulated (state, shape, levels, ramps); });
    return 0;
}();
} // namespace

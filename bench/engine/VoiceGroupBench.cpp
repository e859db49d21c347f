// The voices one at a time against side by side: the engine alone rendering
// 16 voices of four oscillators at unison 4 and 64 at unison 8 through both
// filters (NORMAL 2x, 48 kHz, 128-sample blocks), with the group loop off
// (width 0), two voices per register (AVX2) and four (AVX-512), where the
// processor runs them. "realtime_x" as in RenderBench; run the widths in one
// go to compare them.

#include "engine/SynthEngine.h"
#include "engine/voice/SynthVoice.h"
#include "engine/voice/VoiceGroupFilter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
void renderVoices (benchmark::State& state)
{
    const int width = static_cast<int> (state.range (0));
    const int notes = static_cast<int> (state.range (1));
    const int unison = static_cast<int> (state.range (2));
    const int inUse = kvane::voicegroupfilter::width();
    if (! kvane::voicegroupfilter::useWidth (width))
    {
        state.SkipWithError ("this processor has no group loop of that width");
        return;
    }

    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;
    auto engine = std::make_unique<kvane::SynthEngine>();
    auto snapshot = std::make_unique<kvane::EngineParameters>();
    snapshot->unisonVoices = unison;
    snapshot->voiceCount = notes;
    snapshot->osc2Gain = snapshot->osc3Gain = snapshot->osc4Gain = 0.5f;
    snapshot->osc2FilterRoute = snapshot->osc4FilterRoute = 1;
    engine->prepare (rate);
    engine->applyParameters (*snapshot);

    std::vector<kvane::EngineEvent> events;
    for (int n = 0; n < notes; ++n)
    {
        kvane::EngineEvent e;
        e.type = kvane::EngineEventType::noteOn;
        e.note = 36 + n;
        e.velocity = 0.8f;
        events.push_back (e);
    }
    std::vector<float> left (blockSize), right (blockSize);
    engine->render (left.data(), right.data(), blockSize, events.data(), (int) events.size());

    for (auto _ : state)
    {
        engine->applyParameters (*snapshot, false);
        engine->render (left.data(), right.data(), blockSize, nullptr, 0);
        benchmark::DoNotOptimize (left.data());
    }
    kvane::voicegroupfilter::useWidth (inUse);

    state.counters["realtime_x"] =
        benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / rate, benchmark::Counter::kIsRate);
    state.counters["voices"] = engine->getActiveVoiceCount();
}

BENCHMARK (renderVoices)
    ->Name ("VoiceGroups")
    ->ArgNames ({ "width", "notes", "unison" })
    ->Args ({ 0, 16, 4 })
    ->Args ({ 2, 16, 4 })
    ->Args ({ 4, 16, 4 })
    ->Args ({ 0, 64, 8 })
    ->Args ({ 2, 64, 8 })
    ->Args ({ 4, 64, 8 });
} // namespace

// The voices one at a time against side by side: the engine alone rendering
// 16 voices of four oscillators at unison 4 and 64 at unison 8 through both
// filters (NORMAL 2x, 48 kHz, 128-sample blocks), with the group loop off
// (width 0), two voices per register (AVX2) and four (AVX-512), where the
// processor runs them. "realtime_x" as in RenderBench; run the widths in one
// go to compare them.

#include "engine/SynthEngine.h"
#include "engine/voice/SynthVoice.h"
#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceGroupFilter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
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

// The group loop alone: two voices' 64 internal samples (a 32-sample host
// stretch at 2x), rows laid out as a voice's chain samples, in the default
// sound's shape (filter 1 low-pass, filter 2 bypassed, unit Tanh; shape 0),
// both filters low-pass through two sections, Soft Clip driven (1), and the
// default sound's shape with Tanh driven (2), with filter
// 2 fed or not. "ns_per_pair_sample" is per internal sample of the pair.
void runGroupFilter (benchmark::State& state)
{
    using kvane::VoiceFilter;
    namespace group = kvane::voicegroupfilter;
    const int shape = static_cast<int> (state.range (0));
    const int fed = static_cast<int> (state.range (1)); // filter 2's inputs: 0 all +0, 1 fed
    const int voices = static_cast<int> (state.range (2));
    constexpr int maxVoices = 4, count = 64, stride = 8;
    const int inUse = group::width();
    if (! group::useWidth (voices))
    {
        state.SkipWithError ("this processor has no group loop of that kind");
        return;
    }

    const int response2 = shape == 0 ? VoiceFilter::bypass : VoiceFilter::lp;
    const bool twoStages = shape != 0;
    const int style = shape == 1 ? 1 : 2;
    const float drive = shape == 0 ? 1.0f : (shape == 1 ? 4.0f : 3.0f);
    std::array<std::array<VoiceFilter, 4>, maxVoices> blocks;
    std::array<kvane::VoiceFilterQuad, maxVoices> quads;
    std::array<group::Lane, maxVoices> lanes;
    std::array<const group::Lane*, maxVoices> members {};
    std::vector<float> rows ((std::size_t) (voices * stride * count)), outputs ((std::size_t) (voices * 2 * count));
    group::Kind kind;
    for (int v = 0; v < voices; ++v)
    {
        const auto vi = (std::size_t) v;
        for (std::size_t b = 0; b < 4; ++b)
        {
            auto& f = blocks[vi][b];
            f.prepare (96000.0);
            f.setModel (VoiceFilter::cleanSvf);
            f.setResponse (b < 2 ? VoiceFilter::lp : response2);
            f.setTwoStage (twoStages);
            f.setCutoffResonance (800.0f + 300.0f * (float) b + 170.0f * (float) v, 0.2f);
        }
        quads[vi].load (blocks[vi]);
        float* in = rows.data() + v * stride * count;
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 6; ++k)
                in[i * stride + k] = (k == 2 || k == 3) && fed == 0 ? 0.0f
                                                                     : 0.5f * (float) std::sin (0.05 * (i + 1) * (k + 1) + v);
        auto& lane = lanes[vi];
        quads[vi].prepareGroup (drive, style, drive, style, lane, kind);
        lane.in = in;
        lane.direct = in + 4;
        lane.stride = stride;
        lane.left = outputs.data() + v * 2 * count;
        lane.right = lane.left + count;
        for (std::size_t b = 0; b < 4; ++b)
        {
            lane.mixes[b] = b < 2 ? 1.0f : 0.8f;
            lane.weights[b] = b < 2 ? 1.0f : 0.5f;
        }
        members[vi] = &lane;
    }

    for (auto _ : state)
    {
        group::run (kind, members.data(), voices, count);
        benchmark::DoNotOptimize (outputs.data());
        benchmark::ClobberMemory();
    }
    group::useWidth (inUse);
    state.counters["ns_per_pair_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * count * voices / 2,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (runGroupFilter)
    ->Name ("VoiceGroupFilter")
    ->ArgNames ({ "shape", "fed", "voices" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 1, 0 }, { 2, 4 } });
} // namespace

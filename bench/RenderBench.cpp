// Real-time factor of the audio path at 48 kHz in 128-sample blocks, for a
// table of playing situations. The "realtime_x" counter is seconds of audio
// rendered per second of CPU time (above 1 keeps up; the reciprocal is the
// share of one core).
//
// "RenderBlock/..." runs the whole KorvaneAudioProcessor::processBlock (the
// parameter snapshot fill, MIDI, the engine, FX rack, finish stage and meters);
// "EngineRender/..." runs the engine alone as the processor drives it, a
// snapshot applied (unchanged from block to block) and a block rendered, so
// the voices' share stands out.
//
// The voice scenarios: "Voices16Unison4" is 16 voices of four oscillators with
// unison 4 through both filters, "Voices64Unison8" 64 voices with unison 8 at
// 2x oversampling through both filters, "OneVoice" one note of the default
// patch; all at the default quality (NORMAL 2x).

#include "engine/SynthEngine.h"
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <string>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

struct Scenario
{
    const char* name;
    int notes;          // held from the first block on
    int unison;         // "unisonVoices"
    int voiceLimit;     // voices
    bool fourOscillators; // osc2-osc4 at -6 dB, osc1 and osc3 into filter 1, osc2 and osc4 into filter 2
};

const Scenario scenarios[] {
    { "Idle", 0, 1, 16, false },
    { "OneVoice", 1, 1, 16, false },
    { "SixteenNotes", 16, 1, 16, false },
    { "Voices16Unison4", 16, 4, 16, true },
    { "Voices64Unison8", 64, 8, 64, true },
};

// The processor keeps its per-user files in a private folder, so a benchmark
// run never touches the real user's presets and settings.
struct BenchEnvironment
{
    BenchEnvironment()
    {
        home.createDirectory();
        kvane::platform::setUserApplicationDataRootOverride (home);
    }
    ~BenchEnvironment()
    {
        kvane::platform::setUserApplicationDataRootOverride ({});
        home.deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home = juce::File::createTempFile ("korvane-bench-home");
};

void setRealtimeCounter (benchmark::State& state)
{
    state.counters["realtime_x"] =
        benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / rate, benchmark::Counter::kIsRate);
}

void renderBlocks (benchmark::State& state, const Scenario& scenario)
{
    // Made and ended with every run, inside main: JUCE must shut down before
    // the program's static objects go.
    BenchEnvironment environment;

    auto processor = std::make_unique<KorvaneAudioProcessor>();
    auto& tree = processor->getParameterTree();
    const auto set = [&tree] (const char* id, float plain)
    {
        auto* p = tree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    set ("unisonVoices", (float) scenario.unison);
    set ("voiceLimit", scenario.voiceLimit == 64 ? 4.0f : 2.0f);
    if (scenario.fourOscillators)
        for (const auto* id : { "osc2Gain", "osc3Gain", "osc4Gain" })
            set (id, -6.0f);
    if (scenario.fourOscillators)
        for (const auto* id : { "osc2FilterRoute", "osc4FilterRoute" })
            set (id, 1.0f);
    processor->prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer notes;
    for (int n = 0; n < scenario.notes; ++n)
        notes.addEvent (juce::MidiMessage::noteOn (1, 36 + n, 0.8f), 0);
    processor->processBlock (buffer, notes);

    juce::MidiBuffer none;
    for (auto _ : state)
    {
        processor->processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setRealtimeCounter (state);
    state.counters["voices"] = processor->getEngine().getActiveVoiceCount();
    processor->releaseResources();
}

void renderEngine (benchmark::State& state, const Scenario& scenario)
{
    auto engine = std::make_unique<kvane::SynthEngine>();
    auto snapshot = std::make_unique<kvane::EngineParameters>();
    snapshot->unisonVoices = scenario.unison;
    snapshot->voiceCount = scenario.voiceLimit;
    if (scenario.fourOscillators)
    {
        snapshot->osc2Gain = snapshot->osc3Gain = snapshot->osc4Gain = 0.5f;
        snapshot->osc2FilterRoute = snapshot->osc4FilterRoute = 1;
    }
    engine->prepare (rate);
    engine->applyParameters (*snapshot);

    std::vector<kvane::EngineEvent> notes;
    for (int n = 0; n < scenario.notes; ++n)
    {
        kvane::EngineEvent e;
        e.type = kvane::EngineEventType::noteOn;
        e.note = 36 + n;
        e.velocity = 0.8f;
        notes.push_back (e);
    }

    std::vector<float> left (blockSize), right (blockSize);
    engine->render (left.data(), right.data(), blockSize, notes.data(), (int) notes.size());

    // The processor hands the record on every block, telling the engine
    // whether it changed; here it never does.
    for (auto _ : state)
    {
        engine->applyParameters (*snapshot, false);
        engine->render (left.data(), right.data(), blockSize, nullptr, 0);
        benchmark::DoNotOptimize (left.data());
    }

    setRealtimeCounter (state);
    state.counters["voices"] = engine->getActiveVoiceCount();
}

const int registered = [] {
    for (const auto& s : scenarios)
    {
        benchmark::RegisterBenchmark ((std::string ("RenderBlock/") + s.name).c_str(),
                                      [&s] (benchmark::State& state) { renderBlocks (state, s); });
        benchmark::RegisterBenchmark ((std::string ("EngineRender/") + s.name).c_str(),
                                      [&s] (benchmark::State& state) { renderEngine (state, s); });
    }
    return 0;
}();
} // namespace

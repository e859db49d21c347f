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
#include <vector>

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
    int quality = 1;      // "qualityMode": 0 ECO (1x), 1 NORMAL (2x), 2 HIGH (4x)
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
    set ("voiceLimit", scenario.voiceLimit == 64 ? 4.0f : (scenario.voiceLimit <= 4 ? 0.0f : 2.0f));
    set ("qualityMode", (float) scenario.quality);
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
    if (scenario.notes > 0)
    {
        // CPU time per oscillator copy per internal sample: the whole voice
        // chain shared out over its copies, the figure that shows whether cost
        // grows linearly in voices x copies.
        const int oversampling = scenario.quality == 0 ? 1 : (scenario.quality == 2 ? 4 : 2);
        const double copySamples = static_cast<double> (state.iterations()) * blockSize * oversampling * scenario.notes
                                 * (scenario.fourOscillators ? 4 : 1) * scenario.unison;
        state.counters["ns_per_copy"] =
            benchmark::Counter (copySamples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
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

// The scaling table: voices 1/4/16/64 x unison 1/2/4/8 x quality ECO/NORMAL/HIGH,
// four oscillators through both filters, "RenderScaling/V<voices>U<unison>/<quality>".
std::vector<Scenario> scalingTable()
{
    static std::vector<std::string> names;
    std::vector<Scenario> table;
    const char* qualities[] { "ECO", "NORMAL", "HIGH" };
    for (int voices : { 1, 4, 16, 64 })
        for (int unison : { 1, 2, 4, 8 })
            for (int quality = 0; quality < 3; ++quality)
                names.push_back ("V" + std::to_string (voices) + "U" + std::to_string (unison) + "/" + qualities[quality]);
    std::size_t i = 0;
    for (int voices : { 1, 4, 16, 64 })
        for (int unison : { 1, 2, 4, 8 })
            for (int quality = 0; quality < 3; ++quality)
                table.push_back ({ names[i++].c_str(), voices, unison, voices <= 4 ? 4 : (voices <= 16 ? 16 : 64), true, quality });
    return table;
}

const int registered = [] {
    static const auto scaling = scalingTable();
    for (const auto& s : scaling)
        benchmark::RegisterBenchmark ((std::string ("RenderScaling/") + s.name).c_str(),
                                      [&s] (benchmark::State& state) { renderBlocks (state, s); });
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

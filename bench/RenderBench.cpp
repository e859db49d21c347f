// Real-time factor of the whole audio block: KorvaneAudioProcessor::processBlock
// at 48 kHz in 128-sample blocks, for a table of playing situations. The
// "realtime_x" counter is seconds of audio rendered per second of CPU time
// (above 1 keeps up; the reciprocal is the share of one core).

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
    int notes;         // held from the first block on
    float unison;      // "unisonVoices"
    float voiceLimit;  // "voiceLimit" choice: 2 = 16 voices, 4 = 64
};

const Scenario scenarios[] {
    { "Idle", 0, 1.0f, 2.0f },
    { "OneNote", 1, 1.0f, 2.0f },
    { "SixteenNotes", 16, 1.0f, 2.0f },
    { "SixtyFourNotesUnison8", 64, 8.0f, 4.0f },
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

void renderBlocks (benchmark::State& state, const Scenario& scenario)
{
    // Made and ended with every run, inside main: JUCE must shut down before
    // the program's static objects go.
    BenchEnvironment environment;

    auto processor = std::make_unique<KorvaneAudioProcessor>();
    auto& tree = processor->getParameterTree();
    tree.getRawParameterValue ("unisonVoices")->store (scenario.unison);
    tree.getRawParameterValue ("voiceLimit")->store (scenario.voiceLimit);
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

    state.counters["realtime_x"] =
        benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / rate, benchmark::Counter::kIsRate);
    state.counters["voices"] = processor->getEngine().getActiveVoiceCount();
    processor->releaseResources();
}

const int registered = [] {
    for (const auto& s : scenarios)
        benchmark::RegisterBenchmark ((std::string ("RenderBlock/") + s.name).c_str(),
                                      [&s] (benchmark::State& state) { renderBlocks (state, s); });
    return 0;
}();
} // namespace

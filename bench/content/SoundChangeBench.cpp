// What a user waits for when the sound changes, each cause on its own:
//
// "ProcessorStart/PackInstalled": constructing a processor with the starter
// pack already installed, as every new process does (the record of verified
// install folders is emptied first, so the pack is checked as at process
// start). "ProcessorStart/Warm" keeps the record, as a second instance in the
// same process does.
// "SoundChange/LoadCoreTables": loading two user presets in turn whose four
// oscillators all play "factory:core" (parse, parameter writes, state
// children, the processor's follow-ups, recents).
// "SoundChange/LoadSwitchingTables": the same with presets whose oscillators
// play different starter tables, so every load changes all four slots.
// "SoundChange/RandomWithTables" and "/RandomWithoutTables": Randomize at
// 100 %, with and without the oscillator wavetable randomizer.
// ".../500UserWavs": the same after 500 user WAVs (with analysis files) were
// put in the user wavetable folder.
// Targets: a load under 15 ms, a controlled random under 5 ms.

#include "content/KorvaneWavetableLibrary.h"
#include "UserWavetableCopies.h"
#include "content/StarterContentInstaller.h"
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <map>

namespace
{
struct SoundChangeWorld
{
    SoundChangeWorld()
    {
        home.createDirectory();
        kvane::platform::setUserApplicationDataRootOverride (home);
        processor = std::make_unique<KorvaneAudioProcessor>();
        auto& library = processor->getPresetLibrary();
        const auto folder = KorvanePresetLibrary::getUserPresetsFolder();
        folder.createDirectory();

        juce::StringArray starterIds;
        for (const auto& e : processor->getWavetableLibrary().getEntries())
            if (e.id.startsWith ("factory:starter:"))
                starterIds.add (e.id);

        const bool none[6] = {};
        const auto randomizer = library.wavetableRandomizer;
        library.wavetableRandomizer = nullptr;
        const auto write = [&] (const juce::String& name, unsigned seed, int firstTable) {
            library.applyControlledVariation (seed, 60.0f, true, none);
            juce::String error;
            for (int slot = 0; slot < 4; ++slot)
                processor->setOscillatorWavetable (slot, firstTable < 0 || starterIds.isEmpty()
                                                             ? juce::String ("factory:core")
                                                             : starterIds[(firstTable + slot) % starterIds.size()],
                                                   error, false);
            const auto xml = library.writePresetFile ("user:" + name, KorvanePresetLibrary::currentTimeText(), name,
                                                      "Pad", "", "", nullptr);
            KorvanePresetLibrary::writeXmlAtomically (folder.getChildFile (name + ".korvanepreset"), *xml);
        };
        write ("Core A", 11, -1);
        write ("Core B", 12, -1);
        write ("Tables A", 13, 0);
        write ("Tables B", 14, 4);
        library.wavetableRandomizer = randomizer;
        library.rescan();

        const auto& entries = library.getEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].source == 1)
                indices[entries[i].name] = i;
    }

    ~SoundChangeWorld()
    {
        processor.reset();
        kvane::platform::setUserApplicationDataRootOverride ({});
        home.deleteRecursively();
    }

    static SoundChangeWorld& get()
    {
        static SoundChangeWorld world;
        return world;
    }

    void addUserWavs()
    {
        if (userWavsAdded)
            return;
        userWavsAdded = true;
        const auto folder = KorvaneWavetableLibrary::getUserWavetableFolder();
        folder.createDirectory();
        const auto seed = folder.getChildFile ("seed.wav");
        {
            auto stream = seed.createOutputStream();
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), 44100.0, 1, 24, {}, 0));
            juce::AudioBuffer<float> buffer (1, 2048);
            for (int i = 0; i < 2048; ++i)
                buffer.setSample (0, i, (float) std::sin (2.0 * M_PI * i / 2048.0));
            writer->writeFromAudioSampleBuffer (buffer, 0, 2048);
        }
        fillWithUserTableCopies (folder, seed, 500, "User Table ");
        processor->getWavetableLibrary().rescan();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home = juce::File::createTempFile ("korvane-bench-sound-change");
    std::unique_ptr<KorvaneAudioProcessor> processor;
    std::map<juce::String, size_t> indices;
    bool userWavsAdded = false;
};

void ProcessorStart (benchmark::State& state, bool coldRecord)
{
    SoundChangeWorld::get(); // the pack is installed
    for (auto _ : state)
    {
        if (coldRecord)
            kvane::forgetVerifiedStarterFolders();
        auto processor = std::make_unique<KorvaneAudioProcessor>();
        benchmark::DoNotOptimize (processor.get());
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}

void LoadPair (benchmark::State& state, const char* first, const char* second, bool userWavs)
{
    auto& world = SoundChangeWorld::get();
    if (userWavs)
        world.addUserWavs();
    auto& library = world.processor->getPresetLibrary();
    const size_t pair[2] = { world.indices[first], world.indices[second] };
    size_t k = 0;
    for (auto _ : state)
        if (! library.loadPresetAt (pair[k++ % 2]))
            state.SkipWithError ("load failed");
}

void Random (benchmark::State& state, bool withTables, bool userWavs)
{
    auto& world = SoundChangeWorld::get();
    if (userWavs)
        world.addUserWavs();
    auto& library = world.processor->getPresetLibrary();
    const auto randomizer = library.wavetableRandomizer;
    if (! withTables)
        library.wavetableRandomizer = nullptr;
    const bool none[6] = {};
    unsigned seed = 1;
    int changes = 0;
    for (auto _ : state)
        changes = library.applyControlledVariation (seed++, 100.0f, true, none);
    library.wavetableRandomizer = randomizer;
    state.counters["changes"] = changes;
}
} // namespace

BENCHMARK_CAPTURE (ProcessorStart, PackInstalled, true)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK_CAPTURE (ProcessorStart, Warm, false)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK_CAPTURE (LoadPair, LoadCoreTables, "Core A", "Core B", false)->Name ("SoundChange/LoadCoreTables")->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK_CAPTURE (LoadPair, LoadSwitchingTables, "Tables A", "Tables B", false)->Name ("SoundChange/LoadSwitchingTables")->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK_CAPTURE (Random, RandomWithTables, true, false)->Name ("SoundChange/RandomWithTables")->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK_CAPTURE (Random, RandomWithoutTables, false, false)->Name ("SoundChange/RandomWithoutTables")->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK_CAPTURE (LoadPair, LoadCoreTables500, "Core A", "Core B", true)->Name ("SoundChange/LoadCoreTables/500UserWavs")->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK_CAPTURE (LoadPair, LoadSwitchingTables500, "Tables A", "Tables B", true)->Name ("SoundChange/LoadSwitchingTables/500UserWavs")->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK_CAPTURE (Random, RandomWithTables500, true, true)->Name ("SoundChange/RandomWithTables/500UserWavs")->Unit (benchmark::kMillisecond)->Iterations (30);

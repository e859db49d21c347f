// Preset library costs on the message thread, with a catalogue of the 32
// factory built-ins and 500 user preset files written
// by the library itself (every parameter and state child, about 0.7 MB each):
//
// "PresetCatalogueRebuild/Cold": a rescan after every file's modification
// time changed, so each header is read and parsed. Target: under 400 ms.
// "PresetCatalogueRebuild/Warm": a rescan of unchanged files, answered by the
// header cache. Target: under 30 ms.
// "PresetLoad": loading one user preset (parse, reset, parameter writes,
// state children, the processor's follow-ups). Target: under 15 ms.
// "PresetControlledRandom": Randomize at 100 % over every variable
// parameter. Target: under 5 ms.
// "FactoryPresetBuild": building all 32 factory definitions. Target: under 5 ms.

#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
struct PresetBenchWorld
{
    PresetBenchWorld()
    {
        home.createDirectory();
        kvane::platform::setUserApplicationDataRootOverride (home);
        processor = std::make_unique<KorvaneAudioProcessor>();
        auto& library = processor->getPresetLibrary();

        const bool none[6] = {};
        const auto folder = KorvanePresetLibrary::getUserPresetsFolder();
        folder.createDirectory();
        for (int i = 0; i < 500; ++i)
        {
            library.applyControlledVariation ((unsigned) i + 1, 60.0f, true, none);
            const auto xml = library.writePresetFile ("user:bench" + juce::String (i), KorvanePresetLibrary::currentTimeText(),
                                                      "Bench " + juce::String (i), "Pad", "", "", nullptr);
            KorvanePresetLibrary::writeXmlAtomically (folder.getChildFile ("Bench " + juce::String (i) + ".korvanepreset"), *xml);
        }
        library.rescan();
        files = folder.findChildFiles (juce::File::findFiles, true, "*.korvanepreset");
    }

    ~PresetBenchWorld()
    {
        processor.reset();
        kvane::platform::setUserApplicationDataRootOverride ({});
        home.deleteRecursively();
    }

    static PresetBenchWorld& get()
    {
        static PresetBenchWorld world;
        return world;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home = juce::File::createTempFile ("korvane-bench-presets");
    std::unique_ptr<KorvaneAudioProcessor> processor;
    juce::Array<juce::File> files;
    juce::int64 touch = 0;
};

void PresetCatalogueRebuild (benchmark::State& state, bool cold)
{
    auto& world = PresetBenchWorld::get();
    auto& library = world.processor->getPresetLibrary();
    for (auto _ : state)
    {
        if (cold)
        {
            state.PauseTiming();
            const auto when = juce::Time::getCurrentTime() + juce::RelativeTime::seconds ((double) (++world.touch));
            for (auto& f : world.files)
                f.setLastModificationTime (when);
            state.ResumeTiming();
        }
        library.rescan();
    }
    state.counters["entries"] = (double) library.getEntries().size();
}

void PresetLoad (benchmark::State& state)
{
    auto& world = PresetBenchWorld::get();
    auto& library = world.processor->getPresetLibrary();
    const auto first = library.getFactoryPresets().size();
    size_t k = 0;
    for (auto _ : state)
    {
        if (! library.loadPresetAt (first + (k++ % 2)))
            state.SkipWithError ("load failed");
    }
}

void PresetControlledRandom (benchmark::State& state)
{
    auto& world = PresetBenchWorld::get();
    auto& library = world.processor->getPresetLibrary();
    const bool none[6] = {};
    unsigned seed = 1;
    int changes = 0;
    for (auto _ : state)
        changes = library.applyControlledVariation (seed++, 100.0f, true, none);
    state.counters["changes"] = changes;
}

// The whole built-in list, core lists and layers, as every processor builds it
// at construction. Target: under 5 ms.
void FactoryPresetBuild (benchmark::State& state)
{
    auto& library = PresetBenchWorld::get().processor->getPresetLibrary();
    for (auto _ : state)
        library.buildFactoryPresets();
    state.counters["presets"] = (double) library.getFactoryPresets().size();
}
} // namespace

BENCHMARK_CAPTURE (PresetCatalogueRebuild, Cold, true)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (PresetCatalogueRebuild, Warm, false)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (PresetLoad)->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK (PresetControlledRandom)->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK (FactoryPresetBuild)->Unit (benchmark::kMillisecond)->Iterations (50);

namespace
{
// The parse alone, for comparison with "PresetLoad".
void PresetParseOnly (benchmark::State& state)
{
    auto& world = PresetBenchWorld::get();
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::parseXML (world.files[0]));
}
} // namespace

BENCHMARK (PresetParseOnly)->Unit (benchmark::kMillisecond)->Iterations (30);

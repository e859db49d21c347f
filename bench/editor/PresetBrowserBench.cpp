// One keystroke in the preset browser's search with 600 presets in the
// catalogue: the rows rebuilt from the catalogue, the library's search, the
// list's rows, the selection and the details, as the search field's change
// runs them. Target: under 10 ms. The text alternates between "bas" and
// "bass", one typed or erased letter per iteration.

#include "editor/chrome/PresetBrowserDrawer.h"
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <string>

namespace
{
struct BrowserBenchWorld
{
    BrowserBenchWorld()
    {
        home.createDirectory();
        kvane::platform::setUserApplicationDataRootOverride (home);
        processor = std::make_unique<KorvaneAudioProcessor>();
        auto& library = processor->getPresetLibrary();
        const char* categories[] { "Bass", "Lead", "Pad", "Keys", "Pluck", "FX", "Arp", "Drone" };
        const char* words[] { "Warm", "Glass", "Dusty", "Bright", "Deep", "Analog", "Broken", "Silver", "Basement", "Hollow" };
        for (int i = (int) library.getFactoryPresets().size(); i < 600; ++i)
        {
            names.push_back (std::string (words[i % 10]) + " " + words[(i / 10) % 10] + " " + std::to_string (i));
            library.addFactoryPreset (names.back().c_str(), categories[i % 8], "A benchmark preset with a short description.",
                                      { { "masterGain", -6.0f } });
        }
        library.rescan();
        for (int i = 0; i < 600; i += 7)
            library.setFavorite (library.getEntries()[(size_t) i].id, true);
        drawer = std::make_unique<KorvanePresetBrowserDrawer> (library, processor->getWavetableLibrary());
        drawer->setSize (1000, 760);
    }

    ~BrowserBenchWorld()
    {
        drawer.reset();
        processor.reset();
        kvane::platform::setUserApplicationDataRootOverride ({});
        home.deleteRecursively();
    }

    static BrowserBenchWorld& get()
    {
        static BrowserBenchWorld world;
        return world;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home = juce::File::createTempFile ("korvane-bench-browser");
    std::deque<std::string> names; // the library keeps the names' pointers
    std::unique_ptr<KorvaneAudioProcessor> processor;
    std::unique_ptr<KorvanePresetBrowserDrawer> drawer;
};

void PresetBrowserSearchKeystroke (benchmark::State& state)
{
    auto& world = BrowserBenchWorld::get();
    auto& drawer = *world.drawer;
    if (world.processor->getPresetLibrary().getEntries().size() < 600)
        state.SkipWithError ("catalogue smaller than 600");
    bool longer = false;
    for (auto _ : state)
    {
        longer = ! longer;
        drawer.searchField.setText (longer ? "bass" : "bas", false);
        drawer.refreshPresetBrowser (false);
        benchmark::DoNotOptimize (drawer.getResultCount());
    }
}
BENCHMARK (PresetBrowserSearchKeystroke)->Unit (benchmark::kMillisecond);
} // namespace

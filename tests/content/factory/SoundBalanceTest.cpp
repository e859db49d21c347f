// The balance of the factory sound set: every built-in and every starter
// preset, loaded through the library and played as a host plays it (one block
// after loading, then a 4-note chord at velocity 100 held for 2 s and
// released), renders finite audio below -0.5 dBFS whose level over the held
// part lies within 6 dB of the set's median, and no two presets render the
// same audio. Set KORVANE_BALANCE_REPORT=1 to print every preset's figures.

#include "content/ContentIdentifiers.h"
#include "../PresetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int heldSamples = 2 * 48000;
constexpr int releaseSamples = 24000;

struct Rendering
{
    juce::String name;
    bool finite = true;
    float peak = 0.0f;
    double heldRms = 0.0;
    std::uint64_t fingerprint = 0;

    double peakDb() const { return juce::Decibels::gainToDecibels ((double) peak, -200.0); }
    double rmsDb() const { return juce::Decibels::gainToDecibels (heldRms, -200.0); }
};

Rendering play (KorvaneAudioProcessor& p, const juce::String& name)
{
    Rendering r;
    r.name = name;

    // One block between loading and playing, as a host does.
    p.getEngine().reset();
    p.getEngine().resetFxTails();
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer none;
        p.processBlock (buffer, none);
    }

    const int notes[] = { 48, 55, 60, 63 };
    std::vector<float> all;
    all.reserve ((size_t) (heldSamples + releaseSamples) * 2);
    double heldSquares = 0.0;
    for (int start = 0; start < heldSamples + releaseSamples; start += blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        if (start == 0)
            for (int note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (start <= heldSamples && heldSamples < start + blockSize)
            for (int note : notes)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), heldSamples - start);
        p.processBlock (buffer, midi);
        for (int s = 0; s < blockSize; ++s)
            for (int ch = 0; ch < 2; ++ch)
            {
                const float x = buffer.getSample (ch, s);
                r.finite = r.finite && std::isfinite (x);
                r.peak = std::max (r.peak, std::abs (x));
                if (start + s < heldSamples)
                    heldSquares += (double) x * x;
                all.push_back (x);
            }
    }
    r.heldRms = std::sqrt (heldSquares / (2.0 * heldSamples));
    r.fingerprint = kvane::hashFnv1a64 (std::string_view (reinterpret_cast<const char*> (all.data()),
                                                          all.size() * sizeof (float)));
    return r;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}
} // namespace

// Presets whose every level value is fixed (no override to balance them
// with): Init has none at all, and the diagnostic patch is its core list
// alone. They are still played and checked for clean, distinct audio.
bool levelIsFixed (const juce::String& name)
{
    return name == "Init" || name == "OSC D Filter Check";
}

using SoundBalance = kvane::test::PresetLibraryFixture;

// The presets render in parallel, one processor per thread: each is loaded
// on this (the message) thread, then played on its own thread as a host's
// audio thread would.
TEST_F (SoundBalance, EveryFactoryAndStarterPresetIsCleanBalancedAndDistinct)
{
    kvane::test::useEmbeddedStarterPack();
    const int workers = (int) juce::jlimit (1u, 4u, std::thread::hardware_concurrency());
    std::vector<std::unique_ptr<KorvaneAudioProcessor>> processors;
    while ((int) processors.size() < workers)
        processors.push_back (std::make_unique<KorvaneAudioProcessor>());
    for (auto& p : processors)
        p->prepareToPlay (sampleRate, blockSize);

    // Built-ins by index, then starter presets by id.
    struct Item
    {
        int builtIn = -1;
        juce::String id, name;
    };
    std::vector<Item> items;
    auto& first = processors.front()->getPresetLibrary();
    for (int i = 0; i < (int) first.getFactoryPresets().size(); ++i)
        items.push_back ({ i, {}, first.getFactoryPresets()[(size_t) i].name });
    int starterCount = 0;
    for (const auto& e : first.getEntries())
        if (e.id.startsWith (kvane::starterContentIdPrefix))
        {
            items.push_back ({ -1, e.id, e.name });
            ++starterCount;
        }
    ASSERT_EQ (starterCount, 24) << "the starter pack did not install";

    std::vector<Rendering> set (items.size());
    for (size_t from = 0; from < items.size(); from += (size_t) workers)
    {
        std::vector<std::thread> threads;
        for (size_t k = 0; k < (size_t) workers && from + k < items.size(); ++k)
        {
            const auto& item = items[from + k];
            auto& p = *processors[k];
            auto& library = p.getPresetLibrary();
            const bool loaded = item.builtIn >= 0 ? library.loadFactoryPreset (item.builtIn) : library.loadPresetById (item.id);
            ASSERT_TRUE (loaded) << item.name;
            threads.emplace_back ([&set, &p, &item, at = from + k] { set[at] = play (p, item.name); });
        }
        for (auto& t : threads)
            t.join();
    }
    processor = std::move (processors.front());

    std::vector<double> levels;
    for (const auto& r : set)
        if (! levelIsFixed (r.name))
            levels.push_back (r.rmsDb());
    const double middle = median (levels);
    const auto [quietest, loudest] = std::minmax_element (set.begin(), set.end(), [] (const auto& a, const auto& b) {
        return a.heldRms < b.heldRms;
    });
    const auto hottest = std::max_element (set.begin(), set.end(), [] (const auto& a, const auto& b) {
        return a.peak < b.peak;
    });

    if (std::getenv ("KORVANE_BALANCE_REPORT") != nullptr)
    {
        for (const auto& r : set)
            std::printf ("%-28s peak %7.2f dBFS  held RMS %7.2f dBFS  (%+.2f dB)\n", r.name.toRawUTF8(), r.peakDb(),
                         r.rmsDb(), r.rmsDb() - middle);
        std::printf ("balance: %d presets, median held RMS %.2f dBFS, quietest %s %.2f, loudest %s %.2f, "
                     "highest peak %s %.2f dBFS\n",
                     (int) set.size(), middle, quietest->name.toRawUTF8(), quietest->rmsDb(),
                     loudest->name.toRawUTF8(), loudest->rmsDb(), hottest->name.toRawUTF8(), hottest->peakDb());
    }

    std::map<std::uint64_t, juce::String> seen;
    for (const auto& r : set)
    {
        EXPECT_TRUE (r.finite) << r.name;
        EXPECT_LT (r.peakDb(), -0.5) << r.name;
        if (! levelIsFixed (r.name))
            EXPECT_NEAR (r.rmsDb(), middle, 6.0) << r.name;
        else
            EXPECT_GT (r.heldRms, 1.0e-4) << r.name;
        const auto [at, inserted] = seen.emplace (r.fingerprint, r.name);
        EXPECT_TRUE (inserted) << r.name << " renders the same audio as " << at->second;
    }
}

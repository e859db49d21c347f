// HOME's four oscillator cards while a preset plays a chord: between frames
// the audio runs on (four 8 ms blocks, about a 30 fps frame) and the page's
// refresh takes the new phases, positions and weights, both untimed; then the
// four previews alone are painted, as a frame's repaint of them asks, and
// that paint is timed in the thread's own processor time (a shared machine's
// wall clock counts the other programs' turns). Counters: the mean and the
// worst paint of the four, in ms. The heaviest preset plays the stand-alone's
// 16-note chord (36, 39, ... 81), as bench/standalone-cpu latches it: with it
// the cards take the path they take there (traces that move on most frames,
// drawn directly); the others keep the four-note chord of their earlier figures.

#include "content/KorvanePresetLibrary.h"
#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/OscillatorCardTraces.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace
{
double cardThreadMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return 1000.0 * (double) t.tv_sec + 1.0e-6 * (double) t.tv_nsec;
}

enum class Chord
{
    fourNotes,
    sixteenNotes
};

void OscillatorCardsPlaying (benchmark::State& state, const char* preset, Chord chord)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KorvaneAudioProcessor processor;
    KorvaneLookAndFeel lookAndFeel;
    KorvaneDashboard dashboard { processor, 0 };
    juce::Image frame { juce::Image::ARGB, 1600, 915, true, juce::SoftwareImageType() };
    juce::AudioBuffer<float> block { 2, 384 };
    lookAndFeel.setTheme (0);
    dashboard.setLookAndFeel (&lookAndFeel);
    dashboard.setSize (1600, 915);
    dashboard.setVisible (true);
    processor.prepareToPlay (48000.0, 384);
    processor.getEngine().setUiSnapshotEnabled (true); // as the open editor does
    processor.setUiVisualQuality (2);
    const auto& presets = processor.getPresetLibrary().getFactoryPresets();
    for (size_t k = 0; k < presets.size(); ++k)
        if (std::strcmp (presets[k].name, preset) == 0)
            processor.getPresetLibrary().loadFactoryPreset ((int) k);

    juce::MidiBuffer midi;
    if (chord == Chord::sixteenNotes)
        for (int note = 36; note <= 81; note += 3)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.85f), 0);
    else
        for (const int note : { 48, 55, 60, 64 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
    double now = 2000.0;
    const auto advance = [&] {
        for (int b = 0; b < 4; ++b)
        {
            block.clear();
            processor.processBlock (block, midi);
            midi.clear();
        }
        dashboard.refreshTick (now += 33.0);
    };
    juce::RectangleList<int> previews;
    for (int n = 0; n < 4; ++n)
        previews.add (kvane::ui::oscillatorPreviewArea (dashboard.getLayout().oscillator (n)));
    const auto paint = [&] {
        juce::Graphics g (frame);
        g.reduceClipRegion (previews);
        dashboard.paintEntireComponent (g, false);
    };
    for (int warm = 0; warm < 30; ++warm)
    {
        advance();
        paint();
    }
    double total = 0.0, worst = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        advance();
        state.ResumeTiming();
        const double start = cardThreadMs();
        paint();
        const double work = cardThreadMs() - start;
        total += work;
        worst = std::max (worst, work);
        ++frames;
    }
    state.counters["mean_ms"] = total / std::max (frames, 1);
    state.counters["worst_ms"] = worst;
    dashboard.setLookAndFeel (nullptr);
}
} // namespace

BENCHMARK_CAPTURE (OscillatorCardsPlaying, CathedralGlass, "Cathedral Glass", Chord::fourNotes)->Iterations (600)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (OscillatorCardsPlaying, VectorOrbitMotion, "Vector Orbit Motion", Chord::fourNotes)->Iterations (600)->Unit (benchmark::kMillisecond);
// The preset whose cards cost the stand-alone most, with the stand-alone's chord: its traces move on most frames.
BENCHMARK_CAPTURE (OscillatorCardsPlaying, NuclearAtmosphere, "Nuclear Atmosphere", Chord::sixteenNotes)->Iterations (600)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (OscillatorCardsPlaying, ZbqWideSaw, "ZBQ Wide Saw", Chord::fourNotes)->Iterations (600)->Unit (benchmark::kMillisecond);

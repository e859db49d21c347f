// A whole HOME frame at scale 1.0 (the dashboard painted into an image as the
// window would paint it, with the editor's look-and-feel), at visual quality
// 0, 2 and 4, with the surface picture cached as it is between changes; a
// frame that must render the surface again because a wavetable position
// moved; and the page's 8 ms tick at quality 4 with notes playing: one audio
// block (untimed), the refresh, and a whole frame painted (more than the tick
// asks to repaint, so an upper bound of what the tick costs).

#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct HomeFrameSetup
{
    juce::ScopedJuceInitialiser_GUI gui;
    KorvaneAudioProcessor processor;
    KorvaneLookAndFeel lookAndFeel;
    KorvaneDashboard dashboard { processor, 0 };
    juce::Image frame { juce::Image::ARGB, 1600, 915, true, juce::SoftwareImageType() };
    juce::AudioBuffer<float> block { 2, 384 };

    HomeFrameSetup()
    {
        lookAndFeel.setTheme (0);
        dashboard.setLookAndFeel (&lookAndFeel);
        dashboard.setSize (1600, 915);
        dashboard.setVisible (true);
        processor.prepareToPlay (48000.0, 384);
    }
    ~HomeFrameSetup() { dashboard.setLookAndFeel (nullptr); }
    void paint()
    {
        juce::Graphics g (frame);
        dashboard.paintEntireComponent (g, false);
    }
    // One 8 ms block of audio with the given MIDI.
    void play (juce::MidiBuffer& midi)
    {
        block.clear();
        processor.processBlock (block, midi);
        midi.clear();
    }
};

HomeFrameSetup& home()
{
    static HomeFrameSetup instance;
    return instance;
}

void HomeFrame (benchmark::State& state)
{
    auto& h = home();
    h.processor.setUiVisualQuality ((int) state.range (0));
    h.dashboard.refreshTick (1000.0);
    h.paint();
    for (auto _ : state)
        h.paint();
}

// The same frame with the SCOPE view, which has no surface: what the rest of
// the page costs.
void HomeFrameWithoutSurface (benchmark::State& state)
{
    auto& h = home();
    h.processor.setUiVisualQuality ((int) state.range (0));
    h.dashboard.selectView (4);
    h.paint();
    for (auto _ : state)
        h.paint();
    h.dashboard.selectView (0);
}

void HomeFrameSurfaceRerendered (benchmark::State& state)
{
    auto& h = home();
    h.processor.setUiVisualQuality ((int) state.range (0));
    auto* position = h.processor.getParameterTree().getParameter ("wavetablePosition");
    float value = 0.2f;
    for (auto _ : state)
    {
        state.PauseTiming();
        value = value > 0.5f ? 0.2f : 0.8f;
        position->setValueNotifyingHost (value);
        state.ResumeTiming();
        h.paint();
    }
}

// Notes held: every tick has new live traces, scope, filter state and glow.
void HomeTickNotesPlaying (benchmark::State& state)
{
    auto& h = home();
    h.processor.setUiVisualQuality ((int) state.range (0));
    juce::MidiBuffer midi;
    for (const int note : { 48, 55, 60, 64 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
    h.play (midi);
    double now = 2000.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        h.play (midi);
        state.ResumeTiming();
        now += 8.0;
        h.dashboard.refreshTick (now);
        h.paint();
    }
    for (const int note : { 48, 55, 60, 64 })
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    h.play (midi);
}
} // namespace

BENCHMARK (HomeFrame)->Arg (0)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (HomeFrameWithoutSurface)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (HomeFrameSurfaceRerendered)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (HomeTickNotesPlaying)->Arg (0)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);

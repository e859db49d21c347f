// A whole HOME frame at scale 1.0 (the dashboard painted into an image as the
// window would paint it, with the editor's look-and-feel), at visual quality
// 0, 2 and 4, with the surface picture cached as it is between changes; a
// frame that must render the surface again because a wavetable position
// moved; and the page's 8 ms tick at quality 4 with notes playing: one audio
// block (untimed), the refresh, and a whole frame painted (more than the tick
// asks to repaint, so an upper bound of what the tick costs); and a run of
// ticks at quality 4 with notes playing, each painting only what it asked to
// repaint, with the mean and the worst work of one tick.

#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <ctime>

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
    h.processor.getEngine().setUiSnapshotEnabled (state.range (0) > 0); // as the open editor does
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
    h.processor.getEngine().setUiSnapshotEnabled (false);
}

// The work of one tick is measured in the thread's own processor time: on a
// shared machine the wall clock also counts the other programs' turns.
double threadMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return 1000.0 * (double) t.tv_sec + 1.0e-6 * (double) t.tv_nsec;
}

// The regions the page asks to repaint, as the window would collect them: the
// dashboard sits in a parent whose cached-image hook hears every repaint.
struct RepaintRecorder final : juce::CachedComponentImage
{
    juce::RectangleList<int> dirty;
    juce::Rectangle<int> bounds;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        dirty.add (bounds);
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area);
        return true;
    }
    void releaseResources() override {}
};

struct PlayingHomeSetup
{
    juce::ScopedJuceInitialiser_GUI gui;
    KorvaneAudioProcessor processor;
    KorvaneLookAndFeel lookAndFeel;
    juce::Component window;
    KorvaneDashboard dashboard { processor, 0 };
    RepaintRecorder* recorder = new RepaintRecorder();
    juce::Image frame { juce::Image::ARGB, 1600, 915, true, juce::SoftwareImageType() };
    juce::AudioBuffer<float> block { 2, 384 };

    PlayingHomeSetup()
    {
        lookAndFeel.setTheme (0);
        dashboard.setLookAndFeel (&lookAndFeel);
        window.setBounds (0, 0, 1600, 915);
        window.addAndMakeVisible (dashboard);
        dashboard.setBounds (window.getLocalBounds());
        recorder->bounds = window.getLocalBounds();
        window.setCachedComponentImage (recorder); // the window owns it
        window.setVisible (true);
        processor.prepareToPlay (48000.0, 384);
        processor.getEngine().setUiSnapshotEnabled (true); // as the open editor does
    }
    ~PlayingHomeSetup() { dashboard.setLookAndFeel (nullptr); }
    void play (juce::MidiBuffer& midi)
    {
        block.clear();
        processor.processBlock (block, midi);
        midi.clear();
    }
    // One tick and the paint of what it asked to repaint.
    void tick (double now)
    {
        dashboard.refreshTick (now);
        if (recorder->dirty.isEmpty())
            return;
        juce::Graphics g (frame);
        g.reduceClipRegion (recorder->dirty);
        dashboard.paintEntireComponent (g, false);
        recorder->dirty.clear();
    }
};

// Notes held at visual quality 4 (the 8 ms tick), one audio block before each
// tick (untimed): the voice level, the animation clock and the engine's
// snapshot move every tick. Arguments: the surface style (0 mesh, 1 Durov
// Uver) and whether LFO 1 sweeps oscillator 1's wavetable position (the
// playing position then moves every tick too). Counters: the mean and the
// worst work of one tick (refresh and paint) in ms, how many ticks of each
// thousand took longer than the tick itself, and how many surface pictures
// were made.
void HomeTicksPlaying (benchmark::State& state)
{
    PlayingHomeSetup h;
    h.processor.setUiVisualQuality (4);
    if ((h.processor.getUiVectorSurfaceStyle() == 1) != (state.range (0) == 1))
        h.dashboard.switchDurovUver();
    if (state.range (1) != 0)
        for (const auto& [id, plain] : { std::pair { "mod1Source", 1.0f }, { "mod1Destination", 1.0f }, { "mod1Amount", 60.0f }, { "mod1Enabled", 1.0f } })
            if (auto* p = h.processor.getParameterTree().getParameter (id))
                p->setValueNotifyingHost (p->convertTo0to1 (plain));
    juce::MidiBuffer midi;
    for (const int note : { 48, 55, 60, 64 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
    double now = 2000.0;
    h.play (midi);
    h.tick (now);
    for (int warm = 0; warm < 30; ++warm)
    {
        h.play (midi);
        h.tick (now += 8.0);
    }
    double total = 0.0, worst = 0.0;
    int ticks = 0, late = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        h.play (midi);
        state.ResumeTiming();
        const double start = threadMs();
        h.tick (now += 8.0);
        const double work = threadMs() - start;
        total += work;
        worst = std::max (worst, work);
        late += work > 8.0 ? 1 : 0;
        ++ticks;
    }
    state.counters["mean_ms"] = total / std::max (ticks, 1);
    state.counters["worst_ms"] = worst;
    state.counters["late_per_1000"] = 1000.0 * late / std::max (ticks, 1);
    state.counters["surface_pictures"] = h.dashboard.getSurfaceCache().renders;
    state.counters["drawn_in_parts"] = h.dashboard.getSurfaceCache().partRenders;
}
} // namespace

BENCHMARK (HomeFrame)->Arg (0)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (HomeFrameWithoutSurface)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (HomeFrameSurfaceRerendered)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (HomeTickNotesPlaying)->Arg (0)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (HomeTicksPlaying)->Args ({ 0, 0 })->Args ({ 0, 1 })->Args ({ 1, 0 })->Args ({ 1, 1 })->Iterations (500)->Unit (benchmark::kMillisecond);

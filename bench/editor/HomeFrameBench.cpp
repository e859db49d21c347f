// A whole HOME frame at scale 1.0 (the dashboard painted into an image as the
// window would paint it), at visual quality 2 and 4, with the surface picture
// cached as it is between changes; and a frame that must render the surface
// again because a wavetable position moved.

#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct HomeFrameSetup
{
    juce::ScopedJuceInitialiser_GUI gui;
    KorvaneAudioProcessor processor;
    KorvaneDashboard dashboard { processor, 0 };
    juce::Image frame { juce::Image::ARGB, 1600, 915, true, juce::SoftwareImageType() };

    HomeFrameSetup()
    {
        dashboard.setSize (1600, 915);
        dashboard.setVisible (true);
    }
    void paint()
    {
        juce::Graphics g (frame);
        dashboard.paintEntireComponent (g, false);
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
} // namespace

BENCHMARK (HomeFrame)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (HomeFrameWithoutSurface)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (HomeFrameSurfaceRerendered)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);

// The VECTOR CORE card alone (the dashboard painted with the clip on the
// card, as the refresh repaints it every tick while HALOS or PLASMA move), at
// visual quality 2 and 4, with its surface picture cached: the wavetable mesh
// and the Durov Uver terrain, with every atmosphere on and with none.

#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct VectorCardSetup
{
    juce::ScopedJuceInitialiser_GUI gui;
    KorvaneAudioProcessor processor;
    KorvaneDashboard dashboard { processor, 0 };
    juce::Image frame { juce::Image::ARGB, 1600, 915, true, juce::SoftwareImageType() };

    VectorCardSetup()
    {
        dashboard.setSize (1600, 915);
        dashboard.setVisible (true);
    }
    void paintCard()
    {
        juce::Graphics g (frame);
        g.reduceClipRegion (dashboard.getLayout().vectorCoreCard());
        dashboard.paintEntireComponent (g, false);
    }
};

VectorCardSetup& card()
{
    static VectorCardSetup instance;
    return instance;
}

// Arguments: visual quality, Durov Uver (0/1), atmospheres (0-7).
void VectorCoreCard (benchmark::State& state)
{
    auto& c = card();
    c.processor.setUiVisualQuality ((int) state.range (0));
    if ((c.processor.getUiVectorSurfaceStyle() == 1) != (state.range (1) == 1))
        c.dashboard.switchDurovUver();
    c.processor.setUiVectorAtmosphere ((int) state.range (2));
    c.paintCard();
    for (auto _ : state)
        c.paintCard();
}
// A frame that renders the surface again (a wavetable position moved): what
// a change costs once, mesh or Durov Uver, at quality 2 and 4.
void VectorCoreCardRerendered (benchmark::State& state)
{
    auto& c = card();
    c.processor.setUiVisualQuality ((int) state.range (0));
    c.processor.setUiVectorAtmosphere (7);
    if ((c.processor.getUiVectorSurfaceStyle() == 1) != (state.range (1) == 1))
        c.dashboard.switchDurovUver();
    auto* position = c.processor.getParameterTree().getParameter ("wavetablePosition");
    float value = 0.2f;
    for (auto _ : state)
    {
        state.PauseTiming();
        value = value > 0.5f ? 0.2f : 0.8f;
        position->setValueNotifyingHost (value);
        state.ResumeTiming();
        c.paintCard();
    }
}
} // namespace

BENCHMARK (VectorCoreCardRerendered)->Args ({ 2, 0 })->Args ({ 2, 1 })->Args ({ 4, 0 })->Args ({ 4, 1 })->Unit (benchmark::kMillisecond);
BENCHMARK (VectorCoreCard)
    ->Args ({ 2, 0, 7 })
    ->Args ({ 2, 1, 7 })
    ->Args ({ 2, 0, 0 })
    ->Args ({ 4, 0, 7 })
    ->Args ({ 4, 1, 7 })
    ->Args ({ 4, 0, 0 })
    ->Unit (benchmark::kMillisecond);

// HOME's own refresh: one tick with nothing changed (the common case, up to
// 125 times a second), one after a parameter moved and one after a change of
// the state tree outside the parameters (the updaters run and the page
// repaints), one while the page is hidden (it must cost nothing), and two
// with CUSTOM's lanes shown, still and following a moving value.
// The drawing is not part of these figures.

#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct HomeSetup
{
    juce::ScopedJuceInitialiser_GUI gui;
    KorvaneAudioProcessor processor;
    KorvaneDashboard dashboard { processor, 0 };

    HomeSetup()
    {
        dashboard.setSize (1600, 915);
        dashboard.setVisible (true);
        processor.setUiVisualQuality (2);
    }
};

HomeSetup& home()
{
    static HomeSetup instance;
    return instance;
}

void HomeRefreshTickUnchanged (benchmark::State& state)
{
    auto& h = home();
    h.dashboard.setVisible (true);
    double now = 1000.0;
    h.dashboard.refreshTick (now);
    for (auto _ : state)
    {
        now += 33.0;
        h.dashboard.refreshTick (now);
    }
}

void HomeRefreshTickAfterAParameterMoved (benchmark::State& state)
{
    auto& h = home();
    h.dashboard.setVisible (true);
    auto* macro = h.processor.getParameterTree().getParameter ("macro1");
    double now = 1000.0;
    float value = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        value = value > 0.5f ? 0.1f : 0.9f;
        macro->setValueNotifyingHost (value);
        state.ResumeTiming();
        now += 33.0;
        h.dashboard.refreshTick (now);
    }
}

void HomeRefreshTickAfterAStateChange (benchmark::State& state)
{
    auto& h = home();
    h.dashboard.setVisible (true);
    auto metadata = h.processor.getParameterTree().state.getOrCreateChildWithName ("SceneMetadata", nullptr);
    double now = 1000.0;
    bool renamed = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        renamed = ! renamed;
        metadata.setProperty ("bank0corner0name", renamed ? "FOO" : "ROUND", nullptr);
        state.ResumeTiming();
        now += 33.0;
        h.dashboard.refreshTick (now);
    }
}

// The scene editor open on CUSTOM: its lane results follow the effective
// values the editor publishes (modulation moves them with no parameter
// changing). Argument 0: nothing moves; 1: the published cutoff moves before
// each tick, so the lanes are refreshed.
void HomeRefreshTickCustomLanes (benchmark::State& state)
{
    auto& h = home();
    h.dashboard.setVisible (true);
    h.dashboard.chooseSceneBank (3);
    h.dashboard.setScenesOpen (true);
    const bool moving = state.range (0) == 1;
    double now = 1000.0;
    double cutoff = 1000.0;
    const auto publish = [&] {
        auto* frame = new juce::DynamicObject();
        frame->setProperty ("filterCutoffHz", cutoff);
        frame->setProperty ("vectorX", 50.0);
        frame->setProperty ("vectorY", 50.0);
        h.dashboard.getProperties().set (kvane::ui::props::kvaneEffectiveFrame, juce::var (frame));
    };
    publish();
    h.dashboard.refreshTick (now);
    for (auto _ : state)
    {
        if (moving)
        {
            state.PauseTiming();
            cutoff = cutoff > 700.0 ? 500.0 : 1000.0;
            publish();
            state.ResumeTiming();
        }
        now += 33.0;
        h.dashboard.refreshTick (now);
    }
    h.dashboard.setScenesOpen (false);
    h.dashboard.chooseSceneBank (0);
    h.dashboard.getProperties().remove (kvane::ui::props::kvaneEffectiveFrame);
}

void HomeRefreshTickHidden (benchmark::State& state)
{
    auto& h = home();
    h.dashboard.setVisible (false);
    double now = 1000.0;
    for (auto _ : state)
    {
        now += 33.0;
        h.dashboard.refreshTick (now);
    }
    h.dashboard.setVisible (true);
}
} // namespace

BENCHMARK (HomeRefreshTickUnchanged)->Unit (benchmark::kMicrosecond);
BENCHMARK (HomeRefreshTickAfterAParameterMoved)->Unit (benchmark::kMicrosecond);
BENCHMARK (HomeRefreshTickAfterAStateChange)->Unit (benchmark::kMicrosecond);
BENCHMARK (HomeRefreshTickHidden)->Unit (benchmark::kMicrosecond);
BENCHMARK (HomeRefreshTickCustomLanes)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

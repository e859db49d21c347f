// The MSEG page: one point drag event with the graph's repaint (a drag must
// follow the mouse at the refresh rate, 120 Hz at most: under 8 ms), one
// 20 Hz refresh tick of the page, and a full paint of the page with a busy
// twelve-point curve at 1.0 (target: under 16 ms).

#include "editor/pages/MsegPage.h"
#include "editor/pages/mseg/MsegGraph.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Measures the MSEG page through three benchmarks that share one lazily built world: a processor
// set to a busy curve, the page over it and an image to paint into. The page is driven by direct
// calls and painted into images, so no window or timer takes part. Because the world outlives each
// benchmark, whatever one run changes in the page or processor carries over to the next.
struct MsegBenchWorld
{
    MsegBenchWorld()
    {
        auto set = [this] (const juce::String& id, float value) {
            // setValueNotifyingHost takes a normalised value, so the plain value is converted
            // through the parameter's own range first.
            auto* p = processor.getParameterTree().getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        };
        set ("mseg1PointCount", 10);
        set ("mseg1UsePointTimes", 1);
        set ("mseg1Mode", 1);
        for (int i = 0; i < 12; ++i)
        {
            // The modulo scatters the values over -100 to 99: i = 5 gives 185 - 100 = 85, i = 6
            // gives 22 - 100 = -78.
            set ("mseg1Point" + juce::String (i + 1), (float) ((i * 37) % 200 - 100));
            set ("mseg1Time" + juce::String (i + 1), (float) i * 100.0f / 11.0f);
            // Twelve points have eleven segments between them, so the last point gets no curve.
            if (i < 11)
                set ("mseg1Curve" + juce::String (i + 1), (float) ((i * 53) % 200 - 100));
        }
        page = std::make_unique<KorvaneMsegEditor> (processor);
        page->setLookAndFeel (&lookAndFeel);
        page->setBounds (0, 0, 1600, 880);
        page->setVisible (true);
        image = juce::Image (juce::Image::ARGB, 1600, 880, true);
    }
    ~MsegBenchWorld() { page->setLookAndFeel (nullptr); }

    static MsegBenchWorld& get()
    {
        static MsegBenchWorld world;
        return world;
    }

    // Members are destroyed in reverse order: the page goes before the look-and-feel and processor
    // it uses, and JUCE shuts down last.
    juce::ScopedJuceInitialiser_GUI juce;
    KorvaneAudioProcessor processor;
    KorvaneLookAndFeel lookAndFeel;
    std::unique_ptr<KorvaneMsegEditor> page;
    juce::Image image;
};

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::Point<float> down, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (dragged ? juce::ModifierKeys::leftButtonModifier : 0),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1,
                             dragged);
}

void MsegPointDragEventAndGraphPaint (benchmark::State& state)
{
    auto& world = MsegBenchWorld::get();
    auto& graph = world.page->getGraph();
    const auto plot = kvane::editor::mseg::plotArea (graph.getLocalBounds());
    const auto down = graph.getPointPosition (5, plot);
    graph.mouseDown (mouseAt (graph, down, down, false));
    juce::Image image (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);
    float y = 0.0f;
    for (auto _ : state)
    {
        // y runs 7, 14, ... 301, then back to 0, so each drag event lands somewhere new.
        y = y > 300.0f ? 0.0f : y + 7.0f;
        graph.mouseDrag (mouseAt (graph, { down.x + 40.0f, plot.getY() + y }, down, true));
        juce::Graphics g (image);
        graph.paintEntireComponent (g, true);
    }
    // Ends the gesture, so the shared page is not left in mid-drag for the next benchmark.
    graph.mouseUp (mouseAt (graph, down, down, false));
}
BENCHMARK (MsegPointDragEventAndGraphPaint)->Unit (benchmark::kMillisecond);

void MsegPageRefreshTick (benchmark::State& state)
{
    auto& world = MsegBenchWorld::get();
    for (auto _ : state)
        world.page->runRefreshTick();
}
BENCHMARK (MsegPageRefreshTick)->Unit (benchmark::kMillisecond);

void MsegPageFullPaint (benchmark::State& state)
{
    auto& world = MsegBenchWorld::get();
    for (auto _ : state)
    {
        juce::Graphics g (world.image);
        world.page->paintEntireComponent (g, true);
    }
}
BENCHMARK (MsegPageFullPaint)->Unit (benchmark::kMillisecond);
} // namespace

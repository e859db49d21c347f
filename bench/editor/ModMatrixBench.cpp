// The modulation matrix list with all 64 routes configured: one rebuild of
// the list (filters, bank, rebinding of the eight rows and the verdicts of
// every route) and one slow-refresh pass of the verdicts alone.

#include "editor/pages/modulation/ModMatrixList.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/ModRouteCodes.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
struct MatrixSetup
{
    // Members are built in this order and destroyed in reverse, so JUCE is initialised before the
    // processor exists and the list goes before the view and processor it was given.
    juce::ScopedJuceInitialiser_GUI gui;
    KorvaneAudioProcessor processor;
    juce::Component view;
    std::unique_ptr<ModMatrixList> list;

    MatrixSetup()
    {
        view.setSize (1600, 915);
        auto& tree = processor.getParameterTree();
        {
            // The inner scope ends the writer's life before the list is built.
            kvane::RouteParameterWriter writer (tree);
            for (int n = 1; n <= kvane::numModRoutes; ++n)
            {
                // The remainders keep sources within 1 to 33 and destinations within 1 to 47,
                // never 0: route 33 wraps to source 1, route 64 gets source 32 and destination 18.
                writer.set (kvane::modRouteParameterId (n, "Source"), (float) (n % 33 + 1));
                writer.set (kvane::modRouteParameterId (n, "Destination"), (float) (n % 47 + 1));
                // Every fifth route gets a nonzero target, from 35 at route 5 to 420 at route 60.
                writer.set (kvane::modRouteParameterId (n, "FxTarget"), n % 5 == 0 ? (float) (n * 7) : 0.0f);
                writer.set (kvane::modRouteParameterId (n, "Amount"), (float) (n - 32));
            }
        }
        list = std::make_unique<ModMatrixList> (processor, view, ModMatrixList::Hooks {});
        // A synchronous notification runs the filter's handlers before the constructor goes on, so
        // no message loop is needed.
        list->getViewFilter().setSelectedId (2, juce::sendNotificationSync); // ASSIGNED: all 64
        list->getBankChoice().setSelectedId (4, juce::sendNotificationSync);
    }
};

MatrixSetup& matrixSetup()
{
    static MatrixSetup instance;
    return instance;
}

void MatrixRebuildOf64Routes (benchmark::State& state)
{
    auto& list = *matrixSetup().list;
    for (auto _ : state)
        list.refreshMatrixList();
    // Checked after the timed loop, so it costs nothing in the figure; a list the filter had
    // shortened would fail here instead of reporting a faster time.
    if (list.getVisibleRoutes().size() != 64u)
        state.SkipWithError ("not every route is listed");
}
BENCHMARK (MatrixRebuildOf64Routes)->Unit (benchmark::kMillisecond);

void MatrixRouteVerdictsOf64Routes (benchmark::State& state)
{
    auto& list = *matrixSetup().list;
    for (auto _ : state)
        list.refreshRouteEditor();
}
BENCHMARK (MatrixRouteVerdictsOf64Routes)->Unit (benchmark::kMillisecond);
} // namespace

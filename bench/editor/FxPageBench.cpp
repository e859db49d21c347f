// The FX RACK page's per-frame costs at 1.0: one telemetry frame (new meter
// values handed over and the panel painted where the page places it, and at
// the full editor column width), and the slow refresh's page rebuild when
// nothing changed.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
struct FxSetup
{
    juce::ScopedJuceInitialiser_GUI gui;
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;

    FxSetup()
    {
        processor.getParameterTree().state.setProperty ("uiScale", 1.0, nullptr);
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->applyUiScale (1.0f);
        processor.setParameterValue ("fxRackMode", 1.0f);
        for (const int kind : { 9, 5, 14, 26 })
            processor.addFxEffect (kind);
        processor.setFxRoutingTopology (1);
        editor->showPage (KorvaneAudioProcessorEditor::fxPageIndex);
        editor->selectFxSlot (0);
    }
    ~FxSetup()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
};

FxSetup& fxSetup()
{
    static FxSetup instance;
    return instance;
}

void telemetryFrame (benchmark::State& state, int width)
{
    auto& panel = *fxSetup().editor->getFxPage().telemetry;
    const auto pageBounds = panel.getBounds();
    panel.setSize (width, pageBounds.getHeight());
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    kvane::FxMeterReadout readout;
    float level = -60.0f;
    for (auto _ : state)
    {
        // Every frame brings new levels, so every frame repaints.
        level = level > 0.0f ? -60.0f : level + 0.7f;
        for (auto& row : readout.rows)
            row = { level, level - 3.0f, -level * 0.2f };
        panel.setData (readout, 0, 9, true);
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
    }
    panel.setBounds (pageBounds);
}

void FxTelemetryFrameAtThePage (benchmark::State& state) { telemetryFrame (state, 185); }
void FxTelemetryFrameFullColumn (benchmark::State& state) { telemetryFrame (state, 1047); }

void FxPageRebuildNothingChanged (benchmark::State& state)
{
    auto& editor = *fxSetup().editor;
    editor.rebuildFxSlotEditor();
    for (auto _ : state)
        editor.rebuildFxSlotEditor();
}
} // namespace

BENCHMARK (FxTelemetryFrameAtThePage)->Unit (benchmark::kMicrosecond);
BENCHMARK (FxTelemetryFrameFullColumn)->Unit (benchmark::kMicrosecond);
BENCHMARK (FxPageRebuildNothingChanged)->Unit (benchmark::kMicrosecond);

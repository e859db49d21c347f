// One frame of the FX performance pad at 1.0 as the FX page places it: the
// refresh and a full paint of the pad (control row and display), for the EQ
// (four biquad responses per pixel column), the animated Space visual, the
// classic reverb and a read-out kind; and the EQ's response curve alone across
// 600 columns, four bands on.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/panels/fx/FxPerformanceDisplay.h"
#include "processor/KorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
struct PadSetup
{
    juce::ScopedJuceInitialiser_GUI gui;
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
    int slots[4] {};

    PadSetup()
    {
        processor.getParameterTree().state.setProperty ("uiScale", 1.0, nullptr);
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->applyUiScale (1.0f);
        processor.setParameterValue ("fxRackMode", 1.0f);
        processor.setUiVisualQuality (2); // the Space figure animates
        int i = 0;
        for (const int kind : { 26, 14, 5, 9 })
            slots[i++] = processor.addFxEffect (kind);
        // Every EQ band on, boosting or cutting, so all four biquads count.
        const float gains[] { 6.0f, -9.0f, 4.0f, -3.0f };
        for (int b = 0; b < 4; ++b)
        {
            const auto prefix = "fxSlot" + juce::String (slots[0] + 1) + "ParamEQP";
            processor.setParameterValue (prefix + juce::String (3 * b + 2), gains[b]);
            processor.setParameterValue (prefix + juce::String (13 + b), 1.0f);
        }
        editor->showPage (KorvaneAudioProcessorEditor::fxPageIndex);
    }
    ~PadSetup()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
};

PadSetup& padSetup()
{
    static PadSetup instance;
    return instance;
}

// One frame: the refresh, then what it repaints (the display under the control
// row); or, with the row, a full paint of the pad.
void padFrame (benchmark::State& state, int which, bool withRow)
{
    auto& setup = padSetup();
    setup.editor->selectFxSlot (setup.slots[which]);
    auto& pad = *setup.editor->getFxPage().performance;
    juce::Image image (juce::Image::ARGB, pad.getWidth(), pad.getHeight(), true);
    for (auto _ : state)
    {
        pad.refresh();
        juce::Graphics g (image);
        if (! withRow)
            g.reduceClipRegion (0, 35, pad.getWidth(), pad.getHeight() - 35);
        pad.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (10, 60));
    }
    state.SetLabel (juce::String (pad.getWidth()).toStdString() + " x " + juce::String (pad.getHeight()).toStdString());
}
} // namespace

BENCHMARK_CAPTURE (padFrame, ParametricEq, 0, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (padFrame, SpaceAnimated, 1, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (padFrame, ClassicReverb, 2, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (padFrame, ReadoutKind, 3, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (padFrame, ParametricEqWithRow, 0, true)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (padFrame, SpaceAnimatedWithRow, 1, true)->Unit (benchmark::kMillisecond);

namespace
{
// The curve the pad strokes for the EQ, 600 columns wide, every band on.
void eqCurve600 (benchmark::State& state)
{
    namespace fxd = kvane::editor::fx;
    const fxd::EqBands bands { { { 120.0f, 6.0f, 0.7f, true },
                                 { 900.0f, -9.0f, 1.4f, true },
                                 { 3200.0f, 4.0f, 2.0f, true },
                                 { 9000.0f, -3.0f, 0.9f, true } } };
    const juce::Rectangle<float> display { 0.0f, 35.0f, 600.0f, 180.0f };
    for (auto _ : state)
        benchmark::DoNotOptimize (fxd::eqCurve (bands, display, 48000.0));
}
} // namespace

BENCHMARK (eqCurve600)->Unit (benchmark::kMicrosecond);

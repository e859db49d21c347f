// The editor frame's speed: opening (construction, first layout and first full
// paint at 1.0) and one refresh tick with nothing changed on the HOME page and
// on the SYNTH page, and one after a parameter moved, with the editor on the display (the refresh does nothing
// for an editor that is not showing).

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace
{
struct Setup
{
    juce::ScopedJuceInitialiser_GUI gui;
    KorvaneAudioProcessor processor;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

KorvaneAudioProcessorEditor* openEditor (KorvaneAudioProcessor& processor)
{
    return dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded());
}

void closeEditor (KorvaneAudioProcessor& processor, KorvaneAudioProcessorEditor* editor)
{
    processor.editorBeingDeleted (editor);
    delete editor;
}

void EditorOpen (benchmark::State& state)
{
    auto& processor = setup().processor;
    processor.getParameterTree().state.setProperty ("uiScale", 1.0, nullptr);
    juce::Image image (juce::Image::ARGB, 1600, 1000, true);
    for (auto _ : state)
    {
        auto* editor = openEditor (processor);
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }
        state.PauseTiming();
        closeEditor (processor, editor);
        state.ResumeTiming();
    }
}

void EditorRefreshTick (benchmark::State& state)
{
    auto& processor = setup().processor;
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display (scripts/bench runs it under xvfb-run)");
        return;
    }
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; }); // xvfb has no window manager
    auto* editor = openEditor (processor);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->showPage ((int) state.range (0));
    for (int i = 0; i < 5; ++i)
        editor->runRefreshTick(); // settle frames and properties
    // Argument 1: a parameter moves before every tick, so the values are
    // evaluated again (the cost of a tick while the user turns a knob).
    // Argument 2: the host plays silence between ticks, so the engine publishes
    // a new live state (with nothing in it changed) before every tick.
    auto* moving = processor.getParameterTree().getParameter ("fmAmount");
    float value = 0.0f;
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    if (state.range (1) == 2)
        processor.prepareToPlay (48000.0, 256);
    for (auto _ : state)
    {
        if (state.range (1) == 1)
        {
            value = value > 0.5f ? 0.0f : value + 0.01f;
            moving->setValueNotifyingHost (value);
        }
        else if (state.range (1) == 2)
        {
            state.PauseTiming();
            block.clear();
            processor.processBlock (block, midi);
            state.ResumeTiming();
        }
        editor->runRefreshTick();
    }
    if (state.range (1) == 2)
        processor.releaseResources();
    editor->removeFromDesktop();
    closeEditor (processor, editor);
}
} // namespace

BENCHMARK (EditorOpen)->Unit (benchmark::kMillisecond)->Iterations (10);
// Arguments: the page shown (0 HOME, 2 SYNTH); 0 nothing moves, 1 a parameter
// moves, 2 the host plays silence.
BENCHMARK (EditorRefreshTick)->Args ({ 0, 0 })->Args ({ 2, 0 })->Args ({ 2, 1 })->Args ({ 2, 2 })->Unit (benchmark::kMicrosecond);

namespace
{
// One full paint of the editor with a page shown, at a scale (percent).
void EditorPaint (benchmark::State& state)
{
    auto& processor = setup().processor;
    auto* editor = openEditor (processor);
    editor->applyUiScale ((float) state.range (1) / 100.0f);
    editor->showPage ((int) state.range (0));
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    closeEditor (processor, editor);
}
} // namespace

// Arguments: page (0 HOME, 2 SYNTH), scale in percent: HOME at 150 and 200 % copies
// its kept pictures at the screen's pixel scale.
BENCHMARK (EditorPaint)->Args ({ 0, 100 })->Args ({ 0, 150 })->Args ({ 0, 200 })->Args ({ 2, 100 })->Args ({ 2, 150 })->Unit (benchmark::kMillisecond);

// A dense page's first paint in English, Arabic and Hindi, with the shaping
// cache cold (as after start-up) and warm (texts shaped by an earlier editor):
// what the cache of shaped texts saves the first paint of a page in a
// language whose texts are shaped. The editor is opened outside the timing;
// each iteration paints a newly opened editor once, so only the shaped texts
// are kept between iterations.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/InterfaceLanguage.h"
#include "ui/ShapedText.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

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

const char* const languages[] { "en", "ar", "hi" };

// Arguments: the language (0 en, 1 ar, 2 hi), 0 cold or 1 warm cache, and
// 0 timing the first paint alone or 1 timing the opening (construction, first
// layout and first paint).
void LocaleFirstPaint (benchmark::State& state)
{
    auto& processor = setup().processor;
    const auto previous = kvane::ui::languagePreference();
    kvane::ui::setInterfaceLanguage (languages[state.range (0)], false);
    const bool warm = state.range (1) == 1;
    const bool opening = state.range (2) == 1;
    juce::Image image (juce::Image::ARGB, 1600, 1000, true);

    auto paintNewEditor = [&] (bool timed)
    {
        if (timed)
            state.PauseTiming();
        if (! warm)
            kvane::ui::clearShapedTextCache();
        if (timed && opening)
            state.ResumeTiming();
        auto* editor = dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded());
        editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
        if (timed && ! opening)
            state.ResumeTiming();
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        if (timed)
            state.PauseTiming();
        processor.editorBeingDeleted (editor);
        delete editor;
        if (timed)
            state.ResumeTiming();
    };

    paintNewEditor (false); // fonts opened, the warm cache filled
    for (auto _ : state)
        paintNewEditor (true);
    kvane::ui::setInterfaceLanguage (previous, false);
}
} // namespace

BENCHMARK (LocaleFirstPaint)
    ->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames ({ "language", "warm", "opening" })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (12);

namespace
{
// A repaint of the same page once its first paint is done: the full-paint
// budget. Argument: the language (0 en, 1 ar, 2 hi).
void LocaleRepaint (benchmark::State& state)
{
    auto& processor = setup().processor;
    const auto previous = kvane::ui::languagePreference();
    kvane::ui::setInterfaceLanguage (languages[state.range (0)], false);
    auto* editor = dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded());
    editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
    juce::Image image (juce::Image::ARGB, 1600, 1000, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    processor.editorBeingDeleted (editor);
    delete editor;
    kvane::ui::setInterfaceLanguage (previous, false);
}
} // namespace

BENCHMARK (LocaleRepaint)->Arg (0)->Arg (1)->Arg (2)->ArgName ("language")->Unit (benchmark::kMillisecond);

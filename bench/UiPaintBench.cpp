// Microseconds per paint of the controls the editor repaints most, drawn by
// KorvaneLookAndFeel into a juce::Image at 1x and 2x scale (the argument, in
// percent). Theme "gold" is used because its brushed knob cap is the most
// expensive. ModulatedKnob also takes the theme: the editor opens at 0.9, where
// a knob lands on fractional device pixels, and seven themes turn the cap.

#include "ui/ChromeWidgets.h"
#include "ui/ComponentProperties.h"
#include "engine/sources/WavetableBank.h"
#include "ui/InterfaceLanguage.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/WavetableDisplay.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
struct PaintSetup
{
    juce::ScopedJuceInitialiser_GUI gui;
    KorvaneLookAndFeel laf;
    PaintSetup() { laf.setTheme (juce::SystemStats::getEnvironmentVariable ("KV_THEME", "4").getIntValue()); }
};

PaintSetup& setup()
{
    static PaintSetup instance;
    return instance;
}

void paintLoop (benchmark::State& state, juce::Component& c)
{
    c.setLookAndFeel (&setup().laf);
    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) (c.getRight()) * scale) + 1,
                       juce::roundToInt ((float) (c.getBottom()) * scale) + 1, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (c.getPosition());
        c.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    c.setLookAndFeel (nullptr);
}

void Knob (benchmark::State& state)
{
    setup();
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRotaryParameters (3.926991f, 8.63938f, true);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.3);
    knob.getProperties().set (kvane::ui::props::kvaneModRangeMin, 0.2);
    knob.getProperties().set (kvane::ui::props::kvaneModRangeMax, 0.7);
    knob.getProperties().set (kvane::ui::props::kvaneEffectivePosition, 0.55);
    knob.setSize (54, 54);
    paintLoop (state, knob);
}

// The knob above with its live position moving on every paint, as the refresh
// drives a modulated control, placed where a scaled editor puts it off the
// device pixel grid. Arguments: scale in percent, theme index.
void ModulatedKnob (benchmark::State& state)
{
    setup().laf.setTheme ((int) state.range (1));
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRotaryParameters (3.926991f, 8.63938f, true);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.3);
    knob.getProperties().set (kvane::ui::props::kvaneModRangeMin, 0.2);
    knob.getProperties().set (kvane::ui::props::kvaneModRangeMax, 0.7);
    knob.setBounds (7, 13, 54, 54);
    knob.setLookAndFeel (&setup().laf);
    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (70.0f * scale), juce::roundToInt (70.0f * scale), true);
    int frame = 0;
    for (auto _ : state)
    {
        knob.getProperties().set (kvane::ui::props::kvaneEffectivePosition, 0.2 + 0.5 * (double) (frame++ % 32) / 31.0);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (knob.getPosition());
        knob.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    knob.setLookAndFeel (nullptr);
    setup().laf.setTheme (juce::SystemStats::getEnvironmentVariable ("KV_THEME", "4").getIntValue());
}

// A knob being dragged: its own value, and so a turning cap, changes on every
// paint, so the kept body never serves. Arguments: scale in percent, theme
// index, 1 to paint through the body cache (0: straight, for comparison).
void DraggedKnob (benchmark::State& state)
{
    setup().laf.setTheme ((int) state.range (1));
    setup().laf.setKnobCacheEnabled (state.range (2) != 0);
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRotaryParameters (3.926991f, 8.63938f, true);
    knob.setRange (0.0, 1.0);
    knob.setBounds (7, 13, 54, 54);
    knob.setLookAndFeel (&setup().laf);
    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (70.0f * scale), juce::roundToInt (70.0f * scale), true);
    int frame = 0;
    for (auto _ : state)
    {
        knob.setValue (0.1 + 0.8 * (double) (frame++ % 997) / 996.0, juce::dontSendNotification);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (knob.getPosition());
        knob.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    knob.setLookAndFeel (nullptr);
    setup().laf.setKnobCacheEnabled (true);
    setup().laf.setTheme (juce::SystemStats::getEnvironmentVariable ("KV_THEME", "4").getIntValue());
}

// A knob at rest: no modulation, effective value equal to its own.
void KnobAtRest (benchmark::State& state)
{
    setup();
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRotaryParameters (3.926991f, 8.63938f, true);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.3);
    knob.setSize (54, 54);
    paintLoop (state, knob);
}

void LinearSlider (benchmark::State& state)
{
    setup();
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.4);
    slider.getProperties().set (kvane::ui::props::kvaneEffectivePosition, 0.6);
    slider.setSize (200, 24);
    paintLoop (state, slider);
}

void ComboBox (benchmark::State& state)
{
    setup();
    juce::ComboBox box;
    box.addItem ("Low pass 24", 1);
    box.setSelectedId (1);
    box.setSize (160, 26);
    paintLoop (state, box);
}

void OutputMeter (benchmark::State& state)
{
    setup();
    KorvaneStereoOutputMeter meter;
    meter.ballistics.levelDb = { -12.0f, -3.0f };
    meter.ballistics.peakDb = { -8.0f, -1.0f };
    meter.setSize (180, 46);
    paintLoop (state, meter);
}
// A Latin parameter label as every page shows dozens of: the text path most
// paints take.
void LatinLabel (benchmark::State& state)
{
    setup();
    juce::Label label ("", "CUTOFF FREQUENCY");
    label.setJustificationType (juce::Justification::centred);
    label.setSize (110, 16);
    paintLoop (state, label);
}

// The same label in Arabic: shaped, ordered and drawn by glyph (the arrangement
// is kept after the first paint).
void ArabicLabel (benchmark::State& state)
{
    setup();
    const auto previous = kvane::ui::languagePreference();
    kvane::ui::setInterfaceLanguage ("ar", false);
    juce::Label label ("", juce::String::fromUTF8 ("تردد القطع Korvane 2"));
    label.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    label.setJustificationType (juce::Justification::centred);
    label.setSize (110, 16);
    paintLoop (state, label);
    kvane::ui::setInterfaceLanguage (previous, false);
}

// The factory bank's four frames at 40 %, in the oscillator page's size.
void WavetableDisplayPaint (benchmark::State& state)
{
    setup();
    juce::Slider position;
    position.setRange (0.0, 100.0);
    position.setValue (40.0);
    WavetableDisplay display (&position, nullptr);
    display.setSize (420, 200);
    paintLoop (state, display);
}
} // namespace

BENCHMARK (WavetableDisplayPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (Knob)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (KnobAtRest)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (LinearSlider)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (LatinLabel)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (ArabicLabel)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (ComboBox)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (OutputMeter)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
// Themes: 0 Spectral and 4 Gold keep the cap still; 3 Classic and 10 Orange turn it.
BENCHMARK (ModulatedKnob)
    ->ArgsProduct ({ { 90, 100, 150 }, { 0, 4, 3, 10 } })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (DraggedKnob)
    ->ArgsProduct ({ { 90, 100 }, { 0, 3 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);

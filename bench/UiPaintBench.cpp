// Microseconds per paint of the controls the editor repaints most, drawn by
// KorvaneLookAndFeel into a juce::Image at 1x and 2x scale (the argument).
// Theme "gold" is used because its brushed knob cap is the most expensive.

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
    const float scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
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

BENCHMARK (WavetableDisplayPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (Knob)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (KnobAtRest)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (LinearSlider)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (LatinLabel)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (ArabicLabel)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (ComboBox)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (OutputMeter)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

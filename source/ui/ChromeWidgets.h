#pragma once

#include "ui/MeterBallistics.h"
#include "ui/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::ui
{
// One meter bar from -60 dB to +6 dB in the theme's meter tints; segmented in
// themes with the home flag.
void drawMeterBar (juce::Graphics& g, juce::Rectangle<float> area, float levelDb, const ThemePalette& palette);
// The readout of a channel: the held peak, "< -60" for a quiet signal, "−∞"
// for silence; " dBFS" appended with the unit.
juce::String formatMeterDb (const MeterBallistics& meter, int channel, bool withUnit);
// 0 a level is shown, 1 quiet (below -60 dBFS), 2 silent.
int meterReadoutState (const MeterBallistics& meter, int channel);
// The meter scale: -60 dB at 0, +6 dB at 1.
float meterFraction (float db) noexcept;
// The "KORVANE" wordmark; the last glyph in colour b.
void drawProductWordmark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour a, juce::Colour b);
} // namespace kvane::ui

// The stereo sample-peak meter of the output after the master stage. A click,
// Return or Space clears the overload indicators.
class KorvaneStereoOutputMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    KorvaneStereoOutputMeter() = default;

    kvane::ui::MeterBallistics ballistics;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void clearOverload();
};

// A decorative display whose two waves move with the output level.
class KorvaneOledDisplay : public juce::Component
{
public:
    KorvaneOledDisplay();

    float amount = 0.0f;
    float phase = 0.0f;
    double lastUpdateSeconds = 0.0;

    void paint (juce::Graphics& g) override;
};

// The product wordmark; a right click or Shift+F10 opens the logo menu through
// onClick, a left click does nothing.
class KorvaneLogoButton : public juce::Button
{
public:
    KorvaneLogoButton() : juce::Button ("Korvane") {}

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    bool keyPressed (const juce::KeyPress& key) override;
};

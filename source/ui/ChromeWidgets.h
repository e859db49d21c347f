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

    // Whether the ballistics now paint other pixels than the last paint did:
    // a bar's end or a peak mark a device pixel or more away, another readout
    // or latch. A level that only trembles within a pixel shows nothing new.
    bool showsChange() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void clearOverload();

    // What a paint showed: the bars' ends and the peak marks (px from the
    // bars' start, below 0 for none), the readout and the latches.
    struct Shown
    {
        std::array<float, 2> bars { -1.0f, -1.0f }, peaks { -1.0f, -1.0f };
        juce::String readout;
        std::array<bool, 2> overload { false, false };
        bool painted = false;
    };
    Shown shownNow() const;
    Shown shown;
};

// A decorative display whose two waves move with the output level.
class KorvaneOledDisplay : public juce::Component
{
public:
    KorvaneOledDisplay();

    float amount = 0.0f;
    float phase = 0.0f;
    double lastUpdateSeconds = 0.0;

    // Whether the waves now lie half a device pixel or more from where the
    // last paint drew them.
    bool showsChange() const;

    void paint (juce::Graphics& g) override;

private:
    float paintedAmount = -1.0f, paintedPhase = 0.0f;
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

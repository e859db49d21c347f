#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace kvane
{
class WavetableBank;
}

// An oscillator's wavetable: seven slices through the table, the wave at the
// current position with its glow, a position bar and the frame count; or, in
// reference mode, one waveform its owner supplies. Polls at 30 Hz while
// visible and repaints only when something changed that shows: a position
// that moved by less than half a device pixel of the picture keeps the
// picture of the position polled before, and paint draws the polled one.
class WavetableDisplay : public juce::Component, private juce::Timer
{
public:
    using BankSource = std::function<std::shared_ptr<const kvane::WavetableBank>()>;

    WavetableDisplay (juce::Slider* positionSlider, BankSource bankSource);
    ~WavetableDisplay() override;

    std::function<juce::String()> referenceLabel;
    std::function<std::array<float, 256>()> referenceWave;

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;

    // The wavetable header, "WAVETABLE  /  256 FRAMES" in English, in the
    // interface language: each language words and places the count its own way.
    static juce::String headerText (int frames);

    // The 30 Hz poll; public so the refresh can be driven directly.
    void timerCallback() override;

private:
    juce::Component::SafePointer<juce::Slider> positionSlider;
    BankSource bankSource;
    double lastPosition = -1.0; // the position shown
    double lastPolled = -1.0;   // the position the last tick read
    std::shared_ptr<const kvane::WavetableBank> shownBank;
    // The reference mode's label and wave as last asked to be painted.
    juce::String shownLabel;
    std::array<float, 256> shownWave {};

    double currentPosition() const;
    // The plot's frame and area, in the component's units.
    struct Plot
    {
        juce::Rectangle<float> box;
        float x = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
    };
    Plot plot() const;
    // Whether the picture at one position (percent) differs from the one at
    // another by half a device pixel or more: the bar's end, the slices'
    // tint or a point of the current wave.
    bool showsDifferently (double fromPercent, double toPercent) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavetableDisplay)
};

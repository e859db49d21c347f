#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The click target over an oscillator card's animated waveform; the card
// draws the waveform, a click pauses it.
class OscillatorPreviewButton : public juce::Button
{
public:
    OscillatorPreviewButton() : juce::Button ({}) {}
    void paintButton (juce::Graphics&, bool, bool) override {}
};

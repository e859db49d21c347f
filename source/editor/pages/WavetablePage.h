#pragma once

#include "ui/KorvanePageBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KorvaneAudioProcessor;

// The WAVETABLE page.
class KorvaneWavetableBrowser : public juce::Component
{
public:
    explicit KorvaneWavetableBrowser (KorvaneAudioProcessor& processor);
    // Oscillator 0-3 (clamped) whose table the browser edits.
    void setTargetOscillator (int oscillator);
    int getTargetOscillator() const noexcept { return targetOscillator; }
    void resized() override;

private:
    KorvaneAudioProcessor& processor;
    KorvanePageBackground background;
    int targetOscillator = 0;
};

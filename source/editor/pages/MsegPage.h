#pragma once

#include "ui/KorvanePageBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KorvaneAudioProcessor;

// The MSEG page; its 20 Hz timer runs only while it shows, so a hidden page costs nothing.
class KorvaneMsegEditor : public juce::Component, private juce::Timer
{
public:
    explicit KorvaneMsegEditor (KorvaneAudioProcessor& processor);
    ~KorvaneMsegEditor() override;
    void resized() override;
    void visibilityChanged() override;

private:
    void timerCallback() override {}
    KorvaneAudioProcessor& processor;
    KorvanePageBackground background;
};

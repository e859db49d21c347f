#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KorvaneAudioProcessor;

// The hardware MIDI XY mapping panel; its timer runs only while it is visible.
class KorvaneMidiXYPanel : public juce::Component, private juce::Timer
{
public:
    explicit KorvaneMidiXYPanel (KorvaneAudioProcessor& processor);
    ~KorvaneMidiXYPanel() override;
    void refreshControls();
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { refreshControls(); }
    KorvaneAudioProcessor& processor;
};

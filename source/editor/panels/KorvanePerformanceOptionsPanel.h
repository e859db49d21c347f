#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KorvaneAudioProcessor;

// PERFORMANCE / OPTIONS.
class KorvanePerformanceOptionsPanel : public juce::Component
{
public:
    explicit KorvanePerformanceOptionsPanel (KorvaneAudioProcessor& processor);
    void updateDspText();
    const juce::String& getDspText() const noexcept { return dspText; }
    void paint (juce::Graphics& g) override;

private:
    KorvaneAudioProcessor& processor;
    juce::String dspText;
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KorvaneAudioProcessor;

// The CHARACTER page's source lab: engine view or FM operator view.
class KorvaneOscillatorLabPanel : public juce::Component
{
public:
    explicit KorvaneOscillatorLabPanel (KorvaneAudioProcessor& processor);
    void setFmMode (bool fm);
    bool isFmMode() const noexcept { return fmMode; }
    void paint (juce::Graphics& g) override;

private:
    KorvaneAudioProcessor& processor;
    bool fmMode = false;
};

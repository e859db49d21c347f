#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class KorvaneAudioProcessor;

// PERFORMANCE / OPTIONS: the DSP read-out and the rendering policy of this
// instance (polyphony and its override, live and offline quality overrides),
// six state locks and the RESET METERS, PANIC and CLEAR FX actions. It holds
// no state of its own: the controls show the processor after updateDspText.
class KorvanePerformanceOptionsPanel : public juce::Component
{
public:
    explicit KorvanePerformanceOptionsPanel (KorvaneAudioProcessor& processor);
    ~KorvanePerformanceOptionsPanel() override;

    // Reads the processor's DSP figures, overrides and locks into the controls.
    void updateDspText();
    juce::String getDspText() const { return dspLabel.getText(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ComboBox& getChoice (int i) { return choices[(size_t) i]; }
    juce::ToggleButton& getLockToggle (int i) { return lockToggles[(size_t) i]; }
    juce::TextButton& getPanicButton() { return panicButton; }
    juce::TextButton& getClearFxButton() { return clearFxButton; }
    juce::TextButton& getResetMetersButton() { return resetMetersButton; }
    juce::TextButton& getCloseButton() { return closeButton; }

private:
    KorvaneAudioProcessor& processor;
    juce::Label titleLabel, dspLabel, dspHelpLabel;
    std::array<juce::Label, 4> rowLabels;
    std::array<juce::ComboBox, 4> choices;
    std::array<juce::ToggleButton, 6> lockToggles;
    juce::TextButton closeButton, resetMetersButton, panicButton, clearFxButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvanePerformanceOptionsPanel)
};

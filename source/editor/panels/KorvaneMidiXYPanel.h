#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class KorvaneAudioProcessor;

// The hardware MIDI XY panel: per axis the MIDI source, controller, channel,
// used input range and inversion, MIDI learn, a calibration that captures the
// range reached, CC 16 / 17 in one click and the MIDI XY and AUTO DEPTH
// switches. It shows and edits the processor's mapping, which the processor
// keeps in "MidiXY.xml"; its timer runs only while it shows.
class KorvaneMidiXYPanel : public juce::Component, private juce::Timer
{
public:
    struct AxisControls
    {
        juce::ComboBox sourceBox, controllerBox, channelBox;
        juce::Slider minimumSlider, maximumSlider;
        juce::ToggleButton invertToggle { "Invert" };
        juce::TextButton learnButton { "LEARN" };
    };

    explicit KorvaneMidiXYPanel (KorvaneAudioProcessor& processor);
    ~KorvaneMidiXYPanel() override;

    // Shows the processor's mapping, learn and capture state.
    void refreshControls();
    // Stores the controls as the mapping (and saves it).
    void commitControls();

    AxisControls& getAxis (int a) { return axes[(size_t) juce::jlimit (0, 1, a)]; }
    juce::ToggleButton& getEnabledToggle() { return enabledToggle; }
    juce::ToggleButton& getAutoDepthToggle() { return autoDepthToggle; }
    juce::TextButton& getCalibrateButton() { return calibrateButton; }
    juce::TextButton& getApplyButton() { return applyButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }
    juce::TextButton& getResetRangeButton() { return resetRangeButton; }
    juce::TextButton& getCommonButton() { return commonButton; }
    juce::TextButton& getCloseButton() { return closeButton; }
    bool didLastSaveSucceed() const noexcept { return lastSaveSucceeded; }
    // The status line as it reads now (English).
    juce::String getStatusText() const;

    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override { refreshControls(); }
    void endLearnAndCapture();

    KorvaneAudioProcessor& processor;
    std::array<AxisControls, 2> axes;
    juce::ToggleButton enabledToggle { "MIDI XY" }, autoDepthToggle { "AUTO DEPTH" };
    juce::TextButton closeButton { "X" }, calibrateButton { "Calibrate" }, applyButton { "Apply" }, cancelButton { "CANCEL" },
        resetRangeButton { "Reset range" }, commonButton { "CC 16 / 17" };
    bool refreshing = false;
    bool lastSaveSucceeded = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneMidiXYPanel)
};

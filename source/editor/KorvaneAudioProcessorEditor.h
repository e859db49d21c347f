#pragma once

#include "ui/KorvaneLatchKeyboard.h"
#include "ui/KorvaneLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>

class KorvaneAudioProcessor;

// The plug-in's editor window. While it is open the processor measures output
// peaks and publishes the engine's live state for it; closing it switches all
// of that off again and releases latched keyboard notes.
class KorvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit KorvaneAudioProcessorEditor (KorvaneAudioProcessor& processorToEdit);
    ~KorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The whole interface is designed in this space and scaled as one picture.
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 1000;
    static constexpr float defaultUiScale = 0.9f;

private:
    KorvaneAudioProcessor& korvaneProcessor;
    // Declared before every component so it outlives them all.
    KorvaneLookAndFeel lookAndFeel;
    KorvaneLatchKeyboard keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneAudioProcessorEditor)
};

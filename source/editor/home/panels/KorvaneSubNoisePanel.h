#pragma once

#include "ui/KorvaneDial.h"
#include "ui/ParameterBinding.h"
#include "ui/SelectorControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

// The two small panels HOME opens in place of its performance area: SUB /
// NOISE (sub and noise levels, sub wave and octave, noise texture) and NEBULA
// CLOUD (the granular cloud's four controls). Every control is bound straight
// to its parameter, so they hold no sound state and need no timer.
class KorvaneSubNoisePanel : public juce::Component
{
public:
    explicit KorvaneSubNoisePanel (juce::AudioProcessorValueTreeState& tree);
    ~KorvaneSubNoisePanel() override;

    std::function<void()> onClose;
    std::function<void()> onOpenSynthPage;

    KorvaneDial subLevel, noiseLevel;
    juce::TextButton closeButton { "DNA" }, synthButton { "SYNTH" };
    std::array<juce::ComboBox, 2> selectors;  // "subWaveform", "subOctave"
    std::array<juce::Label, 2> captions;
    KorvaneNoiseSelector noiseSelector;
    juce::Label noiseCaption;

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, 2> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneSubNoisePanel)
};

class KorvaneNebulaPanel : public juce::Component
{
public:
    explicit KorvaneNebulaPanel (juce::AudioProcessorValueTreeState& tree);

    std::function<void()> onClose;

    std::array<KorvaneDial, 4> dials; // AMOUNT, SIZE, SPREAD, TRAVEL
    juce::TextButton closeButton { "DNA" };

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneNebulaPanel)
};

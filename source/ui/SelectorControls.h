#pragma once

#include "ui/ParameterBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::ui
{
// Gives a button its visual role: 0 plain, 1 quiet, 2 primary, 3 primary
// chrome, 4 destructive, 5 quiet chrome. Every other role flag is cleared.
void setButtonRole (juce::Button& button, int role);
} // namespace kvane::ui

// One list of 15 noise colours and textures over two parameters: the three
// colours set "noiseType" (and clear the texture), the twelve textures set
// "noiseExtension" on top of the colour. A selection is one undo step.
class KorvaneNoiseSelector : public juce::ComboBox
{
public:
    KorvaneNoiseSelector();
    ~KorvaneNoiseSelector() override;

    void bind (juce::AudioProcessorValueTreeState& tree);
    // One gesture when the value moves by 0.001 or more; nothing otherwise.
    void setParameterValue (const juce::String& parameterId, float plainValue);

private:
    void showCurrentSound();
    void userSelected();

    juce::AudioProcessorValueTreeState* state = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachments[2];
    int noiseType = 0, noiseExtension = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneNoiseSelector)
};

// "Fix Level" and its velocity slider on the HOME page.
class KorvaneFixedVelocityControl : public juce::Component
{
public:
    KorvaneFixedVelocityControl() = default;
    ~KorvaneFixedVelocityControl() override;

    void bind (juce::AudioProcessorValueTreeState& tree, const juce::String& componentIdPrefix);
    void resized() override;

    juce::TextButton& getButton() noexcept { return button; }
    juce::Slider& getSlider() noexcept { return slider; }

private:
    juce::TextButton button;
    juce::Slider slider;
    std::unique_ptr<kvane::ui::ParameterBinding> buttonAttachment;
    std::unique_ptr<kvane::ui::ParameterBinding> sliderAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneFixedVelocityControl)
};

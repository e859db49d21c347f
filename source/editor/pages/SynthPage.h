#pragma once

#include "ui/KorvaneLatchKeyboard.h"
#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"
#include "ui/SceneCutoffButton.h"
#include "ui/SelectorControls.h"
#include "ui/WavetableDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

// The controls of the page, built and laid out by SynthPage.cpp; the editor owns them.
struct SynthPageControls
{
    SynthPageControls (juce::MidiKeyboardState& state, kvane::KorvaneKeyboardLatch& latch) : keyboard (state, latch) {}

    // The page's 35 dials by index (component IDs "detail.synth.control." +
    // index); SynthPage.cpp's table gives each one's caption and parameter.
    static constexpr int numDials = 35;
    static constexpr int leftPositionDial = 0, rightPositionDial = 11, cutoffDial = 19, keyTrackDial = 22, velocityDial = 27;
    std::array<kvane::ui::ParameterSlider, numDials> dials;
    std::array<juce::Label, numDials> captions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, numDials> bindings;

    // WAVE, OCTAVE, LEGACY TYPE, MODE, RETRIGGER, ENV RETRIG.
    static constexpr int numChoices = 6;
    static constexpr int legacyTypeChoice = 2;
    std::array<juce::ComboBox, numChoices> choices;
    std::array<juce::Label, numChoices> choiceCaptions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, numChoices> choiceBindings;

    // The left and right oscillator of the selected pair; created by the
    // editor's construction with their position dials and bank sources.
    std::array<std::unique_ptr<WavetableDisplay>, 2> wavetableDisplays;

    juce::ComboBox oscillatorPair;
    juce::ComboBox filterChoice;
    juce::Label filterSummary;
    juce::TextButton filterCharacter { "CHARACTER" };
    KorvaneSceneCutoffButton sceneCutoff;
    KorvaneNoiseSelector noiseSelector;
    juce::Label noiseCaption;
    KorvaneFixedVelocityControl fixedVelocity;

    KorvaneLatchKeyboard keyboard;
    juce::TextButton latch { "LATCH" };
    juce::TextButton release { "RELEASE {latch}" }; // lets the latched notes go; not the envelope stage
    juce::Label keyboardStatus;
};

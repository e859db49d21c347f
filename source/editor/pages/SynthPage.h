#pragma once

#include "ui/KorvaneLatchKeyboard.h"
#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"
#include "ui/SceneCutoffButton.h"
#include "ui/WavetableDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

// The controls of the page, built and laid out by SynthPage.cpp; the editor owns them.
struct SynthPageControls
{
    SynthPageControls (juce::MidiKeyboardState& state, kvane::KorvaneKeyboardLatch& latch) : keyboard (state, latch) {}

    // The page's 35 dials by position; 0 is the left "WT POS", 11 the right
    // "WT POS", 26 "VELOCITY" (component IDs "detail.synth.control." + position + 1).
    static constexpr int numDials = 35;
    static constexpr int leftPositionDial = 0, rightPositionDial = 11, velocityDial = 26;
    std::array<kvane::ui::ParameterSlider, numDials> dials;
    std::array<juce::Label, numDials> captions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, numDials> bindings;

    // The left and right oscillator of the selected pair; created by the
    // editor's construction with their position dials and bank sources.
    std::array<std::unique_ptr<WavetableDisplay>, 2> wavetableDisplays;

    juce::ComboBox oscillatorPair;
    juce::ComboBox filterChoice;
    KorvaneSceneCutoffButton sceneCutoff;

    KorvaneLatchKeyboard keyboard;
    juce::TextButton latch { "LATCH" };
    juce::TextButton release { "RELEASE" };
    juce::Label keyboardStatus;
};

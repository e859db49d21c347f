#pragma once

#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"
#include "ui/SceneCutoffButton.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

// The controls of the page, built and laid out by RoutingPage.cpp; the editor owns them.
struct RoutingPageControls
{
    // By index of RoutingPageModel.cpp's tables: dial 0 is filter 2's CUTOFF,
    // choice 7 the QUALITY box (no binding: the processor decides whether it
    // writes the preset's quality or the forced one), choice 8 MOTION.
    static constexpr int numDials = 18, numChoices = 16;
    static constexpr int cutoffDial = 0, qualityChoice = 7, motionChoice = 8;
    std::array<kvane::ui::ParameterSlider, numDials> dials;
    std::array<juce::Label, numDials> captions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, numDials> bindings;
    std::array<juce::ComboBox, numChoices> choices;
    std::array<juce::Label, numChoices> choiceCaptions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, numChoices> choiceBindings;

    KorvaneSceneCutoffButton sceneCutoff;
};

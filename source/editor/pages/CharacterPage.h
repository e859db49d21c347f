#pragma once

#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

// The controls of the page's FILTERS / WARP view, built and laid out by
// CharacterPage.cpp; the editor owns them. By index of CharacterPageModel.cpp's
// tables: choices 0-5 filter 1 (0 its model), 6-11 filter 2 (6 its model),
// 12-15 the warp modes of A-D; dials 0-3 the vowel morphs and formant shifts,
// 4-7 the warp amounts, 8-10 the unison character.
struct CharacterPageControls
{
    static constexpr int numChoices = 16, numDials = 11;
    std::array<juce::ComboBox, numChoices> choices;
    std::array<juce::Label, numChoices> choiceCaptions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, numChoices> choiceBindings;
    std::array<kvane::ui::ParameterSlider, numDials> dials;
    std::array<juce::Label, numDials> captions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, numDials> bindings;
    juce::Label unisonNote;
};

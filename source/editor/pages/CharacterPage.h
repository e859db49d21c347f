#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

// The controls of the page, built and laid out by CharacterPage.cpp; the editor owns them.
struct CharacterPageControls
{
    std::array<juce::ComboBox, 16> choices; // the first and seventh are the filter model choices
};

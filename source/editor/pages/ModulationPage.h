#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

// The controls of the page, built and laid out by ModulationPage.cpp; the editor owns them.
struct ModulationPageControls
{
    std::array<juce::Component, 3> views; // LFO, ENV, MOD MATRIX
    std::array<juce::TextButton, 3> viewButtons;
    int modView = 0;
};

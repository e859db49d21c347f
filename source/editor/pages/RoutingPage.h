#pragma once

#include "ui/SceneCutoffButton.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

// The controls of the page, built and laid out by RoutingPage.cpp; the editor owns them.
struct RoutingPageControls
{
    KorvaneSceneCutoffButton sceneCutoff;
    std::array<juce::ComboBox, 16> choices; // the ninth is the vector motion choice
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The controls of the page, built and laid out by PerformancePage.cpp; the editor owns them.
struct PerformancePageControls
{
    juce::TextButton clearAssignments { "CLEAR ASSIGNMENTS" };
};

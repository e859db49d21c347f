#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The controls of the page, built and laid out by ArpSeqPage.cpp; the editor owns them.
struct ArpSeqPageControls
{
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::ui
{
// The least change of a slider's position (0-1 of its travel) that shows on
// screen: half a device pixel along its value arc (a rotary knob, at the
// knob's rim) or along its track (a linear slider), at the scale it is shown
// at. 0 for a slider not laid out yet, whose every change counts.
double visiblePositionStep (const juce::Slider& slider);
} // namespace kvane::ui

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace kvane::ui
{
// The least change of a slider's position (0-1 of its travel) that shows on
// screen: half a device pixel along its value arc (a rotary knob, at the
// knob's rim) or along its track (a linear slider), at the scale it is shown
// at. 0 for a slider not laid out yet, whose every change counts.
double visiblePositionStep (const juce::Slider& slider);

// Whether a pointer shown at one position (0-1) stands apart from the
// slider's own position: the knob and the slider then draw their modulated
// look (the pointer in the modulation colour, a mark at the own value).
inline bool positionsApart (float shown, float own) noexcept { return std::abs (shown - own) > 0.00001f; }

// What a slider's drawing shows of a value: the pointer's position, whether
// it stands apart from the slider's own value, and the text of the slider's
// own text box (empty when it has none).
struct SliderLook
{
    double position = -1.0;
    bool apart = false;
    juce::String text;
};
SliderLook sliderLookFor (juce::Slider& slider, double shownValue);

// Whether a slider drawn with one look must be drawn again to show another:
// every change of what is drawn does (the modulated look coming or going, the
// text box's text), and a move of the pointer by a visible step. Only a creep
// of the pointer by less than a step leaves the drawing as it is.
bool looksVisiblyDifferent (const juce::Slider& slider, const SliderLook& drawn, const SliderLook& now);
} // namespace kvane::ui

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace kvane::ui
{
// The editor's UI scales, in the order of the scale choice's items (ids 1-5).
inline constexpr std::array<float, 5> uiScales { 0.75f, 0.9f, 1.0f, 1.25f, 1.5f };
inline constexpr int defaultUiScaleIndex = 1; // 0.9

// Index 0-4 of the allowed scale nearest to a value; a tie goes to the smaller
// scale (0.825 gives 0.75) and a value that is not finite gives 0.9.
int nearestUiScaleIndex (float scale) noexcept;

// The stand-alone's window on a screen. A window larger than the screen's work
// area (the part desktop panels leave free) loses its title bar or its status
// band, and the stand-alone's window cannot be resized to get them back.
struct WindowFit
{
    float scale = 1.0f;          // the editor's scale: the chosen one, or smaller
    juce::Rectangle<int> bounds; // the whole window, frame included, on the screen
};

// Below this the interface is too small to use: a work area that needs less
// gets a window at this scale, placed with its title bar on screen.
inline constexpr float minimumWindowFitScale = 0.5f;

// The window for the editor at the chosen scale (snapped to an allowed one)
// in a work area, the window's frame (title bar and borders) around the
// editor. The scale is the chosen one when that window fits; else the
// largest allowed scale below it that fits; else, for a work area too small
// even for 75 %, the largest whole percent that fits (not below the
// minimum). The window keeps `topLeft` when given, moved only as far as
// needed to lie inside the area; otherwise it is centred in the area.
WindowFit fitWindowToWorkArea (juce::Rectangle<int> workArea, juce::BorderSize<int> frame, float chosenScale,
                               std::optional<juce::Point<int>> topLeft = std::nullopt);
} // namespace kvane::ui

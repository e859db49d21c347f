#pragma once

#include <array>

namespace kvane::ui
{
// The editor's UI scales, in the order of the scale choice's items (ids 1-5).
inline constexpr std::array<float, 5> uiScales { 0.75f, 0.9f, 1.0f, 1.25f, 1.5f };
inline constexpr int defaultUiScaleIndex = 1; // 0.9

// Index 0-4 of the allowed scale nearest to a value; a tie goes to the smaller
// scale (0.825 gives 0.75) and a value that is not finite gives 0.9.
int nearestUiScaleIndex (float scale) noexcept;

// The largest scale whose window of 1600 x 1000 design units fits the given
// area in pixels, or the smallest when none fits: the stand-alone's first size.
int largestFittingUiScaleIndex (int availableWidth, int availableHeight) noexcept;
} // namespace kvane::ui

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The geometry of the FM operator envelope editor as plain values: the
// compressed time axis, where the A, D, S and R points stand and which point
// a position picks.
namespace kvane::editor::fmenvelope
{
struct Values
{
    float attackMs = 0.0f, decayMs = 0.0f, sustainPercent = 0.0f, releaseMs = 0.0f;
};

// max(30, 1.3 x (sqrt A + sqrt D + 15 + sqrt R)).
float computeTimeSpan (const Values& v) noexcept;

// The plot of the module card for the local size.
juce::Rectangle<float> getPlotArea (float width, float height) noexcept;

// A, D, S and R in the plot with the span (fractions clamp at 1).
std::array<juce::Point<float>, 4> pointPositions (const Values& v, float span, juce::Rectangle<float> plot) noexcept;

// The footer's letter strip picks its quarter; elsewhere the nearest point
// closer than 15 px (the earlier on a tie), or -1.
int hitTestPoint (juce::Point<float> p, float width, float height, const std::array<juce::Point<float>, 4>& points) noexcept;
} // namespace kvane::editor::fmenvelope

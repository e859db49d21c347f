#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kvane::ui
{
// The eleven areas every HOME child is laid out in: the oscillator strips
// A-D (0-3, left column), the centre Vector view (4), the filter strips 1 and
// 2 (5, 6, right column), and the bottom row: ZUZAR IRU (7), the modulation /
// scene card (8), the performance card (9) and the FX area (10, always the
// performance card's rectangle).
struct HomeLayout
{
    std::array<juce::Rectangle<int>, 11> areas {};

    const juce::Rectangle<int>& oscillator (int n) const noexcept { return areas[(size_t) juce::jlimit (0, 3, n)]; }
    const juce::Rectangle<int>& vectorCoreCard() const noexcept { return areas[4]; }
    const juce::Rectangle<int>& filter (int f) const noexcept { return areas[f == 0 ? 5u : 6u]; }
    const juce::Rectangle<int>& soundDnaCard() const noexcept { return areas[7]; }
    const juce::Rectangle<int>& modulationCard() const noexcept { return areas[8]; }
    const juce::Rectangle<int>& performanceCard() const noexcept { return areas[9]; }
    const juce::Rectangle<int>& fxArea() const noexcept { return areas[10]; }
};

// The grid for a page of width x height: a 60 px header band, 12 px margins
// and gutters, a main block at least 520 px high split 27.5 / 45 / 27.5 %, and
// the bottom row under it. A page too short for the bottom row gives that row
// a height of 0 rather than a negative one.
HomeLayout computeHomeLayout (int width, int height) noexcept;
} // namespace kvane::ui

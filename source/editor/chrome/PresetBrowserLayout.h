#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where the preset browser drawer's children sit, in drawer coordinates. The
// list, name and details move down (and the list and details shrink) by the
// height of the second filter row while MORE FILTERS shows it.
namespace kvane::chrome
{
struct PresetBrowserLayout
{
    static constexpr int width = 1310, height = 790;
    // How far the second filter row pushes the list and details down.
    static constexpr int moreFiltersDrop = 64;

    juce::Rectangle<int> title;
    // SEARCH, SOURCE, TYPE, BANK: caption above its field.
    std::array<juce::Rectangle<int>, 4> firstRowCaptions, firstRowFields;
    juce::Rectangle<int> favorites, recents, clearRecents, moreFilters, resetFilters;
    // CHARACTER, GENRE, BRIGHTNESS, MOTION, CPU, MPE (shown only with MORE FILTERS).
    std::array<juce::Rectangle<int>, 6> extraCaptions, extraFields;
    juce::Rectangle<int> list, name, details, favorite, load, manage, close;
};

PresetBrowserLayout presetBrowserLayout (bool moreFilters) noexcept;
} // namespace kvane::chrome

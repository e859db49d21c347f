#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where every part of the wavetable browser sits for a page of a given size:
// a pure function of the size, so the layout is tested without a window.
namespace kvane::editor::wavetable
{
struct BrowserLayout
{
    // The toolbar, left to right: target, source, search, RESET FILTERS,
    // IMPORT WAV, RESCAN, DELETE USER, auto audition, replay.
    enum Tool : int
    {
        target = 0,
        source,
        search,
        resetFilters,
        import,
        rescan,
        remove,
        autoAudition,
        replay,
        numTools
    };

    std::array<juce::Rectangle<int>, numTools> tools;
    juce::Rectangle<int> status, list, detail, nameHeader, preview, info, region, regionText;
    juce::Rectangle<int> startLabel, startSlider, endLabel, endSlider, createRegion, load;
};

BrowserLayout layoutBrowser (int width, int height);
} // namespace kvane::editor::wavetable

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The 19 module visuals behind the pages' controls: which visual each slot
// holds, on which page (or view of the MODULATION page) and where.
namespace kvane::editor
{
struct ModuleVisualSlot
{
    enum Host : int
    {
        routing,
        character,
        performance,
        lfoView,
        arpSeq,
        synth,
        envView,
    };

    int kind;
    int index;
    Host host;
    juce::Rectangle<int> bounds; // in the page or view container
};

const std::array<ModuleVisualSlot, 19>& moduleVisualSlots();
} // namespace kvane::editor

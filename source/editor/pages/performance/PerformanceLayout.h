#pragma once

#include "ui/KorvanePageBackground.h"

#include <juce_graphics/juce_graphics.h>
#include <vector>

// Where the PERFORMANCE page's pieces sit, in the page's 1600 x 915 space, as
// plain rectangles, so the arrangement is checked without building a window.
namespace kvane::editor::performance
{
// The four frames; the second is titled by the mode the page is in.
std::vector<KorvanePageBackground::SectionFrame> sections (bool editMode);

// The controls of one of the eight macros (0-7): two rows of four.
struct MacroCell
{
    juce::Rectangle<int> caption, dial, learn, clear, readout;
};
MacroCell macroCell (int macro);
} // namespace kvane::editor::performance

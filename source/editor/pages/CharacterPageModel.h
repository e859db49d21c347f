#pragma once

#include "ui/KorvanePageBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The CHARACTER page's FILTERS / WARP view as data: its tables and the
// layout's rectangles, in plain values.
namespace kvane::editor::characterpage
{
struct ChoiceRow
{
    const char* caption;
    const char* parameterId;
    int list; // 0 models, 1 responses, 2 slopes, 3 drive styles, 4 vowels, 5 warp modes
};
extern const std::array<ChoiceRow, 16> choiceTable;
// The item texts of a list, in the parameter's choice order.
juce::StringArray listItems (int list);

struct DialRow
{
    const char* caption;
    const char* suffix;
    const char* parameterId;
    const char* targetName; // null: no quick-modulation target
    int destination;
};
extern const std::array<DialRow, 11> dialTable;

std::vector<KorvanePageBackground::SectionFrame> sectionFrames();

// A control whose caption and body are placed apart (boxes), or a cell.
struct Placement
{
    int index;
    juce::Rectangle<int> caption, body;
};
std::vector<Placement> choicePlacements();  // filter boxes: caption and box
struct Cell
{
    int index;
    juce::Rectangle<int> bounds;
};
std::vector<Cell> choiceCells();            // warp modes
std::vector<Cell> dialCells();
// Tall enough for two lines at the largest text size: the note's long
// translations wrap rather than squeeze.
inline const juce::Rectangle<int> unisonNoteBounds { 1140, 840, 405, 44 };
inline const juce::Rectangle<int> oscillatorLabBounds { 20, 110, 1560, 790 };
juce::Rectangle<int> viewButtonBounds (int view);
} // namespace kvane::editor::characterpage

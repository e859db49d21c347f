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

// What a filter's controls on this page act on, from the same values the
// filter type is resolved from (model, legacy mode, V2 model, V2 response,
// slope at 24 dB). A control that acts on nothing is shown disabled, and a
// disabled box shows the item that holds in its place.
struct FilterControls
{
    bool response = false; // a V2 model is in use; the legacy mode holds otherwise
    int responseShown = -1; // the response item the legacy mode amounts to (-1: the box's own)
    bool slope = false;     // the slope decides the filter's steepness
    int slopeShown = -1;    // the slope item in force (0 12 dB, 1 24 dB), -1 where no slope applies
    bool formant = false;   // vowels, morph and shift (the Formant model)
};
FilterControls filterControls (int model, int mode, int modelV2, int responseV2, bool steep);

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

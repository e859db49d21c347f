#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// The FX RACK page's geometry and texts as plain functions of numbers, in the
// page's design space (1600 x 915): what the page lays out, draws and says is
// computed here and tested without components.
namespace kvane::editor::fx
{
using Rect = juce::Rectangle<int>;

// Where the kind-specific controls of the selected slot go. Empty rectangles
// are controls the kind does not place.
struct SlotEditorCells
{
    Rect mode;
    std::array<Rect, 3> options;
    std::vector<Rect> params;
};

// kind 1-29 and its parameter count (PARAM dials of the kind); every other
// kind places nothing.
SlotEditorCells slotEditorCells (int kind, int parameterCount, bool tempoSync);

// The extended kinds' grid: columns by parameter count (kind 14 always 5).
int extendedGridColumns (int kind, int parameterCount);

// The chain list: the viewport and its content height for n active slots;
// the row of position p inside the content.
inline constexpr int rowPitch = 56;
inline constexpr int rowHeight = 50;
inline int chainContentHeight (int viewportHeight, int activeCount) { return juce::jmax (viewportHeight, rowPitch * activeCount); }
inline Rect chainRow (int position, int contentWidth) { return { 0, rowPitch * position, contentWidth, rowHeight }; }

// The rack position a dragged slot lands on: source at position from, dropped
// on the row at position onto, in its lower half when insertAfter. -1 when
// nothing moves.
int dropDestination (int from, int onto, bool insertAfter, int activeCount);

// The two-line chain summary. branches: the branch (0 A, 1 B, 2 POST) of each
// active position in rack order.
juce::String chainSummary (int topology, const std::vector<int>& branches);

// The status reported after choosing a routing topology.
juce::String routingStatus (int topology);

// Two digits for a rack position from 0 ("01" .. "16").
juce::String positionText (int position);

// The page's frames: the two rack frames, or the five legacy ones.
struct Frame
{
    Rect bounds;
    const char* title;
    const char* caption;
    int accent;
    bool highlighted;
};
std::vector<Frame> rackFrames (int editorAccent);
std::vector<Frame> legacyFrames();
} // namespace kvane::editor::fx

#pragma once

#include "ui/ThemePalette.h"

#include <juce_graphics/juce_graphics.h>

// Drawing pieces the module visuals and the FM operator editor share.
namespace kvane::ui
{
struct ModuleCardLayout
{
    juce::Rectangle<float> title, plot, footer, axis;
};

// The rectangles of a card in the bounds: title row, footer row, value axis at
// the left and the plot. A card narrower or lower than its 16 px margins has
// empty rows and plot, all inside the card.
ModuleCardLayout moduleCardRects (juce::Rectangle<float> bounds) noexcept;

// Fills and outlines the card in the well colour and the accent, and returns
// its rectangles.
ModuleCardLayout layoutModuleCard (juce::Graphics& g, juce::Rectangle<float> bounds, const ThemePalette& palette,
                                   juce::Colour accent);

// A row cut into its start and end halves with a gap between, so a caption at
// the row's start and a text at its end never share space: mirrored for a
// right-to-left language, each still stays inside its own half.
struct RowHalves
{
    juce::Rectangle<float> start, end;
};
RowHalves splitRow (juce::Rectangle<float> row, float gap = 8.0f) noexcept;

// A bold title in the language's typeface, translated, on one line.
void drawCardCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour colour,
                      float fontHeight);
// The same with a text that stands as it is (a macro's name, or one translated where it was composed).
struct ShownText;
void drawCardCaption (juce::Graphics& g, juce::Rectangle<float> area, const ShownText& text, juce::Colour colour,
                      float fontHeight);

// A value label of a grid, right-aligned in its box.
void drawAxisLabel (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& text, juce::Colour colour,
                    float fontHeight);

// Text right-aligned in a title or footer row.
void drawRowEndText (juce::Graphics& g, juce::Rectangle<float> row, const juce::String& text, juce::Colour colour,
                     float fontHeight, bool bold);

// Seven vertical eighths and the middle line in the outline colour.
void drawPhaseGrid (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette);

// A soft S-curve from one point to another.
void drawFlowConnector (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour colour);

// A path through the points.
juce::Path pathThrough (const juce::Point<float>* points, size_t count);
} // namespace kvane::ui

namespace kvane::ui
{
// drawPanelSurface through a small cache of pictures (message thread only):
// the surface's gradients and rounded clip cost far more than drawing a
// picture of it, and the visuals draw the same few surfaces on every repaint.
// The picture is made at the context's physical scale, so it stays sharp.
void drawCachedPanelSurface (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette,
                             juce::Colour accent);
} // namespace kvane::ui

/*
 * Gives the module cards their common look: a frame split into title, axis, plot and footer, plus
 * the captions, labels, grids and curves drawn into it. The text functions all end in one drawLine
 * helper, which sets colour and font and skips empty areas. Sizes are clamped at zero, so a card
 * that is too small loses parts instead of getting negative rectangles.
 */
#include "editor/panels/ModuleCard.h"

#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <algorithm>

namespace kvane::ui
{
ModuleCardLayout moduleCardRects (juce::Rectangle<float> b) noexcept
{
    const float x = b.getX() + 8.0f, y = b.getY() + 8.0f;
    const float w = std::max (0.0f, b.getWidth() - 16.0f), h = std::max (0.0f, b.getHeight() - 16.0f);
    // Height is handed out in order: title first, then footer, and the axis and plot get the rest.
    // A 200 by 100 card leaves 184 by 84 inside its margins: title 18, footer 16, axis 24 by 50
    // and plot 156 by 40.
    const float t = std::min (h, 18.0f), r = h - t, f = std::min (r, 16.0f), a = std::min (w, 24.0f);
    ModuleCardLayout layout;
    layout.title = { x, y, w, t };
    layout.footer = { x, y + t + r - f, w, f };
    layout.axis = { x, y + t, a, r - f };
    layout.plot = { x + a + 2.0f, y + t + 5.0f, std::max (0.0f, w - a - 4.0f), std::max (0.0f, r - f - 10.0f) };
    return layout;
}

ModuleCardLayout layoutModuleCard (juce::Graphics& g, juce::Rectangle<float> b, const ThemePalette& palette,
                                   juce::Colour accent)
{
    // The half pixel inset puts the 1 wide outline on whole pixels inside b. The returned areas
    // are still measured from b itself.
    const juce::Rectangle<float> card { b.getX() + 0.5f, b.getY() + 0.5f, std::max (0.0f, b.getWidth() - 1.0f),
                                        std::max (0.0f, b.getHeight() - 1.0f) };
    g.setColour (palette.inset);
    g.fillRoundedRectangle (card, 5.0f);
    g.setColour (accent.withAlpha (0.28f));
    g.drawRoundedRectangle (card, 5.0f, 1.0f);
    return moduleCardRects (b);
}

namespace
{
void drawLine (juce::Graphics& g, juce::Rectangle<float> area, const ShownText& text, juce::Colour colour,
               float fontHeight, int style, juce::Justification justification)
{
    if (area.isEmpty())
        return;
    g.setColour (colour);
    g.setFont (fontForLanguage (fontHeight, style));
    // catalogue: a text shown as it stands
    drawLocalisedFittedText (g, text, area.getSmallestIntegerContainer(), justification, 1, 0.72f);
}

void drawLine (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour colour,
               float fontHeight, int style, juce::Justification justification)
{
    // catalogue: the callers mark their texts where they write them
    drawLine (g, area, asShown (kvane::ui::translate (text)), colour, fontHeight, style, justification);
}
} // namespace

RowHalves splitRow (juce::Rectangle<float> row, float gap) noexcept
{
    // A row of 100 with a gap of 10 gives 0 to 45 and 55 to 100; a gap wider than the row gives
    // two empty halves.
    const float half = std::max (0.0f, (row.getWidth() - gap) * 0.5f);
    return { row.withWidth (half), row.withLeft (row.getRight() - half) };
}

void drawCardCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour colour,
                      float fontHeight)
{
    drawLine (g, area, text, colour, fontHeight, juce::Font::bold, juce::Justification::centredLeft);
}

void drawCardCaption (juce::Graphics& g, juce::Rectangle<float> area, const ShownText& text, juce::Colour colour,
                      float fontHeight)
{
    drawLine (g, area, text, colour, fontHeight, juce::Font::bold, juce::Justification::centredLeft);
}

void drawAxisLabel (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& text, juce::Colour colour,
                    float fontHeight)
{
    drawLine (g, box, text, colour, fontHeight, juce::Font::plain, juce::Justification::centredRight);
}

void drawRowEndText (juce::Graphics& g, juce::Rectangle<float> row, const juce::String& text, juce::Colour colour,
                     float fontHeight, bool bold)
{
    drawLine (g, row, text, colour, fontHeight, bold ? juce::Font::bold : juce::Font::plain,
              juce::Justification::centredRight);
}

void drawPhaseGrid (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette)
{
    g.setColour (palette.outline.withAlpha (0.35f));
    // Draws only the seven inner eighths, the fourth being the centre; the outer edges are left to
    // the caller.
    for (int i = 1; i <= 7; ++i)
    {
        const float x = area.getX() + (float) i * area.getWidth() / 8.0f;
        g.drawLine (x, area.getY(), x, area.getBottom());
    }
    g.drawLine (area.getX(), area.getCentreY(), area.getRight(), area.getCentreY());
}

void drawFlowConnector (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour colour)
{
    juce::Path path;
    path.startNewSubPath (from);
    // The control points lie 45 to the right of the start and to the left of the end, so the curve
    // leaves and arrives horizontally.
    path.cubicTo (from.x + 45.0f, from.y, to.x - 45.0f, to.y, to.x, to.y);
    g.setColour (colour.withAlpha (0.65f));
    g.strokePath (path, juce::PathStrokeType (1.5f));
}

juce::Path pathThrough (const juce::Point<float>* points, size_t count)
{
    juce::Path path;
    // With no points the array is not read, so it may be null.
    if (count == 0)
        return path;
    // A juce::Path stores a marker and two coordinates per point, so ten points reserve 33 values,
    // a little more than needed.
    path.preallocateSpace ((int) count * 3 + 3);
    path.startNewSubPath (points[0]);
    for (size_t i = 1; i < count; ++i)
        path.lineTo (points[i]);
    return path;
}
} // namespace kvane::ui

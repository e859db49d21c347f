/*
 * Draws the chrome that pages and panels share into the caller's juce::Graphics: backdrop, title
 * rows, cards, section markers and glows. The functions keep no state between calls, and they
 * paint from back to front, so the order of the drawing calls is the order of the layers.
 * drawBrandHeader builds on drawPageTitle, and drawPanelSurface on drawPanelCard. The code that
 * places section markers and the code that shortens their area share sectionMarkerLayout, so both
 * agree on where the caption ends. strokeGlowPath thins its path through RunSimplifier first.
 * Callers may find the context's colour and font changed afterwards.
 */
#include "ui/DrawingHelpers.h"

#include "ui/LanguageTypography.h"
#include "ui/SimplifiedPolyline.h"
#include "ui/TextHelpers.h"

#include <cmath>
#include <vector>

namespace kvane::ui
{
namespace
{
void fillGradient (juce::Graphics& g, juce::Colour from, juce::Point<float> a, juce::Colour to, juce::Point<float> b,
                   bool radial)
{
    g.setGradientFill (juce::ColourGradient (from, a, to, b, radial));
}
} // namespace

// Both outlines lie outside the area: the halo reaches 2.6 units beyond it (1.5 plus half of 2.2),
// so a clip tight around the control would cut it off. The corner radius grows by the same amount
// as the rectangle, which keeps the curves parallel to the control's own corners.
void drawFocusGlow (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette, float cornerRadius)
{
    g.setColour (palette.accent0.withAlpha (0.22f));
    g.drawRoundedRectangle (area.expanded (1.5f), cornerRadius + 1.5f, 2.2f);
    g.setColour (palette.accent0.withAlpha (0.82f));
    g.drawRoundedRectangle (area.expanded (0.5f), cornerRadius + 0.5f, 1.0f);
}

namespace
{
// A run may hold at most this many points, so a long straight run costs a
// bounded number of distance checks per point.
constexpr size_t maxRun = 32;

// Builds a simplified polyline one point at a time: a point joins the run
// since the last point kept while every point it skips over stays within the
// tolerance of the chord from the run's first point to it (squared distances
// to the segment: no root per point).
class RunSimplifier
{
public:
    // The destination is held by reference and must outlive the simplifier. The tolerance is
    // squared once here, since lineTo compares squared distances.
    RunSimplifier (juce::Path& destination, float tolerance) : out (destination), tolerance2 (tolerance * tolerance) { run.reserve (maxRun + 1); }

    void startAt (juce::Point<float> p)
    {
        // The end of the previous sub-path may still be waiting in the run; it has to be written
        // before the new sub-path opens, or it would be lost or joined to the wrong one.
        flush();
        out.startNewSubPath (p);
        run.push_back (p);
    }

    void lineTo (juce::Point<float> p)
    {
        if (run.empty()) // a line after a close starts from where the close left
            run.push_back (out.getCurrentPosition());
        const auto a = run.front();
        const auto d = p - a;
        const float length2 = d.x * d.x + d.y * d.y;
        bool fits = run.size() < maxRun;
        // The loop starts at 1 because the run's first point is the chord's own start and already
        // in the output. With a tolerance of 0.05 and a chord from (0, 0) to (2, 0), a point at
        // (1, 0.04) may be skipped (0.0016 against 0.0025), while one at (1, 0.06) ends the run.
        for (size_t k = 1; k < run.size() && fits; ++k)
        {
            const auto q = run[k] - a;
            // Clamping t measures to the segment and not to the endless line, so the tip of a
            // trace that doubles back on itself is not dropped. When p falls on the run's first
            // point the chord has no length, and t = 0 measures the distance to that point.
            const float t = length2 > 0.0f ? juce::jlimit (0.0f, 1.0f, (q.x * d.x + q.y * d.y) / length2) : 0.0f;
            const float ex = q.x - t * d.x, ey = q.y - t * d.y;
            fits = ex * ex + ey * ey <= tolerance2;
        }
        if (! fits)
        {
            // The last point that still fitted becomes a vertex and the start of the next run,
            // which then holds two points: this one and p. A full run of 32 ends here too, even
            // when it is perfectly straight.
            const auto kept = run.back();
            out.lineTo (kept);
            run.clear();
            run.push_back (kept);
        }
        run.push_back (p);
    }

    void flush()
    {
        // A run of one point has nothing pending, as that point is already in the output. Without
        // this call the end of a trace would be missing, since lineTo writes a point only once a
        // later one breaks the run.
        if (run.size() > 1)
            out.lineTo (run.back());
        run.clear();
    }

private:
    juce::Path& out;
    const float tolerance2;
    std::vector<juce::Point<float>> run; // the points since the last one kept
};

// Converts a twentieth of a device pixel to user units: 0.025 at a scale of 2. Below a scale of 1
// it stays at 0.05, so shrinking the drawing never loosens the tolerance.
float traceTolerance (float physicalPixelScale) noexcept { return 0.05f / juce::jmax (1.0f, physicalPixelScale); }
} // namespace

// Works on straight segments alone. The first curve met discards what was built so far and returns
// a copy of the whole input, so a mixed path is never partly simplified.
juce::Path simplifiedPolyline (const juce::Path& path, float tolerance)
{
    juce::Path out;
    RunSimplifier simplifier (out, tolerance);
    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                simplifier.startAt ({ it.x1, it.y1 });
                break;
            case juce::Path::Iterator::lineTo:
                simplifier.lineTo ({ it.x1, it.y1 });
                break;
            case juce::Path::Iterator::closePath:
                // The pending end point must be in the output before the sub-path closes;
                // otherwise the closing line would start from an earlier vertex and cut the
                // corner.
                simplifier.flush();
                out.closeSubPath();
                break;
            case juce::Path::Iterator::quadraticTo:
            case juce::Path::Iterator::cubicTo:
            default:
                return path; // curves are stroked as they are
        }
    }
    simplifier.flush();
    return out;
}

juce::Path simplifiedTrace (const juce::Path& path, float physicalPixelScale)
{
    return simplifiedPolyline (path, traceTolerance (physicalPixelScale));
}

juce::Path simplifiedTrace (const std::vector<juce::Point<float>>& points, float physicalPixelScale)
{
    juce::Path out;
    if (points.empty())
        return out;
    // A path stores a line as a marker and two coordinates, so this covers the case where no point
    // can be dropped and spares regrowing the storage on the way.
    out.preallocateSpace (3 * (int) points.size() + 3);
    RunSimplifier simplifier (out, traceTolerance (physicalPixelScale));
    simplifier.startAt (points.front());
    for (size_t k = 1; k < points.size(); ++k)
        simplifier.lineTo (points[k]);
    simplifier.flush();
    return out;
}

void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
{
    // A trace sampled a few hundred times across a card has most of its
    // points within a twentieth of a device pixel of the line between its
    // neighbours: stroked without them it looks the same and each of the
    // three strokes fills a far simpler outline.
    const auto trace = simplifiedTrace (path, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Widest and faintest first, so the core ends up on top: a width of 2 gives strokes of 9, 5
    // and 2. withAlpha replaces the colour's own alpha, so a translucent colour dims the core but
    // not the two halos.
    g.setColour (colour.withAlpha (0.07f));
    g.strokePath (trace, juce::PathStrokeType (width + 7.0f));
    g.setColour (colour.withAlpha (0.18f));
    g.strokePath (trace, juce::PathStrokeType (width + 3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (colour);
    g.strokePath (trace, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawPageBackdrop (juce::Graphics& g, juce::Rectangle<int> area, const ThemePalette& palette, juce::Colour accent)
{
    const auto r = area.toFloat();
    // fillAll covers the whole clip region, not just the area, and wipes whatever was painted
    // there before; the backdrop therefore has to come first.
    g.fillAll (palette.windowBackground);

    // Both glow centres are fixed in height and fade to alpha 0 at their second point. The
    // gradients are laid over the opaque background, so it shows through unchanged where they end.
    fillGradient (g, accent.withAlpha (0.095f), { 40.0f, 70.0f }, accent.withAlpha (0.0f),
                  { 0.72f * r.getWidth(), r.getHeight() }, true);
    g.fillRect (area);
    fillGradient (g, palette.accent1.withAlpha (0.045f), { r.getRight(), 190.0f }, palette.accent1.withAlpha (0.0f),
                  { 0.5f * r.getWidth(), 700.0f }, true);
    g.fillRect (area);

    g.setColour (palette.gridDot.withAlpha (0.08f));
    // The dots sit on a fixed lattice counted from (24, 72), not from the area's corner, so a
    // resized page adds or drops dots at its edges without shifting the others.
    for (int py = 72; py < area.getBottom(); py += 32)
        for (int px = 24; px < area.getRight(); px += 32)
            g.fillRect (px, py, 1, 1);
}

int pageTitleTextWidth (int areaWidth) noexcept
{
    // The text starts at x = 36 and ends 24 before the right edge, hence the 60. The two branches
    // meet without a jump: an area of 288 gives 228 and one of 289 gives 229, so 228 is the floor.
    return areaWidth - 48 > 240 ? areaWidth - 60 : 228;
}

void drawPageTitle (juce::Graphics& g, juce::Rectangle<int> area, const ThemePalette& palette,
                    const juce::String& title, const juce::String& subtitle, const juce::String& tag)
{
    const auto centredLeft = juce::Justification::centredLeft;
    g.setColour (palette.accent0.withAlpha (0.72f));
    g.fillRoundedRectangle (24.0f, 14.0f, 3.0f, 20.0f, 1.5f);

    g.setColour (palette.textMuted);
    g.setFont (fontForLanguage (9.0f, juce::Font::bold));
    // catalogue: passes on the caller's text
    drawLocalisedFittedText (g, tag, { 36, 11, 118, 10 }, centredLeft, 1, 0.72f);

    // The width is at least 228, so the title gets between 228 and 280 while the subtitle below
    // may use all of it.
    const int tw = pageTitleTextWidth (area.getWidth());
    g.setColour (palette.textPrimary);
    g.setFont (fontForLanguage (19.0f, juce::Font::bold));
    // catalogue: passes on the caller's text
    drawLocalisedFittedText (g, title, { 36, 19, juce::jmin (tw, 280), 24 }, centredLeft, 1, 0.72f);

    g.setColour (palette.textSecondary);
    g.setFont (fontForLanguage (11.0f, juce::Font::plain));
    // catalogue: passes on the caller's text
    drawLocalisedFittedText (g, subtitle, { 36, 39, tw, 16 }, centredLeft, 1, 0.72f);

    g.setColour (palette.outline.withAlpha (0.46f));
    g.drawHorizontalLine (58, 22.0f, static_cast<float> (area.getRight() - 22));
    // Drawn over the neutral rule on the same row, so its first stretch takes the accent; swapping
    // the two would dull it.
    g.setColour (palette.accent0.withAlpha (0.42f));
    g.drawHorizontalLine (58, 22.0f, 120.0f);
}

// Matches substrings of the title as the caller passes it, ignoring case, and the first hit wins:
// a title with both "MACRO" and "MOD" gets accent1, since "MOD" is tested earlier. A title with
// none of these words gets accent0.
juce::Colour pageAccentColour (const ThemePalette& palette, const juce::String& title)
{
    if (title.containsIgnoreCase ("CHARACTER") || title.containsIgnoreCase ("ARP"))
        return palette.accent3;
    if (title.containsIgnoreCase ("MSEG"))
        return palette.accent6;
    if (title.containsIgnoreCase ("MOD"))
        return palette.accent1;
    if (title.containsIgnoreCase ("MACRO"))
        return palette.accent5;
    return palette.accent0;
}

void drawBrandHeader (juce::Graphics& g, juce::Rectangle<int> area, const ThemePalette& palette,
                      const juce::String& title, const juce::String& subtitle, bool compact)
{
    const auto accent = pageAccentColour (palette, title);
    const auto right = static_cast<float> (area.getRight());

    // The fixed width of 1050 gives the subtitle 990, so it ends at x = 1026 and stays clear of
    // the wave, which starts at 1170.
    drawPageTitle (g, { area.getX(), area.getY(), 1050, area.getHeight() }, palette, title, subtitle,
                   "KORVANE / SOUND DESIGN"); // catalogue: passes on the caller's texts

    g.setColour (accent.withAlpha (0.8f));
    // Covers the shorter bar that drawPageTitle has just drawn at the same place, so the page's
    // own accent shows there; it must follow that call.
    g.fillRoundedRectangle (24.0f, 14.0f, 3.0f, 30.0f, 1.5f);

    g.setColour (palette.outline.withAlpha (0.45f));
    g.drawHorizontalLine (58, 22.0f, right - 22.0f);
    fillGradient (g, accent.withAlpha (0.95f), { 22.0f, 58.0f }, accent.withAlpha (0.0f), { right, 58.0f }, false);
    g.fillRect (juce::Rectangle<float> (22.0f, 58.0f, static_cast<float> (area.getWidth() - 44), 1.0f));

    const float waveWidth = compact ? 95.0f : 405.0f;
    juce::Path wave;
    for (int i = 0; i < 160; ++i)
    {
        const float t = static_cast<float> (i) / 159.0f;
        // The squared sine is 0 at both ends and 1 in the middle, so the three cycles of the wave
        // swell from the base line and settle back on it. The height stays within 12 of y = 30,
        // whatever the width.
        const float envelope = std::pow (std::sin (juce::MathConstants<float>::pi * t), 2.0f);
        const juce::Point<float> p { 1170.0f + t * waveWidth,
                                     30.0f + 12.0f * envelope * std::sin (6.0f * juce::MathConstants<float>::pi * t) };
        if (i == 0)
            wave.startNewSubPath (p);
        else
            wave.lineTo (p);
    }
    g.setColour (accent.withAlpha (0.08f));
    g.strokePath (wave, juce::PathStrokeType (12.0f));
    g.setColour (accent.withAlpha (0.2f));
    g.strokePath (wave, juce::PathStrokeType (5.0f));
    fillGradient (g, palette.accent1.withAlpha (0.55f), { 1170.0f, 30.0f }, accent.withAlpha (0.85f),
                  { 1170.0f + waveWidth, 30.0f }, false);
    g.strokePath (wave, juce::PathStrokeType (1.4f));

    g.setColour (accent.withAlpha (0.4f));
    // The spacing follows the wave's width, about 25 units for the wide form and 6 for the compact
    // one, so the 16 ticks span the same stretch as the wave. The first and then each fourth tick
    // is taller.
    for (int i = 0; i < 16; ++i)
        g.fillRoundedRectangle (1170.0f + static_cast<float> (i) * waveWidth / 16.0f, 49.0f, 2.0f,
                                i % 4 == 0 ? 5.0f : 3.0f, 1.0f);
}

void drawPanelCard (juce::Graphics& g, juce::Rectangle<float> r, const ThemePalette& palette, juce::Colour accent,
                    bool highlighted, bool withHeaderBand)
{
    constexpr float corner = 7.0f;
    g.setColour (palette.shadow.withAlpha (palette.shadowAlpha));
    // The shadow hangs 3 below the card, outside r, so a caller has to leave room for it in the
    // clip. It goes first because the card's body then covers all but that lower edge.
    g.fillRoundedRectangle (r.translated (0.0f, 3.0f), corner);

    fillGradient (g, palette.surface.brighter (highlighted ? 0.075f : 0.035f), r.getTopLeft(), palette.panelLow,
                  r.getBottomRight(), false);
    g.fillRoundedRectangle (r, corner);

    g.setColour (palette.outline.withAlpha (highlighted ? 0.95f : 0.78f));
    g.drawRoundedRectangle (r, corner, 1.0f);

    g.setColour (accent.withAlpha (highlighted ? 0.18f : 0.09f));
    g.fillRoundedRectangle (r.getX() + 1.0f, r.getY() + 1.0f, 3.0f, r.getHeight() - 2.0f, 1.5f);

    if (withHeaderBand)
    {
        // The band runs from 1 to 32 below the top, the same rows sectionMarkerLayout gives a
        // one-line caption. Its gradient reaches alpha 0 where the separator is drawn, so a change
        // of the height has to be made in all of these places.
        const auto band = juce::Rectangle<float> (r.getX() + 1.0f, r.getY() + 1.0f, r.getWidth() - 2.0f, 31.0f);
        const auto top = palette.surface.brighter (highlighted ? 0.13f : 0.075f);
        fillGradient (g, top, { r.getX(), r.getY() + 1.0f }, top.withAlpha (0.0f), { r.getX(), r.getY() + 32.0f }, false);
        g.fillRoundedRectangle (band, 6.0f);
        g.setColour (palette.outline.withAlpha (0.42f));
        g.drawHorizontalLine (juce::roundToInt (r.getY()) + 32, r.getX() + 1.0f, r.getRight() - 1.0f);
    }
}

void drawPanelSurface (juce::Graphics& g, juce::Rectangle<float> r, const ThemePalette& palette, juce::Colour accent,
                       bool highlighted, bool withHeaderBand)
{
    // The card comes before the clip is set, since the clip would cut off the shadow below r.
    drawPanelCard (g, r, palette, accent, highlighted, withHeaderBand);

    // Restores the caller's clip on return; without it, later drawing would stay confined to this
    // panel.
    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    // The size is held at 0 or more, so a panel narrower than 2 units gives an empty clip and not
    // a negative rectangle.
    clip.addRoundedRectangle (r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 2.0f, 0.0f),
                              juce::jmax (r.getHeight() - 2.0f, 0.0f), 7.0f);
    g.reduceClipRegion (clip);

    fillGradient (g, accent.withAlpha (highlighted ? 0.072f : 0.038f), r.getTopLeft(), accent.withAlpha (0.0f),
                  r.getBottomRight(), false);
    g.fillRect (r);

    g.setColour (accent.withAlpha (highlighted ? 0.24f : 0.12f));
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 7.0f, 1.0f);

    fillGradient (g, accent.withAlpha (0.42f), { r.getX() + 12.0f, r.getY() }, accent.withAlpha (0.03f),
                  { r.getRight() - 12.0f, r.getY() }, false);
    g.fillRect (juce::Rectangle<float> (r.getX() + 10.0f, r.getY(), r.getWidth() - 20.0f, 1.0f));

    g.setColour (accent.withAlpha (0.55f));
    g.drawLine (r.getX() + 1.0f, r.getBottom() - 20.0f, r.getX() + 1.0f, r.getBottom() - 8.0f, 2.0f);
    g.drawLine (r.getRight() - 20.0f, r.getBottom() - 1.0f, r.getRight() - 8.0f, r.getBottom() - 1.0f, 2.0f);
}

// Text starts 31 from the left edge, clear of the marker's disc, which spans 12 to 24. A detail
// goes under the caption below a width of 500 and beside it from there on, where detailBeside also
// tells drawSectionMarker to align it right.
SectionMarkerLayout sectionMarkerLayout (juce::Rectangle<float> r, bool hasDetail)
{
    const float mx = r.getX() + 12.0f;
    const int tx = juce::roundToInt (mx + 19.0f);
    const int ty = juce::roundToInt (r.getY() + 1.0f);
    const float width = r.getWidth();

    SectionMarkerLayout layout;
    if (! hasDetail || width < 500.0f)
    {
        // The caption keeps to its area: a header's button that ends the area
        // (sectionMarkerAreaBefore) is never drawn over by a wide title.
        const int cw = juce::jmax (0, juce::roundToInt (width - 46.0f));
        layout.caption = hasDetail ? juce::Rectangle<int> (tx, ty + 1, cw, 17) : juce::Rectangle<int> (tx, ty, cw, 31);
        if (hasDetail)
            layout.detail = { tx, ty + 17, cw, 11 };
        return layout;
    }

    // At a width of 500 the detail takes 225 and starts at 263, while the caption ends at 258;
    // from 800 on the detail stays at 360. The constants 12 and 48 together keep that gap of 5, so
    // change them as a pair.
    const float dw = juce::jmin (360.0f, width * 0.45f);
    layout.detailBeside = true;
    layout.detail = { juce::roundToInt (r.getX() + width - dw - 12.0f), ty, juce::roundToInt (dw), 31 };
    layout.caption = { tx, ty, juce::jmax (80, juce::roundToInt (width - dw - 48.0f)), 31 };
    return layout;
}

// Shortens the area so that a caption laid out in it ends the gap before the nearest control. An
// area 400 wide at x = 0 with a control at x = 300 and a gap of 8 becomes 307 wide, and its
// caption then ends at 292.
juce::Rectangle<float> sectionMarkerAreaBefore (juce::Rectangle<float> area, const juce::Array<juce::Rectangle<int>>& controls,
                                                float gap)
{
    const auto caption = sectionMarkerLayout (area, false).caption;
    // The caption ends this far before the area's right edge.
    const float endInset = area.getRight() - (float) caption.getRight();
    float end = area.getRight();
    // A control counts when it has a size, shares rows with the caption and starts no further left
    // than the caption does. The smallest end wins, so the order of the controls does not matter.
    for (const auto& c : controls)
        if (! c.isEmpty() && c.getY() < caption.getBottom() && c.getBottom() > caption.getY() && c.getX() >= caption.getX())
            end = juce::jmin (end, (float) c.getX() - gap + endInset);
    // A control close to the left edge can leave an area of width 0, but never a negative one.
    return area.withRight (juce::jmax (area.getX(), end));
}

// Child bounds are relative to drawnIn, so the area must be in the same coordinates, and the
// children must be laid out before this is called. Hidden children leave their space to the
// caption.
juce::Rectangle<float> sectionMarkerAreaBefore (juce::Rectangle<float> area, const juce::Component& drawnIn, float gap)
{
    juce::Array<juce::Rectangle<int>> controls;
    for (const auto* child : drawnIn.getChildren())
        if (child->isVisible())
            controls.add (child->getBounds());
    return sectionMarkerAreaBefore (area, controls, gap);
}

void drawSectionMarker (juce::Graphics& g, juce::Rectangle<float> r, const ThemePalette& palette, juce::Colour accent,
                        const juce::String& caption, const juce::String& detail, bool selected)
{
    const float mx = r.getX() + 12.0f;
    // The middle of the header band, which spans 1 to 32 below the top; disc and dot are both
    // centred on it.
    const float cy = r.getY() + 16.5f;
    g.setColour (accent.withAlpha (selected ? 0.18f : 0.1f));
    g.fillEllipse (mx, cy - 6.0f, 12.0f, 12.0f);
    g.setColour (accent.withAlpha (selected ? 1.0f : 0.72f));
    g.fillEllipse (mx + 4.0f, cy - 2.0f, 4.0f, 4.0f);

    const auto layout = sectionMarkerLayout (r, detail.isNotEmpty());
    g.setColour (selected ? palette.textPrimary : palette.textSecondary);
    g.setFont (fontForLanguage (13.0f, juce::Font::bold));
    // catalogue: passes on the caller's text
    drawLocalisedFittedText (g, caption, layout.caption, juce::Justification::centredLeft, 1, 0.72f);

    if (detail.isEmpty())
        return;
    g.setColour (palette.textMuted);
    g.setFont (fontForLanguage (9.0f, layout.detailBeside ? juce::Font::bold : juce::Font::plain));
    // catalogue: passes on the caller's text
    drawLocalisedFittedText (g, detail, layout.detail,
                             layout.detailBeside ? juce::Justification::centredRight : juce::Justification::centredLeft,
                             1, 0.72f);
}

// Paints in one stroke what three nested strokes of widths 9, 6 and 3.4 would give, by means of a
// radial gradient whose colour changes across the stroke. The angles may come in either order, and
// a radius of 0 or less draws nothing.
void strokeValueGlow (juce::Graphics& g, float cx, float cy, float radius, float from, float to, juce::Colour colour,
                      float glow)
{
    if (radius <= 0.0f)
        return;
    const auto opacity = [glow] (float alpha) { return juce::jlimit (0.0f, 1.0f, glow * alpha); };
    const float a1 = opacity (0.05f), a2 = opacity (0.12f), a3 = opacity (0.28f);
    // The opacities the layers reach where they overlap: with glow at 1, 0.05 at the rim, about
    // 0.164 in the middle zone and about 0.398 at the core. Adding the alphas would come out too
    // strong.
    const float outer = a1, middle = 1.0f - (1.0f - a1) * (1.0f - a2);
    const float inner = 1.0f - (1.0f - a1) * (1.0f - a2) * (1.0f - a3);

    const float edge = radius + 4.5f;
    // Half a device pixel on either side of a step, so the zones blend over one pixel as
    // antialiased stroke edges do. The lower bound on the scale keeps the division finite.
    const float soft = 0.5f / juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    juce::ColourGradient gradient (colour.withAlpha (outer), cx, cy, colour.withAlpha (outer), cx + edge, cy, true);
    const std::pair<float, float> steps[] = { { -3.0f, middle }, { -1.7f, inner }, { 1.7f, middle }, { 3.0f, outer } };
    float before = outer;
    // Two stops per step hold the old opacity up to the edge and the new one after it. With a
    // radius of 20 at scale 1, the first step lies between 16.5 / 24.5 and 17.5 / 24.5. Small
    // radii would give negative positions, hence the clamp to the gradient's range of 0 to 1.
    for (const auto& [offset, after] : steps)
    {
        gradient.addColour (juce::jlimit (0.0, 1.0, (double) ((radius + offset - soft) / edge)), colour.withAlpha (before));
        gradient.addColour (juce::jlimit (0.0, 1.0, (double) ((radius + offset + soft) / edge)), colour.withAlpha (after));
        before = after;
    }
    g.setGradientFill (gradient);
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, juce::jmin (from, to), juce::jmax (from, to), true);
    // The width of 9 reaches 4.5 beyond the radius, exactly where the gradient ends; the two must
    // change together.
    g.strokePath (arc, juce::PathStrokeType (9.0f));
}
} // namespace kvane::ui

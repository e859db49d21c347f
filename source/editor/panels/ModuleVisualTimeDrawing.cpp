// The envelope and LFO pictures of KorvaneModuleVisual: a module card with
// grid, shape and read-outs above 60 px, a single curve below.

#include "editor/panels/KorvaneModuleVisual.h"
#include "editor/panels/ModuleCard.h"
#include "editor/panels/ModuleVisualShapes.h"
#include "ui/DrawingHelpers.h"
#include "ui/ParameterBinding.h"
#include "ui/Translate.h"

#include <algorithm>

namespace
{
using namespace kvane::ui;
using namespace kvane::ui::visuals;

// The lookup can give a negative index for a family, and the clamp turns that into accent 0 so the
// palette is never asked for a negative one.
juce::Colour familyAccent (const ThemePalette& palette, const juce::String& family)
{
    return palette.accent (std::max (0, getModulationSourceAccentIndex (family)));
}
} // namespace

// With full false only the compact curve is drawn, straight into area, and no card is laid out.
// The full picture is layered back to front: segment bands and grid, fill and curve, node discs,
// then the footer texts.
void KorvaneModuleVisual::paintEnvelope (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette,
                                         bool full)
{
    // The watched values are read by position, so slots 0 to 7 must stay in this order: attack,
    // hold, decay, sustain and release, then the three curve amounts. A changed order would still
    // compile and draw the wrong envelope.
    EnvelopeValues v;
    v.attackMs = getWatchedValue (0);
    v.holdMs = getWatchedValue (1);
    v.decayMs = getWatchedValue (2);
    v.sustainPercent = getWatchedValue (3);
    v.releaseMs = getWatchedValue (4);
    v.attackCurve = getWatchedValue (5);
    v.decayCurve = getWatchedValue (6);
    v.releaseCurve = getWatchedValue (7);
    const auto accent = familyAccent (palette, "env" + juce::String (index + 1));

    if (! full)
    {
        const auto points = compactEnvelope (v, area);
        strokeGlowPath (g, pathThrough (points.data(), points.size()), accent.withAlpha (0.85f), 1.1f);
        return;
    }

    const auto card = layoutModuleCard (g, area, palette, accent);
    const auto& plot = card.plot;
    const auto titleRow = splitRow (card.title);
    drawCardCaption (g, titleRow.start, translatable ("AHDSR / SHAPE"), palette.textSecondary, 10.0f);
    drawRowEndText (g, titleRow.end, translatable ("TIME / COMPRESSED"), palette.textSecondary, 9.0f, false);

    // Six nodes, 0 to 5, bound the five segments, so the loop starts at 1 and pairs each node with
    // the one before it.
    const auto nodes = envelopeNodes (v, plot);
    for (size_t i = 1; i <= 5; ++i)
    {
        // Segments 1, 3 and 5 get the fainter tint and 2 and 4 the stronger one, so neighbouring
        // bands can be told apart.
        g.setColour (accent.withAlpha (i % 2 == 1 ? 0.012f : 0.028f));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (nodes[i - 1].x, plot.getY(), nodes[i].x, plot.getBottom()));
        g.setColour (palette.gridDot.withAlpha (0.55f));
        // Only the guide line is rounded to a whole coordinate. The band edge keeps its fraction,
        // so the two can lie up to half a unit apart.
        const float lineX = std::round (nodes[i].x);
        g.drawLine (lineX, plot.getY(), lineX, plot.getBottom());
    }

    static const char* const levelLabels[] { "100", "", "50", "", "0" };
    for (int j = 0; j <= 4; ++j)
    {
        // Row 0 is the top of the plot and row 4 its bottom. In a plot 120 high the rows lie 30
        // apart, and the 14 high label starts 7 above its row to sit centred on it.
        const float lineY = plot.getY() + (float) j * plot.getHeight() * 0.25f;
        g.setColour (palette.gridDot.withAlpha (j == 2 ? 0.5f : 0.3f));
        g.drawLine (plot.getX(), lineY, plot.getRight(), lineY);
        if (j % 2 == 0)
            drawAxisLabel (g, { card.axis.getX(), lineY - 7.0f, 20.0f, 14.0f }, levelLabels[j], palette.textSecondary, 10.0f);
    }

    const auto curve = envelopeCurve (v, plot);
    const auto stroke = pathThrough (curve.data(), curve.size());
    // The fill works on a copy because closing it adds edges down to the bottom right corner and
    // back to the first curve point. The stroke must stay open or those edges would be drawn as
    // part of the envelope.
    auto fill = stroke;
    fill.lineTo (plot.getRight(), plot.getBottom());
    fill.closeSubPath();
    g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.16f), 0.0f, plot.getY(), accent.withAlpha (0.015f), 0.0f,
                                             plot.getBottom(), false));
    g.fillPath (fill);
    strokeGlowPath (g, stroke, accent.withAlpha (0.95f), 1.8f);

    // The discs come after the curve so that their inset fill hides the line inside each ring.
    for (const auto node : visibleEnvelopeNodes (nodes))
    {
        const auto disc = juce::Rectangle<float> (6.0f, 6.0f).withCentre (node);
        g.setColour (palette.inset);
        g.fillEllipse (disc);
        g.setColour (accent);
        g.drawEllipse (disc, 1.3f);
    }

    // The clamp affects only the read-out: a sustain value of 120 is printed as "S 100.0%", while
    // v, already used for the curve, keeps the raw value.
    const float sustain = std::clamp (v.sustainPercent * 0.01f, 0.0f, 1.0f);
    const juce::String footer[] { "A " + envelopeTimeText (v.attackMs), "H " + envelopeTimeText (v.holdMs),
                                  "D " + envelopeTimeText (v.decayMs), "S " + juce::String (sustain * 100.0f, 1) + "%",
                                  "R " + envelopeTimeText (v.releaseMs) };
    const float fifth = card.footer.getWidth() / 5.0f;
    for (int i = 0; i < 5; ++i)
        drawCardCaption (g, { card.footer.getX() + (float) i * fifth, card.footer.getY(), fifth, card.footer.getHeight() },
                         footer[i], palette.textSecondary, 9.0f);
}

// Shape depends on watched slots 0 and 2 together, slot 1 is the phase in degrees and slot 3 the
// polarity, which counts as unipolar from 0.5 upwards. These reads come before the split because
// both the compact and the full picture need them.
void KorvaneModuleVisual::paintLfo (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette, bool full)
{
    const float phase = getWatchedValue (1);
    const int shape = getLfoShapeIndex (getWatchedValue (0), getWatchedValue (2));
    const bool unipolar = getWatchedValue (3) >= 0.5f;
    const auto accent = familyAccent (palette, "lfo" + juce::String (index + 1));

    if (! full)
    {
        const auto values = lfoValues (shape, phase, unipolar, 128, 1.0f);
        juce::Path path;
        for (size_t i = 0; i < values.size(); ++i)
        {
            // The divisor 127 is one less than the 128 samples requested, which puts the last
            // sample exactly on the right edge. The factor 0.4 leaves a tenth of the height free
            // above and below a wave that spans -1 to 1.
            const juce::Point<float> point { area.getX() + (float) i * area.getWidth() / 127.0f,
                                             area.getCentreY() - values[i] * area.getHeight() * 0.4f };
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        strokeGlowPath (g, path, accent.withAlpha (0.85f), 1.1f);
        return;
    }

    const auto card = layoutModuleCard (g, area, palette, accent);
    const auto& plot = card.plot;
    const auto titleRow = splitRow (card.title);
    drawCardCaption (g, titleRow.start, translatable ("WAVE SHAPE"), palette.textSecondary, 10.0f);
    drawRowEndText (g, titleRow.end, unipolar ? translatable ("UNIPOLAR") : translatable ("BIPOLAR"), accent.withAlpha (0.85f),
                    9.0f, true);

    static const char* const valueLabels[] { "+1", "", "0", "", "-1" };
    for (int i = 0; i <= 4; ++i)
    {
        g.setColour (palette.gridDot.withAlpha (i == 2 ? 0.65f : 0.32f));
        const float lineX = plot.getX() + (float) i * plot.getWidth() * 0.25f;
        // One counter serves both directions: i = 0 is the left edge and the +1 row, i = 2 the
        // centre line and the zero row, and i = 4 the right edge and the -1 row.
        const float lineY = plot.getY() + (float) i * plot.getHeight() * 0.25f;
        g.drawLine (lineX, plot.getY(), lineX, plot.getBottom());
        g.drawLine (plot.getX(), lineY, plot.getRight(), lineY);
        if (i % 2 == 0)
            drawAxisLabel (g, { card.axis.getX(), lineY - 7.0f, 18.0f, 14.0f }, valueLabels[i], palette.textMuted, 9.0f);
    }

    // Shape 5 is drawn over four cycles instead of one. The footer text repeats the same test, so
    // both must change together.
    const auto values = lfoValues (shape, phase, unipolar, 512, shape == 5 ? 4.0f : 1.0f);
    const float mid = plot.getCentreY();
    juce::Path wave;
    // A JUCE path stores three floats for each move or line, a marker and two coordinates, so this
    // reserves room for all 512 points up front.
    wave.preallocateSpace (3 * 512 + 8);
    for (size_t i = 0; i < values.size(); ++i)
    {
        // Half the height per unit puts +1 and -1 on the plot's top and bottom edges, in line with
        // the axis labels. The divisor 511 belongs to the sample count of 512.
        const juce::Point<float> point { plot.getX() + (float) i * plot.getWidth() / 511.0f,
                                         mid - values[i] * plot.getHeight() * 0.5f };
        if (i == 0)
            wave.startNewSubPath (point);
        else
            wave.lineTo (point);
    }
    // The area is closed along the zero line rather than the plot's bottom, so positive and
    // negative parts are both shaded towards zero.
    auto fill = wave;
    fill.lineTo (plot.getRight(), mid);
    fill.lineTo (plot.getX(), mid);
    fill.closeSubPath();
    g.setColour (accent.withAlpha (0.07f));
    g.fillPath (fill);
    strokeGlowPath (g, wave, accent.withAlpha (0.95f), 1.65f);

    // The dot marks the first sample on the left edge, which moves with the phase. It reads
    // values[0], so the sample list must not be empty.
    const juce::Point<float> start { plot.getX(), mid - values[0] * plot.getHeight() * 0.5f };
    g.setColour (accent.withAlpha (0.2f));
    g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (start));
    g.setColour (accent);
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (start));

    // catalogue: PHASE is catalogued on its own; the figure is a number
    const auto footerRow = splitRow (card.footer);
    // The degree sign is passed as UTF-8 bytes through fromUTF8 because the plain juce::String
    // constructor expects ASCII characters.
    drawCardCaption (g, footerRow.start, translate ("PHASE") + "  " + juce::String (juce::roundToInt (phase)) + juce::String::fromUTF8 ("\xc2\xb0"),
                  palette.textSecondary, 9.0f);
    drawRowEndText (g, footerRow.end, shape == 5 ? translatable ("4 CYCLES / EXAMPLE") : translatable ("1 CYCLE"),
                    palette.textMuted, 9.0f, false);
}

// HOME's output painters: the VECTOR CORE card's SCOPE and VIZER views, the
// performance card's FX tab and the ZUZAR IRU strip. They read only the
// refresh's copy of the engine snapshot and the parameters; the numbers come
// from OutputViewValues so they are checked without pixels.

#include "editor/home/KorvaneDashboard.h"

#include "editor/home/drawing/OutputViewValues.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/HomeDrawing.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>

namespace
{
// Joins the points with straight segments into one open path, never closing it back to the start.
// A count of zero skips the loop and returns an empty path. Both the scope trace and the ZUZAR IRU
// curve are built here.
juce::Path pathThrough (const juce::Point<float>* points, size_t count)
{
    juce::Path path;
    // Each point is stored as a marker and two coordinates, so three floats a point plus a little
    // slack: 128 points reserve 387 and the loop need not regrow the storage.
    path.preallocateSpace ((int) count * 3 + 3);
    for (size_t i = 0; i < count; ++i)
        if (i == 0)
            path.startNewSubPath (points[i]);
        else
            path.lineTo (points[i]);
    return path;
}
} // namespace

// A negative lastQuality means no copy yet. The result is held to 0..4 whichever source it came
// from, so the painters can compare it with 0 and 2 without checking its range.
int KorvaneDashboard::paintVisualQuality() const
{
    // Before the first tick the refresh has no copy yet; the processor's value stands in.
    return juce::jlimit (0, 4, refresh.lastQuality >= 0 ? refresh.lastQuality : processor.getUiVisualQuality());
}

// Paints from back to front: inset, grid, centre line, then either a message or the trace with its
// caption. The points are computed for r itself, so the trace and the backdrop share one
// rectangle.
void KorvaneDashboard::drawOutputScope (juce::Graphics& g, juce::Rectangle<int> r)
{
    if (r.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    // Strokes and glow have width and can reach past r; the clip keeps them off the neighbours.
    // The saved state above undoes the clip on every way out, the early return included.
    g.reduceClipRegion (r);
    const auto rf = r.toFloat();
    g.setColour (palette.inset);
    g.fillRect (r);
    kvane::ui::drawGridLines (g, rf, palette.gridDot.withAlpha (0.65f), 12, 8);
    // Halved as an integer, so the line keeps a whole-pixel coordinate: a height of 101 puts it 50
    // below the top.
    const float centre = (float) (r.getY() + r.getHeight() / 2);
    g.setColour (palette.outlineStrong);
    g.drawLine (rf.getX(), centre, rf.getRight(), centre, 1.0f);

    const int quality = paintVisualQuality();
    // A non-null message takes the place of the trace and its caption; the grid and centre line
    // already painted stay visible behind it.
    if (const char* message = kvane::home::outputScopeMessage (quality, refresh.live))
    {
        kvane::ui::drawRoleText (g, message, { r.getX() + 18, r.getY() + 18, std::max (r.getWidth() - 36, 0), std::max (r.getHeight() - 36, 0) }, 1,
                                 false, palette.textSecondary, juce::Justification::centred); // catalogue: marked in OutputViewValues
        return;
    }
    const auto points = kvane::home::outputScopePoints (refresh.snapshot.scope, refresh.snapshot.outputPeak, r);
    const auto path = pathThrough (points.data(), points.size());
    // Glow moves the trace at most halfway to the text colour: a glow of 0.5 mixes in a quarter,
    // and 1 or more mixes in half.
    const auto colour = palette.accent0.interpolatedWith (palette.textPrimary, juce::jlimit (0.0f, 1.0f, refresh.glow) * 0.5f);
    if (quality >= 2)
        kvane::ui::strokeSoftGlowPath (g, path, colour, 1.5f);
    else
    {
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (1.5f));
    }
    kvane::ui::drawRoleText (g, kvane::ui::translatable ("POST FX / AUTO SCALE"), { r.getX() + 10, r.getY() + 7, 180, 18 }, 0, false,
                             palette.textSecondary, juce::Justification::centredLeft);
}

// Each band turns one energy, e, into everything it shows: halo, rings, orb and segment column,
// painted in that order so the orb covers the halo's middle.
void KorvaneDashboard::drawColourOrgan (juce::Graphics& g, juce::Rectangle<int> r)
{
    if (r.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (r);
    g.setColour (palette.inset);
    g.fillRect (r);

    static constexpr const char* names[3] { kvane::ui::translatable ("LOW"), kvane::ui::translatable ("MID"),
                                            kvane::ui::translatable ("HIGH") };
    const int quality = paintVisualQuality();
    const auto l = kvane::home::colourOrganLayout (r);
    const float b = l.bandWidth;
    for (int i = 0; i < 3; ++i)
    {
        const float x = l.centreX[(size_t) i], y = l.orbY;
        const auto base = juce::Colour::fromHSV (kvane::home::organBandHue (i), 0.82f, 1.0f, 1.0f);
        // The clamp keeps the alphas derived from e within range: the orb's centre uses 0.88 * e +
        // 0.12, which is 0.12 at rest and exactly 1 at full energy.
        const float e = juce::jlimit (0.0f, 1.0f, kvane::home::organShownEnergy (refresh.bands[(size_t) i], quality));
        if (quality >= 2 && e > 0.01f)
        {
            // The gradient ends at 0.63 of the band width, the same as the ellipse's radius, so
            // the halo has faded out where its shape stops and shows no edge.
            g.setGradientFill (juce::ColourGradient (base.withAlpha (0.5f * e), x, y, juce::Colours::transparentBlack, x + 0.63f * b, y, true));
            g.fillEllipse (x - 0.63f * b, y - 0.63f * b, 1.26f * b, 1.26f * b);
        }
        const float radius = kvane::home::organOrbRadius (e, b);
        // Rings spread with energy: the gap between them is 7 at rest and 11 at full energy. Their
        // alpha falls outward, at full energy from 0.19 for the inner ring to 0.09 for the outer.
        for (int n = 3; n >= 1; --n)
        {
            const float ring = (4.0f * e + 7.0f) * (float) n + radius;
            g.setColour (base.withAlpha (0.15f * e / (float) n + 0.04f));
            g.drawEllipse (x - ring, y - ring, 2.0f * ring, 2.0f * ring, 1.3f);
        }
        if (radius > 0.0f)
        {
            // The gradient starts a quarter radius above the orb's centre, which puts the whitened
            // highlight off-centre; the whitening grows with e up to 70 percent.
            g.setGradientFill (juce::ColourGradient (base.interpolatedWith (juce::Colours::white, 0.7f * e).withAlpha (0.88f * e + 0.12f), x,
                                                     y - 0.25f * radius, base.withAlpha (0.65f * e + 0.04f), x + radius, y + radius, true));
            g.fillEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius);
            g.setColour (base.withAlpha (0.7f * e + 0.25f));
            g.drawEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius, 1.5f);
        }
        for (int j = 0; j < 12; ++j)
        {
            g.setColour (base.withAlpha (kvane::home::organSegmentAlpha (e, j)));
            g.fillRoundedRectangle (kvane::home::organSegmentBounds (l, x, j), 2.0f);
        }
        kvane::ui::drawRoleText (g, names[i], { (int) (x - 0.5f * b), l.labelTop, (int) b, 20 }, 1, false, base,
                                 juce::Justification::centred); // catalogue: marked above
    }
    // At quality 0 the bands are still painted, from what organShownEnergy gives for that quality;
    // only this caption changes to say so.
    kvane::ui::drawRoleText (g,
                             quality > 0 ? kvane::ui::translatable ("COLOUR ORGAN / OUTPUT ENERGY")
                                         : kvane::ui::translatable ("VISUALS OFF / ENABLE IN TOOLS"),
                             { r.getX() + 16, r.getY() + 10, r.getWidth() - 32, 20 }, 0, false, palette.textSecondary, juce::Justification::centred);
}

void KorvaneDashboard::drawFxCard (juce::Graphics& g)
{
    const auto r = layout.performanceCard();
    const int active = processor.getActiveFxSlotCount();
    const bool dim = kvane::home::fxSlotCountDimmed (getParameterValue ("fxRackMode"));
    const auto count = kvane::home::fxSlotCountText (active);
    // The key takes in the count text and the dim flag because the painting below depends on both;
    // a new input to that painting belongs in the key too.
    auto key = kvane::home::cardPictureKey (palette);
    key.add (count).add (dim);
    cardPictures.draw (g, r, palette.windowBackground, key, [&] (juce::Graphics& pg) {
        paintCardFrame (pg, r, {}, palette.accent2, true);
        kvane::ui::drawRoleText (pg, count, { r.getX() + r.getWidth() - 159, r.getY() + 9, 50, 20 }, 1, false,
                                 dim ? palette.textMuted : palette.textSecondary,
                                 juce::Justification::centredRight); // catalogue: "LEGACY" marked in OutputViewValues, else a count
    });
}

// Gives 128 values from one of two sources: the output scope when auto scale applies, otherwise a
// shape computed from the three parameters. soundDnaInputs calls this as well, so the repaint test
// and the painting work from the same curve.
KorvaneDashboard::SoundDnaCurve KorvaneDashboard::soundDnaCurve() const
{
    SoundDnaCurve curve;
    const float magnitude = kvane::home::scopeMagnitude (refresh.snapshot.scope);
    curve.autoScale = kvane::home::soundDnaAutoScale (refresh.live, magnitude);
    const float mass = getParameterValue ("soundDnaMass"), grain = getParameterValue ("soundDnaGrain"),
                motion = getParameterValue ("soundDnaMotion");
    for (int i = 0; i < 128; ++i)
        curve.values[(size_t) i] = curve.autoScale ? kvane::home::soundDnaOutputValue (refresh.snapshot.scope[(size_t) i], magnitude)
                                                   : kvane::home::soundDnaCurveValue (i, mass, grain, motion);
    return curve;
}

void KorvaneDashboard::drawSoundDna (juce::Graphics& g)
{
    if ((performance.subNoisePanel != nullptr && performance.subNoisePanel->isVisible())
        || (performance.nebulaPanel != nullptr && performance.nebulaPanel->isVisible()))
        return; // the panel covers the card
    const auto c = layout.soundDnaCard();
    const auto title = kvane::ui::translate ("ZUZAR IRU");
    // Inset 14 on each side and 62 high, so the curve's zero line lies 31 below its top.
    const juce::Rectangle<float> well ((float) c.getX() + 14.0f, (float) c.getY() + 52.0f, (float) c.getWidth() - 28.0f, 62.0f);
    // A card 28 wide or narrower leaves no room for the well, so only the plain card is drawn.
    if (well.getWidth() <= 0.0f)
    {
        drawCard (g, c, title, palette.accent0, false); // catalogue: translated above
        return;
    }

    const auto curve = soundDnaCurve();
    const bool autoScale = curve.autoScale;
    const juce::String caption = kvane::home::soundDnaCaption (autoScale, paintVisualQuality()); // catalogue: marked in OutputViewValues
    // Rounded for a crisp rule; the curve keeps the unrounded middle, so the two can differ by up
    // to half a unit.
    const float mid = std::round (well.getY() + 31.0f);

    std::array<juce::Point<float>, 128> points;
    kvane::home::CardPictureKey curveKey;
    for (int i = 0; i < 128; ++i)
    {
        // Dividing by 127 puts the first point on the well's left edge and the last on its right.
        // Screen y grows downward, so a positive value is subtracted to rise.
        points[(size_t) i] = { well.getX() + well.getWidth() * (float) i / 127.0f, well.getY() + 31.0f - curve.values[(size_t) i] * soundDnaHeight };
        // Only the heights are added: the x positions follow from the card's bounds, which are
        // handed to draw separately.
        curveKey.add (points[(size_t) i].y);
    }
    const auto paintCurve = [&] (juce::Graphics& pg) {
        // Both gradient ends have y 0, so the colour runs from left to right and does not change
        // with height.
        pg.setGradientFill (juce::ColourGradient (palette.accent0, well.getX(), 0.0f, palette.accent1, well.getRight(), 0.0f, false));
        pg.strokePath (pathThrough (points.data(), points.size()),
                       juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };

    // The card with its well and caption is a picture; the curve joins it
    // while it keeps still (the DNA shape), and is drawn over it while the
    // output moves it.
    const bool curveStill = cardPictures.keepsStill (6, curveKey);
    auto key = kvane::home::cardPictureKey (palette);
    // The flag is part of the key because a picture with the curve in it and one without must not
    // be taken for each other; otherwise an old curve could stay under the moving one.
    key.add (title).add (caption).add (curveStill);
    // Left out while the curve moves, since the picture then holds no curve and its key should not
    // change with every new set of points.
    if (curveStill)
        key.add (curveKey);
    cardPictures.draw (g, c, palette.windowBackground, key, [&] (juce::Graphics& pg) {
        paintCardFrame (pg, c, title, palette.accent0, false);
        pg.setColour (palette.inset);
        pg.fillRoundedRectangle (well, 3.0f);
        kvane::ui::drawRoleText (pg, caption, { c.getX() + 14, c.getY() + 34, c.getWidth() - 28, 15 }, 0, false, palette.textSecondary,
                                 juce::Justification::centredLeft); // catalogue: marked in OutputViewValues
        pg.setColour (palette.gridDot.withAlpha (0.6f));
        pg.drawLine (well.getX(), mid, well.getRight(), mid, 1.0f);
        if (curveStill)
            paintCurve (pg);
    });
    // The same flag decides here and inside the picture, so the curve is drawn in exactly one of
    // the two places.
    if (! curveStill)
        paintCurve (g);
}

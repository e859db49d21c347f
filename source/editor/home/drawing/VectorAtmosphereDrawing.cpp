// The VECTOR CORE's moving atmospheres: HALOS around the corners (their glow
// follows the voice level, their arcs turn with the animation clock) and the
// PLASMA that trails the position marker. Both are a handful of small strokes.

#include "editor/home/KorvaneDashboard.h"

#include "editor/home/drawing/VectorAtmosphere.h"
#include "processor/KorvaneAudioProcessor.h"

#include <utility>

void KorvaneDashboard::drawVectorHaloGlow (juce::Graphics& g, juce::Point<float> c, juce::Colour colour, juce::Colour centre) const
{
    juce::ColourGradient glow (centre, c, colour.withAlpha (0.0f), c.translated (32.0f, 0.0f), true);
    glow.addColour (0.55, colour.withAlpha (0.1f));
    g.setGradientFill (glow);
    g.fillEllipse (c.x - 32.0f, c.y - 32.0f, 64.0f, 64.0f);
}

namespace
{
// A halo arc's two strokes, outlined once at angle 0 around the origin: every
// frame only turns and moves them, rather than stroking six arcs again.
struct HaloArcOutlines
{
    float radius = -1.0f, length = -1.0f;
    juce::Path wide, thin;
};

const HaloArcOutlines& haloArcOutlines (float radius, float length)
{
    static HaloArcOutlines outlines[2]; // the corners' two radii; painting is on the message thread only
    for (auto& o : outlines)
        if (o.radius == radius && o.length == length)
            return o;
    static int older = 0;
    auto& o = outlines[std::exchange (older, 1 - older)];
    juce::Path arc;
    arc.addCentredArc (0.0f, 0.0f, radius, radius, 0.0f, 0.0f, length, true);
    o.wide.clear();
    o.thin.clear();
    juce::PathStrokeType (7.0f).createStrokedPath (o.wide, arc);
    juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (o.thin, arc);
    o.radius = radius;
    o.length = length;
    return o;
}
} // namespace

void KorvaneDashboard::drawVectorHaloArcs (juce::Graphics& g, juce::Point<float> c, float r, int corner, juce::Colour colour) const
{
    const auto bright = colour.interpolatedWith (palette.textPrimary, 0.75f);
    for (const auto& arc : kvane::home::haloArcs (corner, (float) haloClock()))
    {
        const auto& outline = haloArcOutlines (r + 0.7f, arc.length);
        const auto place = juce::AffineTransform::rotation (arc.start).translated (c.x, c.y);
        g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.22f * arc.brightness)));
        g.fillPath (outline.wide, place);
        g.setColour (bright.withAlpha (juce::jlimit (0.0f, 1.0f, arc.brightness)));
        g.fillPath (outline.thin, place);
    }
}

void KorvaneDashboard::drawPlasma (juce::Graphics& g, juce::Rectangle<int> clip, juce::Point<float> p)
{
    const int quality = juce::jlimit (0, 4, processor.getUiVisualQuality());
    const float e = juce::jlimit (0.0f, 1.0f, refresh.plasma);
    const int tendrils = kvane::home::plasmaTendrilCount (quality, (processor.getUiVectorAtmosphere() & kvane::home::atmospherePlasma) != 0, e);
    if (tendrils == 0 || clip.isEmpty())
        return;
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (clip);
    const auto c = getSurfaceColour ((p.x - (float) clip.getX()) / (float) clip.getWidth());
    g.setGradientFill (juce::ColourGradient (c.withAlpha (0.23f * e), p, c.withAlpha (0.0f), p.translated (48.0f, 0.0f), true));
    g.fillEllipse (p.x - 48.0f, p.y - 48.0f, 96.0f, 96.0f);
    const float clock = (float) refresh.phase;
    const auto core = c.interpolatedWith (palette.textPrimary, 0.8f);
    for (int i = 0; i < tendrils; ++i)
    {
        const auto points = kvane::home::plasmaTendril (i, clock, e, p);
        juce::Path tendril;
        tendril.startNewSubPath (points[0]);
        for (size_t j = 1; j < points.size(); ++j)
            tendril.lineTo (points[j]);
        g.setColour (c.withAlpha (0.12f * e));
        g.strokePath (tendril, juce::PathStrokeType (7.0f));
        g.setColour (c.withAlpha (0.55f * e));
        g.strokePath (tendril, juce::PathStrokeType (2.3f));
        g.setColour (core.withAlpha (0.85f * e));
        g.strokePath (tendril, juce::PathStrokeType (0.8f));
    }
}

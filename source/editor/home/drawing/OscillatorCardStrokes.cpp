/*
 * Strokes a wavetable card's traces in one fixed order, whatever supplies their paths. The first
 * function decides which traces the quality allows and how each is stroked, and asks a callback
 * for every path it needs. The second limits drawing to a strip and hands the first a callback
 * that builds paths from nearby points.
 */
#include "editor/home/drawing/OscillatorCardStrokes.h"

#include "ui/HomeDrawing.h"
#include "ui/SimplifiedPolyline.h"

namespace kvane::home
{
void strokeCardTraces (juce::Graphics& g, const CardTraceStyle& style, bool centreLine,
                       const std::function<juce::Path (int trace, bool simplified)>& traceOf)
{
    // Counting down puts the centre over traces 6, 5 and 4 and under 2, 1 and 0.
    for (int t = 6; t >= 0; --t)
    {
        if (style.quality < 2 && t != 3)
            continue; // low quality: the centre trace alone, plainly stroked
        if (t != 3)
        {
            // A faint neighbour moves with the sound too: stroked through
            // its simplified trace, as the glowing centre is.
            g.setColour (style.neighbour);
            g.strokePath (traceOf (t, true), juce::PathStrokeType (0.8f));
            continue;
        }
        if (style.quality >= 2)
            kvane::ui::strokeSoftGlowTrace (g, traceOf (t, true), style.centre, style.centreWidth, centreLine);
        else
        {
            g.setColour (style.centre);
            g.strokePath (traceOf (t, false), juce::PathStrokeType (1.35f));
        }
    }
}

void strokeCardTraceEnds (juce::Graphics& g, const CardTraceStyle& style, juce::Rectangle<int> strip,
                          const std::array<std::vector<juce::Point<float>>, 7>& near)
{
    const juce::Graphics::ScopedSaveState clip (g);
    // Nothing of the strip is visible, so no path is built; the saved state restores the clip on
    // every way out.
    if (! g.reduceClipRegion (strip))
        return;
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    strokeCardTraces (g, style, true, [&] (int t, bool simplified) {
        const auto& points = near[(size_t) t];
        if (simplified)
            return kvane::ui::simplifiedTrace (points, pixelScale);
        juce::Path path;
        // The first point opens the sub-path; a trace without points gives an empty path.
        for (size_t k = 0; k < points.size(); ++k)
            k == 0 ? path.startNewSubPath (points[k]) : path.lineTo (points[k]);
        return path;
    });
}
} // namespace kvane::home

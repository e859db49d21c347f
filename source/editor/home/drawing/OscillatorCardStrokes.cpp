#include "editor/home/drawing/OscillatorCardStrokes.h"

#include "ui/HomeDrawing.h"
#include "ui/SimplifiedPolyline.h"

namespace kvane::home
{
void strokeCardTraces (juce::Graphics& g, const CardTraceStyle& style, bool centreLine,
                       const std::function<juce::Path (int trace, bool simplified)>& traceOf)
{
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

void strokeCardTraceEnds (juce::Graphics& g, const CardTraceStyle& style, const juce::RectangleList<int>& strips,
                          const std::array<juce::Path, 7>& ends)
{
    const juce::Graphics::ScopedSaveState clip (g);
    if (! g.reduceClipRegion (strips))
        return;
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    strokeCardTraces (g, style, true, [&] (int t, bool simplified) {
        const auto& path = ends[(size_t) t];
        return simplified ? kvane::ui::simplifiedTrace (path, pixelScale) : path;
    });
}
} // namespace kvane::home

/*
 * Records strokes and fills as steps that carry their own path, fill and stroke type, then plays
 * them back in one call or several. The caller keeps the position `next` between calls, so the
 * list has to stay as it is until a picture is whole. Each playback also stores how long a step
 * took under its index.
 */
#include "editor/home/drawing/VectorSurfaceSteps.h"

namespace kvane::home
{
void SurfaceDrawSteps::stroke (SurfaceCanvas canvas, const juce::Path& path, const juce::FillType& fill, const juce::PathStrokeType& type)
{
    // An empty path takes no index, so the stored costs line up with steps that really draw.
    if (path.isEmpty())
        return;
    steps.push_back ({ canvas, path, fill, type, false });
}

void SurfaceDrawSteps::fill (SurfaceCanvas canvas, const juce::Path& path, const juce::FillType& fill)
{
    if (path.isEmpty())
        return;
    // The stroke type only fills the slot; draw() does not read it when `filled` is true.
    steps.push_back ({ canvas, path, fill, juce::PathStrokeType (1.0f), true });
}

bool SurfaceDrawSteps::draw (juce::Graphics& surface, juce::Graphics& mist, size_t& next, const std::function<bool (size_t)>& mayDraw)
{
    if (costs.size() < steps.size())
        costs.resize (steps.size(), 0.0);
    for (bool first = true; next < steps.size(); first = false)
    {
        // Asked before drawing, so a refusal leaves `next` on the undrawn step, where the
        // following call starts.
        if (! first && mayDraw != nullptr && ! mayDraw (next))
            return false;
        const double start = juce::Time::getMillisecondCounterHiRes();
        const auto& step = steps[next];
        auto& g = step.canvas == SurfaceCanvas::mist ? mist : surface;
        g.setFillType (step.fill);
        if (step.filled)
            g.fillPath (step.path);
        else
            g.strokePath (step.path, step.stroke);
        costs[next++] = juce::Time::getMillisecondCounterHiRes() - start;
    }
    return true;
}

void drawRescaledRows (const juce::Image& source, juce::Image& destination, int firstRow, int endRow, juce::Graphics::ResamplingQuality quality)
{
    // Valid images also rule out a division by a zero width or height below.
    if (! source.isValid() || ! destination.isValid() || endRow <= firstRow)
        return;
    juce::Graphics g (destination);
    // Only the clip picks the band; the scale stays that of the whole image, so neighbouring bands
    // join without a seam.
    g.reduceClipRegion (0, firstRow, destination.getWidth(), endRow - firstRow);
    g.setImageResamplingQuality (quality);
    g.drawImageTransformed (source,
                            juce::AffineTransform::scale ((float) destination.getWidth() / (float) source.getWidth(),
                                                          (float) destination.getHeight() / (float) source.getHeight()),
                            false);
}
} // namespace kvane::home

#include "ui/PictureCopy.h"

#include <algorithm>

namespace kvane::ui
{
namespace
{
// Rows of a band: tall enough that the few calls a band takes stay small
// beside its copy, short enough that a rectangle of the clip is cut over few
// rows beyond its own.
constexpr int bandRows = 32;
} // namespace

void drawImageAtInBands (juce::Graphics& g, const juce::Image& picture, int x, int y)
{
    if (! picture.isValid())
        return;
    const auto area = juce::Rectangle<int> (x, y, picture.getWidth(), picture.getHeight()).getIntersection (g.getClipBounds());
    if (area.isEmpty())
        return;
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f || area.getHeight() <= bandRows)
    {
        g.drawImageAt (picture, x, y);
        return;
    }
    for (int top = area.getY(); top < area.getBottom(); top += bandRows)
    {
        const juce::Rectangle<int> band (area.getX(), top, area.getWidth(), std::min (bandRows, area.getBottom() - top));
        if (! g.clipRegionIntersects (band))
            continue;
        const juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (band))
            g.drawImageAt (picture, x, y);
    }
}

void copyPictureWithinClip (juce::Graphics& g, const juce::Image& picture, juce::Point<int> topLeft, float pixelScale)
{
    if (! picture.isValid() || ! (pixelScale > 0.0f))
        return;
    const juce::Rectangle<int> device (topLeft.x, topLeft.y, picture.getWidth(), picture.getHeight());
    const juce::Graphics::ScopedSaveState state (g);
    // The clip within the picture's area, in whole units around it: the
    // picture covers no pixel outside its own area either way.
    if (! g.reduceClipRegion ((device.toFloat() / pixelScale).getSmallestIntegerContainer()))
        return;
    // The clip's bounds in the picture's pixels, two wider on each side for
    // the rounding of a fractional scale and for a resampling filter's reach
    // (the clip itself keeps the edge exact).
    const auto visible = (g.getClipBounds().toFloat() * pixelScale).getSmallestIntegerContainer().expanded (2).getIntersection (device);
    if (visible.isEmpty())
        return;
    const auto part = visible == device ? picture : picture.getClippedImage (visible - device.getPosition());
    // An image is drawn with the current colour's opacity: draw it opaque.
    g.setOpacity (1.0f);
    g.drawImageTransformed (part, juce::AffineTransform::translation ((float) visible.getX(), (float) visible.getY()).scaled (1.0f / pixelScale));
}
} // namespace kvane::ui

#include "ui/PictureCopy.h"

namespace kvane::ui
{
void drawOpaqueImageAt (juce::Graphics& g, const juce::Image& picture, int x, int y)
{
    if (! picture.isValid())
        return;
    const juce::Graphics::ScopedSaveState state (g);
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        g.setOpacity (1.0f);
        g.drawImageAt (picture, x, y);
        return;
    }
    g.setTiledImageFill (picture, x, y, 1.0f);
    g.fillRect (juce::Rectangle<int> (x, y, picture.getWidth(), picture.getHeight()));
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

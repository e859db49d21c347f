/*
 * Chooses on each call between painting a layer directly and copying a stored picture of it. The
 * key is compared with the previous call's, then with the one the picture was made from, so
 * lastSeen and key may differ while the layer is moving.
 */
#include "editor/home/drawing/VectorCornerPicture.h"

#include "ui/PictureCopy.h"

namespace kvane::home
{
void VectorCornerPicture::draw (juce::Graphics& g, juce::Rectangle<float> area, const CardPictureKey& layerKey, bool usePicture,
                                const std::function<void (juce::Graphics&)>& paintLayer)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Whole screen pixels around the area, so the picture copies without resampling.
    const auto pixels = (area * pixelScale).getSmallestIntegerContainer();
    // The first frame has nothing to compare with: it counts as still.
    const bool still = ! seen || lastSeen == layerKey;
    if (! seen || ! still)
    {
        lastSeen = layerKey;
        seen = true;
    }
    // Tested after lastSeen is updated, so frames painted directly still count towards stillness.
    // The negated comparison turns away a NaN scale too.
    if (! usePicture || ! still || area.isEmpty() || ! (pixelScale > 0.0f) || pixels.getWidth() > 2048 || pixels.getHeight() > 2048)
    {
        paintLayer (g);
        return;
    }

    if (! image.isValid() || key != layerKey || scale != pixelScale || device != pixels)
    {
        if (! image.isValid() || image.getWidth() != pixels.getWidth() || image.getHeight() != pixels.getHeight())
            image = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true, juce::SoftwareImageType());
        else
            image.clear (image.getBounds());
        {
            // At scale 1.5 an area starting at x = 10.2 begins at pixel 15.3: the picture starts
            // at 15 and the layer lands 0.3 pixels into it.
            juce::Graphics pg (image);
            pg.addTransform (juce::AffineTransform::scale (pixelScale).translated ((float) -pixels.getX(), (float) -pixels.getY()));
            paintLayer (pg);
        }
        key = layerKey;
        scale = pixelScale;
        device = pixels;
        ++paints;
    }

    kvane::ui::copyPictureWithinClip (g, image, device.getPosition(), pixelScale);
}
} // namespace kvane::home

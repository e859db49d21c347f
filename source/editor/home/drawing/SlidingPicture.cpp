#include "editor/home/drawing/SlidingPicture.h"

#include "ui/PictureCopy.h"

#include <cmath>

namespace kvane::home
{
void SlidingPicture::draw (juce::Graphics& g, juce::Rectangle<int> shownWindow, float cycleStartX, float cyclePeriod, double phase,
                           const CardPictureKey& layerKey, const std::function<void (juce::Graphics&, float, int)>& paintCycles)
{
    if (shownWindow.isEmpty() || ! (cyclePeriod >= 1.0f))
        return;
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The window and one period more to its right: whatever the phase, the
    // part it slides into the window lies within.
    const auto covered = shownWindow.toFloat().withWidth ((float) shownWindow.getWidth() + cyclePeriod);
    const auto area = (covered * pixelScale).getSmallestIntegerContainer();
    if (! (pixelScale > 0.0f) || area.getWidth() > 8192 || area.getHeight() > 8192)
        return;

    if (! image.isValid() || key != layerKey || window != shownWindow || startX != cycleStartX || period != cyclePeriod
        || scale != pixelScale || device != area)
    {
        if (! image.isValid() || image.getWidth() != area.getWidth() || image.getHeight() != area.getHeight())
            image = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
        else
            image.clear (image.getBounds());
        {
            juce::Graphics pg (image);
            pg.addTransform (juce::AffineTransform::scale (pixelScale).translated ((float) -area.getX(), (float) -area.getY()));
            // From a whole period left of the window's cycle, so its left edge
            // shows the cycle before it, to past the covered area's right edge.
            const float firstX = cycleStartX - cyclePeriod * std::ceil ((cycleStartX - covered.getX()) / cyclePeriod + 1.0f);
            const int cycles = (int) std::ceil ((covered.getRight() - firstX) / cyclePeriod) + 1;
            paintCycles (pg, firstX, cycles);
        }
        key = layerKey;
        window = shownWindow;
        startX = cycleStartX;
        period = cyclePeriod;
        scale = pixelScale;
        device = area;
        ++paints;
    }

    const double wrapped = phase - std::floor (phase);
    const int shift = juce::roundToInt (wrapped * (double) cyclePeriod * (double) pixelScale);
    const juce::Graphics::ScopedSaveState state (g);
    if (! g.reduceClipRegion (shownWindow))
        return;
    kvane::ui::copyPictureWithinClip (g, image, { area.getX() - shift, area.getY() }, pixelScale);
}
} // namespace kvane::home

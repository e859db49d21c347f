#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace kvane::test
{
// The ink of what is drawn over a plain background in an area: the pixels whose
// colour differs from the background by more than the threshold (red, green
// and blue differences summed) and the columns from the first to the last of them.
struct Ink
{
    int pixels = 0;
    int left = -1, right = -1;
    int width() const noexcept { return left < 0 ? 0 : right - left + 1; }
};

inline Ink inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int threshold = 90)
{
    Ink ink;
    area = area.getIntersection (image.getBounds());
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
                    + std::abs (c.getBlue() - background.getBlue())
                > threshold)
            {
                ++ink.pixels;
                ink.left = ink.left < 0 ? x : ink.left;
                ink.right = x;
            }
        }
    return ink;
}
} // namespace kvane::test

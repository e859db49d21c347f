#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvane::test
{
// How far two pictures of one size are apart: the largest difference of any
// channel of any pixel, and how many pixels differ by more than 16.
struct PixelDifference
{
    int largest = 0, above16 = 0;
};

inline PixelDifference compareImages (const juce::Image& a, const juce::Image& b)
{
    PixelDifference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // Premultiplied: the colour of a nearly transparent pixel is noise.
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            const int most = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                         std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            d.largest = juce::jmax (d.largest, most);
            d.above16 += most > 16 ? 1 : 0;
        }
    return d;
}
} // namespace kvane::test

// A picture copied within the clip lands on the pixels a whole copy of it
// would, and on no others, however the frame's clip is cut up.

#include "ui/PictureCopy.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A picture no two pixels of which are alike, so a copy shifted by one pixel
// or taken from the wrong part of the picture shows; translucent, its
// opacity varies from pixel to pixel too.
juce::Image patternPicture (int width, int height, bool translucent = false)
{
    juce::Image picture (translucent ? juce::Image::ARGB : juce::Image::RGB, width, height, translucent, juce::SoftwareImageType());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 5), (juce::uint8) (x * 3 + y * 11),
                                                    (juce::uint8) (translucent ? 60 + (x + y) % 150 : 255)));
    return picture;
}
} // namespace

TEST (PictureCopy, CopiesWithinTheClipWhatAWholeCopyWould)
{
    struct Case
    {
        const char* what;
        float scale;            // device pixels per unit
        juce::Point<int> at;    // the picture's top left, in device pixels
        juce::RectangleList<int> clip;
        bool opaque;            // the target already holds a picture under a half-transparent colour
    };
    const auto list = [] (std::initializer_list<juce::Rectangle<int>> rects) {
        juce::RectangleList<int> l;
        for (const auto& r : rects)
            l.add (r);
        return l;
    };
    const Case cases[] {
        { "whole target", 1.0f, { 10, 6 }, list ({ { 0, 0, 200, 120 } }), true },
        { "a preview and a graph", 1.0f, { 10, 6 }, list ({ { 40, 30, 50, 20 }, { 120, 70, 30, 25 }, { 0, 0, 4, 4 } }), true },
        { "clip beside the picture only", 1.0f, { 10, 6 }, list ({ { 180, 100, 10, 10 } }), true },
        { "clip over an edge", 1.0f, { 10, 6 }, list ({ { 0, 0, 30, 30 }, { 150, 80, 60, 60 } }), false },
        { "at 150 %", 1.5f, { 15, 9 }, list ({ { 31, 21, 33, 14 }, { 97, 51, 20, 23 } }), true },
        { "at 200 %", 2.0f, { 20, 12 }, list ({ { 11, 7, 40, 40 }, { 60, 50, 9, 3 } }), false },
    };
    const auto picture = patternPicture (150, 90);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int width = juce::roundToInt (200.0f * c.scale), height = juce::roundToInt (120.0f * c.scale);
        juce::Image copied (juce::Image::ARGB, width, height, true, juce::SoftwareImageType()), whole = copied.createCopy();
        for (auto* image : { &copied, &whole })
        {
            juce::Graphics g (*image);
            g.fillAll (c.opaque ? juce::Colours::darkred : juce::Colours::darkred.withAlpha (0.4f));
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.reduceClipRegion (c.clip);
            // A colour of the caller's that must not dim the picture.
            g.setColour (juce::Colours::white.withAlpha (0.3f));
            if (image == &copied)
                kvane::ui::copyPictureWithinClip (g, picture, c.at, c.scale);
            else
            {
                g.setOpacity (1.0f);
                g.drawImageTransformed (picture, juce::AffineTransform::translation ((float) c.at.x, (float) c.at.y).scaled (1.0f / c.scale));
            }
        }
        EXPECT_TRUE (kvane::test::sameImages (copied, whole));
    }
}

// A window-sized picture copied rectangle by rectangle of a frame's clip
// gives the pixels drawImageAt gives: no pixel twice (a half-transparent
// picture would show it), none left out and none beyond the picture (a tiled
// fill repeats it), none blended where drawImageAt copies, whatever the clip's
// rectangles and the picture's place.
TEST (PictureCopy, AnOpaqueCopyDrawsWhatDrawImageAtDraws)
{
    struct Case
    {
        const char* what;
        float scale; // device pixels per unit
        juce::Point<int> at;
        juce::RectangleList<int> clip;
    };
    const auto list = [] (std::initializer_list<juce::Rectangle<int>> rects) {
        juce::RectangleList<int> l;
        for (const auto& r : rects)
            l.add (r);
        return l;
    };
    const Case cases[] {
        { "whole window", 1.0f, { 0, 0 }, list ({ { 0, 0, 320, 240 } }) },
        { "controls far apart", 1.0f, { 0, 0 }, list ({ { 5, 3, 40, 40 }, { 250, 31, 30, 3 }, { 100, 95, 60, 64 }, { 0, 230, 320, 10 } }) },
        { "thin rectangles", 1.0f, { 0, 0 }, list ({ { 10, 31, 50, 2 }, { 70, 63, 20, 33 }, { 200, 0, 1, 240 } }) },
        { "picture moved, clip past its edges", 1.0f, { 7, 13 }, list ({ { 0, 0, 90, 90 }, { 150, 120, 100, 100 } }) },
        { "a short clip", 1.0f, { 0, 0 }, list ({ { 40, 100, 200, 12 } }) },
        { "picture above and left of the target", 1.0f, { -30, -20 }, list ({ { 0, 0, 100, 100 }, { 260, 190, 60, 50 } }) },
        { "clip beside the picture", 1.0f, { 0, 0 }, list ({ { 310, 0, 10, 10 } }) },
        { "at 150 %, drawn by drawImageAt", 1.5f, { 0, 0 }, list ({ { 4, 4, 60, 30 }, { 120, 100, 33, 40 } }) },
    };
    const auto picture = patternPicture (300, 220, true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int width = juce::roundToInt (320.0f * c.scale), height = juce::roundToInt (240.0f * c.scale);
        juce::Image copied (juce::Image::ARGB, width, height, true, juce::SoftwareImageType()), whole = copied.createCopy();
        for (auto* image : { &copied, &whole })
        {
            juce::Graphics g (*image);
            g.fillAll (juce::Colours::darkred.withAlpha (0.6f));
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.reduceClipRegion (c.clip);
            // A colour of the caller's that must not dim the picture.
            g.setColour (juce::Colours::white.withAlpha (0.3f));
            if (image == &copied)
                kvane::ui::drawOpaqueImageAt (g, picture, c.at.x, c.at.y);
            else
            {
                g.setOpacity (1.0f);
                g.drawImageAt (picture, c.at.x, c.at.y);
            }
        }
        EXPECT_TRUE (kvane::test::sameImages (copied, whole));
    }
}

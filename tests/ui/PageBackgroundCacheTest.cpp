/*
 * Checks that the page background, which keeps its painted picture, never shows an outdated one.
 * One background is painted again and again while a single input changes between paints, and each
 * picture is compared with the one before it, so a difference points to that input. The order of
 * the steps therefore matters.
 */
#include "ui/KorvaneLookAndFeel.h"
#include "ui/KorvanePageBackground.h"

#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Compares every third pixel in both directions, so true means that no sampled pixel differs. At
// 400 by 300 that is 134 by 100 samples.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Sizes are compared first so that the loops read the same positions inside both images.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); y += 3)
        for (int x = 0; x < a.getWidth(); x += 3)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

// The backdrop is kept as an image; whatever it depends on must redraw it.
TEST (PageBackgroundCache, RedrawsForThemeHeadingSectionsAndScale)
{
    KorvaneLookAndFeel laf;
    KorvanePageBackground background;
    background.setLookAndFeel (&laf);
    background.setSize (400, 300);
    background.setHeading ("SYNTH / VOICE", {});

    const auto first = kvane::test::paintToImage (background);
    EXPECT_TRUE (samePixels (first, kvane::test::paintToImage (background))) << "a second paint shows the same";

    laf.setTheme (3);
    const auto light = kvane::test::paintToImage (background);
    EXPECT_FALSE (samePixels (first, light)) << "theme";

    background.setHeading ("FX RACK", "Subtitle");
    const auto heading = kvane::test::paintToImage (background);
    EXPECT_FALSE (samePixels (light, heading)) << "heading";

    background.setSections ({ { { 20, 80, 200, 120 }, "OSC A", "", 0, true } });
    const auto sections = kvane::test::paintToImage (background);
    EXPECT_FALSE (samePixels (heading, sections)) << "sections";

    // At scale 1.5 the 400-pixel width becomes 600 image pixels.
    const auto large = kvane::test::paintToImage (background, 1.5f);
    EXPECT_EQ (large.getWidth(), 600);
    background.setVisible (false); // a hidden page gives its image up
    background.setVisible (true);
    // Back at the default scale, after both the larger paint and the hiding, the picture must
    // match the one taken before them.
    EXPECT_TRUE (samePixels (sections, kvane::test::paintToImage (background)));
    background.setLookAndFeel (nullptr);
}

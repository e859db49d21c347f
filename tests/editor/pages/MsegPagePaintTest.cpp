// What the MSEG page paints behind its controls (the backdrop in the selected
// MSEG's accent, the glow under the heading, the default theme under a foreign
// look-and-feel) and the graph's value scale at a larger text size.

#include "editor/pages/MsegPage.h"
#include "editor/pages/mseg/MsegGraph.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/TextSizePreference.h"

#include "editor/pages/MsegTestSupport.h"
#include "ui/InkSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct MsegPagePaint : ::testing::Test
{
    void SetUp() override
    {
        textSize = kvane::ui::textSizeIndex();
        lookAndFeel.setTheme (0);
        page = std::make_unique<KorvaneMsegEditor> (processor);
        page->setLookAndFeel (&lookAndFeel);
        page->setBounds (0, 0, 1600, 800);
        page->setVisible (true);
    }
    void TearDown() override
    {
        page->setLookAndFeel (nullptr);
        page.reset();
        kvane::ui::setTextSizeIndex (textSize, false);
    }

    void selectMseg (int index)
    {
        page->getControls().msegSelector.setSelectedId (index + 1, juce::sendNotificationSync);
        ASSERT_EQ (page->getMsegIndex(), index);
    }

    // The shared page backdrop alone, in the accent given.
    static juce::Image backdrop (juce::Colour accent)
    {
        juce::Image image (juce::Image::ARGB, 1600, 800, true);
        juce::Graphics g (image);
        kvane::ui::drawPageBackdrop (g, { 0, 0, 1600, 800 }, kvane::ui::themePalette (0), accent);
        return image;
    }

    int textSize = 0;
    KorvaneAudioProcessor processor;
    KorvaneLookAndFeel lookAndFeel;
    std::unique_ptr<KorvaneMsegEditor> page;
};

// Signed differences of red, green and blue.
struct Difference
{
    int red, green, blue;
};
Difference difference (juce::Colour a, juce::Colour b)
{
    return { a.getRed() - b.getRed(), a.getGreen() - b.getGreen(), a.getBlue() - b.getBlue() };
}
bool near (juce::Colour a, juce::Colour b)
{
    const auto d = difference (a, b);
    return a.getAlpha() == b.getAlpha() && std::abs (d.red) <= 1 && std::abs (d.green) <= 1 && std::abs (d.blue) <= 1;
}
} // namespace

TEST_F (MsegPagePaint, TheBackdropTakesTheSelectedMsegsAccentAndGlowsUnderTheHeading)
{
    const auto& palette = kvane::ui::themePalette (0);
    // In the left margin under the heading only the backdrop shows; at 0.58 of
    // the width, between the heading's rule and the first section, also the glow.
    const juce::Point<int> margin { 10, 64 }, glow { 928, 64 }, beside { 320, 64 };
    const struct
    {
        int mseg;
        juce::Colour accent, other;
    } cases[] { { 0, palette.accent6, palette.accent2 }, { 1, palette.accent2, palette.accent6 }, { 0, palette.accent6, palette.accent2 } };
    for (const auto& c : cases)
    {
        selectMseg (c.mseg);
        const auto image = kvane::test::paintToImage (*page);
        const auto expected = backdrop (c.accent), other = backdrop (c.other);
        ASSERT_FALSE (near (expected.getPixelAt (margin.x, margin.y), other.getPixelAt (margin.x, margin.y)));
        EXPECT_TRUE (near (image.getPixelAt (margin.x, margin.y), expected.getPixelAt (margin.x, margin.y)))
            << "MSEG " << c.mseg + 1 << ": " << image.getPixelAt (margin.x, margin.y).toDisplayString (true) << " against "
            << expected.getPixelAt (margin.x, margin.y).toDisplayString (true);
        EXPECT_TRUE (near (image.getPixelAt (beside.x, beside.y), expected.getPixelAt (beside.x, beside.y))) << c.mseg;

        // Accent 1 (a violet, red and blue well above green) at a fortieth.
        const auto lift = difference (image.getPixelAt (glow.x, glow.y), expected.getPixelAt (glow.x, glow.y));
        EXPECT_GE (lift.red, 3) << c.mseg;
        EXPECT_LE (lift.red, 8) << c.mseg;
        EXPECT_GE (lift.blue, 3) << c.mseg;
        EXPECT_LE (lift.blue, 9) << c.mseg;
        EXPECT_LT (lift.green, lift.red) << c.mseg;
    }
}

TEST_F (MsegPagePaint, UnderAForeignLookAndFeelTheBackdropIsTheDefaultTheme)
{
    juce::LookAndFeel_V4 plain;
    page->setLookAndFeel (&plain);
    const auto image = kvane::test::paintToImage (*page);
    const auto expected = backdrop (kvane::ui::themePalette (0).accent6);
    for (const auto& p : { juce::Point<int> { 10, 64 }, juce::Point<int> { 10, 500 }, juce::Point<int> { 1590, 790 } })
        EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), expected.getPixelAt (p.x, p.y)))
            << p.toString() << ": " << image.getPixelAt (p.x, p.y).toDisplayString (true);
}

TEST_F (MsegPagePaint, TheGraphsValueScaleGrowsWithTheTextSize)
{
    // Every point at the bottom, so nothing but the scale is drawn at the top left.
    for (int i = 1; i <= 32; ++i)
        kvane::test::setPlain (processor, "mseg1Point" + juce::String (i), -100.0f);
    auto& graph = page->getGraph();
    ASSERT_GT (graph.getHeight(), 100);
    const auto scaleInk = [&graph] {
        const auto image = kvane::test::paintToImage (graph);
        // "+100" sits in (left + 4, top + 4, 50, 16) of the plot, which starts 18 px in.
        return kvane::test::inkIn (image, { 20, 20, 80, 20 }, image.getPixelAt (120, 30), 60);
    };
    kvane::ui::setTextSizeIndex (0, false);
    const auto normal = scaleInk();
    kvane::ui::setTextSizeIndex ((int) kvane::ui::textSizePercentages.size() - 1, false);
    const auto large = scaleInk();
    ASSERT_GT (normal.width(), 12);
    EXPECT_NEAR ((float) large.width() / (float) normal.width(), kvane::ui::textSizeScale(), 0.1f)
        << normal.width() << " -> " << large.width();
}

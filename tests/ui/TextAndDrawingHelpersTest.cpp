#include "ui/DrawingHelpers.h"
#include "ui/FilterType.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"

#include "LanguageTestSupport.h"

namespace kvane::ui
{
namespace
{
TEST (TextHelpersTest, FormatNumber)
{
    struct Case
    {
        double value, step;
        const char* expected;
    };
    const Case cases[] = {
        { 2.5, 0.01, "2.5" },     { 3.0, 1.0, "3" },          { -0.0001, 0.1, "0" },     { 1.23456, 0.0, "1.235" },
        { 1.5, 0.0, "1.5" },      { 2.0, -1.0, "2" },         { 0.1234567, 1e-7, "0.123457" },
        { 12.0, 0.25, "12" },     { 12.26, 0.25, "12.26" },   { -3.5, 0.5, "-3.5" },    { 440.0, 10.0, "440" },
        { -0.4, 1.0, "0" },       { 1000.0, 0.001, "1000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatNumber (c.value, c.step), juce::String (c.expected)) << c.value << " step " << c.step;
}

TEST (TextHelpersTest, RoleFontHeights)
{
    const std::pair<int, float> cases[] = { { 0, 9.0f },  { 1, 11.0f }, { 2, 11.0f }, { 3, 12.0f },
                                            { 4, 12.0f }, { 5, 13.0f }, { 6, 15.0f }, { 7, 16.0f },
                                            { 8, 19.0f }, { 42, 12.0f }, { -1, 12.0f } };
    for (const auto& [role, height] : cases)
    {
        EXPECT_FLOAT_EQ (roleFont (role, false).getHeight(), height) << role;
        EXPECT_FALSE (roleFont (role, false).isBold());
    }
    EXPECT_TRUE (roleFont (5, true).isBold());
}

TEST (FilterTypeTest, ResolvesTypeAndResponse)
{
    struct Case
    {
        int model, mode, modelV2, responseV2;
        bool steep;
        int type, response;
        bool legacy, steepOut;
        int code;
    };
    const Case cases[] = {
        { 1, 2, 0, 5, false, 1, 2, true, true, 2 },    // legacy ladder is steep
        { 0, 3, 0, 0, true, 0, 3, true, false, 1 },
        { 9, -4, 0, 0, false, 3, 0, true, false, 4 },  // clamped
        { 0, 0, 2, 5, true, 1, 0, false, true, 102 },  // ladder cannot play a notch: default response
        { 0, 0, 2, 9, false, 1, 3, false, false, 102 },// bypass is open to every type
        { 0, 0, 1, 3, false, 0, 2, false, false, 101 },
        { 0, 0, 1, 4, false, 0, 4, false, false, 101 },
        { 0, 0, 3, 4, false, 4, 4, false, false, 103 },
        { 0, 0, 3, 5, false, 4, 0, false, false, 103 },
        { 0, 0, 4, 0, false, 5, 6, false, false, 104 }, // formant default: vowel morph
        { 0, 0, 4, 1, false, 5, 6, false, false, 104 },
        { 0, 0, 5, 0, false, 3, 7, false, false, 105 }, // comb default: comb +
        { 0, 0, 5, 8, false, 3, 8, false, false, 105 },
        { 0, 0, 5, 2, false, 3, 7, false, false, 105 },
        { 0, 0, 9, 99, false, 3, 3, false, false, 105 },
    };
    for (const auto& c : cases)
    {
        const auto r = resolveFilterType (c.model, c.mode, c.modelV2, c.responseV2, c.steep);
        const auto label = juce::String (c.model) + "/" + juce::String (c.mode) + "/" + juce::String (c.modelV2) + "/"
                         + juce::String (c.responseV2);
        EXPECT_EQ (r.family, c.type) << label;
        EXPECT_EQ (r.response, c.response) << label;
        EXPECT_EQ (r.legacyModel, c.legacy) << label;
        EXPECT_EQ (r.steepSlope, c.steepOut) << label;
        EXPECT_EQ (r.menuItemId, c.code) << label;
    }
}

TEST (DrawingHelpersTest, SectionMarkerMovesDetailBesideFromFiveHundredPixels)
{
    const auto narrow = sectionMarkerLayout ({ 10.0f, 20.0f, 499.0f, 200.0f }, true);
    EXPECT_FALSE (narrow.detailBeside);
    EXPECT_EQ (narrow.caption, juce::Rectangle<int> (41, 22, 453, 17));
    EXPECT_EQ (narrow.detail, juce::Rectangle<int> (41, 38, 453, 11));

    const auto wide = sectionMarkerLayout ({ 10.0f, 20.0f, 500.0f, 200.0f }, true);
    EXPECT_TRUE (wide.detailBeside);
    EXPECT_EQ (wide.detail, juce::Rectangle<int> (273, 21, 225, 31));
    EXPECT_EQ (wide.caption, juce::Rectangle<int> (41, 21, 227, 31));

    const auto plain = sectionMarkerLayout ({ 0.0f, 0.0f, 100.0f, 40.0f }, false);
    EXPECT_EQ (plain.caption, juce::Rectangle<int> (31, 1, 80, 31)); // never narrower than 80
    EXPECT_TRUE (plain.detail.isEmpty());

    EXPECT_EQ (sectionMarkerLayout ({ 0.0f, 0.0f, 1200.0f, 40.0f }, true).detail.getWidth(), 360);
}

TEST (DrawingHelpersTest, PageTitleBoxWidth)
{
    const std::pair<int, int> cases[] = { { 100, 228 }, { 288, 228 }, { 289, 229 }, { 1050, 990 } };
    for (const auto& [width, expected] : cases)
        EXPECT_EQ (pageTitleTextWidth (width), expected) << width;
}

TEST (DrawingHelpersTest, PageAccentFollowsTheTitle)
{
    const auto p = themePalette (0);
    const std::pair<const char*, juce::Colour> cases[] = {
        { "CHARACTER", p.accent3 }, { "ARP / SEQ", p.accent3 }, { "MSEG", p.accent6 },   { "MODULATION", p.accent1 },
        { "Macro", p.accent5 },     { "SYNTH", p.accent0 },     { "mseg mod", p.accent6 },
    };
    for (const auto& [title, colour] : cases)
        EXPECT_EQ (pageAccentColour (p, title), colour) << title;
}

TEST (DrawingHelpersTest, HelpersPaintIntoAnImage)
{
    test::LanguageStateGuard guard;
    const auto p = themePalette (5);
    juce::Image image (juce::Image::ARGB, 1600, 120, true);
    {
        juce::Graphics g (image);
        drawPageBackdrop (g, image.getBounds(), p, p.accent0);
        drawBrandHeader (g, image.getBounds(), p, "MODULATION", "Sources and routes", false);
        drawPanelSurface (g, { 40.0f, 70.0f, 300.0f, 45.0f }, p, p.accent2, true, true);
        drawSectionMarker (g, { 40.0f, 70.0f, 300.0f, 45.0f }, p, p.accent2, "FILTER", "Cutoff and drive", true);
        drawFocusGlow (g, { 400.0f, 80.0f, 40.0f, 20.0f }, p, 4.0f);
    }
    EXPECT_EQ (image.getPixelAt (5, 100).getAlpha(), 255);                 // the backdrop covers everything
    EXPECT_EQ (image.getPixelAt (25, 20).getAlpha(), 255);                 // accent tick
    EXPECT_NE (image.getPixelAt (25, 20), p.windowBackground);
    EXPECT_NE (image.getPixelAt (400 + 20, 79), image.getPixelAt (400 + 20, 75)); // focus ring
}

TEST (DrawingHelpersTest, ArabicLabelsAreMirroredOnlyInTheArabicInterface)
{
    test::LanguageStateGuard guard;
    const auto arabic = juce::String::fromUTF8 ("مرشح");
    ASSERT_TRUE (setInterfaceLanguage ("ar", false));
    EXPECT_EQ (justificationForText (arabic, juce::Justification::centredLeft), juce::Justification::centredRight);
    EXPECT_EQ (justificationForText ("FILTER", juce::Justification::centredLeft), juce::Justification::centredLeft);
    EXPECT_EQ (justificationForText (arabic, juce::Justification::centred), juce::Justification::centred);
    ASSERT_TRUE (setInterfaceLanguage ("de", false));
    EXPECT_EQ (justificationForText (arabic, juce::Justification::topLeft), juce::Justification::topLeft);
}
} // namespace
} // namespace kvane::ui

/*
 * Pins the colours and other fields of the theme palettes. One test turns each palette into text
 * and compares a single hash of them all, which notices a change but cannot say where. The others
 * check chosen fields, the mixing rules behind outlines and tracks, and what happens to indices
 * out of range, so they help to find the cause when the hash differs.
 */
#include "ui/ThemePalette.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

namespace kvane::ui
{
namespace
{
// Writes the palette as one line with the fields in a fixed order. The order, the separators and
// the three decimals all feed the hash below, so changing one of them changes the hash even if no
// theme did. Colours include their alpha.
juce::String describe (const ThemePalette& p)
{
    juce::String s;
    s << p.id << "|" << p.displayName;
    for (auto c : { p.windowBackground, p.surfaceLow, p.panelLow, p.surface, p.inset, p.outline, p.outlineStrong,
                    p.textPrimary, p.textSecondary, p.textMuted, p.accent0, p.accent1, p.accent2, p.accent3, p.accent4,
                    p.accent5, p.accent6, p.accent7, p.track, p.gridDot, p.shadow })
        s << "|" << c.toDisplayString (true);
    s << "|" << p.knobCapStyle;
    for (auto c : { p.knobCapTop, p.knobCapBottom, p.knobCapDetail })
        s << "|" << c.toDisplayString (true);
    s << "|" << juce::String (p.valueGlow, 3) << "|" << juce::String (p.shadowAlpha, 3) << "|" << (p.homeFlag ? 1 : 0);
    for (auto c : { p.homeTint1, p.homeTint2, p.homeTint3, p.homeAlert })
        s << "|" << c.toDisplayString (true);
    return s;
}

// Adds full opacity to a six-digit colour: 0x43D1FF becomes 0xff43D1FF. A translucent colour, such
// as the shadow of theme 0, has to be built directly.
juce::Colour hex (juce::uint32 rgb)
{
    return juce::Colour (0xff000000u | rgb);
}

TEST (ThemePaletteTest, AllThirteenPalettesMatchTheTables)
{
    // Every field of every theme, stored and derived. The value was taken once
    // from palettes checked against the theme tables; any change to a colour,
    // a derivation step or the field list changes it.
    juce::String all;
    // One line per theme in index order, so swapping two themes changes the hash as well.
    for (int i = 0; i < themeCount; ++i)
        all << describe (themePalette (i)) << "\n";
    EXPECT_EQ (juce::SHA256 (all.toUTF8()).toHexString(), "6babfa31fd9609d132065263b4f525a81d6189f856a77c0f53476892acb1e2c5");
}

TEST (ThemePaletteTest, SpotValuesFromTheTables)
{
    struct Case
    {
        int theme;
        // A pointer to a member lets each row name the field it checks, so one loop covers them
        // all.
        juce::Colour ThemePalette::*field;
        juce::Colour expected;
    };
    const Case cases[] = {
        { 0, &ThemePalette::outlineStrong, hex (0x43D1FF) },
        { 0, &ThemePalette::shadow, juce::Colour (0xa0000000) },
        { 1, &ThemePalette::inset, hex (0x181818) },
        { 1, &ThemePalette::knobCapDetail, hex (0xEEEEEE) },
        { 2, &ThemePalette::surfaceLow, hex (0x1C1032) },
        { 2, &ThemePalette::panelLow, hex (0x1C1032) },
        { 2, &ThemePalette::accent3, hex (0xFF8793) },
        { 3, &ThemePalette::accent3, hex (0xA33139) },
        { 3, &ThemePalette::track, hex (0x9BA4A9) },
        { 5, &ThemePalette::homeAlert, hex (0xC32943) },
        { 7, &ThemePalette::accent6, hex (0xFFD68A) },
        { 10, &ThemePalette::knobCapTop, hex (0x794A30) },
        { 12, &ThemePalette::outline, hex (0x46474D) },
        { 12, &ThemePalette::outlineStrong, hex (0xB8A686) },
        { 12, &ThemePalette::gridDot, hex (0x373A41) },
        { 12, &ThemePalette::homeTint3, hex (0xD9B887) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (themePalette (c.theme).*c.field, c.expected) << "theme " << c.theme;

    // Shadows are black with the theme's own alpha, compared here as whole colours.
    EXPECT_EQ (themePalette (2).shadow, juce::Colours::black.withAlpha (0.65f));
    EXPECT_EQ (themePalette (5).shadow, juce::Colours::black.withAlpha (0.16f));
    EXPECT_FLOAT_EQ (themePalette (12).shadowAlpha, 0.52f);
    EXPECT_FLOAT_EQ (themePalette (3).shadowAlpha, 0.12f);
    EXPECT_EQ (themePalette (10).knobCapStyle, 8);
}

TEST (ThemePaletteTest, DerivedOutlinesMixTowardThePanel)
{
    const auto dark = themePalette (4);
    // The proportion is the share of the second colour: 0.68 leaves 32 % of the accent, while 0.2
    // leaves 80 %, which makes the strong outline stand out more.
    EXPECT_EQ (dark.outline, dark.accent0.interpolatedWith (dark.panelLow, 0.68f));
    EXPECT_EQ (dark.outlineStrong, dark.accent0.interpolatedWith (dark.panelLow, 0.2f));
    const auto light = themePalette (5);
    // A light theme mixes from its secondary text colour instead of the accent.
    EXPECT_EQ (light.outline, light.textSecondary.interpolatedWith (light.panelLow, 0.6f));
}

TEST (ThemePaletteTest, TrackFollowsOutlineExceptInAtelier)
{
    for (int i = 2; i <= 12; ++i)
    {
        const auto p = themePalette (i);
        // Theme 12 is tested first because its outline is set apart from its track. Light themes
        // in the range are passed over without a check.
        if (i == 12)
            EXPECT_NE (p.track, p.outline);
        else if (! isLightTheme (i))
            EXPECT_EQ (p.track, p.outline) << i;
    }
    // Atelier's track keeps the outline its accent would give.
    const auto atelier = themePalette (12);
    EXPECT_EQ (atelier.track, atelier.accent0.interpolatedWith (atelier.panelLow, 0.68f));
}

TEST (ThemePaletteTest, IndicesOutsideTheListGiveSpectral)
{
    for (const int index : { -1, 13, 1000, std::numeric_limits<int>::min() })
    {
        EXPECT_EQ (themePalette (index).id, "spectral") << index;
        // An index past the end goes to the first theme, not the nearest: 13 gives 0, not 12.
        EXPECT_EQ (clampThemeIndex (index), 0) << index;
    }
    for (const int index : { 0, 5, 12 })
        EXPECT_EQ (clampThemeIndex (index), index);

    // The first theme's name is catalogued apart from the spectral effects.
    const juce::StringArray expected { "Spectral {theme}", "Graphite", "Neon Violet", "Classic", "Gold", "Pearl", "Ultimate",
                                       "Red", "Green", "Yellow", "Orange", "Pink", "Atelier" };
    EXPECT_EQ (themeDisplayNames(), expected);
}

TEST (ThemePaletteTest, CopyKeepsEveryField)
{
    const auto original = themePalette (6);
    const ThemePalette copy = original;
    EXPECT_EQ (describe (copy), describe (original));
    // Shows that the flag is set in this theme, so the comparison above covers a true value and
    // not just a default.
    EXPECT_TRUE (copy.homeFlag);
}

TEST (ThemePaletteTest, AccentByIndex)
{
    const auto p = themePalette (0);
    EXPECT_EQ (p.accent (3), p.accent3);
    EXPECT_EQ (p.accent (7), p.accent7);
    EXPECT_EQ (p.accent (8), p.accent0);
    // Indices outside the accents fall back to the first. Wrapping round would also give accent 0
    // for 8, but accent 7 for -1.
    EXPECT_EQ (p.accent (-1), p.accent0);
}
} // namespace
} // namespace kvane::ui

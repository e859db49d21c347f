/*
 * Builds the full colour set for a theme number. Themes 0 and 1 are written out field by field,
 * while 2 to 12 come from a compact table whose missing fields are worked out in fromTable.
 * themePalette chooses between these paths and builds a new value on each call, with no cache. The
 * table order, the light-theme test and the special case for 12 all rely on the same numbers, so
 * moving a row means changing those too.
 */
#include "ui/ThemePalette.h"
#include "ui/Translate.h"

#include <array>

namespace kvane::ui
{
namespace
{
using juce::Colour;

// Takes 0xRRGGBB and fills the top byte, since a juce::Colour built from 0x10081D alone would have
// alpha 0 and be invisible.
Colour rgb (juce::uint32 value)
{
    return Colour (0xff000000u | value);
}

Colour grey (juce::uint8 level)
{
    return Colour (level, level, level);
}

// The stored values of themes 2-12; every other field is derived from them.
struct ThemeRecord
{
    // Rows fill these fields by position. Two colours swapped in a row still compile, so a moved
    // field needs the same change in every row.
    const char* id;
    const char* displayName;
    juce::uint32 windowBackground, surfaceLowAndPanelLow, surface, inset;
    juce::uint32 textPrimary, textSecondary, textMuted;
    // accent3 has no column: fromTable gives it one of two fixed colours, depending on whether the
    // theme is light.
    juce::uint32 accent0, accent1, accent2, accent4, accent5, accent6, accent7;
    int knobCapStyle;
    juce::uint32 knobCapTop, knobCapBottom, knobCapDetail;
    float valueGlow;
    bool homeFlag;
    juce::uint32 homeTint1, homeTint2, homeTint3;
};

// Row 0 is theme 2, so Classic in row 1 is theme 3 and Atelier in row 10 is theme 12.
constexpr std::array<ThemeRecord, 11> themeTable { {
    { "synthwave", translatable ("Neon Violet"),
      0x10081D, 0x1C1032, 0x302044, 0x0D0718, 0xF9EDFF, 0xCBB6DC, 0x9682AC, 0xF576DE,
      0x9F95FF, 0xFFC57B, 0x53DAED, 0x7CE1BA, 0xFFDE8A, 0xC496FF, 1, 0x362151, 0x10091F, 0xFFE9FB, 1.35f, false,
      0x8D5AE8, 0xF576DE, 0xFFD28A },
    { "classic", translatable ("Classic"),
      0xE6DFD0, 0xEEE9DF, 0xFAF5EB, 0xDDD6C8, 0x272C32, 0x4E5356, 0x6E706E, 0x255D85,
      0x805885, 0x925D25, 0x306EA3, 0x38715C, 0x86651C, 0x6B558C, 2, 0x434C56, 0x141D27, 0xFFF3DD, 0.12f, true,
      0x255D85, 0x28796D, 0x9B6E13 },
    { "gold", translatable ("Gold"),
      0x120F0B, 0x221B13, 0x33291B, 0x100C08, 0xFFF2D8, 0xD3C2A0, 0xA48F6B, 0xE8C06C, 0xD8A184,
      0xCDE0B0, 0xAACDDD, 0xB4D4A1, 0xFFD681, 0xC3AEDC, 3, 0xB29359, 0x332516, 0xFFF8DA, 0.35f, false, 0x947143,
      0xE8C06C, 0xFFEDB4 },
    { "premium", translatable ("Pearl"),
      0xE9EDF0, 0xF3F5F7, 0xFFFFFF, 0xDFE5E9, 0x202B38, 0x46576A, 0x667585, 0x086D7A, 0x655397,
      0x856428, 0x245C9A, 0x22725B, 0x80671D, 0x655397, 4, 0x536575, 0x1D2E3B, 0xE4FDFF, 0.2f, false, 0x246BA1,
      0x08796F, 0x8C681B },
    { "ultimate", translatable ("Ultimate"),
      0x050B10, 0x0C1720, 0x172633, 0x04090E, 0xE6F6FF, 0xA9C2D1, 0x7B96AA, 0x8EDCFF,
      0xB4B9FF, 0xA8E9D1, 0x73BAF4, 0x8DD7B7, 0xE8DA9F, 0xC5AAF5, 5, 0x263F51, 0x0A111C, 0xE2F8FF, 0.3f, true,
      0x3E90C3, 0x8EDCFF, 0xB8B6FF },
    { "red", translatable ("Red"),
      0x16080E, 0x251219, 0x3A202A, 0x10070C, 0xFFEDF1, 0xD9B5BF, 0xA7808E, 0xFF7C89, 0xD2A1F5,
      0xFFCB8B, 0x9DBEEC, 0xA1D9B7, 0xFFD68A, 0xCB9EE8, 6, 0x522A35, 0x1D0B14, 0xFFF1EE, 0.6f, true, 0xAB436A,
      0xFF929C, 0xFFD58D },
    { "green", translatable ("Green"),
      0x06110E, 0x10221B, 0x1B3428, 0x040C08, 0xE6FFEF, 0xB0D6C0, 0x7DA890, 0x80EF9C, 0x75D8D0,
      0xE3D780, 0x8BBFEB, 0x87E6B0, 0xE6EB8C, 0xC4B0EC, 7, 0x224431, 0x07190E, 0xC8FFD5, 0.5f, true, 0x369269,
      0x80EF9C, 0xE6EB8C },
    { "yellow", translatable ("Yellow"),
      0x141309, 0x252315, 0x393521, 0x0E0D06, 0xFFFBDC, 0xD9D1A1, 0xA59C67, 0xFFE471, 0xBAD796,
      0xE9B297, 0xA2C9E7, 0xB0DFA4, 0xFFE993, 0xD0B7EF, 4, 0x4B4530, 0x19160C, 0xFFF3B0, 0.18f, true, 0x8C803B,
      0xFFE471, 0xFFB967 },
    { "orange", translatable ("Orange"),
      0x1C100B, 0x2D1E14, 0x443124, 0x140B07, 0xFFF0E1, 0xD8BDA6, 0xAA886D, 0xFFB477, 0xFFD899,
      0xD2B0A2, 0xA0C6CF, 0xB9D3A2, 0xFFDF91, 0xC6B4E5, 8, 0x794A30, 0x241209, 0xFFE7C1, 0.28f, true, 0xAB642F,
      0xFFB477, 0xFFE19D },
    { "pink", translatable ("Pink"),
      0x190E19, 0x2A192A, 0x3E2A3F, 0x120913, 0xFFEFF9, 0xD7B8D1, 0xA887A3, 0xFFA4DD, 0xC0AEFF,
      0xFFD0B4, 0x9DCFF3, 0xB5E9CE, 0xFFE3A2, 0xD3B5F6, 4, 0x684561, 0x261326, 0xFFF0FB, 0.85f, false, 0xA05DAB,
      0xFFA4DD, 0xFFD0B4 },
    { "vip", translatable ("Atelier"),
      0x101114, 0x1B1D22, 0x2C2F36, 0x0B0C0F, 0xF5F0E7, 0xC2BDB4, 0x97938D, 0xDEC89B, 0xAAA9CE,
      0xD0A899, 0xA0BECD, 0xAEC4B0, 0xD7C58C, 0xBBB0CD, 9, 0xA5A39D, 0x32363C, 0xF8E4B7, 0.14f, false, 0x668FA8,
      0xB8CBD3, 0xD9B887 },
} };

// Theme 0, and also what themePalette returns for a number outside 0 to 12. No field here is
// computed from another, so a colour can be changed alone.
ThemePalette spectral()
{
    ThemePalette p;
    p.id = "spectral";
    p.displayName = translatable ("Spectral {theme}"); // the theme's name, not the spectral effects
    p.windowBackground = rgb (0x040B13);
    p.surfaceLow = rgb (0x07121D);
    p.panelLow = rgb (0x0A141D);
    p.surface = rgb (0x121E29);
    p.inset = rgb (0x030A11);
    p.outline = rgb (0x2E4E60);
    p.outlineStrong = rgb (0x43D1FF);
    p.textPrimary = rgb (0xEDF8FC);
    p.textSecondary = rgb (0xA8C0CC);
    p.textMuted = rgb (0x647A88);
    p.accent0 = rgb (0x19E8FF);
    p.accent1 = rgb (0xCE60FF);
    p.accent2 = rgb (0xFFB647);
    p.accent3 = rgb (0xFF76A6);
    p.accent4 = rgb (0x45ACFF);
    p.accent5 = rgb (0x52DA97);
    p.accent6 = rgb (0xFFDD5C);
    p.accent7 = rgb (0x9770FF);
    p.track = rgb (0x1A4D63);
    p.gridDot = rgb (0x143242);
    // The casts pick the constructor taking red, green, blue and a 0-255 alpha; plain integers
    // would fit the floating-point overloads equally well and be ambiguous. 160 of 255 is about
    // 63% opaque.
    p.shadow = Colour (static_cast<juce::uint8> (0), 0, 0, static_cast<juce::uint8> (160));
    p.knobCapStyle = 0;
    p.knobCapTop = rgb (0x223746);
    p.knobCapBottom = rgb (0x080F16);
    p.knobCapDetail = rgb (0xEDF8FC);
    p.valueGlow = 1.0f;
    p.shadowAlpha = 0.92f;
    p.homeFlag = false;
    p.homeTint1 = rgb (0x268CD3);
    p.homeTint2 = rgb (0x35C7ED);
    p.homeTint3 = rgb (0xCA78ED);
    p.homeAlert = rgb (0xFF5268);
    return p;
}

// Theme 1. Every colour has equal red, green and blue, so the accents differ by brightness alone,
// from 131 for accent2 up to 224 for accent0.
ThemePalette graphite()
{
    ThemePalette p;
    p.id = "graphite";
    p.displayName = translatable ("Graphite");
    p.windowBackground = grey (19);
    p.surfaceLow = grey (26);
    p.panelLow = grey (32);
    p.surface = grey (41);
    p.inset = grey (24);
    p.outline = grey (72);
    p.outlineStrong = grey (119);
    p.textPrimary = grey (238);
    p.textSecondary = grey (175);
    p.textMuted = grey (117);
    p.accent0 = grey (224);
    p.accent1 = grey (171);
    p.accent2 = grey (131);
    p.accent3 = grey (202);
    p.accent4 = grey (190);
    p.accent5 = grey (151);
    p.accent6 = grey (214);
    p.accent7 = grey (164);
    p.track = grey (76);
    p.gridDot = grey (55);
    p.shadow = Colour (static_cast<juce::uint8> (0), 0, 0, static_cast<juce::uint8> (120));
    p.knobCapStyle = 0;
    p.knobCapTop = rgb (0x343434);
    p.knobCapBottom = rgb (0x101010);
    // Reads a field set above, so textPrimary has to be assigned first.
    p.knobCapDetail = p.textPrimary;
    p.valueGlow = 1.0f;
    p.shadowAlpha = 0.92f;
    p.homeFlag = false;
    p.homeTint1 = rgb (0x757575);
    p.homeTint2 = rgb (0xB8B8B8);
    p.homeTint3 = rgb (0xDDDDDD);
    p.homeAlert = rgb (0xFFFFFF);
    return p;
}

ThemePalette fromTable (int themeIndex)
{
    // Needs a themeIndex from 2 to 12: the array's operator[] promises no range check, so
    // themePalette tests the number before calling.
    const auto& r = themeTable[static_cast<size_t> (themeIndex - 2)];
    const bool light = isLightTheme (themeIndex);

    ThemePalette p;
    p.id = r.id;
    p.displayName = r.displayName;
    p.windowBackground = rgb (r.windowBackground);
    // One stored value serves both this field and panelLow, whereas spectral and graphite give
    // them separate colours.
    p.surfaceLow = rgb (r.surfaceLowAndPanelLow);
    p.panelLow = rgb (r.surfaceLowAndPanelLow);
    p.surface = rgb (r.surface);
    p.inset = rgb (r.inset);
    p.textPrimary = rgb (r.textPrimary);
    p.textSecondary = rgb (r.textSecondary);
    p.textMuted = rgb (r.textMuted);
    p.accent0 = rgb (r.accent0);
    p.accent1 = rgb (r.accent1);
    p.accent2 = rgb (r.accent2);
    p.accent4 = rgb (r.accent4);
    p.accent5 = rgb (r.accent5);
    p.accent6 = rgb (r.accent6);
    p.accent7 = rgb (r.accent7);
    p.knobCapStyle = r.knobCapStyle;
    p.knobCapTop = rgb (r.knobCapTop);
    p.knobCapBottom = rgb (r.knobCapBottom);
    p.knobCapDetail = rgb (r.knobCapDetail);
    p.valueGlow = r.valueGlow;
    p.homeFlag = r.homeFlag;
    p.homeTint1 = rgb (r.homeTint1);
    p.homeTint2 = rgb (r.homeTint2);
    p.homeTint3 = rgb (r.homeTint3);

    // Derived in this order; the light themes keep quieter lines and shadows.
    p.outline = light ? p.textSecondary.interpolatedWith (p.panelLow, 0.6f)
                      : p.accent0.interpolatedWith (p.panelLow, 0.68f);
    // The fraction is how far the colour moves towards panelLow. Neon Violet's red runs from 245
    // towards 28: 0.2 gives about 202 here, while the 0.68 used for its outline gives about 97, so
    // the strong line stays closer to the accent.
    p.outlineStrong = p.accent0.interpolatedWith (p.panelLow, 0.2f);
    p.accent3 = light ? rgb (0xA33139) : rgb (0xFF8793);
    // Dark themes copy the outline as it stands at this point; a later change to p.outline does
    // not reach track.
    p.track = light ? rgb (0x9BA4A9) : p.outline;
    p.gridDot = p.outline;
    p.shadow = juce::Colours::black.withAlpha (light ? 0.16f : 0.65f);
    p.shadowAlpha = light ? 0.12f : 0.7f;
    p.homeAlert = light ? rgb (0xC32943) : rgb (0xFF5268);

    // Has to come after the derivation, which would otherwise overwrite these four fields.
    if (themeIndex == 12)
    {
        // Atelier draws finer, warmer lines than its accent would give; its
        // track keeps the derived outline.
        p.outline = rgb (0x46474D);
        p.outlineStrong = rgb (0xB8A686);
        p.shadowAlpha = 0.52f;
        p.gridDot = rgb (0x373A41);
    }
    return p;
}
} // namespace

// Indices outside 1 to 7, negative ones included, give accent0. There is no wrapping, so 9 gives
// accent0 and not accent1.
juce::Colour ThemePalette::accent (int index) const noexcept
{
    switch (index)
    {
        case 1: return accent1;
        case 2: return accent2;
        case 3: return accent3;
        case 4: return accent4;
        case 5: return accent5;
        case 6: return accent6;
        case 7: return accent7;
        default: return accent0;
    }
}

// Checks the range itself, so a caller need not clamp first: -1 or 13 yields Spectral.
ThemePalette themePalette (int themeIndex)
{
    if (themeIndex == 1)
        return graphite();
    if (themeIndex >= 2 && themeIndex <= 12)
        return fromTable (themeIndex);
    return spectral();
}

int clampThemeIndex (int themeIndex) noexcept
{
    // The unsigned cast folds both bounds into one test: -1 becomes 4294967295, fails it and turns
    // into 0, just as 13 does.
    return static_cast<unsigned int> (themeIndex) <= 12u ? themeIndex : 0;
}

juce::StringArray themeDisplayNames()
{
    juce::StringArray names;
    // Added in theme order, so a name's position in the list is its theme number.
    for (int i = 0; i < themeCount; ++i)
        names.add (themePalette (i).displayName);
    return names;
}

bool isLightTheme (int themeIndex) noexcept
{
    // Classic and Pearl. fromTable picks its derived lines, shadows, accent3 and homeAlert by this
    // test, so a new light theme in the table must be added here.
    return themeIndex == 3 || themeIndex == 5;
}
} // namespace kvane::ui

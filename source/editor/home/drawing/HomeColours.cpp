/*
 * Maps an oscillator, filter, scene corner or modulation source number to a colour, mostly by
 * looking up an accent number and asking the palette for it, with no state kept between calls.
 */
#include "editor/home/drawing/HomeColours.h"

#include "editor/home/HomeModel.h"

#include <algorithm>

namespace kvane::home::drawing
{
namespace
{
// The colours a point may be given, in the colour menu's order.
constexpr juce::uint32 pointColourValues[5] { 0xff26e9df, 0xff40b5ff, 0xffb677fa, 0xffffc67b, 0xffef719d };
// Indexed by oscillator; the clamp in oscillatorCardColour must match its length, so oscillator 7
// reads entry 3, accent 2.
constexpr int oscillatorAccents[4] { 0, 0, 1, 2 };
constexpr int scenePointAccents[4] { 0, 4, 1, 2 };
} // namespace

juce::Colour oscillatorCardColour (const kvane::ui::ThemePalette& palette, int oscillator) noexcept
{
    return palette.accent (oscillatorAccents[std::clamp (oscillator, 0, 3)]);
}

FilterCardColours filterCardColours (const kvane::ui::ThemePalette& palette, int filter) noexcept
{
    // Every filter but 0, negatives included, gets accents 1 and 2, so no clamp is needed.
    const int accent = filter == 0 ? 0 : 1;
    return { palette.accent (accent), palette.accent (accent + 1) };
}

juce::Colour scenePointThemeColour (const kvane::ui::ThemePalette& palette, int corner) noexcept
{
    return palette.accent (scenePointAccents[std::clamp (corner, 0, 3)]);
}

juce::Colour sceneEditorPointColour (const kvane::ui::ThemePalette& palette, int corner) noexcept
{
    corner = std::clamp (corner, 0, 3);
    // Corner 1 bypasses the table's accent 4, so it stays the same under every palette.
    return corner == 1 ? juce::Colour (0xff46baff) : scenePointThemeColour (palette, corner);
}

juce::Colour scenePointColour (const kvane::ui::ThemePalette& palette, int themeIndex, int chosenColour, int corner,
                               juce::Colour fallback) noexcept
{
    if (themeIndex == 1)
        return scenePointThemeColour (palette, corner);
    // Out-of-range choices such as -1 or 5 take the fallback instead of being clamped, which also
    // keeps the index inside the table.
    return chosenColour >= 0 && chosenColour <= 4 ? juce::Colour (pointColourValues[chosenColour]) : fallback;
}

juce::Colour modulationSourceColour (const kvane::ui::ThemePalette& palette, int source) noexcept
{
    return palette.accent (kvane::home::modulationSourceAccents[std::clamp (source, 0, 9)]);
}
} // namespace kvane::home::drawing

#pragma once

#include "ui/ThemePalette.h"

// The colours HOME's painters choose by oscillator, filter, point or
// modulation source. The accents count from 0 as the palette does: accent 0
// is the main accent every dial of OSC A and B and of FILTER 1 carries, so
// the pictures beside those dials share their colour.
namespace kvane::home::drawing
{
// OSC A and B accent 0, OSC C accent 1, OSC D accent 2: the cards' dials' accents.
juce::Colour oscillatorCardColour (const kvane::ui::ThemePalette&, int oscillator) noexcept;

// A filter's curve colours: the left channel in its dials' accent (filter 0
// accent 0, filter 1 accent 1), the right channel one accent further.
struct FilterCardColours
{
    juce::Colour left, right;
};
FilterCardColours filterCardColours (const kvane::ui::ThemePalette&, int filter) noexcept;

// The theme's colour of scene point A-D: accents 0, 4, 1, 2. The Vector
// field's corners and the graphite theme's scene points use them.
juce::Colour scenePointThemeColour (const kvane::ui::ThemePalette&, int corner) noexcept;

// The scene editor's own colour of a point without a chosen one: A accent 0,
// B a fixed sky blue, C accent 1, D accent 2.
juce::Colour sceneEditorPointColour (const kvane::ui::ThemePalette&, int corner) noexcept;

// A point's colour: in the graphite theme (index 1) always the theme's;
// elsewhere its chosen colour (0-4) from the five point colours, else the
// caller's fallback.
juce::Colour scenePointColour (const kvane::ui::ThemePalette&, int themeIndex, int chosenColour, int corner, juce::Colour fallback) noexcept;

// Modulation source 0-9 in the colour its quick-access row carries.
juce::Colour modulationSourceColour (const kvane::ui::ThemePalette&, int source) noexcept;
} // namespace kvane::home::drawing

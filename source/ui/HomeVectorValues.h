#pragma once

#include "ui/ThemePalette.h"

#include <vector>

// The numbers behind HOME's oscillator cards and vector view that do not need
// the page: how much of an oscillator its filters let through, the surface's
// colour ramp, the level pulse, and the vector terrain's heights.
namespace kvane::ui
{
// How much of oscillator n reaches the output through the filters: 0.42-1.
// route: the oscillator's filter route 0 Filter 1, 1 Filter 2, 2 Both,
// 3 Direct; routing: 0 Parallel, 1 Serial 1->2, 2 Serial 2->1; o1, o2 the two
// filters' transmissions 0-1.
float oscillatorAudibility (int route, bool splitMode, int routing, bool strictSerial, float o1, float o2) noexcept;

// The surface's colour at x (0-1, clamped): the Durov Uver ramp when it is on
// in theme 0, else the theme's accent ramp.
juce::Colour surfaceColour (float x, const ThemePalette& palette, bool dreamRamp) noexcept;

// The surface's ramp as a horizontal gradient across a surface of the given
// width, from its first colour at 8 % to its last at 92 %, all at the alpha.
juce::ColourGradient makeMeshRowGradient (float alpha, float width, const ThemePalette& palette, bool dreamRamp);

// The Durov Uver colour at x for a row at depth f: theme 0 tints the right
// half of the front rows toward violet.
juce::Colour dreamColour (float x, float depth, const ThemePalette& palette, bool themeZero, bool dreamRamp) noexcept;

// The Durov Uver gradient across a surface of the given width for a row at
// depth f: faded at both ends, every colour at the alpha (scaled by the stops'
// own), each blended toward white by brightness 0-1.
juce::ColourGradient makeDreamGradient (float depth, float alpha, float brightness, float width, const ThemePalette& palette, bool themeZero,
                                    bool dreamRamp);

// The animation's level pulse: none with visuals off.
float getLevelPulse (int visualQuality, float animationClock, float voiceLevel) noexcept;

// The Durov Uver rows by visual quality: 28 at 1, 44 at 3-4, 64 at 0 and 2.
int dreamRowCount (int visualQuality) noexcept;

// The terrain's heights, rows x 240 (row-major), from six ridge profiles.
std::vector<float> buildDreamTerrain (int rows);
} // namespace kvane::ui

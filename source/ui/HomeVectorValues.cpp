/*
 * Works out colours, filter audibility, a level pulse and terrain heights as plain functions of
 * their arguments; nothing carries over between calls except one constant colour table. Colours
 * build up in steps: ramp blends between stops, surfaceColour picks the stop table, dreamColour
 * adds a tint, and the two gradient makers sample the result along a row. The terrain is a sum of
 * Gaussian ridges whose crest profiles come from surfaceRidgeProfile.
 */
#include "ui/HomeVectorValues.h"

#include "ui/OscillatorSpectrum.h"

#include <algorithm>
#include <cmath>

namespace kvane::ui
{
namespace
{
constexpr float pi = 3.14159265358979f;

struct Stop
{
    float at;
    juce::Colour colour;
};

// Needs at least one stop, in rising order. Beyond the last stop the clamp on t holds the last
// colour, so the final return serves a one-entry table. In the dream table x = 0.65 lies between
// 0.59 and 0.70, so t = 0.06 / 0.11, about 0.55.
juce::Colour ramp (const Stop* stops, int count, float x) noexcept
{
    if (x <= stops[0].at)
        return stops[0].colour;
    for (int i = 1; i < count; ++i)
        if (x <= stops[i].at || i == count - 1)
        {
            const float t = std::clamp ((x - stops[i - 1].at) / (stops[i].at - stops[i - 1].at), 0.0f, 1.0f);
            return stops[i - 1].colour.interpolatedWith (stops[i].colour, t);
        }
    return stops[count - 1].colour;
}
} // namespace

float oscillatorAudibility (int route, bool splitMode, int routing, bool strictSerial, float o1, float o2) noexcept
{
    route = std::clamp (route, 0, 3);
    if (route == 3)
        return 1.0f;
    float m;
    if (splitMode)
        m = route == 1 ? o2 : o1; // "Both" counts as Filter 1 when the sources are split
    else
    {
        routing = std::clamp (routing, 0, 2);
        m = route == 0 ? o1 : route == 1 ? o2 : (o1 + o2) * 0.5f;
        if (routing != 0)
        {
            // In series, what enters the first filter also passes the second. "Both" averages the
            // filtered and the direct way into the second: route 2, routing 1, o1 = 0.5 and o2 =
            // 0.8 give 0.75 * 0.8 = 0.6, returned as 0.768.
            if (strictSerial)
                m = o1 * o2;
            else if (routing == 1)
                m = route == 0 ? o1 * o2 : route == 2 ? (o1 + 1.0f) * 0.5f * o2 : o2;
            else
                m = route == 1 ? o1 * o2 : route == 2 ? (o2 + 1.0f) * 0.5f * o1 : o1;
        }
    }
    return 0.42f + 0.58f * m;
}

juce::Colour surfaceColour (float x, const ThemePalette& palette, bool dreamRamp) noexcept
{
    if (dreamRamp)
    {
        static const Stop dream[] { { 0.0f, juce::Colour (0xff25d2c6) },  { 0.24f, juce::Colour (0xff27dceb) },
                                    { 0.43f, juce::Colour (0xff34d7f7) }, { 0.59f, juce::Colour (0xff3c9df7) },
                                    { 0.70f, juce::Colour (0xffbd7df0) }, { 0.80f, juce::Colour (0xfff092c9) },
                                    { 0.90f, juce::Colour (0xffffb18a) }, { 1.0f, juce::Colour (0xffffbc76) } };
        return ramp (dream, 8, x);
    }
    // The scene points' colours, A's held over the first quarter.
    const Stop theme[] { { 0.0f, palette.accent0 }, { 0.27f, palette.accent0 }, { 0.49f, palette.accent4 },
                         { 0.72f, palette.accent1 }, { 1.0f, palette.accent2 } };
    return ramp (theme, 5, x);
}

juce::ColourGradient makeMeshRowGradient (float alpha, float width, const ThemePalette& palette, bool dreamRamp)
{
    const auto colour = [&] (float x) { return surfaceColour (x, palette, dreamRamp).withAlpha (alpha); };
    // Stop positions count along the gradient line, not the surface: 0.27 lands at 0.08 + 0.27 *
    // 0.84, about 31 % of the width.
    juce::ColourGradient gradient (colour (0.0f), 0.08f * width, 0.0f, colour (1.0f), 0.92f * width, 0.0f, false);
    for (float stop : { 0.27f, 0.49f, 0.72f })
        gradient.addColour (stop, colour (stop));
    return gradient;
}

juce::Colour dreamColour (float x, float depth, const ThemePalette& palette, bool themeZero, bool dreamRamp) noexcept
{
    const auto base = surfaceColour (x, palette, dreamRamp);
    if (! themeZero || x <= 0.52f)
        return base;
    // The violet share grows with x and depth: at x = 0.6 it is 0.6 * depth, and from about x =
    // 0.69 it stays at 0.95 * depth.
    return base.interpolatedWith (juce::Colour (147, 99, 228), depth * std::clamp (4.0f * (x - 0.45f), 0.0f, 0.95f));
}

juce::ColourGradient makeDreamGradient (float depth, float alpha, float brightness, float width, const ThemePalette& palette, bool themeZero,
                                    bool dreamRamp)
{
    const auto colour = [&] (float x, float a) {
        return dreamColour (x, depth, palette, themeZero, dreamRamp).interpolatedWith (juce::Colours::white, brightness).withAlpha (a);
    };
    const float a = std::clamp (alpha, 0.0f, 1.0f);
    // The width is kept at 1 or more so that the gradient's two end points never coincide.
    juce::ColourGradient gradient (colour (0.0f, 0.05f * a), 0.0f, 0.0f, colour (1.0f, 0.05f * a), std::max (width, 1.0f), 0.0f, false);
    gradient.addColour (0.075, colour (0.075f, 0.5f * a));
    for (float stop : { 0.24f, 0.43f, 0.59f, 0.7f, 0.8f, 0.9f })
        gradient.addColour (stop, colour (stop, a));
    gradient.addColour (0.93, colour (0.93f, 0.3f * a));
    return gradient;
}

float getLevelPulse (int visualQuality, float animationClock, float voiceLevel) noexcept
{
    return visualQuality <= 0 ? 0.0f : std::sin (3.0f * animationClock) * voiceLevel;
}

int dreamRowCount (int visualQuality) noexcept
{
    if (visualQuality == 1)
        return 28;
    return visualQuality >= 3 ? 44 : 64;
}

std::vector<float> buildDreamTerrain (int rows)
{
    // Two rows at least, or the division by rows - 1 below would be by zero; the result then holds
    // 480 heights even for a smaller request.
    rows = std::max (rows, 2);
    constexpr int columns = 240;
    std::vector<float> heights ((size_t) rows * columns);
    for (int g = 0; g < rows; ++g)
    {
        const float h = (float) g / (float) (rows - 1);
        for (int k = 0; k < columns; ++k)
        {
            const float m = (float) k / (float) (columns - 1);
            // In float, pi lies slightly above the true value, so the sine at m = 1 comes out just
            // below zero, and pow with a fractional exponent would turn that into NaN.
            const float b = std::max (std::sin (pi * m), 0.0f);
            const float w = std::pow (b, 0.65f);
            float sum = 0.0f;
            for (int l = 0; l < 6; ++l)
            {
                const float o = (float) l / 5.0f;
                // Distance from the ridge's centre line in ridge widths. Centres are 0.2 apart, so
                // on one ridge a neighbour of width 0.082 weighs about exp (-5.9), under 0.3 %;
                // the small sideways wobble vanishes at the first and last ridge.
                const float e = (h - (0.016f * std::sin (2.0f * pi * (o + 2.0f * m)) * std::sin (pi * o) + o)) / (l == 0 ? 0.06f : 0.082f);
                const float v = surfaceRidgeProfile (m, l) + 0.36f * o * w + 0.085f * m;
                sum += std::max (v, 0.0f) * std::exp (-e * e);
            }
            // Takes off at the row's own depth the lift that v added at the ridge's depth, so the
            // two nearly cancel on a crest. The ripple fades to nothing at all four edges. Heights
            // are not clamped and may be negative.
            heights[(size_t) g * columns + (size_t) k]
                = sum - (0.36f * w * h + 0.085f * m)
                  + (0.009f * std::sin (2.0f * pi * (10.7f * m + 3.3f * h)) + 0.02f * std::sin (2.0f * pi * (4.8f * m - 2.4f * h)))
                        * std::sin (pi * h) * b;
        }
    }
    return heights;
}
} // namespace kvane::ui

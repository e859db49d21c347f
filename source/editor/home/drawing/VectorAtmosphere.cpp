/*
 * Turns clock, energy, level and quality into the counts, points, angles and opacities of the
 * atmospheres. The functions keep no state: motion comes only from the clock passed in, so the
 * same arguments give the same shapes.
 */
#include "editor/home/drawing/VectorAtmosphere.h"

#include <algorithm>
#include <cmath>

namespace kvane::home
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
}

bool atmosphereActive (int mask, int bit, int visualQuality) noexcept
{
    return visualQuality > 0 && (mask & bit) != 0;
}

int plasmaTendrilCount (int visualQuality, bool plasmaOn, float energy) noexcept
{
    // The negated comparison also turns away an energy that is not a number.
    if (visualQuality <= 0 || ! plasmaOn || ! (energy >= 0.01f))
        return 0;
    return visualQuality == 1 ? 3 : 7;
}

std::array<juce::Point<float>, 8> plasmaTendril (int i, float clock, float energy, juce::Point<float> p) noexcept
{
    const float k = 7.0f * clock;
    const float a = 5.37f * (float) i;
    const float q = a + 0.17f * std::sin (a + k);
    // d points outwards along the tendril's angle and s is d turned by a quarter, so r moves a
    // point away from p and w moves it sideways.
    const juce::Point<float> d { std::cos (q), std::sin (q) }, s { -std::sin (q), std::cos (q) };
    const float g = std::sin (0.6f * k + a);
    std::array<juce::Point<float>, 8> points;
    points[0] = p + d * 10.0f;
    for (int j = 1; j <= 7; ++j)
    {
        // The reach swings between 22 and 45 px times the energy, on top of the 10 px start: at
        // energy 1 and g = 1 the last point lies 55 px from p.
        const float r = ((0.5f * g + 0.5f) * 23.0f + 22.0f) * energy * (float) j / 7.0f + 10.0f;
        // The second sine is widest around j = 3 and 4 and about 0 at j = 7, so the middle sways
        // while the tip stays on the axis.
        const float w = std::sin (2.0f * k + a + 2.4f * (float) j) * 6.0f * std::sin (pi * (float) j / 7.0f) * energy;
        points[(size_t) j] = p + d * r + s * w;
    }
    return points;
}

std::array<HaloArc, 3> haloArcs (int corner, float clock) noexcept
{
    corner = std::clamp (corner, 0, 3);
    const float turn = corner == 1 || corner == 3 ? -0.8f : 1.0f;
    std::array<HaloArc, 3> arcs;
    for (int j = 0; j < 3; ++j)
    {
        auto& arc = arcs[(size_t) j];
        // Starts 2.15 rad apart leave gaps between arcs 0.62 rad long.
        arc.start = turn * clock + 1.7f * (float) corner + 2.15f * (float) j;
        arc.brightness = 0.42f + 0.3f * std::sin (0.6f * arc.start + (float) j);
    }
    return arcs;
}

float haloGlowAlpha (float level) noexcept
{
    return std::clamp (0.22f + 0.1f * level, 0.0f, 1.0f);
}

bool meshMistRow (int row, int visualQuality) noexcept
{
    return row % (visualQuality >= 2 ? 2 : 4) == 0;
}

bool meshWispRow (int row, int visualQuality) noexcept
{
    // From quality 2 wisps rise from every sixth row, below that from every twelfth.
    return meshMistRow (row, visualQuality) && row % 3 == 0;
}

std::array<juce::Point<float>, 4> meshWisp (juce::Point<float> from) noexcept
{
    return { from, from + juce::Point<float> (-4.0f, -8.0f), from + juce::Point<float> (8.0f, -14.0f), from + juce::Point<float> (1.0f, -24.0f) };
}

juce::Point<int> mistCanvasSize (int plotWidth, int plotHeight, bool mist) noexcept
{
    if (! mist)
        return { 2, 2 };
    const int w = plotWidth / 4, h = plotHeight / 4;
    return { w <= 2 ? 2 : w, h <= 2 ? 2 : h };
}

float mistOpacity (bool durovUver, float level) noexcept
{
    level = std::clamp (level, 0.0f, 1.0f);
    return durovUver ? 0.75f + 0.2f * level : 0.45f + 0.15f * level;
}

int surfaceLayerKey (float mistOpacity, float brightening) noexcept
{
    // A step runs from 0 to 64, which is 65 values, so the factor 65 keeps the pairs apart: 0.5
    // and 0.25 give 65 * 32 + 16 = 2096.
    const auto step = [] (float opacity) { return (int) std::lround (64.0f * std::clamp (opacity, 0.0f, 1.0f)); };
    return 65 * step (mistOpacity) + step (brightening);
}
} // namespace kvane::home

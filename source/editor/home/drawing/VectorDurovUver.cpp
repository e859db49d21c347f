/*
 * Turns oscillator spectra and a grid of ridge heights into the plot points of one terrain row.
 * The profile tables are filled first; for each point durovRow then blends them, and the result
 * both shifts the column where the terrain is read and adds to the height found there. No state is
 * kept between calls.
 */
#include "editor/home/drawing/VectorDurovUver.h"

#include "ui/HomeDrawing.h"

#include <algorithm>
#include <cmath>

namespace kvane::home
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi;

float terrainAt (const float* row, float column) noexcept
{
    // Stopping at 238 keeps row[i + 1] inside the row: column 239 gives i = 238 and t = 1, the
    // last height.
    const int i = std::clamp ((int) column, 0, durovColumns - 2);
    const float t = std::clamp (column - (float) i, 0.0f, 1.0f);
    return row[i] + (row[i + 1] - row[i]) * t;
}
} // namespace

DurovTable durovProfileTable (const kvane::ui::OscillatorSpectrum& spectrum)
{
    DurovTable table {};
    if (spectrum.gain <= 0.0f)
        return table;
    for (int l = 0; l < durovTableSize; ++l)
        table[(size_t) l] = std::clamp (kvane::ui::evaluateOscillatorSpectrum (spectrum, (float) l / 512.0f) * spectrum.gain, -1.0f, 1.0f);
    return table;
}

float durovProfileBlend (const DurovProfiles& p, float x, float F, float f) noexcept
{
    const auto at = [&] (int n) { return kvane::ui::wrappedTableSample (p.tables[(size_t) n].data(), x); };
    return ((1.0f - F) * at (0) + F * at (1)) * (1.0f - f) + ((1.0f - F) * at (2) + F * at (3)) * f;
}

float durovRmsBlend (const DurovProfiles& p, float F, float f) noexcept
{
    return ((1.0f - F) * p.rms[0] + F * p.rms[1]) * (1.0f - f) + ((1.0f - F) * p.rms[2] + F * p.rms[3]) * f;
}

// Each bend starts with slope 1, as tanh does at 0, so it joins the straight part without a kink.
// The limits approached are -0.415 and 0.415.
float durovSoftLimit (float n) noexcept
{
    if (n < -0.38f)
        return -0.38f - 0.035f * std::tanh ((-n - 0.38f) / 0.035f);
    if (n > 0.34f)
        return 0.34f + 0.075f * std::tanh ((n - 0.34f) / 0.075f);
    return n;
}

float durovRowStrength (float f) noexcept
{
    // Midway between two major lines, at f = 0.1, e is about 2.27 in size and the strength about
    // 0.006.
    const float e = (5.0f * f - std::round (5.0f * f)) / 0.22f;
    return std::exp (-e * e);
}

int durovMajorLine (int row, int rows) noexcept
{
    rows = std::max (rows, 2);
    const float f = (float) row / (float) (rows - 1);
    const float nearest = std::round (5.0f * f);
    return std::abs (f - nearest / 5.0f) < 0.51f / (float) (rows - 1) ? (int) nearest : -1;
}

int durovMeshStep (int visualQuality) noexcept
{
    if (visualQuality == 1)
        return 12;
    return visualQuality >= 3 ? 4 : 2;
}

std::array<juce::Point<float>, durovColumns> durovRow (int u, int rows, const std::vector<float>& terrain, const DurovProfiles& profiles,
                                                       float d, float W, float H)
{
    std::array<juce::Point<float>, durovColumns> points {};
    rows = std::max (rows, 2);
    u = std::clamp (u, 0, rows - 1);
    if (terrain.size() < (size_t) rows * durovColumns)
        return points;
    const float* heights = terrain.data() + (size_t) u * durovColumns;
    const float f = (float) u / (float) (rows - 1);
    const float S = durovRowStrength (f), C = std::sin (pi * f), U = 0.11f * C + 0.07f;
    for (int k = 0; k < durovColumns; ++k)
    {
        // G falls to zero at both ends of the row, so the shifts and waves it multiplies leave the
        // ends in place.
        const float F = (float) k / 239.0f, G = std::sin (pi * F);
        const float q = 1.4f * F + 0.2f * f;
        const float o = durovProfileBlend (profiles, q, F, f);
        const float r = durovRmsBlend (profiles, F, f);
        const float L = std::clamp ((float) k + 239.0f * G * (0.012f * d + 0.045f * o), 0.0f, 239.0f);
        const float N = durovSoftLimit (terrainAt (heights, L) + G * (U * o + 0.012f * r + 0.025f * d * std::sin (twoPi * (1.5f * F + f))));
        const int c = std::min ((int) L, 238);
        // The slope per row width: the difference across two columns times 239 / 2. At column 0
        // the height itself stands in for the missing left neighbour.
        const float z = 119.5f * (heights[c + 1] - heights[(int) L == 0 ? 0 : c - 1]);
        const float x = W
                        * (0.065f - 0.04f * f + (0.87f + 0.08f * f) * F + 0.024f * G * C * std::sin (twoPi * (0.9f * F + 0.6f * f))
                           - 0.05f * G * (1.0f - S) * (0.3f + 0.7f * C) * std::tanh (0.4f * z) + 0.0017f * G * std::sin (7.13f * (float) k + 17.0f * f));
        // Screen y grows downwards, so heights are subtracted; the soft limits keep y between 0.1
        // H and 0.93 H.
        points[(size_t) k] = { x, H * (0.515f - N) };
    }
    return points;
}
} // namespace kvane::home

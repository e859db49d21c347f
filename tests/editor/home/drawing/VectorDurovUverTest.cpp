// The Durov Uver terrain as numbers: profiles from the oscillators' spectra,
// the soft height limits, the major lines and the rows' points.

#include "editor/home/drawing/VectorDurovUver.h"

#include "ui/HomeVectorValues.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kvane::home;

// Waves are given as functions of phase in cycles: p from 0 to 1 is one period, so the sine below
// multiplies by two pi and the square switches sign at 0.5.
kvane::ui::OscillatorSpectrum spectrumOf (std::function<float (float)> wave)
{
    return kvane::ui::analyseOscillatorSpectrum (wave, {}, 0.0f);
}

TEST (VectorDurovUver, ProfilesPeakAt085AndSilenceIsFlat)
{
    const auto sine = durovProfileTable (spectrumOf ([] (float p) { return std::sin (juce::MathConstants<float>::twoPi * p); }));
    float peak = 0.0f;
    for (float v : sine)
        peak = std::max (peak, std::abs (v));
    EXPECT_NEAR (peak, 0.85f, 2.0e-3f);
    // The crest at index 128 fixes the table's layout: a quarter cycle is 128 entries, so a whole
    // cycle takes 512.
    EXPECT_NEAR (sine[128], 0.85f, 2.0e-3f) << "a sine's quarter cycle is its crest";
    EXPECT_NEAR (sine[0], 0.0f, 1.0e-3f);

    // Silence has no peak to scale to 0.85. The exact comparison also fails on NaN, which a
    // division by that zero peak would leave in the table.
    const auto silent = durovProfileTable (spectrumOf ([] (float) { return 0.0f; }));
    for (float v : silent)
        EXPECT_EQ (v, 0.0f);
    // A loud square is clamped inside -1..1.
    const auto square = durovProfileTable (spectrumOf ([] (float p) { return p < 0.5f ? 1.0f : -1.0f; }));
    for (float v : square)
        EXPECT_LE (std::abs (v), 1.0f);
}

TEST (VectorDurovUver, SoftLimitsBendTheExtremes)
{
    struct Case
    {
        float in, out, tolerance;
    };
    // Between -0.38 and 0.34 a height must pass through exactly, hence the zero tolerances. Beyond
    // that a tanh bends it: 0.415 lies 0.075 above the limit, so it becomes 0.34 + 0.075 * tanh
    // (1), about 0.397, while 5.0 has all but reached the ceiling of 0.415.
    const Case cases[] {
        { 0.0f, 0.0f, 0.0f },      { 0.34f, 0.34f, 0.0f },  { -0.38f, -0.38f, 0.0f }, { 0.2f, 0.2f, 0.0f },
        { 5.0f, 0.415f, 1.0e-5f }, // approaches 0.34 + 0.075
        { -5.0f, -0.415f, 1.0e-5f }, // approaches -0.38 - 0.035
        { 0.415f, 0.34f + 0.075f * std::tanh (1.0f), 1.0e-6f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (durovSoftLimit (c.in), c.out, c.tolerance) << c.in;
}

TEST (VectorDurovUver, EveryMajorLineHasItsRowAtEveryQuality)
{
    for (int rows : { 28, 44, 64 })
    {
        std::array<int, 6> found {};
        // Rows between major lines return -1, which must not reach the array as an index.
        for (int u = 0; u < rows; ++u)
            if (const int line = durovMajorLine (u, rows); line >= 0)
                ++found[(size_t) line];
        // At least one row is required, not exactly one, so neighbouring rows may share a line but
        // no line may vanish when there are few rows.
        for (int line = 0; line < 6; ++line)
            EXPECT_GE (found[(size_t) line], 1) << rows << " rows, line " << line;
        EXPECT_EQ (durovMajorLine (0, rows), 0);
        EXPECT_EQ (durovMajorLine (rows - 1, rows), 5);
        EXPECT_EQ (durovMajorLine (rows / 10, rows), -1) << "between major lines";
    }
    EXPECT_FLOAT_EQ (durovRowStrength (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (durovRowStrength (0.6f), 1.0f);
    // The bell is centred on 0.6 with a width of 0.22: 0.1 gives exp (-5.17), about 0.006. The
    // full strength at 0.0 above is therefore a case of its own, not part of the bell.
    EXPECT_NEAR (durovRowStrength (0.1f), std::exp (-std::pow (0.5f / 0.22f, 2.0f)), 1.0e-6f);
    EXPECT_EQ (durovMeshStep (0), 2);
    EXPECT_EQ (durovMeshStep (1), 12);
    EXPECT_EQ (durovMeshStep (2), 2);
    EXPECT_EQ (durovMeshStep (4), 4);
}

TEST (VectorDurovUver, FlatProfilesLeaveTheTerrainAndTheSpanInPlace)
{
    const int rows = 28;
    const auto terrain = kvane::ui::buildDreamTerrain (rows);
    const DurovProfiles flat;
    const float W = 600.0f, H = 300.0f;
    // The back row (f = 0) is a major line: no lean, no sway; its ends span 0.065 W .. 0.935 W.
    const auto back = durovRow (0, rows, terrain, flat, 0.0f, W, H);
    EXPECT_NEAR (back.front().x, 0.065f * W, 1.0e-3f);
    EXPECT_NEAR (back.back().x, 0.935f * W, 1.0e-2f);
    // Row 0 comes first in the terrain, so k indexes it directly. Height zero lies at y = 300 *
    // 0.515 = 154.5, and positive heights are subtracted because y grows downwards.
    for (int k : { 0, 60, 120, 239 })
        EXPECT_NEAR (back[(size_t) k].y, H * (0.515f - durovSoftLimit (terrain[(size_t) k])), 1.0e-3f) << k;
    // The front row's ends: 0.025 W .. 0.975 W.
    const auto front = durovRow (rows - 1, rows, terrain, flat, 0.0f, W, H);
    EXPECT_NEAR (front.front().x, 0.025f * W, 1.0e-3f);
    EXPECT_NEAR (front.back().x, 0.975f * W, 1.0e-2f);
}

TEST (VectorDurovUver, ALoudProfileRaisesTheMiddleRows)
{
    const int rows = 44;
    const auto terrain = kvane::ui::buildDreamTerrain (rows);
    DurovProfiles raised;
    for (auto& table : raised.tables)
        table.fill (1.0f);
    const DurovProfiles flat;
    const int u = rows / 2;
    const auto a = durovRow (u, rows, terrain, flat, 0.0f, 400.0f, 200.0f), b = durovRow (u, rows, terrain, raised, 0.0f, 400.0f, 200.0f);
    EXPECT_LT (b[120].y, a[120].y) << "higher terrain is drawn higher up";
    EXPECT_NEAR (b[0].y, a[0].y, 1.0e-3f) << "the edges stay put (sin of the width is 0 there)";
}

TEST (VectorDurovUver, DreamGradientKeepsThemeColoursOutsideThemeZero)
{
    const auto palette = kvane::ui::themePalette (3);
    const auto g = kvane::ui::makeDreamGradient (1.0f, 1.0f, 0.0f, 100.0f, palette, false, false);
    // Stop 0.9 (index 7 of 0, 0.075, 0.24, ... 0.93, 1) is the theme ramp, untinted.
    EXPECT_EQ (g.getNumColours(), 10);
    EXPECT_EQ (g.getColour (7), kvane::ui::surfaceColour (0.9f, palette, false));
    EXPECT_NEAR (g.getColour (0).getFloatAlpha(), 0.05f, 0.01f);
    const auto tinted = kvane::ui::makeDreamGradient (1.0f, 1.0f, 0.0f, 100.0f, kvane::ui::themePalette (0), true, true);
    // The ramp compared here uses theme 0's own palette, so the difference comes from the tint and
    // not from a change of theme.
    EXPECT_NE (tinted.getColour (7), kvane::ui::surfaceColour (0.9f, kvane::ui::themePalette (0), true)) << "theme 0 tints the front toward violet";
    const auto bright = kvane::ui::makeDreamGradient (0.0f, 1.0f, 1.0f, 100.0f, palette, false, false);
    // The stop's own transparency is set aside, so only its colour is compared.
    EXPECT_EQ (bright.getColour (4).withAlpha (1.0f), juce::Colours::white);
}
} // namespace

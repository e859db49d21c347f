// HOME's oscillator audibility through the filter routings, the surface's
// colour ramps and the vector terrain.

#include "ui/HomeVectorValues.h"
#include "ui/OscillatorSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (HomeVectorValues, AudibilityFollowsTheFilterRouting)
{
    const float o1 = 0.5f, o2 = 0.2f;
    const struct
    {
        const char* what;
        int route;
        bool split;
        int routing;
        bool strict;
        float m;
    } cases[] = {
        { "direct", 3, false, 1, true, 1.0f },
        { "parallel F1", 0, false, 0, false, o1 },
        { "parallel F2", 1, false, 0, false, o2 },
        { "parallel both", 2, false, 0, false, (o1 + o2) / 2 },
        { "split both follows F1", 2, true, 1, true, o1 },
        { "split F2", 1, true, 0, false, o2 },
        { "strict serial", 1, false, 2, true, o1 * o2 },
        { "serial 1>2 from F1", 0, false, 1, false, o1 * o2 },
        { "serial 1>2 both", 2, false, 1, false, (o1 + 1) / 2 * o2 },
        { "serial 1>2 into F2", 1, false, 1, false, o2 },
        { "serial 2>1 from F2", 1, false, 2, false, o1 * o2 },
        { "serial 2>1 both", 2, false, 2, false, (o2 + 1) / 2 * o1 },
        { "serial 2>1 into F1", 0, false, 2, false, o1 },
        { "route clamped", 9, false, 0, false, 1.0f },
    };
    for (const auto& c : cases)
    {
        const float expected = c.m == 1.0f && c.route >= 3 ? 1.0f : 0.42f + 0.58f * c.m;
        EXPECT_FLOAT_EQ (kvane::ui::oscillatorAudibility (c.route, c.split, c.routing, c.strict, o1, o2), expected) << c.what;
    }
}

TEST (HomeVectorValues, SurfaceRampsAndTheDreamTint)
{
    // The default theme's ramp runs through the scene points' colours: the main
    // cyan, the blue, the violet and the amber.
    const auto spectral = kvane::ui::themePalette (0);
    const juce::Colour cyan (25, 232, 255), blue (69, 172, 255), violet (206, 96, 255), amber (255, 182, 71);
    EXPECT_EQ (kvane::ui::surfaceColour (-1.0f, spectral, false), cyan);
    EXPECT_EQ (kvane::ui::surfaceColour (0.27f, spectral, false), cyan);
    EXPECT_EQ (kvane::ui::surfaceColour (0.49f, spectral, false), blue);
    EXPECT_EQ (kvane::ui::surfaceColour (0.72f, spectral, false), violet);
    EXPECT_EQ (kvane::ui::surfaceColour (2.0f, spectral, false), amber);
    // Halfway lies between the blue and the violet, 1/23 of the way from the blue.
    EXPECT_EQ (kvane::ui::surfaceColour (0.5f, spectral, false), blue.interpolatedWith (violet, 1.0f / 23.0f));

    // The mesh rows' gradient spans the ramp from 8 % to 92 % of the width.
    const auto gradient = kvane::ui::makeMeshRowGradient (0.5f, 200.0f, spectral, false);
    EXPECT_EQ (gradient.point1, juce::Point<float> (16.0f, 0.0f));
    EXPECT_EQ (gradient.point2, juce::Point<float> (184.0f, 0.0f));
    ASSERT_EQ (gradient.getNumColours(), 5);
    EXPECT_EQ (gradient.getColour (0), cyan.withAlpha (0.5f));
    EXPECT_EQ (gradient.getColour (4), amber.withAlpha (0.5f));

    const auto palette = kvane::ui::themePalette (2);
    EXPECT_EQ (kvane::ui::surfaceColour (0.0f, palette, true), juce::Colour (0xff25d2c6));
    EXPECT_EQ (kvane::ui::surfaceColour (1.0f, palette, true), juce::Colour (0xffffbc76));

    // Theme 0 tints the right half of the front rows; other themes keep the ramp.
    const auto front = kvane::ui::dreamColour (0.9f, 1.0f, palette, true, true);
    EXPECT_NE (front, kvane::ui::surfaceColour (0.9f, palette, true));
    EXPECT_EQ (kvane::ui::dreamColour (0.9f, 1.0f, palette, false, false), kvane::ui::surfaceColour (0.9f, palette, false));
    EXPECT_EQ (kvane::ui::dreamColour (0.3f, 1.0f, palette, true, true), kvane::ui::surfaceColour (0.3f, palette, true));
    EXPECT_EQ (kvane::ui::dreamColour (0.9f, 0.0f, palette, true, true), kvane::ui::surfaceColour (0.9f, palette, true));

    EXPECT_EQ (kvane::ui::getLevelPulse (0, 1.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ (kvane::ui::getLevelPulse (2, 0.5f, 0.5f), std::sin (1.5f) * 0.5f);
}

TEST (HomeVectorValues, TerrainRowsByQualityAndRidgesAtTheMajorRows)
{
    EXPECT_EQ (kvane::ui::dreamRowCount (0), 64);
    EXPECT_EQ (kvane::ui::dreamRowCount (1), 28);
    EXPECT_EQ (kvane::ui::dreamRowCount (2), 64);
    EXPECT_EQ (kvane::ui::dreamRowCount (3), 44);
    EXPECT_EQ (kvane::ui::dreamRowCount (4), 44);

    const auto terrain = kvane::ui::buildDreamTerrain (28);
    ASSERT_EQ (terrain.size(), 28u * 240u);
    for (const float h : terrain)
        ASSERT_TRUE (std::isfinite (h));
    // The back row's left edge: every ridge there is below zero, so nothing rises.
    EXPECT_NEAR (terrain[0], 0.0f, 1e-6f);
    // The back row's middle carries the base ridge's peak region above the floor.
    EXPECT_GT (terrain[120], 0.1f);
}

// The VECTOR CORE's atmospheres: PLASMA tendrils, HALOS arcs and where the
// mesh's MIST falls, as numbers; and the cached mist picture that exists only
// while MIST is active.

#include "editor/home/drawing/VectorAtmosphere.h"

#include "../HomeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace kvane::home;

// The energy limit is inclusive: 0.01 still draws every tendril of its quality, while 0.009 draws
// none. Above the limit quality alone sets the number, 3 at quality 1 and 7 at qualities 2 and 4,
// and the switch turned off gives 0 even at full energy.
TEST (VectorAtmosphere, PlasmaTendrilsByQualityAndEnergy)
{
    struct Case
    {
        int quality;
        bool on;
        float energy;
        int tendrils;
    };
    const Case cases[] {
        { 0, true, 1.0f, 0 },   // visuals off
        { 1, true, 0.5f, 3 },   { 2, true, 0.5f, 7 }, { 4, true, 0.01f, 7 },
        { 3, true, 0.009f, 0 }, // below the least energy
        { 2, false, 1.0f, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (plasmaTendrilCount (c.quality, c.on, c.energy), c.tendrils) << c.quality << " " << c.on << " " << c.energy;
}

TEST (VectorAtmosphere, PlasmaTendrilReachesOutWithTheEnergy)
{
    // The centre has unequal x and y, so a tendril that mixed up the axes would miss the expected
    // points.
    const juce::Point<float> p { 100.0f, 50.0f };
    // Tendril 0 at clock 0 points right (angle 0) with g = 0: it reaches 11.5 + 22 + 10 px, unbent at its tip.
    const auto full = plasmaTendril (0, 0.0f, 1.0f, p);
    // Point 0 is the root, 10 px from the centre (100 + 10), and point 7 the tip (100 + 43.5).
    // Both keep y at 50 because angle 0 runs along the x axis.
    EXPECT_NEAR (full[0].x, 110.0f, 1.0e-4f);
    EXPECT_NEAR (full[0].y, 50.0f, 1.0e-4f);
    EXPECT_NEAR (full[7].x, 143.5f, 1.0e-3f);
    EXPECT_NEAR (full[7].y, 50.0f, 1.0e-3f);
    // Without energy every point sits 10 px out: nothing to see.
    for (int i : { 0, 3, 6 })
        for (const auto& q : plasmaTendril (i, 1.3f, 0.0f, p))
            EXPECT_NEAR (q.getDistanceFrom (p), 10.0f, 1.0e-3f) << "tendril " << i;
}

TEST (VectorAtmosphere, HaloArcsTurnAroundTheCorners)
{
    // The first argument is the corner, the second the clock. Comparing corner 0 at clocks 0 and 1
    // isolates the turning; corner 1 at clock 1 adds the offset of 1.7 per corner and the opposite
    // direction.
    const auto a0 = haloArcs (0, 0.0f), a1 = haloArcs (0, 1.0f), b1 = haloArcs (1, 1.0f);
    EXPECT_FLOAT_EQ (a0[0].start, 0.0f);
    EXPECT_FLOAT_EQ (a0[1].start, 2.15f);
    EXPECT_FLOAT_EQ (a0[2].start, 4.3f);
    EXPECT_FLOAT_EQ (a0[0].length, 0.62f);
    EXPECT_FLOAT_EQ (a0[0].brightness, 0.42f);
    // Brightness follows a sine of the arc's place: for arc 1 the sine's argument is 0.6 * 2.15 +
    // 1.0 = 2.29, giving about 0.42 + 0.3 * 0.752 = 0.646. Arc 0 at clock 0 has a sine of 0 and
    // keeps the bare 0.42.
    EXPECT_NEAR (a0[1].brightness, 0.42f + 0.3f * std::sin (0.6f * 2.15f + 1.0f), 1.0e-6f);
    EXPECT_FLOAT_EQ (a1[0].start, 1.0f) << "A turns forward with the clock";
    EXPECT_FLOAT_EQ (b1[0].start, 1.7f - 0.8f) << "B turns back, slower";
    // Corner 3 turns back at the same 0.8 as corner 1, from its own offset: 5.1 - 0.8 = 4.3.
    EXPECT_FLOAT_EQ (haloArcs (3, 1.0f)[0].start, 3.0f * 1.7f - 0.8f);
}

TEST (VectorAtmosphere, MistRowsWispsAndCanvas)
{
    // Row 6 shows the effect of quality: it carries neither mist nor wisp at quality 1 but both at
    // quality 2. In these cases a wisp row is also a mist row.
    struct Case
    {
        int row, quality;
        bool mist, wisp;
    };
    const Case cases[] {
        { 0, 1, true, true }, { 4, 1, true, false }, { 2, 1, false, false }, { 12, 1, true, true }, { 6, 1, false, false },
        { 2, 2, true, false }, { 6, 2, true, true }, { 3, 4, false, false }, { 30, 4, true, true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (meshMistRow (c.row, c.quality), c.mist) << c.row << " at " << c.quality;
        EXPECT_EQ (meshWispRow (c.row, c.quality), c.wisp) << c.row << " at " << c.quality;
    }
    // Point 3 of the wisp ends 1 px right of the mesh point and 24 px above it, as y grows
    // downwards.
    const auto wisp = meshWisp ({ 10.0f, 40.0f });
    EXPECT_EQ (wisp[3], juce::Point<float> (11.0f, 16.0f));
    // With mist the canvas is a quarter of the plot each way, 400 x 200 giving 100 x 50. Without
    // it the size stays at 2 x 2 whatever the plot measures.
    EXPECT_EQ (mistCanvasSize (400, 200, true), juce::Point<int> (100, 50));
    EXPECT_EQ (mistCanvasSize (8, 12, true), juce::Point<int> (2, 3));
    EXPECT_EQ (mistCanvasSize (400, 200, false), juce::Point<int> (2, 2));
    EXPECT_FLOAT_EQ (mistOpacity (false, 0.0f), 0.45f);
    EXPECT_FLOAT_EQ (mistOpacity (true, 1.0f), 0.95f);
}

TEST (VectorAtmosphere, SurfaceLayersAreComposedAgainOnlyForAWholeLevelStep)
{
    struct Case
    {
        // Two opacity pairs, A and B, and whether they must give one key. Keys are compared with
        // each other and not with fixed numbers, so the size of a step may change as long as 0.003
        // stays within one and 0.02 does not. Swapped pairs such as 0.5/0 and 0/0.5 catch a key
        // that merely adds the layers up.
        float mistA, brightA, mistB, brightB;
        bool same;
    };
    const Case cases[] {
        { 0.5f, 0.3f, 0.5f, 0.3f, true },      { 0.5f, 0.3f, 0.503f, 0.302f, true }, // a settled level jitters within a step
        { 0.5f, 0.3f, 0.5f, 0.32f, false },    { 0.5f, 0.3f, 0.52f, 0.3f, false },  // either layer moving a step
        { 0.5f, 0.0f, 0.0f, 0.5f, false },     { 1.0f, 0.0f, 0.0f, 1.0f, false },   // the two layers never share keys
        { -0.2f, 1.4f, 0.0f, 1.0f, true },                                           // opacities outside 0-1 are clamped
    };
    for (const auto& c : cases)
        EXPECT_EQ (surfaceLayerKey (c.mistA, c.brightA) == surfaceLayerKey (c.mistB, c.brightB), c.same)
            << c.mistA << "/" << c.brightA << " vs " << c.mistB << "/" << c.brightB;
}

// Paints the whole page, children included, into an image that is thrown away: the tests need only
// what painting leaves in the surface cache.
void paintHome (KorvaneDashboard& dashboard)
{
    juce::Image image (juce::Image::ARGB, dashboard.getWidth(), dashboard.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    dashboard.paintEntireComponent (g, false);
}

TEST (VectorAtmosphere, TheMistPictureExistsOnlyWhileMistIsActive)
{
    // MIST is the lowest bit of the atmosphere value: 7 and 1 have it, 6 does not. Quality 0
    // suppresses the picture even with the bit set, and Durov Uver makes no difference.
    struct Case
    {
        int atmosphere, quality;
        bool durov, mist;
    };
    const Case cases[] { { 7, 2, false, true }, { 7, 2, true, true }, { 6, 2, false, false }, { 7, 0, false, false }, { 1, 4, true, true } };
    for (const auto& c : cases)
    {
        // A new page for each case, so a picture cached for the case before cannot pass for this
        // one's.
        kvane::test::ShownHome home;
        home.p.processor.setUiVisualQuality (c.quality);
        home.p.processor.setUiVectorAtmosphere (c.atmosphere);
        if (c.durov)
            home.dashboard.switchDurovUver();
        paintHome (home.dashboard);
        const auto& cache = home.dashboard.getSurfaceCache();
        EXPECT_EQ (cache.mist.isValid(), c.mist) << c.atmosphere << " at " << c.quality;
        EXPECT_EQ (cache.inputs.mist, c.mist);
        if (c.mist)
        {
            EXPECT_EQ (cache.mist.getBounds(), cache.shown.getBounds()) << "the mist is brought to plot size once per render";
        }
    }
    // Switching MIST off renders again, without mist.
    kvane::test::ShownHome home;
    paintHome (home.dashboard);
    // The count is taken after the first paint, so the one further render belongs to the switch
    // and the paint that follows it.
    const int renders = home.dashboard.getSurfaceCache().renders;
    home.dashboard.toggleAtmosphere (0);
    paintHome (home.dashboard);
    EXPECT_EQ (home.dashboard.getSurfaceCache().renders, renders + 1);
    EXPECT_FALSE (home.dashboard.getSurfaceCache().mist.isValid());
}
} // namespace

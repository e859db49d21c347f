// The VECTOR CORE surface: the mesh rows as numbers, and the cached picture
// that is drawn again only when what it shows changes.

#include "editor/home/drawing/VectorSurfaceMesh.h"

#include "../HomeTestSupport.h"
#include "PictureDifference.h"
#include "ui/ComponentProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace kvane::home;

float wave (double phase) { return (float) std::sin (juce::MathConstants<double>::twoPi * phase) * 0.8f; }

TEST (VectorSurfaceMesh, FourIdenticalOscillatorsGiveTheSameRowShapeAtEveryDepth)
{
    const float W = 400.0f, H = 300.0f;
    const auto same = [] (int, double phase) { return wave (phase); };
    for (int row : { 0, 7, 16, 31 })
    {
        const float n = (float) row / 31.0f;
        const auto points = vectorMeshRow (row, W, H, same);
        for (int k = 0; k < vectorMeshPoints; ++k)
        {
            const float p = (float) k / 127.0f;
            // The wave at this depth, undone of its perspective: the same cycle everywhere.
            const float shape = (vectorMeshRowBase (row, H) - points[(size_t) k].y) / (0.17f * H * vectorMeshRowScale (row));
            EXPECT_NEAR (shape, wave (3.0 * p + 0.035 * n), 1.0e-4f) << "row " << row << " point " << k;
            EXPECT_NEAR (points[(size_t) k].x, W * (0.86f * p + 0.07f + 0.1f * (0.5f - n)), 1.0e-3f);
        }
    }
}

TEST (VectorSurfaceMesh, BackRowBlendsAToBAndFrontRowCToD)
{
    // Each oscillator a constant: the back row runs from A's level to B's, the front from C's to D's.
    const std::array<float, 4> level { 1.0f, -1.0f, 0.5f, 0.0f };
    const auto constant = [&] (int n, double) { return level[(size_t) n]; };
    const float H = 200.0f;
    const auto back = vectorMeshRow (0, 100.0f, H, constant), front = vectorMeshRow (31, 100.0f, H, constant);
    const auto shapeOf = [&] (int row, juce::Point<float> p) { return (vectorMeshRowBase (row, H) - p.y) / (0.17f * H * vectorMeshRowScale (row)); };
    EXPECT_NEAR (shapeOf (0, back.front()), 1.0f, 1.0e-5f);
    EXPECT_NEAR (shapeOf (0, back.back()), -1.0f, 1.0e-5f);
    EXPECT_NEAR (shapeOf (31, front.front()), 0.5f, 1.0e-5f);
    EXPECT_NEAR (shapeOf (31, front.back()), 0.0f, 1.0e-5f);
}

TEST (VectorSurfaceMesh, ChangesAreContentOrLevelAndThePictureScaleFollowsTheQuality)
{
    VectorSurfaceInputs cached;
    cached.imageWidth = 800;
    cached.imageHeight = 400;
    cached.wavetableIds = { "a", "b", "c", "d" };
    struct Case
    {
        const char* what;
        std::function<void (VectorSurfaceInputs&)> change;
        SurfaceChange expected;
    };
    const Case cases[] {
        { "nothing", [] (VectorSurfaceInputs&) {}, SurfaceChange::none },
        { "size", [] (VectorSurfaceInputs& i) { i.imageWidth = 801; }, SurfaceChange::content },
        { "Durov Uver", [] (VectorSurfaceInputs& i) { i.durovUver = true; }, SurfaceChange::content },
        { "mist", [] (VectorSurfaceInputs& i) { i.mist = true; }, SurfaceChange::content },
        { "sculpt mode", [] (VectorSurfaceInputs& i) { i.sculptMode = 2; }, SurfaceChange::content },
        { "sculpt amount set", [] (VectorSurfaceInputs& i) { i.sculptAmount = 30.0f; }, SurfaceChange::content },
        { "sculpt amount modulated (the Sculpt shown)", [] (VectorSurfaceInputs& i) { i.sculptDisplay[1] = 0.257f; }, SurfaceChange::level },
        { "position parameter", [] (VectorSurfaceInputs& i) { i.displayedPositions[2] = 0.5f; }, SurfaceChange::content },
        { "wavetable", [] (VectorSurfaceInputs& i) { i.wavetableIds[1] = "other"; }, SurfaceChange::content },
        { "playing position", [] (VectorSurfaceInputs& i) { i.effectivePositions[3] = 0.01f; }, SurfaceChange::level },
        { "playing position within 0.002", [] (VectorSurfaceInputs& i) { i.effectivePositions[3] = 0.0015f; }, SurfaceChange::none },
        { "vector moved, no sculpt", [] (VectorSurfaceInputs& i) { i.cornerWeights[1] = 0.9f; }, SurfaceChange::none },
        { "vector moved while sculpting", [] (VectorSurfaceInputs& i) { i.cornerWeights[3] = 0.9f; i.sculptDisplay[0] = 0.5f; }, SurfaceChange::level },
        { "level pulse without Durov Uver", [] (VectorSurfaceInputs& i) { i.levelPulse = 0.5f; }, SurfaceChange::none },
    };
    for (const auto& c : cases)
    {
        auto now = cached;
        c.change (now);
        EXPECT_EQ (surfaceChange (cached, now), c.expected) << c.what;
    }

    EXPECT_EQ (surfaceImageScale (false, 0), 1) << "visuals off draw the cheapest picture";
    EXPECT_EQ (surfaceImageScale (false, 2), 2);
    EXPECT_EQ (surfaceImageScale (true, 2), 1);
    EXPECT_EQ (surfaceImageScale (false, 4), 1);
}

juce::Image paintHome (KorvaneDashboard& dashboard)
{
    juce::Image image (juce::Image::ARGB, dashboard.getWidth(), dashboard.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    dashboard.paintEntireComponent (g, false);
    return image;
}

TEST (VectorSurfaceCache, TheSurfaceIsRenderedOnlyWhenItsInputsChange)
{
    for (int quality : { 0, 2 })
    {
        kvane::test::ShownHome home;
        home.p.processor.setUiVisualQuality (quality);
        paintHome (home.dashboard);
        const auto& cache = home.dashboard.getSurfaceCache();
        ASSERT_EQ (cache.renders, 1) << "quality " << quality;
        const int scale = quality == 0 ? 1 : 2;
        const auto v = home.dashboard.getLayout().vectorCoreCard();
        EXPECT_EQ (cache.surfaceImage.getWidth(), scale * (v.getWidth() - 48));
        EXPECT_EQ (cache.surfaceImage.getHeight(), scale * (v.getHeight() - 182));

        for (int frame = 0; frame < 5; ++frame)
            paintHome (home.dashboard);
        EXPECT_EQ (cache.renders, 1) << "unchanged frames draw the cached picture, quality " << quality;

        home.p.setPlain ("vectorX", 80.0f); // without Sculpt the mesh does not depend on the position
        paintHome (home.dashboard);
        EXPECT_EQ (cache.renders, 1);

        home.p.setPlain ("wavetablePosition", 60.0f);
        paintHome (home.dashboard);
        paintHome (home.dashboard);
        EXPECT_EQ (cache.renders, 2) << "a new position renders once, quality " << quality;

        home.dashboard.setTheme (3);
        paintHome (home.dashboard);
        EXPECT_EQ (cache.renders, 3) << "a new theme recolours the picture";
    }
}

// The position the editor publishes for the frame (after scenes, modulation
// and macros), as its refresh leaves it on the page.
void publishVectorPosition (KorvaneDashboard& dashboard, double x, double y)
{
    auto* frame = new juce::DynamicObject();
    frame->setProperty ("vectorX", x);
    frame->setProperty ("vectorY", y);
    dashboard.getProperties().set (kvane::ui::props::kvaneEffectiveFrame, juce::var (frame));
}

TEST (VectorSurfaceCache, ThePlotBodysPictureShowsWhatDrawingItDirectlyWouldAtEveryScale)
{
    // The first frame draws the plot's body directly; the frames after it,
    // with the level resting, copy the picture of it made at the second. At
    // every scale of the editor the copy is the body drawn directly: its grid
    // as sharp, its edges where they were. The kept pictures are made at the
    // screen's pixel scale.
    for (const float scale : { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f })
    {
        kvane::test::ShownHome home;
        auto& dashboard = home.dashboard;
        const auto paintAtScale = [&] {
            juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) dashboard.getWidth() * scale),
                               (int) std::ceil ((float) dashboard.getHeight() * scale), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            dashboard.paintEntireComponent (g, false);
            return image;
        };
        const auto direct = paintAtScale();
        paintAtScale();
        const auto copied = paintAtScale();
        const auto& cache = dashboard.getSurfaceCache();
        ASSERT_TRUE (std::any_of (cache.composed.begin(), cache.composed.end(), [] (const auto& body) { return body.image.isValid(); })) << scale;
        // The surface picture too is shown at the plot's size on the screen,
        // so the detail it was drawn with (twice the plot's here) is kept.
        const auto v = dashboard.getLayout().vectorCoreCard();
        EXPECT_EQ (cache.shown.getWidth(), juce::roundToInt ((float) (v.getWidth() - 48) * scale)) << scale;
        EXPECT_EQ (cache.shown.getHeight(), juce::roundToInt ((float) (v.getHeight() - 182) * scale)) << scale;
        // Within one level of a colour: the picture composes its layers
        // before they meet the card, which rounds once more where the plot's
        // edge falls between two screen pixels.
        EXPECT_LE (kvane::test::largestDifference (direct, copied), 1) << "at " << scale;
    }
}

TEST (VectorSurfaceCache, ASculptedSurfaceFollowsTheVectorPositionItIsDrawnAtWhateverMovesIt)
{
    // A macro routed to Vector X, or a scene, moves the position the sound
    // plays at while the parameter stays: the Sculpt preview weighs each
    // oscillator by its corner there, so once the position rests the picture
    // is the one a freshly opened page draws at it, in each surface style.
    struct Case
    {
        const char* what;
        bool durovUver;
        double x, y;
    };
    const Case cases[] {
        { "mesh, X moved", false, 95.0, 60.0 },
        { "mesh, Y moved", false, 35.0, 5.0 },
        { "Durov Uver, X and Y moved", true, 90.0, 20.0 },
        // Less than a step of a moving value: no picture while it moves, the exact one once it rests.
        { "mesh, X moved within a step", false, 35.1, 60.0 },
        { "Durov Uver, Y moved within a step", true, 35.0, 60.1 },
    };
    for (const auto& c : cases)
    {
        const auto open = [&c] (kvane::test::ShownHome& home) {
            home.p.setPlain ("vectorX", 35.0f);
            home.p.setPlain ("vectorY", 60.0f);
            home.p.setPlain ("vectorSculptMode", 3.0f);
            home.p.setPlain ("vectorSculptAmount", 90.0f);
            if (c.durovUver)
                home.dashboard.switchDurovUver();
        };
        kvane::test::ShownHome home;
        open (home);
        publishVectorPosition (home.dashboard, 35.0, 60.0);
        double now = 1000.0;
        const auto tick = [&] {
            home.dashboard.refreshTick (now += 33.0);
            paintHome (home.dashboard);
        };
        for (int i = 0; i < 10; ++i)
            tick();
        const auto& cache = home.dashboard.getSurfaceCache();
        const int before = cache.renders;
        for (int i = 0; i < 10; ++i)
            tick();
        ASSERT_EQ (cache.renders, before) << "the page rests before the move, " << c.what;

        publishVectorPosition (home.dashboard, c.x, c.y);
        // Pictures of a moving value are drawn in parts within a share of
        // real time: tick until one is done (bounded).
        for (int i = 0; i < 1500 && cache.renders == before; ++i)
            tick();
        EXPECT_GT (cache.renders, before) << c.what;

        // The picture itself: the sparks about the position play over it with the page's clock.
        kvane::test::ShownHome fresh;
        open (fresh);
        publishVectorPosition (fresh.dashboard, c.x, c.y);
        paintHome (fresh.dashboard);
        const auto& shown = cache.shown;
        const auto& opened = fresh.dashboard.getSurfaceCache().shown;
        ASSERT_EQ (shown.getBounds(), opened.getBounds()) << c.what;
        EXPECT_EQ (kvane::test::largestDifference (shown, opened), 0) << c.what;
    }
}
} // namespace

namespace
{
TEST (VectorSurfaceMesh, MotionPathShapesAboutTheBase)
{
    using kvane::home::vectorMotionPathPoint;
    struct Case
    {
        int shape, i;
        float x, y;
    };
    // Base (0.5, 0.5), depths 0.4 and 0.2: half of each either side.
    const Case cases[] {
        { 0, 0, 0.7f, 0.5f },  { 0, 40, 0.5f, 0.6f }, // circle: cos, sin
        { 1, 40, 0.7f, 0.5f }, { 1, 20, 0.5f + 0.2f * std::sin (juce::MathConstants<float>::pi / 4.0f), 0.6f }, // figure eight
        { 2, 0, 0.3f, 0.5f },  { 2, 80, 0.7f, 0.5f }, { 2, 40, 0.5f, 0.6f }, // diamond's triangle waves
        { 7, 0, 0.7f, 0.5f }, // beyond the shapes: the nearest (RANDOM draws a box, its point is the circle's)
    };
    for (const auto& c : cases)
    {
        const auto p = vectorMotionPathPoint (c.shape, c.i, 0.5f, 0.5f, 0.4f, 0.2f);
        EXPECT_NEAR (p.x, c.x, 1.0e-5f) << c.shape << "/" << c.i;
        EXPECT_NEAR (p.y, c.y, 1.0e-5f) << c.shape << "/" << c.i;
    }
    const auto edge = vectorMotionPathPoint (0, 0, 0.95f, 0.5f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ (edge.x, 1.0f) << "clamped to the field";
}
} // namespace

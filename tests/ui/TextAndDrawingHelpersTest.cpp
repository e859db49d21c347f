/*
 * Checks number formatting, fonts, filter resolution, layout arithmetic, painting and polyline
 * simplification against worked-out values or a reference drawing. The first half is mostly
 * tables: a local struct or pair holds input and expected output, and a loop streams a label that
 * names the failing row. The GlowTrace tests share two helpers: sampledCycle builds a densely
 * sampled wave as a path, and shapeOf turns a path into points and counts so that two paths can be
 * compared exactly. The last test compares pixels instead, painting one path with plain strokes
 * and again with the glow helpers.
 */
#include "ui/DrawingHelpers.h"
#include "ui/FilterType.h"
#include "ui/HomeDrawing.h"
#include "ui/LanguageTypography.h"
#include "ui/SimplifiedPolyline.h"
#include "ui/TextHelpers.h"

#include "LanguageTestSupport.h"
#include "PixelDifference.h"

#include <functional>
#include <utility>

namespace kvane::ui
{
namespace
{
TEST (TextHelpersTest, FormatNumber)
{
    struct Case
    {
        double value, step;
        const char* expected;
    };
    // The step sets how many decimals may appear, and trailing zeros are dropped: 2.5 at step 0.01
    // stays "2.5". Step 0 allows three decimals, so 1.23456 gives "1.235", while a step of 1e-7 is
    // held to six. A value that rounds to zero loses its minus sign, as -0.4 at step 1 does. The
    // step does not snap the value: 12.26 at step 0.25 is still "12.26".
    const Case cases[] = {
        { 2.5, 0.01, "2.5" },     { 3.0, 1.0, "3" },          { -0.0001, 0.1, "0" },     { 1.23456, 0.0, "1.235" },
        { 1.5, 0.0, "1.5" },      { 2.0, -1.0, "2" },         { 0.1234567, 1e-7, "0.123457" },
        { 12.0, 0.25, "12" },     { 12.26, 0.25, "12.26" },   { -3.5, 0.5, "-3.5" },    { 440.0, 10.0, "440" },
        { -0.4, 1.0, "0" },       { 1000.0, 0.001, "1000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatNumber (c.value, c.step), juce::String (c.expected)) << c.value << " step " << c.step;
}

TEST (TextHelpersTest, RoleFontHeights)
{
    // Roles outside 0 to 8 fall back to 12 px instead of failing; 42 and -1 probe both sides of
    // the range.
    const std::pair<int, float> cases[] = { { 0, 9.0f },  { 1, 11.0f }, { 2, 11.0f }, { 3, 12.0f },
                                            { 4, 12.0f }, { 5, 13.0f }, { 6, 15.0f }, { 7, 16.0f },
                                            { 8, 19.0f }, { 42, 12.0f }, { -1, 12.0f } };
    for (const auto& [role, height] : cases)
    {
        EXPECT_FLOAT_EQ (roleFont (role, false).getHeight(), height) << role;
        EXPECT_FALSE (roleFont (role, false).isBold());
    }
    EXPECT_TRUE (roleFont (5, true).isBold());
}

TEST (FilterTypeTest, ResolvesTypeAndResponse)
{
    struct Case
    {
        // With modelV2 at 0 the result follows model and mode; above 0 it follows modelV2 and
        // responseV2.
        int model, mode, modelV2, responseV2;
        bool steep;
        // The expected type is compared with the result's family, and code with its menuItemId.
        int type, response;
        bool legacy, steepOut;
        int code;
    };
    // Legacy rows have code = clamped model + 1, so model 9 becomes 3 and gives 4; the others have
    // 100 + clamped modelV2, so 9 becomes 5 and gives 105. A response the type cannot play falls
    // back to that type's default. The steep flag does not decide the legacy rows: the first is
    // steep although it passes false, the second is not although it passes true.
    const Case cases[] = {
        { 1, 2, 0, 5, false, 1, 2, true, true, 2 },    // legacy ladder is steep
        { 0, 3, 0, 0, true, 0, 3, true, false, 1 },
        { 9, -4, 0, 0, false, 3, 0, true, false, 4 },  // clamped
        { 0, 0, 2, 5, true, 1, 0, false, true, 102 },  // ladder cannot play a notch: default response
        { 0, 0, 2, 9, false, 1, 3, false, false, 102 },// bypass is open to every type
        { 0, 0, 1, 3, false, 0, 2, false, false, 101 },
        { 0, 0, 1, 4, false, 0, 4, false, false, 101 },
        { 0, 0, 3, 4, false, 4, 4, false, false, 103 },
        { 0, 0, 3, 5, false, 4, 0, false, false, 103 },
        { 0, 0, 4, 0, false, 5, 6, false, false, 104 }, // formant default: vowel morph
        { 0, 0, 4, 1, false, 5, 6, false, false, 104 },
        { 0, 0, 5, 0, false, 3, 7, false, false, 105 }, // comb default: comb +
        { 0, 0, 5, 8, false, 3, 8, false, false, 105 },
        { 0, 0, 5, 2, false, 3, 7, false, false, 105 },
        { 0, 0, 9, 99, false, 3, 3, false, false, 105 },
    };
    for (const auto& c : cases)
    {
        const auto r = resolveFilterType (c.model, c.mode, c.modelV2, c.responseV2, c.steep);
        const auto label = juce::String (c.model) + "/" + juce::String (c.mode) + "/" + juce::String (c.modelV2) + "/"
                         + juce::String (c.responseV2);
        EXPECT_EQ (r.family, c.type) << label;
        EXPECT_EQ (r.response, c.response) << label;
        EXPECT_EQ (r.legacyModel, c.legacy) << label;
        EXPECT_EQ (r.steepSlope, c.steepOut) << label;
        EXPECT_EQ (r.menuItemId, c.code) << label;
    }
}

TEST (DrawingHelpersTest, SectionMarkerMovesDetailBesideFromFiveHundredPixels)
{
    const auto narrow = sectionMarkerLayout ({ 10.0f, 20.0f, 499.0f, 200.0f }, true);
    EXPECT_FALSE (narrow.detailBeside);
    EXPECT_EQ (narrow.caption, juce::Rectangle<int> (41, 22, 453, 17));
    EXPECT_EQ (narrow.detail, juce::Rectangle<int> (41, 38, 453, 11));

    // One pixel more switches to side by side. The caption ends at 41 + 227 = 268, the detail
    // starts 5 px later at 273 and ends at 498, 12 px before the area's right edge at 510.
    const auto wide = sectionMarkerLayout ({ 10.0f, 20.0f, 500.0f, 200.0f }, true);
    EXPECT_TRUE (wide.detailBeside);
    EXPECT_EQ (wide.detail, juce::Rectangle<int> (273, 21, 225, 31));
    EXPECT_EQ (wide.caption, juce::Rectangle<int> (41, 21, 227, 31));

    const auto plain = sectionMarkerLayout ({ 0.0f, 0.0f, 100.0f, 40.0f }, false);
    // The caption keeps to its area, however narrow: a header's button that
    // ends the area is never drawn over.
    EXPECT_EQ (plain.caption, juce::Rectangle<int> (31, 1, 54, 31));
    EXPECT_EQ (sectionMarkerLayout ({ 0.0f, 0.0f, 126.0f, 40.0f }, false).caption, juce::Rectangle<int> (31, 1, 80, 31));
    // 30 - 46 would be negative, so the width must stop at 0 rather than give an inverted
    // rectangle.
    EXPECT_EQ (sectionMarkerLayout ({ 0.0f, 0.0f, 30.0f, 40.0f }, false).caption.getWidth(), 0);
    EXPECT_TRUE (plain.detail.isEmpty());

    // The detail stops growing at 360 px; at the 225 / 500 share of the wide case it would be 540.
    EXPECT_EQ (sectionMarkerLayout ({ 0.0f, 0.0f, 1200.0f, 40.0f }, true).detail.getWidth(), 360);
}

TEST (DrawingHelpersTest, PageTitleBoxWidth)
{
    // The result is the width less 60 but at least 228. The two meet at 288, hence the probes at
    // 288 and 289.
    const std::pair<int, int> cases[] = { { 100, 228 }, { 288, 228 }, { 289, 229 }, { 1050, 990 } };
    for (const auto& [width, expected] : cases)
        EXPECT_EQ (pageTitleTextWidth (width), expected) << width;
}

TEST (DrawingHelpersTest, PageAccentFollowsTheTitle)
{
    const auto p = themePalette (0);
    // Matching ignores case and needs no exact title: "mseg mod" gets the accent of MSEG, not the
    // one of MODULATION.
    const std::pair<const char*, juce::Colour> cases[] = {
        { "CHARACTER", p.accent3 }, { "ARP / SEQ", p.accent3 }, { "MSEG", p.accent6 },   { "MODULATION", p.accent1 },
        { "Macro", p.accent5 },     { "SYNTH", p.accent0 },     { "mseg mod", p.accent6 },
    };
    for (const auto& [title, colour] : cases)
        EXPECT_EQ (pageAccentColour (p, title), colour) << title;
}

TEST (DrawingHelpersTest, HelpersPaintIntoAnImage)
{
    test::LanguageStateGuard guard;
    const auto p = themePalette (5);
    // The image starts fully transparent, so an alpha of 255 below can only come from the helpers.
    juce::Image image (juce::Image::ARGB, 1600, 120, true);
    {
        // The block destroys the Graphics before any pixel is read, so that all drawing has
        // reached the image.
        juce::Graphics g (image);
        drawPageBackdrop (g, image.getBounds(), p, p.accent0);
        drawBrandHeader (g, image.getBounds(), p, "MODULATION", "Sources and routes", false);
        drawPanelSurface (g, { 40.0f, 70.0f, 300.0f, 45.0f }, p, p.accent2, true, true);
        drawSectionMarker (g, { 40.0f, 70.0f, 300.0f, 45.0f }, p, p.accent2, "FILTER", "Cutoff and drive", true);
        drawFocusGlow (g, { 400.0f, 80.0f, 40.0f, 20.0f }, p, 4.0f);
    }
    EXPECT_EQ (image.getPixelAt (5, 100).getAlpha(), 255);                 // the backdrop covers everything
    EXPECT_EQ (image.getPixelAt (25, 20).getAlpha(), 255);                 // accent tick
    EXPECT_NE (image.getPixelAt (25, 20), p.windowBackground);
    // The glow's rectangle starts at y = 80: row 79 lies just outside its top edge, while row 75
    // is 5 px away, past the 1 px neighbourhood where the ring is strongest.
    EXPECT_NE (image.getPixelAt (400 + 20, 79), image.getPixelAt (400 + 20, 75)); // focus ring
}

TEST (DrawingHelpersTest, ArabicLabelsAreMirroredOnlyInTheArabicInterface)
{
    test::LanguageStateGuard guard;
    const auto arabic = juce::String::fromUTF8 ("مرشح");
    // The language is global state that justificationForText reads, so this call changes the
    // answers below for the same arguments. Mirroring needs both an Arabic text and the Arabic
    // interface; centred text has no side to swap.
    ASSERT_TRUE (setInterfaceLanguage ("ar", false));
    EXPECT_EQ (justificationForText (arabic, juce::Justification::centredLeft), juce::Justification::centredRight);
    EXPECT_EQ (justificationForText ("FILTER", juce::Justification::centredLeft), juce::Justification::centredLeft);
    EXPECT_EQ (justificationForText (arabic, juce::Justification::centred), juce::Justification::centred);
    ASSERT_TRUE (setInterfaceLanguage ("de", false));
    EXPECT_EQ (justificationForText (arabic, juce::Justification::topLeft), juce::Justification::topLeft);
}

// What the comparisons need of a path: the point each element ends on, in order, across all
// sub-paths, plus how many sub-paths start and close.
struct PolylineShape
{
    std::vector<juce::Point<float>> points;
    int subPaths = 0, closes = 0;
};

PolylineShape shapeOf (const juce::Path& path)
{
    PolylineShape shape;
    for (juce::Path::Iterator it (path); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            ++shape.subPaths;
        // A close element brings no new point, so it is only counted. A cubic ends at its third
        // coordinate pair, while a start or a line has just the first.
        if (it.elementType == juce::Path::Iterator::closePath)
            ++shape.closes;
        else
            shape.points.push_back ({ it.elementType == juce::Path::Iterator::cubicTo ? it.x3 : it.x1,
                                      it.elementType == juce::Path::Iterator::cubicTo ? it.y3 : it.y1 });
    }
    return shape;
}

// A cycle of a wave sampled at 256 points across a 312 px card.
juce::Path sampledCycle (int harmonics)
{
    juce::Path p;
    for (int i = 0; i < 256; ++i)
    {
        // Dividing by 255, not 256, puts the last sample at t = 1, so the cycle ends exactly at x
        // = 14 + 312 = 326.
        const float t = (float) i / 255.0f;
        float v = 0.0f;
        // Summing sin(h) / h gives a pure sine for one harmonic and an ever steeper saw for more,
        // which leaves fewer points that can be dropped around the jump.
        for (int h = 1; h <= harmonics; ++h)
            v += std::sin (juce::MathConstants<float>::twoPi * (float) h * t) / (float) h;
        // Image y grows downwards, so the wave is subtracted: v = 1 lands at 75 - 40 = 35.
        const juce::Point<float> pt { 14.0f + 312.0f * t, 75.0f - 40.0f * v };
        i == 0 ? p.startNewSubPath (pt) : p.lineTo (pt);
    }
    return p;
}

TEST (GlowTrace, ASimplifiedPolylineStaysWithinItsToleranceOfEveryPoint)
{
    juce::Path straight;
    straight.startNewSubPath (0.0f, 0.0f);
    for (int i = 1; i < 300; ++i)
        straight.lineTo ((float) i, 0.5f * (float) i);
    // The 40 + 3 + 1 = 44 points may all survive; this case is about keeping three sub-paths and
    // one close apart.
    juce::Path pieces; // a zigzag, a closed triangle and a lone point
    pieces.startNewSubPath (0.0f, 0.0f);
    for (int i = 1; i < 40; ++i)
        pieces.lineTo (2.0f * (float) i, i % 2 == 0 ? 0.0f : 3.0f);
    pieces.addTriangle (100.0f, 10.0f, 140.0f, 10.0f, 120.0f, 40.0f);
    pieces.startNewSubPath (200.0f, 5.0f);
    const struct
    {
        const char* name;
        juce::Path path;
        // An upper bound that proves points were dropped: 300 points on a line have 299 steps,
        // which ten runs cover, leaving 11 run ends.
        size_t mostPoints;
    } cases[] { { "straight run", straight, 11 }, // runs of at most 32 points
                { "sine", sampledCycle (1), 128 },
                { "rounded saw", sampledCycle (8), 200 },
                { "zigzag, triangle, lone point", pieces, 44 } };
    constexpr float tolerance = 0.05f;
    for (const auto& c : cases)
    {
        const auto before = shapeOf (c.path), after = shapeOf (simplifiedPolyline (c.path, tolerance));
        EXPECT_EQ (after.subPaths, before.subPaths) << c.name;
        EXPECT_EQ (after.closes, before.closes) << c.name;
        EXPECT_LE (after.points.size(), c.mostPoints) << c.name;
        // Must stop the test here, since front() and back() on an empty vector are undefined.
        ASSERT_GE (after.points.size(), 2u) << c.name;
        EXPECT_EQ (after.points.front(), before.points.front()) << c.name;
        EXPECT_EQ (after.points.back(), before.points.back()) << c.name;
        // Every point kept is one of the path's, in order, and every point
        // dropped lies within the tolerance of the line that replaced it.
        size_t k = 0;
        for (size_t i = 0; i + 1 < after.points.size(); ++i)
        {
            // k only moves forward, so a kept point that is out of order, or was altered even
            // slightly, is never found and runs k off the end. The exact comparison is intended:
            // kept points must be copies.
            while (k < before.points.size() && before.points[k] != after.points[i])
                ++k;
            ASSERT_LT (k, before.points.size()) << c.name << " kept point " << i;
            const juce::Line<float> chord (after.points[i], after.points[i + 1]);
            // Visits the points dropped between two kept ones; when both were neighbours in the
            // path, the loop body does not run.
            for (size_t j = k + 1; j < before.points.size() && before.points[j] != after.points[i + 1]; ++j)
            {
                juce::Point<float> nearest;
                // The extra 1.0e-4 absorbs float rounding in the distance. The nearest point is an
                // output the call requires and is not used.
                EXPECT_LE (chord.getDistanceFromPoint (before.points[j], nearest), tolerance + 1.0e-4f) << c.name << " point " << j;
            }
        }
    }

    // The point at (1, 0) lies on a straight line and could be dropped, so a count of four,
    // including the curve's end, shows that nothing was.
    juce::Path curved; // a path with a curve is stroked as it stands
    curved.startNewSubPath (0.0f, 0.0f);
    curved.lineTo (1.0f, 0.0f);
    curved.lineTo (2.0f, 0.0f);
    curved.cubicTo (3.0f, 4.0f, 5.0f, 4.0f, 6.0f, 0.0f);
    EXPECT_EQ (shapeOf (simplifiedPolyline (curved, tolerance)).points.size(), 4u);
}

TEST (GlowTrace, ATraceFromPointsIsTheTraceOfThePathThroughThem)
{
    // A moving trace is simplified from its points, skipping the path through
    // them: it must keep and drop exactly the points the path's trace does.
    const auto pointsOf = [] (const juce::Path& path) { return shapeOf (path).points; };
    std::vector<juce::Point<float>> straight, flatThenSteep;
    for (int i = 0; i < 300; ++i)
        straight.push_back ({ (float) i, 0.5f * (float) i }); // runs end at their longest
    // Thirty points that wobble by at most 0.02 are followed by swings of up to 40, so a long run
    // has to end abruptly at the change.
    for (int i = 0; i < 60; ++i)
        flatThenSteep.push_back ({ (float) i, i < 30 ? 0.01f * (float) (i % 3) : 40.0f * std::sin (0.3f * (float) i) });
    const struct
    {
        const char* name;
        std::vector<juce::Point<float>> points;
    } cases[] { { "none", {} },
                { "one point", { { 3.0f, 4.0f } } },
                { "two points", { { 3.0f, 4.0f }, { 9.0f, 1.0f } } },
                { "straight run", straight },
                { "sine", pointsOf (sampledCycle (1)) },
                { "rounded saw", pointsOf (sampledCycle (8)) },
                { "flat, then steep", flatThenSteep } };
    for (const auto& c : cases)
        for (const float scale : { 1.0f, 1.5f, 2.0f })
        {
            // Built point by point so that an empty list gives an empty path and a single point a
            // lone sub-path start.
            juce::Path through;
            for (size_t k = 0; k < c.points.size(); ++k)
                k == 0 ? through.startNewSubPath (c.points[k]) : through.lineTo (c.points[k]);
            const auto fromPath = shapeOf (simplifiedTrace (through, scale)), fromPoints = shapeOf (simplifiedTrace (c.points, scale));
            // Compared without a tolerance, because both overloads must make the same keep-or-drop
            // decision at each point, at every scale.
            EXPECT_EQ (fromPoints.points, fromPath.points) << c.name << " at " << scale;
            EXPECT_EQ (fromPoints.subPaths, fromPath.subPaths) << c.name << " at " << scale;
        }
}

TEST (GlowTrace, LooksAsItsStrokesOfEverySample)
{
    // A glow strokes fewer points than it is given; what it paints must still
    // look as its strokes of the path as sampled, at 1.0 and 1.5.
    using Draw = std::function<void (juce::Graphics&, const juce::Path&, juce::Colour)>;
    // Each row pairs hand-written reference strokes with the helper under test. The reference
    // repeats the helper's look for a 1.6 px line, so a deliberate change of widths or alphas
    // there has to be made here too.
    const struct
    {
        const char* name;
        Draw strokes, glow;
    } glows[] {
        { "glow",
          [] (juce::Graphics& g, const juce::Path& path, juce::Colour colour) {
              g.setColour (colour.withAlpha (0.07f));
              g.strokePath (path, juce::PathStrokeType (8.6f));
              g.setColour (colour.withAlpha (0.18f));
              g.strokePath (path, juce::PathStrokeType (4.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
              g.setColour (colour);
              g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
          },
          [] (juce::Graphics& g, const juce::Path& path, juce::Colour colour) { strokeGlowPath (g, path, colour, 1.6f); } },
        { "soft glow",
          [] (juce::Graphics& g, const juce::Path& path, juce::Colour colour) {
              // Widest and faintest first: the translucent layers add up towards the middle, and
              // the opaque core goes on last so that no halo tints it.
              for (const auto& [alpha, width] : { std::pair { 0.035f, 15.6f }, std::pair { 0.08f, 9.6f }, std::pair { 0.18f, 4.8f } })
              {
                  g.setColour (colour.withAlpha (alpha));
                  g.strokePath (path, juce::PathStrokeType (width));
              }
              g.setColour (colour);
              g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
          },
          [] (juce::Graphics& g, const juce::Path& path, juce::Colour colour) { strokeSoftGlowPath (g, path, colour, 1.6f); } },
    };
    const auto colour = juce::Colour (0xffff8a3d);
    for (const auto& glow : glows)
        for (const int harmonics : { 1, 8, 30 })
            for (const float scale : { 1.0f, 1.5f })
            {
                const auto path = sampledCycle (harmonics);
                const auto paint = [&] (const Draw& draw) {
                    // The wave spans x = 14 to 326, so 340 leaves 14 px on each side, more than
                    // the 7.8 px half-width of the widest stroke.
                    juce::Image image (juce::Image::ARGB, juce::roundToInt (340.0f * scale), juce::roundToInt (150.0f * scale), true);
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    draw (g, path, colour);
                    return image;
                };
                const auto d = kvane::test::compareImages (paint (glow.strokes), paint (glow.glow));
                // The limits are above zero because leaving out points within the tolerance may
                // slightly shift antialiased edges.
                EXPECT_LE (d.largest, 24) << glow.name << ", " << harmonics << " harmonics at " << scale;
                EXPECT_LE (d.above16, 12) << glow.name << ", " << harmonics << " harmonics at " << scale;
            }
}
} // namespace
} // namespace kvane::ui

// The Space visual: its layout, rays, time span, decay curves and the figure
// of each mode, as plain functions; and that it paints any area, down to none.

#include "editor/panels/fx/SpaceVisual.h"

#include <gtest/gtest.h>

using namespace kvane::ui;

namespace
{
using Piece = SpaceFigurePiece;

int countPieces (const std::vector<Piece>& pieces, Piece::Style style, float width = -1.0f)
{
    int n = 0;
    for (const auto& p : pieces)
        n += p.style == style && (width < 0.0f || p.width == width) ? 1 : 0;
    return n;
}

SpaceVisualState stateOf (int mode, float diffusion = 0.5f)
{
    SpaceVisualState s;
    s.mode = mode;
    s.diffusion = diffusion;
    s.decay = 3.0f;
    s.size = 0.6f;
    s.damping = 0.4f;
    return s;
}

const juce::Rectangle<float> figureArea { 24.0f, 60.0f, 560.0f, 110.0f };
} // namespace

TEST (SpaceVisual, RaysTimeSpanAndModeNames)
{
    // Rays: the nearest integer to 12 diffusion, plus 6. The classic kind's
    // diffusion of 0.7 gives 8.4 -> 8, so 14 rays.
    struct Ray { float diffusion; int rays; } rays[] { { 0.0f, 6 }, { 0.7f, 14 }, { 0.71f, 15 }, { 1.0f, 18 } };
    for (const auto& r : rays)
        EXPECT_EQ (spaceRayCount (r.diffusion), r.rays) << r.diffusion;

    struct Span { float decay, seconds; } spans[] { { 0.1f, 6.0f }, { 3.0f, 6.0f }, { 6.0f, 10.0f }, { 12.0f, 15.0f }, { 30.0f, 30.0f } };
    for (const auto& s : spans)
        EXPECT_EQ (spaceTimeSpan (s.decay), s.seconds) << s.decay;

    EXPECT_STREQ (spaceModeName (0), "ROOM");
    EXPECT_STREQ (spaceModeName (6), "SHIMMER");
    EXPECT_STREQ (spaceModeName (-4), "ROOM");
    EXPECT_STREQ (spaceModeName (40), "DISTORTED");
}

TEST (SpaceVisual, DecayCurves)
{
    auto s = stateOf (0);
    s.decay = 2.0f; // span 6 s
    s.preDelayMs = 600.0f; // 0.1 of the span
    EXPECT_EQ (spaceDecayLevel (s, 0, 0.05f), 0.0f);
    EXPECT_FLOAT_EQ (spaceDecayLevel (s, 0, 0.1f), 1.0f);
    // After one decay time the level has fallen by 60 dB.
    EXPECT_NEAR (spaceDecayLevel (s, 0, 0.1f + 2.0f / 6.0f), 0.001f, 1.0e-5f);
    // Damped curves fall faster.
    EXPECT_LT (spaceDecayLevel (s, 2, 0.3f), spaceDecayLevel (s, 0, 0.3f));

    // A pre-delay longer than 0.3 of the span is drawn at 0.3.
    s.preDelayMs = 5000.0f;
    EXPECT_EQ (spaceDecayLevel (s, 0, 0.29f), 0.0f);
    EXPECT_GT (spaceDecayLevel (s, 0, 0.31f), 0.0f);

    // Frozen: flat at 0.8 after the pre-delay, in every mode and curve.
    s.preDelayMs = 0.0f;
    s.freeze = true;
    for (const int mode : { 0, 7, 8 })
        for (int c = 0; c < 3; ++c)
        {
            s.mode = mode;
            EXPECT_FLOAT_EQ (spaceDecayLevel (s, c, 0.7f), 0.8f);
        }
    s.freeze = false;

    // REVERSE swells to its peak at the decay time; GATED stops at 0.35 of it.
    s.mode = 7;
    EXPECT_NEAR (spaceDecayLevel (s, 0, 2.0f / 6.0f), 1.0f, 1.0e-5f);
    EXPECT_NEAR (spaceDecayLevel (s, 0, 1.0f / 6.0f), 0.5f, 1.0e-5f);
    s.mode = 8;
    EXPECT_GT (spaceDecayLevel (s, 0, 0.1f), 0.0f);
    EXPECT_EQ (spaceDecayLevel (s, 0, 0.7f / 6.0f + 0.001f), 0.0f);

    // The curve: 151 points inside the plot.
    const juce::Rectangle<float> plot { 620.0f, 60.0f, 380.0f, 100.0f };
    const auto curve = spaceDecayCurve (stateOf (1), 0, plot);
    EXPECT_TRUE (plot.expanded (0.01f).contains (curve.getBounds()));
}

TEST (SpaceVisual, FigureOfEachMode)
{
    const int n = spaceRayCount (0.5f); // 12
    struct Case { int mode; int plain; int glow; int fills; int dots; } cases[] {
        { 0, 1 + n, 0, 1, n },              // ROOM: outline, rays, ray dots
        { 1, 1 + 4 + n, 0, 1, n },          // HALL: four nested rooms
        { 2, 0, n, 0, 0 },                  // PLATE: n wavy lines
        { 3, 0, 2, 0, 0 },                  // SPRING: two coils
        { 4, 1 + n, 0, 1, n },              // CAVE: star outline
        { 5, 6, 0, 0, 1 },                  // COSMIC: six rings and a centre dot
        { 6, 6, 0, 0, 1 },
        { 7, 6, 0, 0, 1 },
        { 8, 1 + n + 2, 0, 1, n },          // GATED: two gate lines
        { 9, 2 * (1 + n), 0, 2, 2 * n },    // DUAL: two rooms
        { 10, 1 + n + 2, 0, 1, n },         // DUCKED
        { 11, 0, n, 0, 0 },                 // DISTORTED
        { -3, 1 + n, 0, 1, n },             // out of range: nearest mode
        { 25, 0, n, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto pieces = spaceFigure (stateOf (c.mode), figureArea, 1.0f);
        EXPECT_EQ (countPieces (pieces, Piece::plain), c.plain) << c.mode;
        EXPECT_EQ (countPieces (pieces, Piece::glow), c.glow) << c.mode;
        EXPECT_EQ (countPieces (pieces, Piece::fill), c.fills) << c.mode;
        EXPECT_EQ (countPieces (pieces, Piece::dot), c.dots) << c.mode;
        for (const auto& p : pieces)
            ASSERT_TRUE (p.path.getBounds().isFinite()) << c.mode;
    }

    // The classic kind is always a ROOM with 0.7 diffusion, whatever it is given.
    auto classic = stateOf (6, 0.0f);
    classic.classic = true;
    EXPECT_EQ (countPieces (spaceFigure (classic, figureArea, 1.0f), Piece::plain, 0.8f), 14);
}

TEST (SpaceVisual, FrozenFiguresStandStillAndMovingOnesMove)
{
    for (const int mode : { 0, 2, 3, 5 })
    {
        auto s = stateOf (mode);
        s.freeze = true;
        const auto a = spaceFigure (s, figureArea, 0.0f), b = spaceFigure (s, figureArea, 37.0f);
        ASSERT_EQ (a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ (a[i].path.getBounds(), b[i].path.getBounds()) << mode;
        s.freeze = false;
        const auto c = spaceFigure (s, figureArea, 37.0f);
        bool moved = false;
        for (size_t i = 0; i < a.size(); ++i)
            moved = moved || a[i].path.getBounds() != c[i].path.getBounds();
        EXPECT_TRUE (moved) << mode;
    }
}

TEST (SpaceVisual, LayoutAndSmallAreas)
{
    const auto l = spaceVisualLayout ({ 0.0f, 35.0f, 1047.0f, 163.0f });
    EXPECT_EQ (l.header, (juce::Rectangle<float> { 14.0f, 45.0f, 1019.0f, 20.0f }));
    EXPECT_EQ (l.footer.getBottom(), 65.0f + 123.0f);
    EXPECT_FLOAT_EQ (l.figure.getWidth(), 0.57f * 1019.0f - 20.0f);
    EXPECT_FLOAT_EQ (l.plot.getX(), 14.0f + 0.57f * 1019.0f + 22.0f);

    // Under 20 px of height only the header is left; every size stays at 0 or more.
    for (const float h : { 0.0f, 10.0f, 19.0f, 25.0f, 45.0f })
    {
        const auto s = spaceVisualLayout ({ 0.0f, 0.0f, 20.0f, h });
        for (const auto& r : { s.header, s.footer, s.figure, s.plot })
        {
            EXPECT_GE (r.getWidth(), 0.0f) << h;
            EXPECT_GE (r.getHeight(), 0.0f) << h;
        }
        if (h < 20.0f)
            EXPECT_EQ (s.figure.getHeight() + s.plot.getHeight() + s.footer.getHeight(), 0.0f);
    }

    // Painting any area, down to nothing, in every mode and state.
    juce::Image image (juce::Image::ARGB, 300, 200, true);
    juce::Graphics g (image);
    const auto palette = themePalette (0);
    for (int mode = 0; mode < numSpaceModes; ++mode)
        for (const auto area : { juce::Rectangle<float> { 0, 0, 300, 200 }, { 0, 0, 10, 5 }, { 0, 0, 0, 0 } })
            drawSpaceVisual (g, area, palette, stateOf (mode), 3.0f);
}

TEST (SpaceVisual, FooterTexts)
{
    auto s = stateOf (0);
    s.decay = 2.346f;
    s.size = 0.506f;
    s.preDelayMs = 12.4f;
    s.diffusion = 0.8f;
    s.dampingHz = 4321.0f;
    s.lowCutHz = 80.0f;
    s.duck = 0.25f;
    s.width = 1.0f;
    s.mix = 0.3f;
    auto t = spaceFooterTexts (s);
    EXPECT_EQ (t.line1, "DECAY 2.35 s    SIZE 51%    PRE 12 ms    DIFF 80%");
    EXPECT_EQ (t.line2, "DAMP 4321 Hz    LOW CUT 80 Hz    DUCK 25%");
    EXPECT_EQ (t.right, "WIDTH 100%   MIX 30%");
    s.classic = true;
    s.damping = 0.5f;
    t = spaceFooterTexts (s);
    EXPECT_EQ (t.line1, "TAIL ~ 2.35 s    SIZE 51%    PRE 12 ms");
    EXPECT_EQ (t.line2, "DAMP 50%");
}

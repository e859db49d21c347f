/*
 * Turns a reverb state into rectangles, paths and texts, then paints them in one pass.
 * drawSpaceVisual drives the rest: it splits the area with spaceVisualLayout, paints the pieces
 * from spaceFigure in the order they were added, lays the three spaceDecayCurve paths over a grid
 * and prints the strings from spaceFooterTexts. No function keeps anything between calls, so
 * movement comes from the phase the caller passes in. Figure shapes are worked out as fractions of
 * the figure rectangle and become pixels through FigureSpace just before they enter a path.
 */
#include "editor/panels/fx/SpaceVisual.h"

#include "ui/DrawingHelpers.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>

namespace kvane::ui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// Indexed by mode, so the order must match the Mode enum below. A list shorter than numSpaceModes
// would still compile and leave null names at the end.
constexpr const char* modeNames[numSpaceModes] { translatable ("ROOM"),   translatable ("HALL"),    translatable ("PLATE"),
                                                 translatable ("SPRING"), translatable ("CAVE"),    translatable ("COSMIC"),
                                                 translatable ("SHIMMER"), translatable ("REVERSE"), translatable ("GATED"),
                                                 translatable ("DUAL"),   translatable ("DUCKED"),  translatable ("DISTORTED") };
enum Mode { room, hall, plate, spring, cave, cosmic, shimmer, reverse, gated, dual, ducked, distorted };

float pos (float v) noexcept { return v > 0.0f ? v : 0.0f; }
// Rounding down rather than towards zero keeps the result from 0 up to 1 for negative input too:
// -0.25 gives 0.75, so a phase running backwards still wraps.
float fract (float v) noexcept { return v - std::floor (v); }
// The classic reverb ignores its mode number and takes the room figure and the plain exponential
// decay.
int clampedMode (const SpaceVisualState& s) noexcept { return s.classic ? room : juce::jlimit (0, numSpaceModes - 1, s.mode); }
juce::String whole (float v) { return juce::String (juce::roundToInt (v)); }

// Maps figure coordinates (u, v) to pixels.
struct FigureSpace
{
    // v grows downwards, and nothing is clamped: fractions outside 0-1 land outside the rectangle.
    // Stroke widths, dot diameters and corner radii don't pass through here; they stay in pixels
    // at every figure size.
    juce::Rectangle<float> r;
    juce::Point<float> at (float u, float v) const noexcept { return { r.getWidth() * u + r.getX(), r.getHeight() * v + r.getY() }; }
};

juce::Path dotPath (juce::Point<float> centre, float diameter)
{
    juce::Path p;
    p.addEllipse (centre.x - diameter * 0.5f, centre.y - diameter * 0.5f, diameter, diameter);
    return p;
}
} // namespace

const char* spaceModeName (int mode) noexcept { return modeNames[juce::jlimit (0, numSpaceModes - 1, mode)]; }

SpaceVisualLayout spaceVisualLayout (juce::Rectangle<float> area) noexcept
{
    // Height is handed out in order of priority: the header takes up to 20 px, the footer up to
    // 30, and the figure and plot share what is left. An area 200 high keeps 180 inside its
    // margins and leaves 130 for the content; at 40 or less only the header remains. Each size is
    // floored at 0, so a tiny area gives empty rectangles, not negative ones.
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    SpaceVisualLayout l;
    const float iw = pos (w - 28.0f);
    float ch = pos (h - 20.0f);
    const float hh = juce::jmin (ch, 20.0f);
    l.header = { x + 14.0f, y + 10.0f, iw, hh };
    ch -= hh;
    // The content top is fixed before the footer is taken off ch, because the footer is placed
    // from the bottom of the space that still includes it.
    const float ct = y + 10.0f + hh;
    const float fh = juce::jmin (ch, 30.0f);
    l.footer = { x + 14.0f, ct + ch - fh, iw, fh };
    ch -= fh;
    // The figure gets 57 % of the inner width. With 400 px inside, fw is 228: the figure is 208
    // wide, the separator sits at x + 242, and the plot starts 22 px to its right and is 128 wide.
    const float fw = 0.57f * iw;
    l.figure = { x + 24.0f, ct + 3.0f, pos (fw - 20.0f), pos (ch - 6.0f) };
    l.plot = { x + 14.0f + fw + 22.0f, ct + 4.0f, pos (iw - fw - 44.0f), pos (ch - 8.0f) };
    // Cut to a whole pixel because drawVerticalLine takes an integer column.
    l.separatorX = (float) (int) (x + 14.0f + fw);
    l.contentTop = ct;
    l.contentHeight = ch;
    l.innerWidth = iw;
    return l;
}

int spaceRayCount (float diffusion) noexcept { return juce::roundToInt (diffusion * 12.0f) + 6; }

// A decay of 2 s gives 5, raised to 6; 7 s gives 10; 30 s stays 30. The axis therefore moves in
// steps while the decay is being turned, and the curve changes shape in between.
float spaceTimeSpan (float decay) noexcept { return juce::jmax (std::ceil (decay / 5.0f) * 5.0f, 6.0f); }

float spaceDecayLevel (const SpaceVisualState& state, int c, float s) noexcept
{
    const float span = spaceTimeSpan (state.decay);
    // The pre-delay as a share of the span, held to 0.3 so that a long one can't push the tail out
    // of the plot. 100 ms on a 6 s span starts the tail at about 0.017.
    const float e0 = juce::jlimit (0.0f, 0.3f, state.preDelayMs * 0.001f / span);
    if (s < e0)
        return 0.0f;
    // Seconds since the tail began; the times below are compared with the decay in the same unit.
    const float tau = pos (s - e0) * span;
    // Tested after the pre-delay, so a frozen tail is a flat line that still starts at the onset.
    // It comes before the mode tests and so replaces their shapes.
    if (state.freeze)
        return 0.8f;
    const int mode = clampedMode (state);
    // A triangle that rises to 1 at one decay time after the onset and is back at 0 after two:
    // with a decay of 2 s it peaks at 2 s and ends at 4 s. The decay test avoids a division by
    // zero.
    if (mode == reverse)
        return state.decay > 0.0f ? pos (1.0f - std::abs (tau / state.decay - 1.0f)) : 0.0f;
    // The gate cuts the ordinary exponential tail: a decay of 2 s drops to 0 after 0.7 s.
    if (mode == gated && tau > 0.35f * state.decay)
        return 0.0f;
    // 0.001 is -60 dB, so the level reaches it when tau equals the divisor. Curves 1 and 2 shorten
    // with damping: at damping 0.5 and a decay of 2 s, curve 2 gets there after 0.73 x 2 = 1.46 s,
    // while curve 0 ignores damping. The floor of 0.1 s keeps the divisor above zero for damping
    // within 0-1.
    return std::pow (0.001f, tau / ((1.0f - 0.27f * (float) c * state.damping) * juce::jmax (state.decay, 0.1f)));
}

juce::Path spaceDecayCurve (const SpaceVisualState& state, int c, juce::Rectangle<float> plot)
{
    // Leaves 6 px above the curve and 18 px below the baseline for the time labels.
    // drawSpaceVisual repeats this sum for its grid lines, so both must change together.
    const float a = pos (pos (plot.getHeight() - 18.0f) - 6.0f);
    const float yb = plot.getY() + 6.0f + a;
    juce::Path path;
    for (int k = 0; k <= 150; ++k)
    {
        const float s = (float) k / 150.0f;
        // Subtracted because y grows downwards. The factor lowers the peaks of curves 1 and 2 to
        // 0.87 and 0.74, which keeps the three apart even where their levels are equal.
        const juce::Point<float> p { plot.getX() + plot.getWidth() * s, yb - (1.0f - 0.13f * (float) c) * spaceDecayLevel (state, c, s) * a };
        if (k == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

std::vector<SpaceFigurePiece> spaceFigure (const SpaceVisualState& state, juce::Rectangle<float> figure, float phase)
{
    using Piece = SpaceFigurePiece;
    std::vector<Piece> pieces;
    if (state.freeze)
        phase = 0.0f;
    // The values below are shared by the modes. spread is the half width of the figure, 0.3 to
    // 0.46, so shapes centred on 0.5 stay within 0.04-0.96. swing is the wave height, about 0.1
    // for a short decay and 0.21 at 30 s. size, decay and damping are held to their ranges here.
    const FigureSpace fs { figure };
    const int mode = clampedMode (state);
    // The classic reverb has no diffusion control: 0.7, which gives 8.4 -> 8 + 6 = 14 rays.
    const float diffusion = state.classic ? 0.7f : state.diffusion;
    const float damping = juce::jlimit (0.0f, 1.0f, state.damping);
    const float spread = juce::jlimit (0.0f, 1.0f, state.size) * 0.16f + 0.3f;
    const float swing = juce::jlimit (0.1f, 30.0f, state.decay) * 0.11f / 30.0f + 0.1f;
    const int n = spaceRayCount (diffusion);

    if (mode == plate || mode == distorted)
    {
        // Both modes draw n stacked waves and differ in the wave frequency and in the extra ripple
        // added for DISTORTED.
        const float k = mode == plate ? 13.0f : 29.0f;
        for (int i = 0; i < n; ++i)
        {
            Piece piece { {}, Piece::a1, Piece::glow, 0.55f * (float) i / (float) n + 0.25f, 1.25f };
            for (int j = 0; j <= 120; ++j)
            {
                const float p = (float) j / 120.0f;
                // Rest heights run evenly from 0.22 to 0.77. sin (pi * p) brings this wave to zero
                // at both ends, like a string held at its edges, and 0.48 * i shifts each line
                // against the one above. Full damping leaves 45 % of the swing.
                float v = 0.55f * (float) i / (float) (n - 1) + 0.22f
                          + std::sin (k * p + phase + 0.48f * (float) i) * swing * std::sin (pi * p) * (1.0f - 0.55f * damping);
                // A fine ripple without the phase: it stays still while the main wave moves
                // through it, and it also shifts the line ends a little.
                if (mode == distorted)
                    v += 0.025f * std::sin (77.0f * p + (float) i);
                const auto point = fs.at ((p - 0.5f) * 2.0f * spread + 0.5f, v);
                j == 0 ? piece.path.startNewSubPath (point) : piece.path.lineTo (point);
            }
            pieces.push_back (std::move (piece));
        }
        return pieces;
    }

    if (mode == spring)
    {
        // Two coils at heights 0.33 and 0.67. Size sets the number of turns, 12 at 0 and 29 at 1;
        // 260 segments still give about 9 per turn at the top, and fewer would make the coil look
        // jagged.
        for (int c = 0; c < 2; ++c)
        {
            Piece piece { {}, c == 0 ? Piece::a1 : Piece::a0, Piece::glow, 1.0f, 1.6f };
            for (int k = 0; k <= 260; ++k)
            {
                const float p = (float) k / 260.0f;
                // Only the slow 0.04 wave contains the phase, and damping scales it, so at damping
                // 1 the coils stand still.
                const float v = 0.34f * (float) c + 0.33f + std::sin (2.0f * pi * p * (17.0f * state.size + 12.0f)) * (0.25f * swing + 0.1f)
                                + 0.04f * std::sin (15.0f * p + phase) * (1.0f - damping);
                const auto point = fs.at ((p - 0.5f) * 2.0f * spread + 0.5f, v);
                k == 0 ? piece.path.startNewSubPath (point) : piece.path.lineTo (point);
            }
            pieces.push_back (std::move (piece));
        }
        return pieces;
    }

    if (mode == cosmic || mode == shimmer || mode == reverse)
    {
        for (int j = 0; j < 6; ++j)
        {
            // The age of each ring, 0 to 1, spaced a sixth apart. One life lasts 40 units of
            // phase, after which the ring starts again. Its alpha falls from 0.8 to 0.22 with age,
            // so the restart happens when it is faintest.
            const float o = fract ((float) j / 6.0f + 0.025f * phase);
            Piece piece { {}, j % 2 == 0 ? Piece::a1 : Piece::a0, Piece::plain, (1.0f - o) * 0.58f + 0.22f, 1.4f };
            for (int k = 0; k <= 100; ++k)
            {
                const float t = 2.0f * pi * (float) k / 100.0f;
                // Age sets the radius: rings grow from the centre, or shrink towards it for
                // REVERSE. Diffusion adds eight lobes of up to 4.5 % of the radius. The 8 must
                // stay a whole number, or the first and last points would not meet.
                const float r = (1.0f + 0.045f * diffusion * std::sin (8.0f * t + phase)) * spread * (mode == reverse ? 1.0f - o : o);
                // SHIMMER offsets each ring's centre, from 0.13 below for ring 0 to 0.095 above
                // for ring 5.
                const float v = 0.75f * r * std::sin (t) + 0.52f + (mode == shimmer ? 0.13f - 0.045f * (float) j : 0.0f);
                const auto point = fs.at (r * std::cos (t) + 0.5f, v);
                k == 0 ? piece.path.startNewSubPath (point) : piece.path.lineTo (point);
            }
            pieces.push_back (std::move (piece));
        }
        pieces.push_back ({ dotPath (fs.at (0.5f, 0.52f), 6.0f), Piece::primary, Piece::dot, 1.0f, 0.0f });
        return pieces;
    }

    // The rooms: one, or two side by side for DUAL.
    const int rooms = mode == dual ? 2 : 1;
    for (int c = 0; c < rooms; ++c)
    {
        // d is the centre and p the half width of this room. For DUAL, width moves the centres
        // from 0.38 and 0.62 out to 0.25 and 0.75. At size 0.5 p is about 0.179, so the rooms
        // overlap at width 0 and stand clear of each other at width 1.
        const float d = mode == dual ? 0.5f + (c == 0 ? -1.0f : 1.0f) * (0.13f * state.width + 0.12f) : 0.5f;
        const float p = mode == dual ? 0.47f * spread : spread;

        juce::Path outline;
        if (mode == cave)
        {
            // Twelve corners with each odd one pulled in to 78 %, which gives a jagged outline.
            // Step 12 falls on corner 0 again.
            for (int k = 0; k <= 12; ++k)
            {
                const float t = 2.0f * pi * (float) k / 12.0f;
                const float s = k % 2 == 1 ? 0.78f : 1.0f;
                const auto point = fs.at (p * s * std::cos (t) + d, 0.39f * s * std::sin (t) + 0.5f);
                k == 0 ? outline.startNewSubPath (point) : outline.lineTo (point);
            }
            outline.closeSubPath();
        }
        else
        {
            outline.addRectangle (juce::Rectangle<float> (fs.at (d - p, 0.18f), fs.at (d + p, 0.82f)));
        }
        // The faint fill goes in first, because pieces are painted in list order and the rays and
        // dots belong on top.
        pieces.push_back ({ outline, Piece::a1, Piece::fill, 0.055f, 0.0f });
        pieces.push_back ({ outline, Piece::a1, Piece::plain, 0.7f, 1.3f });

        if (mode == hall)
            for (int q = 1; q <= 4; ++q)
            {
                // Each nested frame is narrower and flatter than the last, as if looking down the
                // hall: half widths go from 0.86 p to 0.44 p.
                const float qq = (float) q / 5.0f, half = (1.0f - 0.7f * qq) * p;
                juce::Path nested;
                nested.addRoundedRectangle (juce::Rectangle<float> (fs.at (d - half, 0.18f + 0.19f * qq), fs.at (d + half, 0.82f - 0.19f * qq)), 3.0f);
                pieces.push_back ({ nested, Piece::a1, Piece::plain, 0.35f, 1.0f });
            }

        // n - 1 is at least 5, so s never divides by zero.
        for (int r = 0; r < n; ++r)
        {
            const float s = (float) r / (float) (n - 1);
            juce::Path ray;
            // A ray leaves the source on the left, meets the right wall between heights 0.2 and
            // 0.8, crosses to the mirrored height on the left wall and ends at a point on the
            // right. Ray 0 goes through 0.2 and then 0.8.
            ray.startNewSubPath (fs.at (d - 0.7f * p, 0.5f));
            ray.lineTo (fs.at (d + p, 0.2f + 0.6f * s));
            ray.lineTo (fs.at (d - p, 0.8f - 0.6f * s));
            ray.lineTo (fs.at (d + 0.65f * p, 0.5f));
            pieces.push_back ({ ray, r % 2 == 0 ? Piece::a1 : Piece::a0, Piece::plain,
                                ((1.0f - damping) * 0.3f + 0.15f) * (1.0f - 0.65f * s), 0.8f });
            // The dot runs along the first leg only: at e = 1 it would be at (d + p, 0.2 + 0.6 s),
            // where the ray meets the right wall. Adding s staggers the dots so they don't move as
            // one front.
            const float e = fract (0.06f * phase + s);
            pieces.push_back ({ dotPath (fs.at (d - 0.7f * p + 1.7f * p * e, 0.5f + (s - 0.5f) * 0.6f * e), 3.4f), Piece::a1, Piece::dot, 0.7f, 0.0f });
        }

        if (mode == gated || mode == ducked)
        {
            // The two bars stand at a share of the half width: fixed for GATED, and set by the
            // duck amount for DUCKED, where 0 puts both on the centre and 1 puts them on the
            // walls.
            const float gate = mode == gated ? 0.62f : state.duck;
            for (const float u : { d - gate * p, d + gate * p })
            {
                juce::Path line;
                line.startNewSubPath (fs.at (u, 0.14f));
                line.lineTo (fs.at (u, 0.86f));
                pieces.push_back ({ line, Piece::primary, Piece::plain, 1.0f, 2.0f });
            }
        }
    }
    return pieces;
}

SpaceFooterTexts spaceFooterTexts (const SpaceVisualState& s)
{
    const auto pct = [] (float v) { return whole (v * 100.0f) + "%"; };
    SpaceFooterTexts t;
    // Labels are translated one by one and joined with the numbers here, so the catalogue needs
    // the words but no whole lines. The defaults give "DECAY 2.00 s    SIZE 50%    PRE 0 ms
    // DIFF 70%".
    t.line1 = (s.classic ? translate ("TAIL ~") : translate ("DECAY")) + " " + juce::String (s.decay, 2) + " s    " + translate ("SIZE") + " "
              + pct (s.size) + "    " + translate ("PRE") + " " + whole (s.preDelayMs) + " ms";
    // The classic reverb shows its damping as a percentage; the Space kinds show dampingHz, while
    // damping itself still shapes the figure and the curves.
    if (s.classic)
        t.line2 = translate ("DAMP") + " " + pct (s.damping);
    else
    {
        t.line1 << "    " << translate ("DIFF") << " " << pct (s.diffusion);
        t.line2 = translate ("DAMP") + " " + whole (s.dampingHz) + " Hz    " + translate ("LOW CUT") + " " + whole (s.lowCutHz) + " Hz    "
                  + translate ("DUCK") + " " + pct (s.duck);
    }
    t.right = translate ("WIDTH") + " " + pct (s.width) + "   " + translate ("MIX") + " " + pct (s.mix);
    return t;
}

void drawSpaceVisual (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette, const SpaceVisualState& state, float phase)
{
    if (state.freeze)
        phase = 0.0f;
    const auto l = spaceVisualLayout (area);
    const auto a0 = palette.accent0, a1 = palette.accent1;

    // Header: title and status.
    const auto header = l.header.toNearestInt();
    g.setColour (palette.textPrimary);
    g.setFont (fontForLanguage (13.0f, juce::Font::bold));
    if (state.classic)
        drawLocalisedText (g, "CLASSIC / DIFFUSE SPACE", header, juce::Justification::centredLeft);
    else
        // catalogue: a mode name marked where it is defined, and a marked word
        drawLocalisedText (g, translate (spaceModeName (state.mode)) + " / " + translate ("SPACE"), header, juce::Justification::centredLeft);
    g.setFont (fontForLanguage (11.0f, juce::Font::plain));
    if (state.freeze)
        drawLocalisedText (g, "FROZEN", header, juce::Justification::centredRight);
    else
    {
        g.setColour (palette.textSecondary);
        drawLocalisedText (g, "REFLECTIONS / TAIL", header, juce::Justification::centredRight);
    }
    // Only the header fitted. A slightly taller area can have a footer and no content, so both
    // heights are tested.
    if (l.contentHeight <= 0.0f && l.footer.getHeight() <= 0.0f)
        return;

    g.setColour (palette.outline.withAlpha (0.55f));
    g.drawVerticalLine ((int) l.separatorX, l.contentTop, l.contentTop + l.contentHeight);

    // The figure.
    if (! l.figure.isEmpty())
        for (const auto& piece : spaceFigure (state, l.figure, phase))
        {
            const auto base = piece.colour == SpaceFigurePiece::a0 ? a0 : piece.colour == SpaceFigurePiece::a1 ? a1 : palette.textPrimary;
            const auto colour = base.withMultipliedAlpha (piece.alpha);
            switch (piece.style)
            {
                case SpaceFigurePiece::glow: strokeGlowPath (g, piece.path, colour, piece.width); break;
                // Fills and dots are painted alike and ignore the piece's width.
                case SpaceFigurePiece::fill:
                case SpaceFigurePiece::dot: g.setColour (colour); g.fillPath (piece.path); break;
                case SpaceFigurePiece::plain:
                    g.setColour (colour);
                    g.strokePath (piece.path, juce::PathStrokeType (piece.width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                    break;
            }
        }

    // The decay plot.
    const auto plot = l.plot;
    if (! plot.isEmpty())
    {
        const float a = pos (pos (plot.getHeight() - 18.0f) - 6.0f);
        const float yb = plot.getY() + 6.0f + a;
        g.setColour (palette.gridDot.withMultipliedAlpha (0.5f));
        for (int j = 0; j <= 4; ++j)
            g.drawLine (plot.getX() + (float) j * plot.getWidth() / 4.0f, plot.getY() + 6.0f, plot.getX() + (float) j * plot.getWidth() / 4.0f, yb);
        // Backwards, so that the main curve 0 is painted last and lies over the two fainter ones.
        for (int c = 2; c >= 0; --c)
            strokeGlowPath (g, spaceDecayCurve (state, c, plot), (c == 0 ? a1 : a0).withMultipliedAlpha (0.85f - 0.23f * (float) c),
                            c == 0 ? 1.8f : 1.0f);
        g.setColour (palette.textSecondary);
        g.setFont (fontForLanguage (11.0f, juce::Font::plain));
        drawLocalisedText (g, "0 s", plot.toNearestInt(), juce::Justification::bottomLeft);
        // catalogue: a number of seconds
        drawLocalisedText (g, whole (spaceTimeSpan (state.decay)) + " s", plot.toNearestInt(), juce::Justification::bottomRight);
    }

    // The footer.
    if (l.footer.getHeight() > 0.0f)
    {
        const auto texts = spaceFooterTexts (state);
        // The first line takes up to 15 px and the second the rest, so a squeezed footer loses its
        // second line first.
        const float f = l.footer.getHeight(), first = juce::jmin (f, 15.0f);
        const juce::Rectangle<float> line1 { l.footer.getX(), l.footer.getY(), l.innerWidth, first };
        const juce::Rectangle<float> line2 { l.footer.getX(), l.footer.getY() + first, l.innerWidth, f - first };
        g.setColour (palette.textPrimary);
        g.setFont (fontForLanguage (11.5f, juce::Font::plain));
        drawLocalisedText (g, texts.line1, line1.toNearestInt(), juce::Justification::centredLeft); // catalogue: translated piece by piece
        g.setFont (fontForLanguage (11.0f, juce::Font::plain));
        g.setColour (palette.textSecondary);
        drawLocalisedText (g, texts.line2, line2.toNearestInt(), juce::Justification::centredLeft); // catalogue: translated piece by piece
        g.setColour (palette.textPrimary);
        const juce::Rectangle<float> right { area.getRight() - 175.0f, line2.getY(), 155.0f, line2.getHeight() };
        drawLocalisedText (g, texts.right, right.toNearestInt(), juce::Justification::centredRight); // catalogue: translated piece by piece

        // The mix bar lies just above the right text block and shares its right edge, 20 px inside
        // the area. A mix of 0.3 fills 17.4 of its 58 px.
        const juce::Rectangle<float> bar { area.getRight() - 78.0f, line2.getY() - 4.0f, 58.0f, 2.0f };
        g.setColour (palette.outline);
        g.fillRoundedRectangle (bar, 1.0f);
        g.setColour (a1);
        g.fillRoundedRectangle (bar.withWidth (juce::jlimit (0.0f, 1.0f, state.mix) * 58.0f), 1.0f);
    }

    // The width marker under the figure.
    if (! l.figure.isEmpty())
    {
        const float y = 0.92f * l.figure.getHeight() + l.figure.getY(), cx = 0.5f * l.figure.getWidth() + l.figure.getX();
        // Up to 30 px to each side whatever the figure's size. At width 0 the two end dots fall
        // together and mark the centre.
        const float half = juce::jlimit (0.0f, 1.0f, state.width) * 30.0f;
        g.setColour (a0.withMultipliedAlpha (0.6f));
        g.drawLine (cx - half, y, cx + half, y, 2.0f);
        g.fillEllipse (cx - half - 2.0f, y - 2.0f, 4.0f, 4.0f);
        g.fillEllipse (cx + half - 2.0f, y - 2.0f, 4.0f, 4.0f);
    }
}
} // namespace kvane::ui

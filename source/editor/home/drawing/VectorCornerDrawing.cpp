// The VECTOR CORE's four corners A-D: each a ring with its letter and its gain
// box, with a glow and three turning arcs under HALOS. The arcs turn every
// frame, so a frame repaints each corner; what does not turn (the glow and
// rings under the arcs, the letter and gain box over them) is copied from
// see-through pictures (VectorCornerPicture.h) and only the arcs are drawn.

#include "editor/home/KorvaneDashboard.h"

#include "editor/home/drawing/VectorAtmosphere.h"
#include "ui/HomeDrawing.h"

void KorvaneDashboard::drawVectorCorners (juce::Graphics& g, juce::Rectangle<float> P, juce::Point<float> base,
                                          const std::array<float, 4>& gains, bool surfaceView, bool durovShown, bool halos)
{
    static const char* const letters[4] { "A", "B", "C", "D" };
    const auto points = getScenePoints();
    const bool oscMix = getActiveSceneBank() == 0;
    const float r = durovShown ? 22.0f : 18.0f;
    const auto clip = g.getClipBounds();
    const bool usePictures = cardPictures.isEnabled();
    const auto glowAlpha = kvane::home::haloGlowAlpha (refresh.glow);
    for (int k = 0; k < 4; ++k)
    {
        const auto colour = vectorCornerColour (k, durovShown);
        const auto c = kvane::ui::vectorFieldPoint (P, points[(size_t) k].x, points[(size_t) k].y);
        if (surfaceView && juce::Rectangle<float> (c, base).expanded (1.0f).intersects (clip.toFloat()))
        {
            g.setColour (colour.withAlpha (0.22f));
            g.drawLine ({ c, base }, 0.7f);
        }
        // The rest of the corner lies within its glow and its gain box: drawn
        // within that box, a frame that repaints only the corners cuts each
        // shape to one rectangle.
        const auto cornerBox = juce::Rectangle<float> (c.x - 36.0f, c.y - 48.0f, 72.0f, 96.0f).getSmallestIntegerContainer();
        if (! cornerBox.intersects (clip))
            continue;
        const juce::Graphics::ScopedSaveState cornerClip (g);
        g.reduceClipRegion (cornerBox);

        auto key = kvane::home::cardPictureKey (palette);
        key.add (c.x).add (c.y).add (colour).add (palette.inset).add (durovShown);
        // Under the arcs: the glow (its strength follows the voice level in
        // steps of the colour's alpha) and the rings.
        const auto glow = halos ? colour.withAlpha (glowAlpha) : juce::Colours::transparentBlack;
        auto underKey = key;
        underKey.add (halos).add (glow);
        auto& pictures = cornerPictures[(size_t) k];
        pictures[0].draw (g, juce::Rectangle<float> (66.0f, 66.0f).withCentre (c), underKey, usePictures, [&] (juce::Graphics& pg) {
            if (halos)
                drawVectorHaloGlow (pg, c, colour, glow);
            pg.setColour (palette.inset.withAlpha (0.85f));
            pg.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
            pg.setColour (colour.withAlpha (durovShown ? 0.22f : 0.15f));
            pg.drawEllipse (c.x - r - 3.0f, c.y - r - 3.0f, 2.0f * r + 6.0f, 2.0f * r + 6.0f, 5.0f);
            pg.setColour (colour);
            pg.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, durovShown ? 2.2f : 1.7f);
        });
        if (halos)
            drawVectorHaloArcs (g, c, r, k, colour);

        // Over the arcs: the letter and the gain box.
        const juce::Rectangle<float> letter (c.x - 16.0f, c.y - 14.0f, 32.0f, 28.0f);
        const float boxY = k < 2 ? c.y + (durovShown ? 28.0f : 24.0f) : c.y - (durovShown ? 44.0f : 39.0f);
        const juce::Rectangle<float> box (c.x - 25.0f, boxY, 50.0f, 16.0f);
        const auto gain = gains[(size_t) k];
        auto overKey = key;
        overKey.add (k).add (oscMix).add (gain);
        pictures[1].draw (g, letter.getUnion (box).expanded (2.0f), overKey, usePictures, [&] (juce::Graphics& pg) {
            pg.setColour (colour);
            pg.setFont (juce::Font (19.0f));
            pg.drawText (letters[k], letter, juce::Justification::centred, false);
            pg.setColour (palette.inset.withAlpha (0.86f));
            pg.fillRoundedRectangle (box, 3.0f);
            pg.setColour (colour);
            pg.setFont (juce::Font (11.0f));
            pg.drawText (oscMix ? juce::String (gain, 2) + "x" : juce::String (juce::roundToInt (100.0f * gain)) + "%", box, juce::Justification::centred, false);
        });
    }
}

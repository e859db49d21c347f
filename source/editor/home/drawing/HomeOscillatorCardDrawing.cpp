// A HOME oscillator card: its title and caption, and the preview that moves
// with the sound. A wavetable oscillator shows one cycle of its current frame
// with faint neighbouring frames behind it, started at the newest voice's
// phase; the other engines show their static reference cycle.
#include "editor/home/KorvaneDashboard.h"

#include "editor/home/HomeOscillatorShape.h"
#include "editor/home/drawing/HomeColours.h"
#include "editor/home/drawing/OscillatorCardStrokes.h"
#include "editor/home/drawing/OutputViewValues.h"
#include "engine/sources/WavetableBank.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/HomeDrawing.h"
#include "ui/LanguageTypography.h"
#include "ui/OscillatorCardTraces.h"
#include "ui/OscillatorSpectrum.h"
#include "ui/ParameterBinding.h"
#include "ui/SimplifiedPolyline.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>
#include <utility>

namespace
{
juce::Path pathThrough (const std::vector<juce::Point<float>>& points)
{
    juce::Path path;
    path.preallocateSpace ((int) points.size() * 3 + 3);
    for (size_t k = 0; k < points.size(); ++k)
    {
        if (k == 0)
            path.startNewSubPath (points[k]);
        else
            path.lineTo (points[k]);
    }
    return path;
}

// How far a trace's glow reaches beside it (half its widest layer), in whole pixels.
constexpr int glowReach = 9;
// How far past an end strip its traces' points are taken: the butt end of the
// widest layer, half a layer wide beside its last point, stays clear of the
// strip with the points' spacing (under a pixel) to spare. Each point further
// only adds edges to every stroke of the strip.
constexpr float endPointsReach = (float) glowReach + 2.0f;

// A trace's points across several cycles in a row, the first starting at
// firstX: one cycle's points from phase 0 (starting at x 0), moved a period
// along for each; of them, only those whose x lies within from..to.
std::vector<juce::Point<float>> cyclesPoints (const juce::Point<float>* cycle, size_t count, float firstX, float period, int cycles,
                                              float from, float to)
{
    std::vector<juce::Point<float>> points;
    points.reserve ((size_t) std::max (cycles, 0) * count);
    for (int c = 0; c < cycles; ++c)
        for (size_t k = c == 0 ? 0 : 1; k < count; ++k)
        {
            const auto at = cycle[k].translated (firstX + (float) c * period, 0.0f);
            if (at.x >= from && at.x <= to)
                points.push_back (at);
        }
    return points;
}

const char* const engineNames[5] { kvane::ui::translatable ("Wavetable"), kvane::ui::translatable ("Vintage"),
                                   kvane::ui::translatable ("Hard Digital"), kvane::ui::translatable ("Electric"),
                                   kvane::ui::translatable ("FM Operators") };
const char* const cardTitles[4] { kvane::ui::translatable ("OSC A"), kvane::ui::translatable ("OSC B"), kvane::ui::translatable ("OSC C"),
                                  kvane::ui::translatable ("OSC D") };
} // namespace

void KorvaneDashboard::drawOscillatorCard (juce::Graphics& g, int n)
{
    using kvane::ui::translate;
    n = juce::jlimit (0, 3, n);
    const auto card = layout.oscillator (n);
    const auto accent = kvane::home::drawing::oscillatorCardColour (palette, n);
    const auto title = translate (cardTitles[n]); // catalogue: marked above

    const auto N = juce::String (n + 1);
    const int engine = (int) getParameterValue ("osc" + N + "Engine");
    const int pw = (int) std::floor (0.44 * card.getWidth()) - 16;

    // A slot with no bank of its own plays the factory bank: draw that, never an empty card.
    auto bank = refresh.banks[(size_t) n];
    const kvane::WavetableBank* frames = bank != nullptr ? bank.get() : &kvane::WavetableBank::getFactoryBank();
    juce::String caption;
    if (engine <= 0)
    {
        auto name = processor.getOscillatorWavetableName (n);
        if (name.isEmpty())
            name = frames->getName();
        caption = translate (engineNames[0]) + "  /  " + name; // catalogue: the table's own name
    }
    else
        caption = translate (engineNames[kvane::ui::oscillatorEngineNameIndex (engine)]) + " / " + translate ("Reference"); // catalogue: marked above

    const auto preview = kvane::ui::oscillatorPreviewArea (card);
    const bool hasPreview = preview.getWidth() > 0 && preview.getHeight() > 0;
    const auto P = preview.toFloat();

    const auto values = previewValues (n, engine);
    const bool paused = values.paused;
    const float position = values.position, audibility = values.audibility, level = values.level;
    const double phase = values.phase;
    const int quality = values.quality;
    const auto& sculpt = values.sculpt;
    const float cornerWeight = values.cornerWeight;

    // A run of a trace's samples at one position, as sampleOscillatorShape
    // gives them one at a time, shaped by the Vector Sculpt.
    const auto sampleRun = [&] (const double* phases, int count, float pos, float* out) {
        if (oscillatorEngineCache[(size_t) n] == 0)
            kvane::ui::sampleTableRun (*frames, 8, pos, phases, count, out);
        else
            for (int k = 0; k < count; ++k)
                out[k] = kvane::ui::sampleCycleOfPreview (oscillatorShapeCache[(size_t) n], phases[k]);
        for (int k = 0; k < count; ++k)
            out[k] = kvane::ui::applySculptPreview (out[k], sculpt, cornerWeight);
    };
    const auto inner = kvane::ui::oscillatorTraceArea (preview);
    // The traces' strokes at a level and alpha: the centre tinted toward the
    // text colour as the level rises, and thicker.
    const auto styleAt = [&] (float atLevel, float alpha) {
        return kvane::home::CardTraceStyle { accent.withAlpha (0.12f * alpha),
                                             accent.interpolatedWith (palette.textPrimary, juce::jlimit (0.0f, 1.0f, atLevel * 0.55f)).withAlpha (alpha),
                                             1.35f + 0.65f * atLevel, quality };
    };
    const auto drawTraces = [&] (juce::Graphics& tg) {
        juce::Graphics::ScopedSaveState clipState (tg);
        tg.reduceClipRegion (preview);
        if (engine > 0)
        {
            const auto points = kvane::ui::oscillatorReferencePoints (inner, oscillatorShapeCache[(size_t) n].data());
            tg.setColour (accent);
            tg.strokePath (pathThrough (points), juce::PathStrokeType (1.35f));
            return;
        }
        kvane::home::strokeCardTraces (tg, styleAt (level, audibility), true, [&] (int t, bool simplified) {
            const auto points = kvane::ui::oscillatorTraceRun (inner, t, phase, position, sampleRun);
            return simplified ? kvane::ui::simplifiedTrace (points, tg.getInternalContext().getPhysicalPixelScaleFactor()) : pathThrough (points);
        });
    };

    // The traces move with the sound: they join the card's picture only while
    // what they are drawn from keeps still (silent, paused, or a held sound
    // whose phase the snapshot does not move), else they are drawn over it.
    kvane::home::CardPictureKey traceKey;
    if (hasPreview && engine > 0)
    {
        // The other engines' reference cycle is drawn from their settings
        // alone: it keeps still while the sound plays.
        traceKey.add (engine).add (oscillatorEngineCache[(size_t) n]);
        for (float v : oscillatorShapeCache[(size_t) n])
            traceKey.add (v);
    }
    else if (hasPreview)
    {
        traceKey.add (engine).add ((std::int64_t) (std::intptr_t) frames).add (refresh.bankIds[(size_t) n]).add (position).add (audibility)
            .add (phase).add (level).add (quality).add (cornerWeight);
        for (float w : sculpt)
            traceKey.add (w);
        traceKey.add (oscillatorEngineCache[(size_t) n]); // which of the two sampleOscillatorShape reads
        for (float v : oscillatorShapeCache[(size_t) n])
            traceKey.add (v);
    }
    // The live values come a block at a time: traces that move keep still on
    // some frames, and join the picture only once they have held for a few.
    bool tracesStill = cardPictures.keepsStill (2 + n, traceKey, 8);
    const auto i = (size_t) n;
    if (std::exchange (exactTracesAsked[i], false))
    {
        // The refresh found the traces at rest: they join the picture now,
        // and stay there while nothing moves.
        cardPictures.holdStill (2 + n);
        tracesStill = true;
        tracesRestingSinceMs[i] = juce::Time::getMillisecondCounterHiRes();
    }
    else if (! tracesStill && hasPreview && engine <= 0 && tracesShownExactly[i] && ! exactPreviewInputs (n, values).differFrom (tracesDrawnFrom[i]))
    {
        // Shown in the picture, and moved by less than draws apart since:
        // they stay in it, as a fresh paint draws them.
        cardPictures.holdStill (2 + n);
        tracesStill = true;
    }
    else if (! tracesStill && hasPreview && engine <= 0 && ! isSounding() && level == 0.0f)
    {
        // With nothing sounding and no glow the phase keeps still: the traces
        // move only as the values they are drawn from creep (a vector that
        // drifts by itself, the scene it blends), and the refresh asks for
        // them once they moved a visible step. Each paint draws them into the
        // picture, as a fresh paint does, never slid or stroked over it.
        cardPictures.holdStill (2 + n);
        tracesStill = true;
    }
    // A paint that covers the whole preview leaves it exact or not; one
    // through part of it leaves it exact only if it was.
    const bool wasExact = tracesShownExactly[i];
    if (! hasPreview || engine > 0 || g.getClipBounds().contains (preview))
    {
        tracesShownExactly[i] = tracesStill || ! hasPreview || engine > 0;
        if (tracesShownExactly[i])
            tracesDrawnFrom[i] = exactPreviewInputs (n, values);
    }
    else if (! tracesStill && g.clipRegionIntersects (preview))
        tracesShownExactly[i] = false;
    if (wasExact && ! tracesShownExactly[i])
        tracesRestingSinceMs[i] = juce::Time::getMillisecondCounterHiRes(); // they move from now
    auto key = kvane::home::cardPictureKey (palette);
    key.add (title).add (accent).add (caption).add (preview).add (tracesStill);
    if (tracesStill)
        key.add (traceKey);
    cardPictures.draw (g, card, palette.windowBackground, key, [&] (juce::Graphics& pg) {
        paintCardFrame (pg, card, title, accent, false);
        pg.setColour (palette.textSecondary);
        pg.setFont (kvane::ui::fontForLanguage (12.0f, juce::Font::plain));
        kvane::ui::drawScaledFittedText (pg, caption, { card.getX() + 14, card.getY() + 35, std::max (pw, 0), 20 },
                                         juce::Justification::centredLeft, 1, 0.72f);
        if (! hasPreview)
            return;
        pg.setColour (palette.inset);
        pg.fillRoundedRectangle (P, 4.0f);
        kvane::ui::drawGridLines (pg, P.reduced (3.0f).withWidth (std::max (P.getWidth() - 6.0f, 0.0f)).withHeight (std::max (P.getHeight() - 6.0f, 0.0f)),
                                  palette.gridDot.withAlpha (0.65f), 7, 3);
        if (tracesStill)
            drawTraces (pg);
    });
    if (! hasPreview)
        return;
    if (! tracesStill)
    {
        // Moving, the traces slide: the glow and the faint neighbours come
        // from a picture drawn at phase 0 and slid by the phase, and the
        // centre line, sharp, is stroked over it from this frame's points.
        // The picture is kept while its traces, worked out at this frame's
        // position and weights, lie within half a device pixel of the ones
        // it was drawn from, its level on steps of 1/64 and its alpha on
        // whole steps; a creeping position paints it again now and then, not
        // every frame. Traces that move further on most frames are drawn
        // directly, a picture being dearer than one direct drawing.
        const int left = juce::roundToInt (inner.getX()), right = juce::roundToInt (inner.getRight());
        const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        bool slides = engine <= 0 && quality >= 2 && cardPictures.isEnabled() && right - left > 4 * glowReach && pixelScale > 0.0f;
        const float stepLevel = std::round (level * 64.0f) / 64.0f, stepAlpha = std::round (audibility * 255.0f) / 255.0f;
        auto& held = pictureTraces[(size_t) n];
        if (slides)
        {
            auto heldKey = kvane::home::cardPictureKey (palette);
            heldKey.add (accent).add (engine).add ((std::int64_t) (std::intptr_t) frames).add (refresh.bankIds[(size_t) n]).add (stepAlpha)
                .add (stepLevel).add (quality);
            // What the traces are sampled from: with none of it moved, they are the points found last time.
            kvane::home::CardPictureKey shapeInputs;
            shapeInputs.add (preview).add (pixelScale).add (position).add (cornerWeight).add (oscillatorEngineCache[(size_t) n]);
            for (float w : sculpt)
                shapeInputs.add (w);
            for (float v : oscillatorShapeCache[(size_t) n])
                shapeInputs.add (v);
            held.moved (heldKey, shapeInputs, [&] (std::vector<juce::Point<float>>& atStart) {
                atStart.reserve (7 * 192);
                for (int t = 0; t < 7; ++t)
                    for (const auto p : kvane::ui::oscillatorTraceRun (inner, t, 0.0, position, sampleRun))
                        atStart.push_back (p);
            }, 0.5f / pixelScale);
            slides = held.recentMoves() <= 3;
        }
        if (! slides)
            drawTraces (g);
        else
        {
            // The picture runs on past the cycle's ends, where the traces
            // drawn directly stop: within a glow's reach of either end they
            // are drawn directly, from the points near that end only.
            const juce::Rectangle<int> middle (left + glowReach, preview.getY(), right - left - 2 * glowReach, preview.getHeight());
            kvane::home::CardPictureKey slideKey;
            slideKey.add ((std::int64_t) held.revision());
            tracePictures[(size_t) n].draw (g, middle, inner.getX(), inner.getWidth(), phase, slideKey,
                                            [&] (juce::Graphics& pg, float firstX, int cycles) {
                                                const auto& from = held.points();
                                                const size_t count = from.size() / 7;
                                                kvane::home::strokeCardTraces (pg, styleAt (stepLevel, stepAlpha), false, [&] (int t, bool simplified) {
                                                    // The cycles that the picture's area shows, and
                                                    // past its edges as far as a strip's strokes take.
                                                    const auto points = cyclesPoints (from.data() + (size_t) t * count, count, firstX - inner.getX(),
                                                                                      inner.getWidth(), cycles, (float) middle.getX() - endPointsReach,
                                                                                      (float) middle.getRight() + inner.getWidth() + endPointsReach);
                                                    return simplified ? kvane::ui::simplifiedTrace (points, pg.getInternalContext().getPhysicalPixelScaleFactor())
                                                                      : pathThrough (points);
                                                });
                                            });
            // This frame's points: the centre trace's across the width, for
            // its sharp line over the middle, and the others' only within
            // reach of the ends, the only place they are drawn directly.
            const auto centre = kvane::ui::oscillatorTraceRun (inner, 3, phase, position, sampleRun);
            const auto style = styleAt (level, audibility);
            // Each end apart: strokes clipped to one narrow strip cost less
            // than the same strokes of both ends under one clip of the two.
            for (const auto end : { preview.withRight (middle.getX()), preview.withLeft (middle.getRight()) })
            {
                const auto [first, last] = kvane::ui::oscillatorTracePointsWithin (inner, (float) end.getX() - endPointsReach,
                                                                                   (float) end.getRight() + endPointsReach);
                std::array<std::vector<juce::Point<float>>, 7> near;
                for (int t = 0; t < 7; ++t)
                    near[(size_t) t] = t == 3 ? std::vector<juce::Point<float>> (centre.begin() + first, centre.begin() + last)
                                              : kvane::ui::oscillatorTraceRun (inner, t, phase, position, sampleRun, first, last);
                kvane::home::strokeCardTraceEnds (g, style, end, near);
            }
            const juce::Graphics::ScopedSaveState clipState (g);
            if (g.reduceClipRegion (middle))
            {
                // Through the points over the middle and a little past it:
                // the strips' own strokes draw the line beside it.
                const auto [first, last] = kvane::ui::oscillatorTracePointsWithin (inner, (float) middle.getX() - endPointsReach,
                                                                                   (float) middle.getRight() + endPointsReach);
                kvane::ui::strokeSoftGlowLine (g, std::vector<juce::Point<float>> (centre.begin() + first, centre.begin() + last), style.centre,
                                               style.centreWidth);
            }
        }
    }
    const auto label = kvane::home::oscillatorPreviewLabel (engine, paused, frames->getNumFrames());
    if (label == kvane::home::PreviewLabel::none)
        return;

    const juce::Rectangle<int> labelArea (card.getX() + 18, card.getY() + 64, std::max ((int) std::floor (0.44 * card.getWidth()) - 26, 0),
                                          std::min (std::max (card.getHeight() - 79, 0), 12));
    // catalogue: marked where the label's texts are defined
    kvane::ui::drawRoleText (g, kvane::home::previewLabelText (label), labelArea, 0, false,
                             label == kvane::home::PreviewLabel::paused ? palette.textPrimary : palette.textSecondary, juce::Justification::centredRight);
}

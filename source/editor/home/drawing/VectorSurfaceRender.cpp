// The VECTOR CORE's cached surface picture: the wavetable mesh (or the Durov
// Uver terrain, VectorDurovUver.cpp) with its MIST glow on a quarter-size
// canvas blurred once. Rendered only when what it shows changes, at once for
// a new sound, in parts over the ticks for a moving value
// (VectorSurfaceSchedule.h); a frame draws the finished images.

#include "editor/home/KorvaneDashboard.h"

#include "editor/home/drawing/VectorAtmosphere.h"
#include "editor/home/drawing/VectorDurovUver.h"
#include "editor/home/drawing/VectorSurfaceSchedule.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/HomeDrawing.h"
#include "ui/HomeVectorValues.h"
#include "ui/OscillatorSpectrum.h"

#include <cmath>
#include <limits>
#include <utility>

namespace
{
// The credit of pictures of moving values (VectorSurfaceSchedule.h): one for
// the message thread, which every HOME page in the process shares.
struct MovingPictureCredit
{
    double creditMs = 0.0;
    double clockMs = -1.0; // when it was last topped up
};
MovingPictureCredit movingPictureCredit; // message thread only

juce::Image clearedImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, std::max (width, 2), std::max (height, 2), true, juce::SoftwareImageType());
}
} // namespace

void KorvaneDashboard::renderVectorSurface (int width, int height, bool movingValueOnly, double pageClockMs)
{
    beginVectorSurface (width, height, movingValueOnly, pageClockMs);
    drawVectorSurfaceParts (std::numeric_limits<double>::infinity(), pageClockMs);
}

void KorvaneDashboard::beginVectorSurface (int width, int height, bool movingValueOnly, double pageClockMs)
{
    auto& c = surfaceCache;
    auto& next = c.next;
    next.inputs = currentSurfaceInputs (width, height);
    const auto& in = next.inputs;
    next.quality = juce::jlimit (0, 4, processor.getUiVisualQuality());
    next.width = std::max (width, 1);
    next.height = std::max (height, 1);
    next.startMs = pageClockMs;
    next.parts = 0;
    next.stage = kvane::home::VectorSurfacePictureUnderWay::Stage::profiles;
    // The picture is drawn beside the one shown, which stays until this one is whole.
    if (! next.image.isValid() || next.image.getWidth() != in.imageWidth || next.image.getHeight() != in.imageHeight)
        next.image = clearedImage (in.imageWidth, in.imageHeight);
    else
        next.image.clear (next.image.getBounds());
    // The mist is the costliest layer and the softest: a change of a moving
    // value alone (a voice's pulse, a modulated position) keeps the last mist
    // for up to a quarter of a second instead of drawing it for every picture.
    next.drawMistCanvas = in.mist && (c.surfaceDirty || ! c.mist.isValid() || ! movingValueOnly || pageClockMs - c.lastMistMs >= kvane::home::mistRefreshMs);
    const auto canvas = kvane::home::mistCanvasSize (width, height, next.drawMistCanvas);
    if (! next.mistCanvas.isValid() || next.mistCanvas.getWidth() != canvas.x || next.mistCanvas.getHeight() != canvas.y)
        next.mistCanvas = clearedImage (canvas.x, canvas.y);
    else
        next.mistCanvas.clear (next.mistCanvas.getBounds());
    for (size_t i = 0; i < 4; ++i)
        next.banks[i] = refresh.banks[i];
    next.steps.clear();
    next.next = 0;
    next.active = true;
}

bool KorvaneDashboard::drawVectorSurfaceParts (double deadlineMs, double pageClockMs)
{
    using Stage = kvane::home::VectorSurfacePictureUnderWay::Stage;
    auto& c = surfaceCache;
    auto& next = c.next;
    if (! next.active)
        return false;
    const auto clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    // A piece of work is begun only if what it took last time fits before the
    // deadline; the first piece of each call is done in any case, so every
    // call moves the picture on.
    const auto fits = [&] (double costMs) { return clock() + costMs <= deadlineMs; };
    ++next.parts;
    for (bool first = true;; first = false)
    {
        const auto stage = next.stage;
        if (stage == Stage::steps)
        {
            const float W = (float) next.width, H = (float) next.height;
            juce::Graphics g (next.image);
            g.addTransform (juce::AffineTransform::scale ((float) next.image.getWidth() / W, (float) next.image.getHeight() / H));
            juce::Graphics mist (next.mistCanvas);
            mist.addTransform (juce::AffineTransform::scale ((float) next.mistCanvas.getWidth() / W, (float) next.mistCanvas.getHeight() / H));
            if (! first && ! fits (next.steps.lastCostMs (next.next)))
                return false;
            if (! next.steps.draw (g, mist, next.next, [&] (size_t step) { return fits (next.steps.lastCostMs (step)); }))
                return false;
            next.stage = Stage::mist;
            continue;
        }
        auto& cost = next.stageCostMs[(size_t) stage];
        if (! first && ! fits (cost))
            return false;
        const double start = clock();
        switch (stage)
        {
            case Stage::profiles:
                if (next.inputs.durovUver)
                    updateDurovProfiles (next.inputs);
                next.stage = Stage::paths;
                break;
            case Stage::paths:
            {
                // The paths are worked out in one piece; filling them is what is spread out.
                c.drawMistCanvas = next.drawMistCanvas;
                kvane::home::SurfacePen surface (next.steps, kvane::home::SurfaceCanvas::surface),
                    mist (next.steps, kvane::home::SurfaceCanvas::mist);
                if (next.inputs.durovUver)
                    renderDreamWave (surface, mist, (float) next.width, (float) next.height, next.quality, next.inputs);
                else
                    renderVectorMesh (surface, mist, (float) next.width, (float) next.height, next.quality, next.inputs);
                next.stage = Stage::steps;
                break;
            }
            case Stage::mist:
                // The mist blurred and brought to plot size once, rather than in every frame.
                next.stage = Stage::finish;
                if (next.drawMistCanvas)
                {
                    next.mistBlurred = kvane::ui::applyGlowBlur (next.mistCanvas);
                    if (next.mistBlurred.getWidth() == next.width && next.mistBlurred.getHeight() == next.height)
                        next.mist = std::exchange (next.mistBlurred, {});
                    else
                    {
                        next.mist = juce::Image (juce::Image::ARGB, next.width, next.height, true, juce::SoftwareImageType());
                        next.mistRow = 0;
                        next.stage = Stage::mistScale;
                    }
                }
                break;
            case Stage::mistScale:
            {
                const int end = std::min (next.mist.getHeight(), next.mistRow + kvane::home::mistRowsPerPart);
                kvane::home::drawRescaledRows (next.mistBlurred, next.mist, next.mistRow, end, juce::Graphics::mediumResamplingQuality);
                next.mistRow = end;
                if (end >= next.mist.getHeight())
                {
                    next.mistBlurred = {};
                    next.stage = Stage::finish;
                }
                break;
            }
            case Stage::steps:
            case Stage::finish:
                finishVectorSurface (pageClockMs);
                cost = clock() - start;
                return true;
        }
        cost = clock() - start;
    }
}

void KorvaneDashboard::finishVectorSurface (double pageClockMs)
{
    // Whole: it replaces the picture shown, whose pixels the next picture reuses.
    auto& c = surfaceCache;
    auto& next = c.next;
    std::swap (c.surfaceImage, next.image);
    kvane::home::showSurfacePicture (c, next.width, next.height, c.pixelScale);
    if (next.drawMistCanvas)
    {
        c.mist = std::exchange (next.mist, {});
        c.lastMistMs = next.startMs;
    }
    else if (! next.inputs.mist)
        c.mist = {};
    c.composed = {};
    c.inputs = next.inputs;
    c.banks = next.banks;
    c.surfaceDirty = false;
    c.exact = next.drawMistCanvas || ! next.inputs.mist;
    c.lastRenderMs = pageClockMs;
    ++c.renders;
    if (next.parts > 1)
        ++c.partRenders;
    next.active = false;
    next.steps.clear();
}

void KorvaneDashboard::advanceVectorSurface (double pageClockMs)
{
    auto& c = surfaceCache;
    const bool surfaceView = (viewMode == VectorView::surface && surfaceMode == 0) || viewMode == VectorView::orbit;
    const auto plot = vectorPlotArea();
    if (! surfaceView || plot.isEmpty() || vector.vectorBreakPanel.isVisible())
    {
        c.next.active = false;
        return;
    }
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    const int quality = juce::jlimit (0, 4, processor.getUiVisualQuality());
    auto& credit = movingPictureCredit;
    credit.creditMs = kvane::home::topUpSurfaceCredit (credit.creditMs, credit.clockMs < 0.0 ? 0.0 : startMs - credit.clockMs, quality);
    credit.clockMs = startMs;
    const auto in = currentSurfaceInputs (plot.getWidth(), plot.getHeight());
    // Once the inputs keep still, a picture that does not show them exactly
    // (drawn from values that moved on by less than a step, or with an older
    // mist) is drawn whole from them: at rest the plot shows what a fresh
    // paint draws. Once per rest, so nothing is drawn while nothing moves.
    if (kvane::home::surfaceChange (c.restingInputs, in, 0.0f) != kvane::home::SurfaceChange::none)
    {
        c.restingInputs = in;
        c.inputsRestingSinceMs = pageClockMs;
    }
    else if (c.surfaceImage.isValid() && ! c.surfaceDirty && pageClockMs - c.inputsRestingSinceMs >= kvane::home::surfaceRestMs
             && (! c.exact || kvane::home::surfaceChange (c.inputs, in, 0.0f) != kvane::home::SurfaceChange::none))
    {
        renderVectorSurface (plot.getWidth(), plot.getHeight(), false, pageClockMs);
        credit.creditMs -= juce::Time::getMillisecondCounterHiRes() - startMs;
        repaint (plot);
        return;
    }
    const auto change = kvane::home::surfaceChange (c.inputs, in);
    switch (kvane::home::decideSurfaceRender ({ c.surfaceImage.isValid(), c.surfaceDirty, c.shownLastPaint, c.next.active, change, quality, pageClockMs,
                                                c.lastRenderMs }))
    {
        case kvane::home::SurfaceRender::keep: c.next.active = false; return;
        case kvane::home::SurfaceRender::now: return; // the frame that shows it draws it whole
        case kvane::home::SurfaceRender::begin:
            if (credit.creditMs <= 0.0)
                return; // begun once there is time for it, from the values then
            beginVectorSurface (plot.getWidth(), plot.getHeight(), true, pageClockMs);
            break;
        case kvane::home::SurfaceRender::resume:
            if (credit.creditMs <= 0.0)
                return;
            break;
    }
    const double deadline = startMs + std::min (kvane::home::surfaceStepBudgetMs (quality, c.recentPaintMs), credit.creditMs);
    const bool finished = drawVectorSurfaceParts (deadline, pageClockMs);
    credit.creditMs -= juce::Time::getMillisecondCounterHiRes() - startMs;
    if (finished)
        repaint (plot);
}

namespace
{
juce::AffineTransform shownPictureAt (const kvane::home::VectorSurfaceCache& c, juce::Point<int> at)
{
    return juce::AffineTransform::scale (1.0f / c.shownScale).translated ((float) at.x, (float) at.y);
}

// The surface's brightening pass: the surface once more, at the opacity of
// what is heard of the playing voice.
void drawBrighteningPass (juce::Graphics& g, const kvane::home::VectorSurfaceCache& c, juce::Point<int> at, float brightening)
{
    if (! (brightening > 0.001f))
        return;
    g.setOpacity (brightening);
    g.drawImageTransformed (c.shown, shownPictureAt (c, at));
    g.setOpacity (1.0f);
}
} // namespace

void KorvaneDashboard::drawVectorSurfacePicture (juce::Graphics& g, juce::Point<int> at, float mistOpacity, float brightening)
{
    // The mist glows under the surface, and a second pass of the surface
    // brightens it with what is heard of the playing voice. The VECTOR CORE
    // painter keeps the plot with the layers under the pass as one picture
    // while the mist rests on a step (drawVectorCore).
    auto& c = surfaceCache;
    if (c.mist.isValid() && mistOpacity > 0.0f)
    {
        g.setOpacity (mistOpacity);
        g.drawImageAt (c.mist, at.x, at.y);
    }
    g.setOpacity (1.0f);
    g.drawImageTransformed (c.shown, shownPictureAt (c, at));
    drawBrighteningPass (g, c, at, brightening);
}

void KorvaneDashboard::drawVectorSurfaceBrightening (juce::Graphics& g, juce::Point<int> at, float brightening)
{
    drawBrighteningPass (g, surfaceCache, at, brightening);
}

void KorvaneDashboard::renderVectorMesh (kvane::home::SurfacePen& g, kvane::home::SurfacePen& mist, float W, float H, int quality,
                                         const kvane::home::VectorSurfaceInputs& in)
{
    using namespace kvane::home;
    const auto& sculpt = in.sculptDisplay;
    const auto& weights = in.cornerWeights;
    const auto sample = [&] (int n, double phase) {
        const float s = sampleOscillatorShape (n, &vectorBankOf (n), 6, phase, in.effectivePositions[(size_t) n]);
        return kvane::ui::applySculptPreview (s, sculpt, weights[(size_t) n]);
    };
    const auto rowGradient = [&] (float alpha) { return kvane::ui::makeMeshRowGradient (alpha, W, palette, dreamWave && themeIndex == 0); };
    std::array<juce::Point<float>, vectorMeshPoints> previous;
    juce::Path connectors;
    std::array<juce::Path, 18> wisps, wispDots; // points 3, 10 .. 122
    for (int j = 0; j < vectorMeshRows; ++j)
    {
        const float n = (float) j / (float) (vectorMeshRows - 1);
        const auto points = vectorMeshRow (j, W, H, sample);
        juce::Path row;
        row.startNewSubPath (points[0]);
        for (size_t k = 1; k < points.size(); ++k)
            row.lineTo (points[k]);
        if (in.mist && meshMistRow (j, quality))
        {
            if (surfaceCache.drawMistCanvas)
            {
                mist.setGradientFill (rowGradient (0.19f));
                mist.strokePath (row, juce::PathStrokeType (13.0f));
                mist.setGradientFill (rowGradient (0.05f));
                mist.strokePath (row, juce::PathStrokeType (30.0f));
                // A faint veil from the wave down to its resting line.
                auto veil = row;
                const float rest = H * (0.29f + 0.58f * n);
                veil.lineTo (points.back().x, rest);
                veil.lineTo (points.front().x, rest);
                veil.closeSubPath();
                mist.setGradientFill (rowGradient (0.018f));
                mist.fillPath (veil);
            }
            if (meshWispRow (j, quality))
                for (int k = 3; k <= 122; k += 7)
                {
                    // A column's wisps share its colour: gathered, they are drawn once.
                    const auto c = meshWisp (points[(size_t) k]);
                    auto& wisp = wisps[(size_t) (k - 3) / 7];
                    wisp.startNewSubPath (c[0]);
                    wisp.cubicTo (c[1], c[2], c[3]);
                    wispDots[(size_t) (k - 3) / 7].addEllipse (c[0].x + 2.0f - 1.3f, c[0].y - 6.0f - 1.3f, 2.6f, 2.6f);
                }
        }
        if (quality > 0)
        {
            g.setGradientFill (rowGradient (0.1f));
            g.strokePath (row, juce::PathStrokeType (3.0f));
        }
        if (in.mist && quality < 3 && j % 5 == 0)
        {
            g.setGradientFill (rowGradient (0.1f));
            g.strokePath (row, juce::PathStrokeType (6.5f));
            g.setGradientFill (rowGradient (0.04f));
            g.strokePath (row, juce::PathStrokeType (10.5f));
        }
        g.setGradientFill (rowGradient (0.42f + 0.3f * n));
        g.strokePath (row, juce::PathStrokeType (1.05f));
        if (j > 0)
            for (size_t k = 0; k < points.size(); k += 5)
            {
                connectors.startNewSubPath (previous[k]);
                connectors.lineTo (points[k]);
            }
        previous = points;
    }
    g.setColour (palette.textPrimary.withAlpha (0.065f));
    g.strokePath (connectors, juce::PathStrokeType (0.5f));
    for (size_t i = 0; i < wisps.size(); ++i)
        if (! wisps[i].isEmpty())
        {
            const auto colour = getSurfaceColour ((float) (3 + 7 * (int) i) / 127.0f);
            if (surfaceCache.drawMistCanvas)
            {
                mist.setColour (colour.withAlpha (0.28f));
                mist.strokePath (wisps[i], juce::PathStrokeType (2.0f));
            }
            g.setColour (colour.withAlpha (0.3f));
            g.fillPath (wispDots[i]);
        }
}

void KorvaneDashboard::updateDurovProfiles (const kvane::home::VectorSurfaceInputs& in)
{
    // The harmonic profiles change with the sound, not with the level pulse.
    using namespace kvane::home;
    auto& cache = surfaceCache;
    const auto& sculpt = in.sculptDisplay;
    const auto& weights = in.cornerWeights;
    DurovProfileKey key { in.effectivePositions, sculpt, weights, in.banks, in.wavetableIds };
    if (cache.surfaceDirty || ! cache.profilesValid || ! (cache.profileKey == key))
    {
        for (int n = 0; n < 4; ++n)
        {
            const auto* bank = &vectorBankOf (n);
            const float position = in.effectivePositions[(size_t) n];
            const auto spectrum = kvane::ui::analyseOscillatorSpectrum (
                [&] (float phase) { return sampleOscillatorShape (n, bank, 6, phase, position); }, sculpt, weights[(size_t) n]);
            cache.profiles.tables[(size_t) n] = durovProfileTable (spectrum);
            cache.profiles.rms[(size_t) n] = spectrum.rms;
        }
        cache.profileKey = key;
        cache.profilesValid = true;
    }
}

void KorvaneDashboard::renderDreamWave (kvane::home::SurfacePen& g, kvane::home::SurfacePen& mist, float W, float H, int quality,
                                        const kvane::home::VectorSurfaceInputs& in)
{
    using namespace kvane::home;
    auto& cache = surfaceCache;
    // Visuals off draw the fewest rows: the picture is only redrawn on a change.
    const int rows = kvane::ui::dreamRowCount (quality == 0 ? 1 : quality);
    if (cache.terrainRows != rows)
    {
        cache.terrain = kvane::ui::buildDreamTerrain (rows);
        cache.terrainRows = rows;
    }
    updateDurovProfiles (in);

    const bool themeZero = themeIndex == 0;
    const auto gradient = [&] (float depth, float alpha, float brightness = 0.0f) {
        return kvane::ui::makeDreamGradient (depth, alpha, brightness, W, palette, themeZero, themeZero);
    };
    const auto colourAt = [&] (float x, float depth) { return kvane::ui::dreamColour (x, depth, palette, themeZero, themeZero); };
    const bool withMist = in.mist, mistCanvas = cache.drawMistCanvas;
    const int meshStep = durovMeshStep (quality);
    std::array<juce::Path, 6> majors;
    // The vertical mesh lines, a band of rows to a path: the longest fill,
    // in pieces that fit a part of a tick. Thin and apart, they look the same.
    std::array<juce::Path, 8> verticals;
    juce::Path mistFill, glowRows, stars;
    std::array<juce::Path, 31> wisps, wispTips; // points 12, 19 .. 222
    std::array<juce::Point<float>, durovColumns> previous;
    int glowRowCount = 0;
    for (int u = 0; u < rows; ++u)
    {
        const float f = (float) u / (float) (rows - 1);
        const float S = durovRowStrength (f);
        const auto points = durovRow (u, rows, cache.terrain, cache.profiles, in.levelPulse, W, H);
        juce::Path row;
        row.startNewSubPath (points[0]);
        for (size_t k = 1; k < points.size(); ++k)
            row.lineTo (points[k]);
        if (const int major = durovMajorLine (u, rows); major >= 0 && majors[(size_t) major].isEmpty())
            majors[(size_t) major] = row;
        if (u > 0)
        {
            if (mistCanvas && std::abs (5.0f * f - std::round (5.0f * f)) < 0.32f)
            {
                // A ribbon hanging under the row feeds the mist.
                mistFill.startNewSubPath (points[0]);
                for (size_t k = 1; k < points.size(); ++k)
                    mistFill.lineTo (points[k]);
                for (int k = durovColumns - 1; k >= 0; --k)
                    mistFill.lineTo (points[(size_t) k].translated (0.0f, 0.028f * H * std::sin (juce::MathConstants<float>::pi * (float) k / 239.0f)));
                mistFill.closeSubPath();
            }
            auto& band = verticals[(size_t) (u * (int) verticals.size() / rows)];
            for (int k = 8; k < 232; k += meshStep)
            {
                band.startNewSubPath (previous[(size_t) k]);
                band.lineTo (points[(size_t) k]);
            }
        }
        if (withMist && (u == 0 || S > 0.35f) && (quality != 1 || glowRowCount++ % 2 == 0))
        {
            glowRows.addPath (row);
            g.setGradientFill (gradient (f, 0.07f));
            g.strokePath (row, juce::PathStrokeType (4.0f));
        }
        if (withMist && quality >= 2)
        {
            if (u < 3 * rows / 4 && u % 4 == 0)
                for (int k = 12; k <= 222; k += 7)
                {
                    const auto p = points[(size_t) k];
                    const float s = std::sin (13.0f * (float) k + 31.0f * (float) u), L = 16.0f * std::abs (s) + 8.0f;
                    // Wisps of one column share a colour: gathered, they are stroked once.
                    auto& wisp = wisps[(size_t) (k - 12) / 7];
                    wisp.startNewSubPath (p);
                    wisp.cubicTo (p.translated (6.0f * s, -0.35f * L), p.translated (-7.0f * s, -0.7f * L), p.translated (8.0f * s, -L));
                    wispTips[(size_t) (k - 12) / 7].addEllipse (p.x + 8.0f * s - 0.8f, p.y - L - 0.8f, 1.6f, 1.6f);
                }
            if (S > 0.6f)
                for (int k = 10; k <= 229; k += 3)
                {
                    const auto p = points[(size_t) k];
                    stars.addEllipse (p.x + 5.0f * std::sin (19.17f * (float) k + 13.3f * (float) u) - 0.45f,
                                      p.y + 9.0f * std::sin (7.37f * (float) k - 3.1f * (float) u) - 0.45f, 0.9f, 0.9f);
                }
        }
        g.setGradientFill (gradient (f, 0.045f + 0.55f * S));
        g.strokePath (row, juce::PathStrokeType (0.45f + 0.4f * S));
        previous = points;
    }

    g.setGradientFill (gradient (0.5f, 0.16f));
    for (const auto& band : verticals)
        g.strokePath (band, juce::PathStrokeType (0.4f));
    if (mistCanvas)
    {
        mist.setGradientFill (gradient (0.5f, 0.16f));
        mist.fillPath (mistFill);
        mist.setGradientFill (gradient (0.5f, 0.2f));
        mist.strokePath (glowRows, juce::PathStrokeType (12.0f));
        mist.setGradientFill (gradient (0.5f, 0.055f));
        mist.strokePath (glowRows, juce::PathStrokeType (27.0f));
        mist.setGradientFill (gradient (0.5f, 0.09f));
        for (const auto& band : verticals)
            mist.strokePath (band, juce::PathStrokeType (3.0f));
    }
    for (int k = 0; k < 6; ++k)
    {
        const float f = (float) k / 5.0f;
        g.setGradientFill (gradient (f, 0.85f - 0.25f * f, 0.18f));
        g.strokePath (majors[(size_t) k], juce::PathStrokeType (1.0f - 0.25f * f));
        if (mistCanvas)
        {
            mist.setGradientFill (gradient (f, 0.38f));
            mist.strokePath (majors[(size_t) k], juce::PathStrokeType (5.0f));
        }
    }
    if (withMist && quality >= 2)
    {
        // The wisps take the colour of the middle depth they rise from.
        for (size_t i = 0; i < wisps.size(); ++i)
        {
            if (wisps[i].isEmpty())
                continue;
            const auto colour = colourAt ((float) (12 + 7 * (int) i) / 239.0f, 0.375f);
            if (mistCanvas)
            {
                mist.setColour (colour.withAlpha (0.22f));
                mist.strokePath (wisps[i], juce::PathStrokeType (2.0f));
            }
            g.setColour (colour.withAlpha (0.1f));
            g.strokePath (wisps[i], juce::PathStrokeType (0.5f));
            g.setColour (colour.withAlpha (0.35f));
            g.fillPath (wispTips[i]);
        }
        g.setGradientFill (gradient (0.5f, 0.35f, 0.12f));
        g.fillPath (stars);
    }
}

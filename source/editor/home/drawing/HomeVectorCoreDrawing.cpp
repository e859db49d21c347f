// The VECTOR CORE card: the plot of the chosen view (the cached surface for
// SURFACE and ORBIT, the four waves, the combined wave) under the Vector field
// with its corners, gains and the base position. The surface is the
// expensive picture: it is rendered into an image only when what it shows
// changes, and every other frame only draws that image.

#include "editor/home/KorvaneDashboard.h"

#include "editor/home/HomeFieldGeometry.h"
#include "editor/home/HomeFrameIds.h"
#include "editor/home/drawing/HomeColours.h"
#include "editor/home/drawing/VectorAtmosphere.h"
#include "editor/home/drawing/VectorCoreLabels.h"
#include "editor/home/drawing/VectorSurfaceSchedule.h"
#include "engine/modulation/VectorMotion.h"
#include "engine/scene/SceneModel.h"
#include "engine/sources/WavetableBank.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/HomeDrawing.h"
#include "ui/HomeVectorValues.h"
#include "ui/LanguageTypography.h"
#include "ui/OscillatorSpectrum.h"
#include "ui/PictureCopy.h"
#include "ui/FrameParameterValue.h"
#include "ui/ParameterBinding.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
const char* const positionIds[4] { "wavetablePosition", "osc2WavetablePosition", "osc3WavetablePosition", "osc4WavetablePosition" };

float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }
} // namespace

const kvane::WavetableBank& KorvaneDashboard::vectorBankOf (int n) const
{
    // An empty slot plays the factory bank, so it draws it too.
    const auto& bank = refresh.banks[(size_t) juce::jlimit (0, 3, n)];
    return bank != nullptr ? *bank : kvane::WavetableBank::getFactoryBank();
}

kvane::home::VectorSurfaceInputs KorvaneDashboard::currentSurfaceInputs (int plotWidth, int plotHeight) const
{
    const int quality = juce::jlimit (0, 4, processor.getUiVisualQuality());
    kvane::home::VectorSurfaceInputs in;
    const int s = kvane::home::surfaceImageScale (dreamWave, quality);
    in.imageWidth = std::max (s * plotWidth, 2);
    in.imageHeight = std::max (s * plotHeight, 2);
    in.durovUver = dreamWave;
    in.mist = kvane::home::atmosphereActive (processor.getUiVectorAtmosphere(), kvane::home::atmosphereMist, quality);
    in.sculptMode = (int) kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().sculptMode, getParameterValue ("vectorSculptMode"), false);
    // The amount as set: what modulation makes of it moves the Sculpt the
    // picture shows (sculptDisplay), a moving value rather than another sound.
    in.sculptAmount = getParameterValue ("vectorSculptAmount");
    const auto sculpt = vectorSculptDisplay();
    std::copy (sculpt.begin(), sculpt.end(), in.sculptDisplay.begin());
    in.cornerWeights = vectorCornerWeights();
    for (int n = 0; n < 4; ++n)
    {
        const auto i = (size_t) n;
        in.displayedPositions[i] = clamp01 (getParameterValue (positionIds[n]) / 100.0f);
        in.effectivePositions[i] = getEffectiveWavetablePosition (n);
        in.wavetableIds[i] = refresh.bankIds[i];
        in.banks[i] = &vectorBankOf (n);
    }
    in.levelPulse = kvane::ui::getLevelPulse (quality, (float) refresh.phase, refresh.glow);
    return in;
}

kvane::ui::SculptWeights KorvaneDashboard::vectorSculptDisplay() const
{
    if (refresh.live && refresh.snapshot.activeVoiceCount > 0)
        return refresh.snapshot.sculptWeights;
    int m = (int) getParameterValue ("vectorSculptMode");
    float a = getParameterValue ("vectorSculptAmount") / 100.0f;
    // A TONE scene brings its own Sculpt, as the engine does once a note sounds:
    // Round when no mode is chosen, else the chosen mode's amount moved toward the blend.
    if (const float depth = getParameterValue ("vectorAmount") / 100.0f; getActiveSceneBank() == 1 && depth > 0.0f)
    {
        const float blended = getBlendedSceneValues (1)[2];
        if (m == 0)
        {
            m = 2;
            a = depth * blended;
        }
        else
            a += (blended - a) * depth;
    }
    m = (int) kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().sculptMode, m, false);
    a = (float) kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().sculptAmount, 100.0 * a, false) / 100.0f;
    kvane::ui::SculptWeights w {};
    if (m >= 1 && m <= 4)
        w[(size_t) m - 1] = clamp01 (a);
    return w;
}

std::array<float, 4> KorvaneDashboard::vectorCornerWeights() const
{
    // Where the editor publishes the position after scenes and modulation, the
    // corners weigh the oscillators there, as the sound does.
    const auto effective = [this] (const char* id, const juce::Identifier& frameId) {
        return clamp01 ((float) kvane::ui::getFrameParameterValue (*this, frameId, getParameterValue (id, 50.0f), false) / 100.0f);
    };
    const float x = effective ("vectorX", kvane::home::frameIds().x), y = effective ("vectorY", kvane::home::frameIds().y);
    return { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };
}

juce::Colour KorvaneDashboard::vectorCornerColour (int k, bool durovShown) const
{
    k = juce::jlimit (0, 3, k);
    auto colour = kvane::home::drawing::scenePointThemeColour (palette, k);
    if (durovShown && themeIndex == 0)
    {
        static const juce::Colour dream[4] { juce::Colour (38, 233, 223), juce::Colour (64, 181, 255), juce::Colour (182, 119, 250),
                                             juce::Colour (255, 198, 123) };
        colour = dream[k];
    }
    // A colour chosen for the scene point wins over the view's own.
    return getSceneColour (k, colour);
}

juce::Colour KorvaneDashboard::getSurfaceColour (float x) const
{
    return kvane::ui::surfaceColour (x, palette, dreamWave && themeIndex == 0);
}

void KorvaneDashboard::drawVectorMixWave (juce::Graphics& g, juce::Rectangle<int> area)
{
    const int quality = juce::jlimit (0, 4, processor.getUiVisualQuality());
    const bool live = refresh.live && refresh.snapshot.activeVoiceCount > 0;
    // The amount as the voices hear it: its modulation moves the corners in and out of the mix.
    const float amountModulation = live ? refresh.snapshot.destinationValues[kvane::ModDestinationValues::vectorMorph] : 0.0f;
    const float a = clamp01 (getParameterValue ("vectorAmount") / 100.0f + amountModulation);
    const float x = live ? refresh.snapshot.displayVectorX : clamp01 (getParameterValue ("vectorX", 50.0f) / 100.0f);
    const float y = live ? refresh.snapshot.displayVectorY : clamp01 (getParameterValue ("vectorY", 50.0f) / 100.0f);
    const auto gains = kvane::computeVectorCornerGains (x, y, a);
    static const char* const gainIds[4] { "oscillatorGain", "osc2Gain", "osc3Gain", "osc4Gain" };
    std::array<float, 4> levels {}, positions {};
    float sum = 0.0f, heard = 0.0f;
    for (size_t n = 0; n < 4; ++n)
    {
        positions[n] = getEffectiveWavetablePosition ((int) n);
        if (live)
            levels[n] = refresh.snapshot.oscillatorLevels[n];
        else
        {
            const float gainDb = getParameterValue (gainIds[n], -100.0f);
            const float k = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
            const float kg = k * gains[n];
            const float dFallback = kg > 0.0f ? std::max (20.0f * std::log10 (kg), -100.0f) : -100.0f;
            // The level as heard: the gain after scenes and modulation, where the editor publishes it.
            const float db = (float) kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().gains[n], dFallback, false);
            levels[n] = db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
        }
        sum += levels[n];
        heard += levels[n] * getOscillatorAudibility ((int) n);
    }
    // Dimmed by how much of the mix its filters let through.
    const float brightness = sum > 0.0f ? heard / sum : 1.0f;
    const auto sculpt = vectorSculptDisplay();
    const auto weights = vectorCornerWeights();
    const auto r = area.toFloat();
    const float centre = (float) (area.getY() + area.getHeight() / 2);
    juce::Path path;
    for (int j = 0; j < 192; ++j)
    {
        const float t = (float) j / 191.0f;
        float value = 0.0f;
        for (int n = 0; n < 4; ++n)
            if (levels[(size_t) n] > 0.0f)
            {
                const float s = sampleOscillatorShape (n, &vectorBankOf (n), 8, 2.0 * t, positions[(size_t) n]);
                value += levels[(size_t) n] * kvane::ui::applySculptPreview (s, sculpt, weights[(size_t) n]);
            }
        const juce::Point<float> p { r.getX() + r.getWidth() * t, centre - value / std::max (sum, 1.0f) * r.getHeight() * 0.22f };
        if (j == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    const float level = refresh.glow;
    const auto colour
        = palette.accent0.interpolatedWith (palette.textPrimary, level * 0.6f).withMultipliedAlpha ((0.35f * level + 0.65f) * brightness);
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);
    if (quality < 2)
    {
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (1.3f));
    }
    else
        kvane::ui::strokeSoftGlowPath (g, path, colour, level + 1.25f);
}

void KorvaneDashboard::drawVectorCore (juce::Graphics& g)
{
    using kvane::ui::translate;
    const auto v = layout.vectorCoreCard();
    const auto plot = vectorPlotArea();
    const auto P = plot.toFloat();
    const bool plotDrawn = ! plot.isEmpty() && ! (viewMode == VectorView::surface && surfaceMode != 0);
    {
        // Every view fills the plot opaquely over the card: the card's picture
        // is copied only around it.
        const juce::Graphics::ScopedSaveState save (g);
        if (plotDrawn)
            g.excludeClipRegion (plot);
        drawCard (g, v, translate ("VECTOR CORE"), palette.accent0, true);
    }
    const int quality = juce::jlimit (0, 4, processor.getUiVisualQuality());
    const bool surfaceView = (viewMode == VectorView::surface && surfaceMode == 0) || viewMode == VectorView::orbit;
    auto readout = vectorReadout (quality);
    const auto texts = vectorCoreTexts (readout);
    drawVectorLegend (g, v, texts.legend);
    const bool wasShown = std::exchange (surfaceCache.shownLastPaint, surfaceView && ! plot.isEmpty());
    if (! plotDrawn)
    {
        // The live surface component covers the plot; only the words change.
        showVectorReadout (g, texts, plot);
        return;
    }

    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (plot);
        const bool durovFill = surfaceView && dreamWave && themeIndex == 0;
        if (! surfaceView)
        {
            g.setColour (palette.inset);
            g.fillRect (P);
        }
        if (surfaceView)
        {
            // A new sound shows at once; a moving value's picture is drawn in
            // parts by the ticks (advanceVectorSurface) while this one shows.
            // The screen's pixel scale, for the pictures the ticks finish too;
            // a picture shown at another scale is scaled for this one.
            const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
            if (pixelScale > 0.0f && surfaceCache.pixelScale != pixelScale)
            {
                surfaceCache.pixelScale = pixelScale;
                if (surfaceCache.shown.isValid() && surfaceCache.shownScale != pixelScale)
                {
                    kvane::home::showSurfacePicture (surfaceCache, plot.getWidth(), plot.getHeight(), pixelScale);
                    surfaceCache.composed = {};
                }
            }
            const auto in = currentSurfaceInputs (plot.getWidth(), plot.getHeight());
            const auto change = kvane::home::surfaceChange (surfaceCache.inputs, in);
            if (kvane::home::decideSurfaceRender ({ surfaceCache.surfaceImage.isValid(), surfaceCache.surfaceDirty, wasShown, surfaceCache.next.active, change,
                                                    quality, refresh.lastTickMs, surfaceCache.lastRenderMs })
                == kvane::home::SurfaceRender::now)
                renderVectorSurface (plot.getWidth(), plot.getHeight(), change == kvane::home::SurfaceChange::level, refresh.lastTickMs);
            const float mist = kvane::home::mistOpacity (dreamWave, refresh.glow), brightening = getSurfaceBrightening();
            const auto paintPlotBody = [&] (juce::Graphics& pg, float bodyBrightening) {
                pg.setColour (durovFill ? juce::Colour (6, 17, 30) : palette.inset);
                pg.fillRect (P);
                kvane::ui::drawGridLines (pg, P, palette.gridDot.withAlpha (dreamWave ? 0.24f : 0.78f), dreamWave ? 20 : 16, dreamWave ? 16 : 12);
                if (dreamWave)
                {
                    const float horizon = P.getY() + 0.515f * P.getHeight();
                    pg.setColour (palette.textPrimary.withAlpha (0.21f));
                    pg.drawLine (P.getX(), horizon, P.getRight(), horizon, 0.7f);
                    pg.drawLine (P.getCentreX(), P.getY(), P.getCentreX(), P.getBottom(), 0.7f);
                    pg.setColour (palette.textPrimary.withAlpha (0.65f));
                    for (float x : { (float) v.getX() + 26.0f, P.getCentreX(), (float) v.getRight() - 26.0f })
                        pg.fillEllipse (x - 1.3f, horizon - 1.3f, 2.6f, 2.6f);
                }
                // The mist glows under the surface, and a second pass of the
                // surface brightens it with what is heard of the playing voice.
                drawVectorSurfacePicture (pg, plot.getPosition(), mist, bodyBrightening);
            };
            // The plot's body (fill, grid, mist, surface) is one picture for
            // each step of the mist (steps of 1/64) it rests on, so a frame
            // copies it instead of drawing it; a new surface picture (and
            // with it a theme, style or size) makes them again. It is made at
            // the screen's pixel scale, over the whole screen pixels the plot
            // touches, and copied pixel for pixel: the frame shows what
            // drawing the body directly would.
            // The brightening pass follows the level of the voice, and what of
            // it is heard, which move in most frames of a playing sound (a
            // sequence moves them on every step): kept in the picture, it
            // would make the picture again nearly every frame. Where the plot
            // covers whole screen pixels the picture is opaque, and the pass is
            // laid over its copy as over the body drawn directly, blending the
            // same pixels. Where the plot's edges fall between screen pixels,
            // the picture keeps the body's own coverage of its edge pixels (it
            // is transparent beyond the plot), so the pass is composed in it,
            // for its level step too.
            auto& c = surfaceCache;
            const auto onScreen = P * pixelScale;
            const auto pixels = onScreen.getSmallestIntegerContainer();
            const bool opaque = pixels.toFloat() == onScreen;
            const float shownMist = c.mist.isValid() ? mist : 0.0f, shownBrightening = brightening > 0.001f ? brightening : 0.0f;
            c.lastLayerKey = kvane::home::surfaceLayerKey (shownMist, shownBrightening);
            const int bodyKey = kvane::home::surfaceLayerKey (shownMist, opaque ? 0.0f : shownBrightening);
            const bool settled = std::exchange (c.lastBodyKey, bodyKey) == bodyKey;
            const auto holds = [&] (const kvane::home::ComposedPlotBody& b) {
                return b.image.isValid() && b.key == bodyKey && b.pixels == pixels && b.scale == pixelScale;
            };
            auto body = std::find_if (c.composed.begin(), c.composed.end(), holds);
            // A step is composed once the level rests on it for a second frame.
            if (body == c.composed.end() && settled && c.shown.isValid() && pixelScale > 0.0f && pixels.getWidth() <= 8192
                && pixels.getHeight() <= 8192)
            {
                body = std::min_element (c.composed.begin(), c.composed.end(), [] (const auto& a, const auto& b) {
                    return (a.image.isValid() ? a.lastUsed + 1 : 0) < (b.image.isValid() ? b.lastUsed + 1 : 0);
                });
                const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;
                if (! body->image.isValid() || body->image.getFormat() != format || body->image.getWidth() != pixels.getWidth()
                    || body->image.getHeight() != pixels.getHeight())
                    body->image = juce::Image (format, pixels.getWidth(), pixels.getHeight(), ! opaque, juce::SoftwareImageType());
                else if (! opaque)
                    body->image.clear (body->image.getBounds());
                juce::Graphics pg (body->image);
                pg.addTransform (juce::AffineTransform::scale (pixelScale).translated ((float) -pixels.getX(), (float) -pixels.getY()));
                paintPlotBody (pg, opaque ? 0.0f : brightening);
                body->key = bodyKey;
                body->pixels = pixels;
                body->scale = pixelScale;
            }
            if (body != c.composed.end())
            {
                body->lastUsed = ++c.composedFrame;
                kvane::ui::copyPictureWithinClip (g, body->image, pixels.getPosition(), pixelScale);
                if (opaque)
                    drawVectorSurfaceBrightening (g, plot.getPosition(), brightening);
            }
            else
                paintPlotBody (g, brightening);
        }
        else if (viewMode == VectorView::shape)
        {
            kvane::ui::drawGridLines (g, P, palette.gridDot.withAlpha (0.65f), 12, 8);
            drawVectorMixWave (g, plot);
        }
        else if (viewMode == VectorView::wave)
        {
            g.setGradientFill (juce::ColourGradient (palette.accent0.withAlpha (0.08f), (float) v.getX() + 84.0f, (float) v.getY() + 140.0f,
                                                     juce::Colours::transparentBlack, (float) v.getRight() - 64.0f, (float) v.getBottom() - 142.0f, true));
            g.fillRect (P);
            kvane::ui::drawGridLines (g, P, palette.gridDot.withAlpha (0.84f), 16, 10);
            const bool live = refresh.live && refresh.snapshot.activeVoiceCount > 0;
            const auto sculpt = vectorSculptDisplay();
            const auto weights = vectorCornerWeights();
            static constexpr float lanes[4] { 0.2f, 0.4f, 0.62f, 0.8f };
            for (int i = 0; i < 4; ++i)
            {
                const float position = getEffectiveWavetablePosition (i);
                const double phase0 = live ? refresh.snapshot.oscillatorPhases[(size_t) i] : 0.0;
                juce::Path wave;
                for (int j = 0; j < 400; ++j)
                {
                    const float t = (float) j / 399.0f;
                    const float s = kvane::ui::applySculptPreview (sampleOscillatorShape (i, &vectorBankOf (i), 8, 2.0 * t + phase0, position),
                                                                   sculpt, weights[(size_t) i]);
                    const juce::Point<float> p { P.getX() + P.getWidth() * t, P.getY() + P.getHeight() * lanes[i] - s * P.getHeight() * 0.105f };
                    if (j == 0)
                        wave.startNewSubPath (p);
                    else
                        wave.lineTo (p);
                }
                // Dimmed by how much of the oscillator its filters let through.
                const auto colour = vectorCornerColour (i, false)
                                        .interpolatedWith (palette.textPrimary, 0.42f * refresh.glow)
                                        .withMultipliedAlpha (getOscillatorAudibility (i));
                if (quality >= 2)
                    kvane::ui::strokeSoftGlowPath (g, wave, colour, 1.1f + 0.7f * refresh.glow);
                else
                {
                    g.setColour (colour);
                    g.strokePath (wave, juce::PathStrokeType (1.1f));
                }
            }
        }
    }
    drawVectorPlotOutline (g, P);
    if (! kvane::home::showsVectorField (viewMode))
    {
        // SCOPE and VIZER show the output instead of the Vector field.
        if (viewMode == VectorView::scope)
            drawOutputScope (g, P.toNearestInt());
        else
            drawColourOrgan (g, P.toNearestInt());
        showVectorReadout (g, texts, plot);
        return;
    }

    // The Vector field: corners with their gains, and the base position.
    const auto field = kvane::ui::vectorField (v);
    if (field.bounds.isEmpty())
        return;
    const bool durovShown = surfaceView && dreamWave;
    const float bx = readout.baseX, by = readout.baseY;
    // The field's points lie 28 px inside the plot.
    const auto at = [&P] (float x, float y) { return kvane::ui::vectorFieldPoint (P, x, y); };
    const auto base = at (bx, by);
    const int atmosphere = processor.getUiVectorAtmosphere();
    drawVectorCorners (g, P, base, readout.gains, surfaceView, durovShown,
                       kvane::home::atmosphereActive (atmosphere, kvane::home::atmosphereHalos, quality));
    const bool live = readout.live;
    const bool motion = readout.motion;
    const auto display = at (readout.displayX, readout.displayY);
    if (viewMode == VectorView::orbit)
    {
        if (motion)
        {
            const float ux = clamp01 (getParameterValue ("vectorMotionDepthX") / 100.0f), uy = clamp01 (getParameterValue ("vectorMotionDepthY") / 100.0f);
            const int shape = juce::jlimit (0, 3, juce::roundToInt (getParameterValue ("vectorMotionShape")));
            juce::Path orbit;
            if (shape == 3) // RANDOM wanders inside its box
            {
                const auto a = at (bx - ux / 2, by + uy / 2);
                const auto b = at (bx + ux / 2, by - uy / 2);
                orbit.addRoundedRectangle (juce::Rectangle<float> (a, b), 5.0f);
            }
            else
            {
                for (int i = 0; i <= 160; ++i)
                {
                    const auto q = kvane::home::vectorMotionPathPoint (shape, i, bx, by, ux, uy);
                    const auto s = at (q.x, q.y);
                    if (i == 0)
                        orbit.startNewSubPath (s);
                    else
                        orbit.lineTo (s);
                }
                orbit.closeSubPath();
            }
            g.setColour (palette.accent0.withAlpha (0.102f));
            g.strokePath (orbit, juce::PathStrokeType (6.0f));
            g.setColour (palette.accent0.withAlpha (0.85f));
            g.strokePath (orbit, juce::PathStrokeType (1.3f));
            g.setColour (palette.textSecondary.withAlpha (0.65f));
            g.drawLine ({ base, display }, 1.0f);
        }
    }
    if (surfaceView)
    {
        drawPlasma (g, plot, viewMode == VectorView::orbit ? display : base);
        if (durovShown && kvane::home::atmosphereActive (atmosphere, kvane::home::atmosphereMist, quality))
        {
            const auto glow = getSurfaceColour (bx);
            g.setGradientFill (juce::ColourGradient (glow.withAlpha (0.22f), base, glow.withAlpha (0.0f), base.translated (26.0f, 0.0f), true));
            g.fillEllipse (base.x - 26.0f, base.y - 26.0f, 52.0f, 52.0f);
        }
        const float br = durovShown ? 12.0f : 9.0f;
        g.setColour (durovShown && themeIndex == 0 ? juce::Colour (8, 32, 44) : palette.inset);
        g.fillEllipse (base.x - br, base.y - br, 2.0f * br, 2.0f * br);
        g.setColour (palette.textPrimary);
        g.drawEllipse (base.x - br, base.y - br, 2.0f * br, 2.0f * br, durovShown ? 4.0f : 2.2f);
    }
    if (viewMode == VectorView::orbit && (motion || live))
    {
        g.setColour (palette.inset);
        g.fillEllipse (display.x - 9.0f, display.y - 9.0f, 18.0f, 18.0f);
        g.setColour (palette.accent0);
        g.fillEllipse (display.x - 6.0f, display.y - 6.0f, 12.0f, 12.0f);
        g.setColour (palette.textPrimary);
        g.drawEllipse (display.x - 9.0f, display.y - 9.0f, 18.0f, 18.0f, 1.2f);
    }
    showVectorReadout (g, texts, plot);
}

juce::Rectangle<int> KorvaneDashboard::vectorPlotArea() const
{
    const auto v = layout.vectorCoreCard();
    return { v.getX() + 24, v.getY() + 60, std::max (v.getWidth() - 48, 0), std::max (v.getHeight() - 182, 0) };
}

void KorvaneDashboard::drawVectorPlotOutline (juce::Graphics& g, juce::Rectangle<float> P)
{
    // Stroked once per size and pixel scale (as strokePath would stroke it):
    // the frames that repaint the corners, which reach over it, only fill it.
    auto& o = plotOutline;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (o.area != P || o.scale != scale)
    {
        juce::Path frame;
        frame.addRoundedRectangle (P, 3.0f);
        o.stroke.clear();
        juce::PathStrokeType (1.0f).createStrokedPath (o.stroke, frame, {}, scale);
        o.area = P;
        o.scale = scale;
    }
    g.setColour (palette.outlineStrong.withAlpha (0.7f));
    g.fillPath (o.stroke);
}

kvane::home::VectorCoreReadout KorvaneDashboard::vectorReadout (int quality) const
{
    kvane::home::VectorCoreReadout r;
    r.viewMode = viewMode;
    r.surfaceMode = surfaceMode;
    r.visualQuality = quality;
    r.liveFlag = refresh.live;
    r.live = refresh.live && refresh.snapshot.activeVoiceCount > 0;
    r.activeVoices = refresh.snapshot.activeVoiceCount;
    r.outputPeak = refresh.snapshot.outputPeak;
    r.baseX = clamp01 (getParameterValue ("vectorX", 50.0f) / 100.0f);
    r.baseY = clamp01 (getParameterValue ("vectorY", 50.0f) / 100.0f);
    r.motion = getParameterValue ("vectorMotionEnabled") >= 0.5f;
    r.motionShape = juce::jlimit (0, 3, juce::roundToInt (getParameterValue ("vectorMotionShape")));
    r.motionSync = getParameterValue ("vectorMotionRateMode") >= 0.5f;
    r.motionPhase = processor.getLiveVector (4);
    r.morph = clamp01 (getParameterValue ("vectorAmount") / 100.0f);
    r.displayX = r.baseX;
    r.displayY = r.baseY;
    if (viewMode == VectorView::orbit && r.live)
    {
        r.displayX = refresh.snapshot.displayVectorX;
        r.displayY = refresh.snapshot.displayVectorY;
    }
    else if (viewMode == VectorView::orbit && r.motion && quality > 0)
    {
        // Where the last audio block's motion put the position.
        r.displayX = clamp01 (processor.getLiveVector (0));
        r.displayY = clamp01 (processor.getLiveVector (1));
    }

    const auto points = getScenePoints();
    const bool defaults = points[0].x == 0.0f && points[0].y == 1.0f && points[1].x == 1.0f && points[1].y == 1.0f && points[2].x == 0.0f
                          && points[2].y == 0.0f && points[3].x == 1.0f && points[3].y == 0.0f;
    const int bank = getActiveSceneBank();
    if (defaults && bank == 0)
        r.gains = kvane::computeVectorCornerGains (r.displayX, r.displayY, r.morph);
    else
    {
        // Moved points blend by scene weights; the other banks show the weights themselves.
        const auto w = kvane::computeSceneWeights (r.displayX, r.displayY, points);
        for (size_t k = 0; k < 4; ++k)
            r.gains[k] = bank == 0 ? 1.0f + r.morph * (std::sqrt (w[k]) - 1.0f) : w[k];
    }
    r.sceneLayered = getParameterValue ("sceneLayered") >= 0.5f;
    if (r.sceneLayered)
    {
        static const char* const depthIds[4] { "sceneLayerDepth0", "sceneLayerDepth1", "sceneLayerDepth2", "sceneLayerDepth3" };
        for (int b = 0; b < 4; ++b)
            r.bankDepths[(size_t) b] = b == bank ? getParameterValue ("vectorAmount") : getParameterValue (depthIds[b]);
    }
    return r;
}

void KorvaneDashboard::drawVectorLegend (juce::Graphics& g, juce::Rectangle<int> v, const juce::String& caption) const
{
    // Frames that repaint only the corners or the plot leave the legend as it is.
    if (! g.clipRegionIntersects ({ v.getX() + 22, v.getY() + 34, 196, 22 }))
        return;
    const float x = (float) v.getX(), y = (float) v.getY();
    g.setColour (palette.textSecondary);
    g.drawEllipse (x + 25.0f, y + 41.0f, 8.0f, 8.0f, 1.2f);
    g.setColour (palette.accent0);
    g.fillEllipse (x + 91.0f, y + 41.0f, 8.0f, 8.0f);
    g.setColour (palette.textSecondary);
    g.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    kvane::ui::drawScaledFittedText (g, kvane::ui::translate ("BASE"), { v.getX() + 39, v.getY() + 36, 43, 18 }, juce::Justification::centredLeft, 1,
                                     0.72f);
    kvane::ui::drawScaledFittedText (g, caption, { v.getX() + 105, v.getY() + 36, 110, 18 }, juce::Justification::centredLeft, 1, 0.72f);
}

void KorvaneDashboard::showVectorReadout (juce::Graphics& g, const kvane::home::VectorCoreTexts& texts, juce::Rectangle<int> plot)
{
    // Labels repaint themselves only when their text changes.
    vector.coordinatesLabel.setText (texts.coordinates, juce::dontSendNotification); // catalogue: translated by vectorCoreTexts
    vector.weightsLabel.setText (texts.weights, juce::dontSendNotification);         // catalogue: translated by vectorCoreTexts
    vector.statusLabel.setText (texts.status, juce::dontSendNotification);           // catalogue: translated by vectorCoreTexts
    // Position and gains sit in the band between the plot and the buttons
    // while DETAILS is closed; the sculpt row takes that band when it opens.
    if (detailsOpen || plot.isEmpty())
        return;
    const int x = plot.getX() + 2, w = plot.getWidth() - 4, y = plot.getBottom() + 5;
    if (! g.clipRegionIntersects ({ x - 2, y - 2, w + 4, 37 }))
        return;
    g.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    g.setColour (palette.textSecondary);
    kvane::ui::drawScaledFittedText (g, texts.coordinates, { x, y, w, 16 }, juce::Justification::centredLeft, 1, 0.72f);
    kvane::ui::drawScaledFittedText (g, texts.weights, { x, y + 17, w, 16 }, juce::Justification::centredLeft, 1, 0.72f);
}

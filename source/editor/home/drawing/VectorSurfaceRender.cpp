// The VECTOR CORE's cached surface picture: the wavetable mesh (or the Durov
// Uver terrain, VectorDurovUver.cpp) with its MIST glow on a quarter-size
// canvas blurred once. Rendered only when what it shows changes; a frame
// draws the finished images.

#include "editor/home/KorvaneDashboard.h"

#include "editor/home/drawing/VectorAtmosphere.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/HomeDrawing.h"
#include "ui/HomeVectorValues.h"
#include "ui/OscillatorSpectrum.h"

#include <cmath>

namespace
{
juce::Image clearedImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, std::max (width, 2), std::max (height, 2), true, juce::SoftwareImageType());
}
} // namespace

void KorvaneDashboard::renderVectorSurface (int width, int height)
{
    const int quality = juce::jlimit (0, 4, processor.getUiVisualQuality());
    auto in = currentSurfaceInputs (width, height);
    if (! surfaceCache.image.isValid() || surfaceCache.image.getWidth() != in.imageWidth || surfaceCache.image.getHeight() != in.imageHeight)
        surfaceCache.image = clearedImage (in.imageWidth, in.imageHeight);
    else
        surfaceCache.image.clear (surfaceCache.image.getBounds());
    const float W = (float) std::max (width, 1), H = (float) std::max (height, 1);
    juce::Graphics g (surfaceCache.image);
    g.addTransform (juce::AffineTransform::scale ((float) in.imageWidth / W, (float) in.imageHeight / H));
    const auto canvas = kvane::home::mistCanvasSize (width, height, in.mist);
    auto mistCanvas = clearedImage (canvas.x, canvas.y);
    {
        juce::Graphics mist (mistCanvas);
        mist.addTransform (juce::AffineTransform::scale ((float) canvas.x / W, (float) canvas.y / H));
        for (size_t i = 0; i < 4; ++i)
            surfaceCache.banks[i] = refresh.banks[i];
        if (dreamWave)
            renderDurovUver (g, mist, W, H, quality, in);
        else
            renderVectorMesh (g, mist, W, H, quality, in);
    }
    // Scaled down once here, smoothly, rather than resampled in every frame;
    // the mist likewise is blurred and brought to plot size once.
    const int w = std::max (width, 1), h = std::max (height, 1);
    surfaceCache.shown = surfaceCache.image.getWidth() == w && surfaceCache.image.getHeight() == h
                             ? surfaceCache.image
                             : surfaceCache.image.rescaled (w, h, juce::Graphics::highResamplingQuality);
    surfaceCache.mist = in.mist ? kvane::ui::applyGlowBlur (mistCanvas).rescaled (w, h, juce::Graphics::mediumResamplingQuality) : juce::Image();
    surfaceCache.composed = {};
    surfaceCache.inputs = in;
    surfaceCache.dirty = false;
    surfaceCache.lastRenderMs = juce::Time::getMillisecondCounterHiRes();
    ++surfaceCache.renders;
}

const juce::Image& KorvaneDashboard::composedVectorSurface (float mistOpacity)
{
    // Mist and surface are one picture between renders; while a voice's level
    // moves the mist's opacity, it is composed again only when that shows.
    auto& c = surfaceCache;
    if (! c.mist.isValid())
        return c.shown;
    if (! c.composed.isValid() || std::abs (c.composedMistOpacity - mistOpacity) > 0.004f)
    {
        if (! c.composed.isValid() || c.composed.getBounds() != c.shown.getBounds())
            c.composed = clearedImage (c.shown.getWidth(), c.shown.getHeight());
        else
            c.composed.clear (c.composed.getBounds());
        juce::Graphics g (c.composed);
        g.setOpacity (mistOpacity);
        g.drawImageAt (c.mist, 0, 0);
        g.setOpacity (1.0f);
        g.drawImageAt (c.shown, 0, 0);
        c.composedMistOpacity = mistOpacity;
    }
    return c.composed;
}

void KorvaneDashboard::renderVectorMesh (juce::Graphics& g, juce::Graphics& mist, float W, float H, int quality,
                                         const kvane::home::VectorSurfaceInputs& in)
{
    using namespace kvane::home;
    const auto sculpt = vectorSculptDisplay();
    const auto weights = vectorCornerWeights();
    const auto sample = [&] (int n, double phase) {
        const float s = sampleOscillatorShape (n, &vectorBankOf (n), 6, phase, in.effectivePositions[(size_t) n]);
        return kvane::ui::applySculptPreview (s, sculpt, weights[(size_t) n]);
    };
    const auto rowGradient = [&] (float alpha) {
        juce::ColourGradient gradient (vectorSurfaceColour (0.0f).withAlpha (alpha), 0.08f * W, 0.0f, vectorSurfaceColour (1.0f).withAlpha (alpha),
                                       0.92f * W, 0.0f, false);
        for (float stop : { 0.27f, 0.49f, 0.72f })
            gradient.addColour (stop, vectorSurfaceColour (stop).withAlpha (alpha));
        return gradient;
    };
    std::array<juce::Point<float>, vectorMeshPoints> previous;
    juce::Path connectors;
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
            if (meshWispRow (j, quality))
                for (int k = 3; k <= 122; k += 7)
                {
                    const auto c = meshWisp (points[(size_t) k]);
                    juce::Path wisp;
                    wisp.startNewSubPath (c[0]);
                    wisp.cubicTo (c[1], c[2], c[3]);
                    const auto colour = vectorSurfaceColour ((float) k / 127.0f);
                    mist.setColour (colour.withAlpha (0.28f));
                    mist.strokePath (wisp, juce::PathStrokeType (2.0f));
                    g.setColour (colour.withAlpha (0.3f));
                    g.fillEllipse (c[0].x + 2.0f - 1.3f, c[0].y - 6.0f - 1.3f, 2.6f, 2.6f);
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
}

void KorvaneDashboard::renderDurovUver (juce::Graphics& g, juce::Graphics&, float W, float H, int quality, const kvane::home::VectorSurfaceInputs& in)
{
    // Visuals off draw the fewest rows: the picture is only redrawn on a change.
    const int rows = kvane::ui::dreamRowCount (quality == 0 ? 1 : quality);
    if (surfaceCache.terrainRows != rows)
    {
        surfaceCache.terrain = kvane::ui::buildDreamTerrain (rows);
        surfaceCache.terrainRows = rows;
    }
    const bool themeZero = themeIndex == 0;
    const float d = in.levelPulse;
    for (int u = 0; u < rows; ++u)
    {
        const float f = (float) u / (float) std::max (rows - 1, 1);
        const float nearest = std::round (5.0f * f);
        const float S = std::exp (-std::pow ((5.0f * f - nearest) / 0.22f, 2.0f));
        juce::Path row;
        for (int k = 0; k < 240; ++k)
        {
            const float F = (float) k / 239.0f, G = std::sin (juce::MathConstants<float>::pi * F);
            float N = surfaceCache.terrain[(size_t) (u * 240 + k)] + G * 0.025f * d * std::sin (juce::MathConstants<float>::twoPi * (1.5f * F + f));
            if (N < -0.38f)
                N = -0.38f - 0.035f * std::tanh ((-N - 0.38f) / 0.035f);
            if (N > 0.34f)
                N = 0.34f + 0.075f * std::tanh ((N - 0.34f) / 0.075f);
            const juce::Point<float> p { W * (0.065f - 0.04f * f + (0.87f + 0.08f * f) * F), H * (0.515f - N) };
            if (k == 0)
                row.startNewSubPath (p);
            else
                row.lineTo (p);
        }
        const float alpha = 0.045f + 0.55f * S;
        juce::ColourGradient gradient (kvane::ui::dreamColour (0.0f, f, palette, themeZero, true).withAlpha (0.05f * alpha), 0.0f, 0.0f,
                                       kvane::ui::dreamColour (1.0f, f, palette, themeZero, true).withAlpha (0.05f * alpha), W, 0.0f, false);
        for (float stop : { 0.24f, 0.43f, 0.59f, 0.7f, 0.8f, 0.9f })
            gradient.addColour (stop, kvane::ui::dreamColour (stop, f, palette, themeZero, true).withAlpha (alpha));
        g.setGradientFill (gradient);
        g.strokePath (row, juce::PathStrokeType (0.45f + 0.4f * S));
    }
}

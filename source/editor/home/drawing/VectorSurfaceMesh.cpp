/*
 * Computes the points of the mesh rows and the motion path, and judges whether a cached surface
 * picture still matches its inputs. A render asks for the mesh row by row; once its picture is
 * whole, showSurfacePicture derives the screen-size one that frames copy. That function alone
 * writes to the cache, while the others return values worked out from their arguments.
 */
#include "editor/home/drawing/VectorSurfaceMesh.h"

#include "ui/HomeDrawing.h"

#include <algorithm>
#include <cmath>

namespace kvane::home
{
float vectorMeshRowBase (int row, float height) noexcept
{
    const float n = (float) row / (float) (vectorMeshRows - 1);
    return height * (0.24f + 0.58f * n);
}

float vectorMeshRowScale (int row) noexcept
{
    const float n = (float) row / (float) (vectorMeshRows - 1);
    return 0.75f + 0.25f * std::sin (juce::MathConstants<float>::pi * n);
}

std::array<juce::Point<float>, vectorMeshPoints> vectorMeshRow (int row, float width, float height, const VectorMeshSampler& sample)
{
    std::array<juce::Point<float>, vectorMeshPoints> points;
    row = std::clamp (row, 0, vectorMeshRows - 1);
    const float n = (float) row / (float) (vectorMeshRows - 1);
    const float base = vectorMeshRowBase (row, height), scale = vectorMeshRowScale (row);
    for (int k = 0; k < vectorMeshPoints; ++k)
    {
        const float p = (float) k / (float) (vectorMeshPoints - 1);
        // The small offset by depth shifts the wave slightly from row to row, up to 0.035 of a
        // cycle at the front.
        const double phase = 3.0 * p + 0.035 * n;
        std::array<float, 4> a {};
        for (int i = 0; i < 4; ++i)
            a[(size_t) i] = sample != nullptr ? sample (i, phase) : 0.0f;
        const float blend = ((1.0f - p) * a[0] + p * a[1]) * (1.0f - n) + ((1.0f - p) * a[2] + p * a[3]) * n;
        // The last term slants the stack: a row's left end moves from 0.12 W at the back to 0.02 W
        // at the front, its width staying 0.86 W.
        points[(size_t) k] = { width * (0.86f * p + 0.07f + 0.1f * (0.5f - n)), base - height * 0.17f * blend * scale };
    }
    return points;
}

juce::Point<float> vectorMotionPathPoint (int shape, int i, float bx, float by, float ux, float uy) noexcept
{
    // Point 160 completes the turn and falls on point 0 again, which closes the path.
    const float a = juce::MathConstants<float>::twoPi * (float) i / 160.0f;
    float cx = std::cos (a), cy = std::sin (a);
    if (std::clamp (shape, 0, 3) == 1)
    {
        cx = std::sin (a);
        cy = std::sin (2.0f * a);
    }
    else if (std::clamp (shape, 0, 3) == 2)
    {
        const float f = (float) i / 160.0f;
        cx = kvane::ui::triangleWave (f);
        cy = kvane::ui::triangleWave (f + 0.25f);
    }
    // Depth is the full swing, half to each side: base 0.8 with depth 1 would reach 1.3 and is
    // held at 1.
    return { std::clamp (bx + cx * ux * 0.5f, 0.0f, 1.0f), std::clamp (by + cy * uy * 0.5f, 0.0f, 1.0f) };
}

namespace
{
bool moved (float a, float b, float tolerance) noexcept { return std::abs (a - b) > tolerance || (tolerance <= 0.0f && a != b); }
} // namespace

SurfaceChange surfaceChange (const VectorSurfaceInputs& c, const VectorSurfaceInputs& n, float tolerance) noexcept
{
    if (c.imageWidth != n.imageWidth || c.imageHeight != n.imageHeight || c.durovUver != n.durovUver || c.mist != n.mist
        || c.sculptMode != n.sculptMode || c.sculptAmount != n.sculptAmount)
        return SurfaceChange::content;
    for (size_t i = 0; i < 4; ++i)
        if (c.displayedPositions[i] != n.displayedPositions[i] || c.wavetableIds[i] != n.wavetableIds[i] || c.banks[i] != n.banks[i])
            return SurfaceChange::content;

    // The pulse bends only the Durov Uver rows; the mesh does not read it, so it must not cause a
    // redraw there.
    if (n.durovUver && moved (c.levelPulse, n.levelPulse, tolerance))
        return SurfaceChange::level;
    // Corner weights matter only while some sculpt value is in effect. One that has just dropped
    // to zero is still caught by the last loop.
    const bool sculpting = std::any_of (n.sculptDisplay.begin(), n.sculptDisplay.end(), [] (float v) { return v > 0.001f; });
    if (sculpting)
        for (size_t i = 0; i < 4; ++i)
            if (moved (c.cornerWeights[i], n.cornerWeights[i], tolerance))
                return SurfaceChange::level;
    for (size_t i = 0; i < 4; ++i)
        if (moved (c.sculptDisplay[i], n.sculptDisplay[i], tolerance) || moved (c.effectivePositions[i], n.effectivePositions[i], tolerance))
            return SurfaceChange::level;
    return SurfaceChange::none;
}

double surfaceThrottleMs (int visualQuality) noexcept
{
    static constexpr double throttle[] { 0.0, 67.0, 33.0, 16.0, 8.0 };
    return throttle[std::clamp (visualQuality, 0, 4)];
}

int surfaceImageScale (bool durovUver, int visualQuality) noexcept
{
    return durovUver || visualQuality <= 0 || visualQuality >= 3 ? 1 : 2;
}

void showSurfacePicture (VectorSurfaceCache& c, int plotWidth, int plotHeight, float pixelScale)
{
    // Frames divide by shownScale, so a zero, negative or NaN scale becomes 1.
    const float scale = pixelScale > 0.0f ? pixelScale : 1.0f;
    const int w = std::max (1, juce::roundToInt ((float) plotWidth * scale)), h = std::max (1, juce::roundToInt ((float) plotHeight * scale));
    c.shownScale = scale;
    // Assigning a juce::Image shares its pixels, so at equal size shown and surfaceImage are one
    // picture. Renders therefore draw into a second image and swap it in when whole.
    if (! c.surfaceImage.isValid())
        c.shown = {};
    else if (c.surfaceImage.getWidth() == w && c.surfaceImage.getHeight() == h)
        c.shown = c.surfaceImage;
    else
        c.shown = c.surfaceImage.rescaled (w, h, juce::Graphics::highResamplingQuality);
}
} // namespace kvane::home

// Where a position sits among the four scene points, as four weights, and the
// response curves of the custom lanes.

#include "engine/scene/SceneModel.h"
#include "engine/UnitRange.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
struct Vec
{
    float x, y;
};

Vec operator- (Vec a, Vec b) noexcept { return { a.x - b.x, a.y - b.y }; }
Vec operator+ (Vec a, Vec b) noexcept { return { a.x + b.x, a.y + b.y }; }
Vec operator* (float s, Vec a) noexcept { return { s * a.x, s * a.y }; }

float cross (Vec p, Vec q) noexcept
{
    return p.x * q.y - p.y * q.x;
}

SceneWeights bilinear (float s, float t) noexcept
{
    return { { (1.0f - s) * t, s * t, (1.0f - s) * (1.0f - t), s * (1.0f - t) } };
}

bool onDefaultCorners (const std::array<ScenePoint, 4>& points) noexcept
{
    for (std::size_t k = 0; k < 4; ++k)
        if (! (points[k].x == defaultSceneAnchors[k].x && points[k].y == defaultSceneAnchors[k].y))
            return false;
    return true;
}

// The edge runs A, B, D, C: all four turns must go the same way, none straight.
bool isUsableQuadrilateral (Vec a, Vec b, Vec c, Vec d) noexcept
{
    const float c1 = cross (b - a, d - b);
    const float c2 = cross (d - b, c - d);
    const float c3 = cross (c - d, a - c);
    const float c4 = cross (a - c, b - a);

    if (! (std::abs (c1) > 1.0e-6f))
        return false;
    for (const float turn : { c2, c3, c4 })
        if (! (std::abs (turn) > 1.0e-6f) || (turn > 0.0f) != (c1 > 0.0f))
            return false;
    return true;
}

// Newton's method on the bilinear map P(s, t) of the quadrilateral, s from the
// left edge to the right, t from the bottom to the top. False when it does not
// settle within eight steps.
bool solveInverseBilinear (Vec a, Vec b, Vec c, Vec d, Vec target, SceneWeights& weights) noexcept
{
    const Vec e = b - a - d + c;
    float s = target.x, t = target.y;

    for (int iteration = 0; iteration < 8; ++iteration)
    {
        const Vec p = ((1.0f - s) * t) * a + (s * t) * b + ((1.0f - s) * (1.0f - t)) * c + (s * (1.0f - t)) * d;
        const Vec r = p - target;
        if (r.x * r.x + r.y * r.y < 1.0e-10f)
        {
            weights = bilinear (std::clamp (s, 0.0f, 1.0f), std::clamp (t, 0.0f, 1.0f));
            return true;
        }

        const Vec ds = (d - c) + t * e;
        const Vec dt = (a - c) + s * e;
        const float det = ds.x * dt.y - dt.x * ds.y;
        if (std::abs (det) < 1.0e-8f)
            return false;

        s -= (dt.y * r.x - dt.x * r.y) / det;
        t -= (ds.x * r.y - ds.y * r.x) / det;
        s = std::clamp (s, -8.0f, 9.0f);
        t = std::clamp (t, -8.0f, 9.0f);
    }
    return false;
}
} // namespace

SceneWeights computeSceneWeights (float x, float y, const std::array<ScenePoint, 4>& points) noexcept
{
    const float u = unit (x);
    const float v = unit (y);

    if (onDefaultCorners (points))
        return bilinear (u, v);

    std::array<float, 4> distances {};
    int coincident = 0;
    for (std::size_t k = 0; k < 4; ++k)
    {
        const float dx = u - unit (points[k].x);
        const float dy = v - unit (points[k].y);
        distances[k] = dx * dx + dy * dy;
        coincident += distances[k] < 1.0e-10f ? 1 : 0;
    }

    // On a point (or on several at the same spot): no division by zero, the
    // points there share the whole weight.
    if (coincident > 0)
    {
        SceneWeights weights;
        for (std::size_t k = 0; k < 4; ++k)
            weights[k] = distances[k] < 1.0e-10f ? 1.0f / static_cast<float> (coincident) : 0.0f;
        return weights;
    }

    const Vec a { points[0].x, points[0].y }, b { points[1].x, points[1].y };
    const Vec c { points[2].x, points[2].y }, d { points[3].x, points[3].y };
    SceneWeights weights;
    if (isUsableQuadrilateral (a, b, c, d) && solveInverseBilinear (a, b, c, d, { u, v }, weights))
        return weights;

    // A fold, a triangle or points on a line: inverse squared distance.
    float sum = 0.0f;
    for (std::size_t k = 0; k < 4; ++k)
    {
        weights[k] = 1.0f / std::max (distances[k], 1.0e-10f);
        sum += weights[k];
    }
    for (auto& w : weights.weights)
        w /= sum;
    return weights;
}

float applySceneLaneCurve (int curve, float value) noexcept
{
    const float x = unit (value);
    switch (curve)
    {
        case 1: return x * x;
        case 2: return 1.0f - (1.0f - x) * (1.0f - x);
        case 3: return (3.0f - 2.0f * x) * x * x;
        default: return x >= 0.5f ? 1.0f : 0.0f;
    }
}

SceneWeights curvedSceneWeights (const SceneWeights& plain, int curve) noexcept
{
    if (curve < 1 || curve > 4)
        return plain;

    const float p = applySceneLaneCurve (curve, plain[1] + plain[3]); // horizontal: B + D
    const float q = applySceneLaneCurve (curve, plain[0] + plain[1]); // vertical: A + B
    return { { q * (1.0f - p), q * p, (1.0f - q) * (1.0f - p), (1.0f - q) * p } };
}
} // namespace kvane

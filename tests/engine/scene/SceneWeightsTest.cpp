/*
 * Checks how a position in the scene field becomes four weights for points A to D, and how a
 * lane's curve bends them. Default corners blend bilinearly, a moved convex layout gives weights
 * that reproduce the position, and layouts without a usable quadrilateral go by distance.
 * Whichever way is taken, the weights must stay non-negative and sum to one, since parameter
 * blends are built on them.
 */
#include "engine/scene/SceneModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kvane::computeSceneWeights;
using kvane::defaultSceneAnchors;
using kvane::ScenePoint;
using kvane::SceneWeights;
using Points = std::array<ScenePoint, 4>;

void expectWeights (const SceneWeights& w, float a, float b, float c, float d, float tolerance = 1.0e-6f)
{
    EXPECT_NEAR (w[0], a, tolerance);
    EXPECT_NEAR (w[1], b, tolerance);
    EXPECT_NEAR (w[2], c, tolerance);
    EXPECT_NEAR (w[3], d, tolerance);
}

void expectAPartitionOfOne (const SceneWeights& w)
{
    float sum = 0.0f;
    for (const float v : w.weights)
    {
        EXPECT_GE (v, 0.0f);
        sum += v;
    }
    EXPECT_NEAR (sum, 1.0f, 1.0e-5f);
}

TEST (SceneWeights, DefaultCornersBlendBilinearlyAfterClamping)
{
    // A gets (1 - 0.25) x 0.75 = 0.5625 and D, diagonally opposite, 0.25 x 0.25 = 0.0625.
    expectWeights (computeSceneWeights (0.25f, 0.75f, defaultSceneAnchors), 0.5625f, 0.1875f, 0.1875f, 0.0625f);
    expectWeights (computeSceneWeights (1.5f, -1.0f, defaultSceneAnchors), 0.0f, 0.0f, 0.0f, 1.0f);
    // An x that is not a number counts as 0, which with y = 1 is point A.
    expectWeights (computeSceneWeights (std::nanf (""), 1.0f, defaultSceneAnchors), 1.0f, 0.0f, 0.0f, 0.0f);
}

TEST (SceneWeights, APositionOnPointsSharesTheWholeWeightAmongThem)
{
    const Points moved { { { 0.2f, 0.8f }, { 0.7f, 0.9f }, { 0.1f, 0.1f }, { 0.9f, 0.3f } } };
    expectWeights (computeSceneWeights (0.7f, 0.9f, moved), 0.0f, 1.0f, 0.0f, 0.0f);

    // A and C lie on the same spot, so each takes half; a distance weighting would divide by zero
    // here.
    const Points stacked { { { 0.4f, 0.4f }, { 0.9f, 0.9f }, { 0.4f, 0.4f }, { 0.9f, 0.1f } } };
    expectWeights (computeSceneWeights (0.4f, 0.4f, stacked), 0.5f, 0.0f, 0.5f, 0.0f);

    // Coordinates outside 0..1 are measured at the edge.
    const Points outside { { { -1.0f, 2.0f }, { 0.7f, 0.9f }, { 0.1f, 0.1f }, { 0.9f, 0.3f } } };
    expectWeights (computeSceneWeights (0.0f, 1.0f, outside), 1.0f, 0.0f, 0.0f, 0.0f);
}

TEST (SceneWeights, AMovedConvexQuadrilateralReproducesThePosition)
{
    const Points convex { { { 0.1f, 0.9f }, { 0.8f, 0.95f }, { 0.05f, 0.1f }, { 0.9f, 0.2f } } };
    // The grid stays inside the quadrilateral: outside it, no non-negative weights with a sum of
    // one could reproduce the position.
    for (float u = 0.2f; u <= 0.75f; u += 0.05f)
        for (float v = 0.25f; v <= 0.85f; v += 0.05f)
        {
            const auto w = computeSceneWeights (u, v, convex);
            expectAPartitionOfOne (w);
            float x = 0.0f, y = 0.0f;
            for (std::size_t k = 0; k < 4; ++k)
            {
                x += w[k] * convex[k].x;
                y += w[k] * convex[k].y;
            }
            EXPECT_NEAR (x, u, 1.0e-4f) << u << ", " << v;
            EXPECT_NEAR (y, v, 1.0e-4f) << u << ", " << v;
        }
}

TEST (SceneWeights, DegenerateLayoutsFallBackToInverseSquaredDistance)
{
    const Points layouts[] {
        { { { 0.1f, 0.1f }, { 0.3f, 0.3f }, { 0.6f, 0.6f }, { 0.9f, 0.9f } } }, // on a line
        { { { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 0.0f }, { 0.0f, 0.0f } } }, // C and D crossed
        { { { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f } } }, // a triangle
    };
    // Off all the points in the layouts, so no squared distance below is zero. For the first point
    // on the line it is 0.25² + 0.45² = 0.265, a raw weight of about 3.77.
    const float u = 0.35f, v = 0.55f;
    for (const auto& points : layouts)
    {
        float raw[4], sum = 0.0f;
        for (std::size_t k = 0; k < 4; ++k)
        {
            const float dx = u - points[k].x, dy = v - points[k].y;
            raw[k] = 1.0f / (dx * dx + dy * dy);
            sum += raw[k];
        }
        const auto w = computeSceneWeights (u, v, points);
        expectWeights (w, raw[0] / sum, raw[1] / sum, raw[2] / sum, raw[3] / sum, 1.0e-5f);
        for (const float weight : w.weights)
            EXPECT_GT (weight, 0.0f);
    }
}

TEST (SceneLaneCurve, BendsTheFractionsOfTheWeights)
{
    // The numbers fit x², 1 - (1 - x)², x²(3 - 2x) and a step at 0.5 for curves 1 to 4. Curve 9
    // steps like the last one, and inputs are held to 0..1 first.
    const struct
    {
        int curve;
        float in, out;
    } cases[] {
        { 1, 0.5f, 0.25f }, { 2, 0.5f, 0.75f }, { 3, 0.25f, 0.15625f }, { 4, 0.49f, 0.0f },
        { 4, 0.5f, 1.0f },  { 9, 0.7f, 1.0f },  { 1, 1.5f, 1.0f },      { 2, -1.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (kvane::applySceneLaneCurve (c.curve, c.in), c.out) << c.curve << " " << c.in;

    // Stepped at (0.4, 1) on the default corners: all of A instead of 0.6 / 0.4.
    const auto plain = computeSceneWeights (0.4f, 1.0f, defaultSceneAnchors);
    expectWeights (kvane::curvedSceneWeights (plain, 4), 1.0f, 0.0f, 0.0f, 0.0f);
    expectWeights (kvane::curvedSceneWeights (plain, 0), 0.6f, 0.4f, 0.0f, 0.0f);
    // Bending may shift weight between points but not lose any, or a lane with four equal values
    // would drift with the position.
    expectAPartitionOfOne (kvane::curvedSceneWeights (computeSceneWeights (0.3f, 0.6f, defaultSceneAnchors), 3));
}
} // namespace

/*
 * Table-driven check of how one CUSTOM lane moves one parameter: the row, point A's lane position,
 * the relative switch, the weight and the lane value build a callable, which then turns a base
 * value into the blended one.
 */
#include "engine/scene/SceneCustomLaneBlend.h"

#include <gtest/gtest.h>

namespace
{
TEST (SceneCustomLaneBlend, BlendsByTheRowsScaleAndRelativeSwitch)
{
    // In the relative octave case, A's position 0 is 20 Hz, the bottom of row 10, so a lane value
    // of 40 is one octave up and 1000 becomes 2000. In the linear one, A's position 0.5 is 0 on a
    // row from -1 to 1, so 0.3 + (1 - 0) x 0.5 = 0.8.
    const struct
    {
        const char* what;
        int row;
        float positionA;
        bool relative;
        float weight, laneValue, base, expected;
    } cases[] {
        { "log row blends geometrically", 10, 0.0f, false, 0.5f, 2000.0f, 200.0f, 632.4555f },
        { "linear row blends arithmetically", 6, 0.0f, false, 0.5f, 0.6f, 0.2f, 0.4f },
        { "full weight lands on the lane value", 5, 0.0f, false, 1.0f, -60.0f, -6.0206f, -60.0f },
        { "absolute results are not clamped", 6, 0.0f, false, 1.0f, 0.5f, 3.0f, 0.5f },
        { "absolute overshoot stays", 6, 0.0f, false, 0.5f, 1.0f, 1.5f, 1.25f },
        { "log base below the minimum is raised", 10, 0.0f, false, 0.0f, 2000.0f, 5.0f, 20.0f },
        { "relative on point A changes nothing", 4, 0.75f, true, 1.0f, 0.5f, 0.3f, 0.3f },
        { "relative adds the move from A", 4, 0.5f, true, 0.5f, 1.0f, 0.3f, 0.8f },
        { "relative results are held to the range", 4, 0.5f, true, 1.0f, 1.0f, 0.3f, 1.0f },
        { "relative log moves in octaves from A", 10, 0.0f, true, 1.0f, 40.0f, 1000.0f, 2000.0f },
        { "rows outside the table clamp to the last", 99, 0.0f, false, 1.0f, 0.7f, 0.1f, 0.7f },
    };
    for (const auto& c : cases)
    {
        const auto blend = kvane::blendSceneCustomLane (c.row, c.positionA, c.relative, c.weight, c.laneValue);
        EXPECT_NEAR (blend (c.base), c.expected, 1.0e-3f) << c.what;
    }
}
} // namespace

/*
 * Pins the table of parameters a CUSTOM lane can drive, and the two conversions between a lane
 * position from 0 to 1 and a value in a row's unit. Other code addresses rows by number, so the
 * checks fix the row order as well as names, units and ranges. The conversions are tested one by
 * one against known values, then against each other as inverses on every row.
 */
#include "engine/scene/SceneCustomTargets.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

using kvane::sceneCustomTargetPosition;
using kvane::sceneCustomTargets;
using kvane::sceneCustomTargetValue;

TEST (SceneCustomTargets, TableRowsAndTheirParameters)
{
    ASSERT_EQ (sceneCustomTargets.size(), 59u);

    EXPECT_STREQ (sceneCustomTargets[0].displayName, "Off");
    EXPECT_STREQ (sceneCustomTargets[0].parameterId, "");
    EXPECT_STREQ (sceneCustomTargets[1].parameterId, "");
    EXPECT_STREQ (sceneCustomTargets[1].unit, "st");

    // The "All OSC" rows name oscillator 1's parameter, as the single-oscillator rows do.
    for (int row = 2; row <= 5; ++row)
        EXPECT_STREQ (sceneCustomTargets[(std::size_t) row].parameterId, sceneCustomTargets[(std::size_t) row + 25].parameterId);

    // Slots 1 to 16 take rows 43 to 58, the end of the 59-row table.
    for (int slot = 1; slot <= 16; ++slot)
    {
        const auto& row = sceneCustomTargets[(std::size_t) (42 + slot)];
        EXPECT_EQ (juce::String (row.displayName), "FX Slot " + juce::String (slot) + " Mix");
        EXPECT_EQ (juce::String (row.parameterId), "fxSlot" + juce::String (slot) + "Mix");
        EXPECT_STREQ (row.unit, "%");
    }

    int logarithmic = 0;
    for (const auto& row : sceneCustomTargets)
    {
        // The range must not be empty, not even for Off: with minimum equal to maximum, a value
        // could not be turned back into one position.
        EXPECT_LT (row.minimum, row.maximum) << row.displayName;
        logarithmic += row.logarithmic ? 1 : 0;
    }
    EXPECT_EQ (logarithmic, 5); // both cutoffs, amp attack and release, Nebula size

    EXPECT_TRUE (sceneCustomTargets[21].logarithmic);
    EXPECT_STREQ (sceneCustomTargets[24].unit, "ms");
    EXPECT_EQ (sceneCustomTargets[5].maximum, 6.0f);
    EXPECT_EQ (sceneCustomTargets[8].maximum, 0.0f);
}

TEST (SceneCustomTargets, ValuesAtLanePositions)
{
    // A logarithmic row multiplies: 20 x 1000^0.5 = 632.456, where a linear one would give 10010.
    EXPECT_NEAR (sceneCustomTargetValue (10, 0.5f), 632.456f, 0.01f); // geometric middle of 20-20000
    EXPECT_NEAR (sceneCustomTargetValue (10, 0.0f), 20.0f, 1.0e-3f);
    EXPECT_NEAR (sceneCustomTargetValue (10, 1.0f), 20000.0f, 0.05f);
    EXPECT_FLOAT_EQ (sceneCustomTargetValue (1, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ (sceneCustomTargetValue (5, 1.2f), 6.0f);   // position clamped
    EXPECT_FLOAT_EQ (sceneCustomTargetValue (5, -3.0f), -60.0f);
    // Linear from -1 to 1: -1 + 0.25 x 2 = -0.5.
    EXPECT_FLOAT_EQ (sceneCustomTargetValue (4, 0.25f), -0.5f);

    // Rows are clamped to the table.
    EXPECT_FLOAT_EQ (sceneCustomTargetValue (-4, 0.3f), sceneCustomTargetValue (0, 0.3f));
    EXPECT_FLOAT_EQ (sceneCustomTargetValue (99, 0.3f), sceneCustomTargetValue (58, 0.3f));

    // A position that is not a number gives the row's minimum, never NaN.
    EXPECT_FLOAT_EQ (sceneCustomTargetValue (10, std::numeric_limits<float>::quiet_NaN()), 20.0f);
}

TEST (SceneCustomTargets, PositionsOfValues)
{
    EXPECT_FLOAT_EQ (sceneCustomTargetPosition (21, 0.5f), 0.0f); // below 1 ms, raised to it
    EXPECT_NEAR (sceneCustomTargetPosition (10, 632.456f), 0.5f, 1.0e-5f);
    EXPECT_FLOAT_EQ (sceneCustomTargetPosition (5, 6.0f), 1.0f);
    EXPECT_FLOAT_EQ (sceneCustomTargetPosition (5, 100.0f), 1.0f);
    // Row 1 runs equally far below and above zero, so no transposition sits exactly at the middle.
    EXPECT_FLOAT_EQ (sceneCustomTargetPosition (1, 0.0f), 0.5f);

    // The round trip holds for Off too; the tolerance leaves room for float rounding in the
    // logarithms.
    for (int row = 0; row < 59; ++row)
        for (float position : { 0.0f, 0.3f, 0.75f, 1.0f })
            EXPECT_NEAR (sceneCustomTargetPosition (row, sceneCustomTargetValue (row, position)), position, 1.0e-4f) << row;
}

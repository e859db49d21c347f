/*
 * Checks the scene editor's column and field geometry and the text it writes for dials and blended
 * values. The bank and column together choose the unit, and the two text functions must agree
 * although percentages reach them on different scales.
 */
#include "editor/home/HomeFieldGeometry.h"
#include "editor/home/drawing/SceneEditorValues.h"

#include <gtest/gtest.h>

using namespace kvane::home::drawing;

TEST (SceneEditorValues, ColumnsAndFieldFollowTheCard)
{
    EXPECT_EQ (sceneColumnWidth (600), 101); // (600 - 196) / 4 in whole pixels
    // The columns start 178 px inside the card, so column 3 is at 188 + 3 * 101 = 491.
    EXPECT_EQ (sceneColumnX (10, 600, 0), 188);
    EXPECT_EQ (sceneColumnX (10, 600, 3), 491);
    // A card shorter than 249 px keeps a 45 px field.
    EXPECT_FLOAT_EQ (kvane::ui::sceneField ({ 0, 0, 600, 200 }).bounds.getHeight(), 45.0f);
    // Above the minimum the field is the card's height less 204 px: 300 - 204 = 96.
    EXPECT_FLOAT_EQ (kvane::ui::sceneField ({ 0, 0, 600, 300 }).bounds.getHeight(), 96.0f);
}

TEST (SceneEditorValues, DialAndLiveTextsInTheirUnits)
{
    struct Case
    {
        int bank, column;
        // In percent columns the dial holds 0-100 and the blended value 0-1, so 25.0 and 0.25 both
        // read "25.0 %".
        double dial, blended;
        const char* dialText;
        const char* blendedText;
    };
    const Case cases[] {
        { 0, 2, -6.0, -6.0, "-6.0 dB", "-6.0 dB" },           // OSC MIX: every dial in dB
        { 1, 1, 18000.4, 18000.4, "18000 Hz", "18000 Hz" }, // TONE cutoff in whole Hz
        { 1, 0, 50.0, 0.5, "50.0 %", "50.0 %" },            // TONE value 1 blends 0-1
        { 1, 3, 3.26, 3.26, "3.3 dB", "3.3 dB" },
        { 2, 0, 1.5, 1.5, "1.5 dB", "1.5 dB" },
        { 2, 2, 25.0, 0.25, "25.0 %", "25.0 %" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (sceneDialText (c.bank, c.column, c.dial), juce::String (c.dialText)) << c.bank << "/" << c.column;
        EXPECT_EQ (sceneBlendedText (c.bank, c.column, c.blended), juce::String (c.blendedText)) << c.bank << "/" << c.column;
    }
    // The weight is scaled from 0-1 as well, but its text carries no unit.
    EXPECT_EQ (sceneWeightPercent (0.25f), "25.0");
}

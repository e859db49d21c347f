// The FX telemetry strip: value texts, bar fractions, cell layout and the
// -72 dB floor it starts from.

#include "editor/panels/KorvaneFxTelemetryPanel.h"

#include <gtest/gtest.h>

#include <limits>

TEST (FxTelemetryPanel, ValueTextAndFillTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float value;
        bool gainReduction, active;
        const char* text;
        float fill;
    };
    // Levels fill linearly from -72 to 6 dB, a span of 78, so -10 gives 62 / 78. Gain reduction
    // fills from 0 to 24 dB, so 12 gives 0.5 and 30 is held at 1. The text switches to -inf
    // slightly above the floor, at -71.95 but not at -71.9, while the bar already shows the small
    // remainder. An inactive cell changes only its text.
    const Row rows[] {
        { -72.0f, false, true, "-inf dB", 0.0f },       { -71.95f, false, true, "-inf dB", 0.05f / 78.0f },
        { -71.9f, false, true, "-71.9 dB", 0.1f / 78.0f }, { 6.0f, false, true, "6.0 dB", 1.0f },
        { 12.0f, false, true, "12.0 dB", 1.0f },        { 0.0f, true, true, "0.0 dB", 0.0f },
        { 12.0f, true, true, "12.0 dB", 0.5f },         { 30.0f, true, true, "30.0 dB", 1.0f },
        { -10.0f, false, false, "--", 62.0f / 78.0f },  { nan, false, true, "nan dB", 0.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.value);
        // For NaN only the fill is compared: it must come out as 0, since a NaN result would fail
        // the check below.
        if (std::isfinite (row.value))
            EXPECT_EQ (kvane::ui::telemetryValueText (row.value, row.gainReduction, row.active), row.text);
        EXPECT_NEAR (kvane::ui::telemetryFillFraction (row.value, row.gainReduction), row.fill, 1.0e-5f);
    }
}

TEST (FxTelemetryPanel, StartsAtTheFloorAndFollowsTheReadOut)
{
    KorvaneFxTelemetryPanel panel;
    for (int s = 0; s < 16; ++s)
    {
        EXPECT_EQ (panel.levels[(size_t) s].a, -72.0f);
        EXPECT_EQ (panel.levels[(size_t) s].b, -72.0f);
        EXPECT_EQ (panel.levels[(size_t) s].c, 0.0f);
    }
    // Entry 16 belongs to the whole rack, after the sixteen slots. Its third number is an output
    // level and rests at the floor, whereas a slot's third number is a gain reduction and rests at
    // 0.
    EXPECT_EQ (panel.levels[16].a, -72.0f);
    EXPECT_EQ (panel.levels[16].b, -72.0f);
    EXPECT_EQ (panel.levels[16].c, -72.0f);

    kvane::FxMeterReadout readout;
    readout.rows[3] = { -12.0f, -6.0f, 4.5f };
    readout.rows[16] = { -20.0f, -30.0f, -3.0f };
    // Shows slot 3 holding kind 9 with linear routing: three cells from row 3, then the rack
    // output from the third number of row 16.
    panel.setData (readout, 3, 9, false);
    panel.setSize (900, 110);
    const auto cells = kvane::ui::layoutTelemetryCells (panel.getLocalBounds(), panel);
    ASSERT_EQ (cells.size(), 4u);
    EXPECT_STREQ (cells[0].label, "PROC IN");
    EXPECT_EQ (cells[0].value, -12.0f);
    EXPECT_EQ (cells[1].value, -6.0f);
    EXPECT_TRUE (cells[2].active);
    EXPECT_EQ (cells[2].value, 4.5f);
    EXPECT_STREQ (cells[3].label, "RACK OUT");
    EXPECT_EQ (cells[3].value, -3.0f);

    // A Reverb slot has no gain-reduction meter.
    panel.setData (readout, 3, 5, true);
    // The readout still holds 4.5 for this slot, but the inactive cell must show 0. Parallel
    // routing inserts the first two numbers of row 16 as branch cells, which moves the rack output
    // from cell 3 to cell 5.
    const auto parallel = kvane::ui::layoutTelemetryCells (panel.getLocalBounds(), panel);
    ASSERT_EQ (parallel.size(), 6u);
    EXPECT_FALSE (parallel[2].active);
    EXPECT_EQ (parallel[2].value, 0.0f);
    EXPECT_STREQ (parallel[3].label, "BRANCH A");
    EXPECT_EQ (parallel[3].value, -20.0f);
    EXPECT_EQ (parallel[4].value, -30.0f);
    EXPECT_EQ (parallel[5].value, -3.0f);
}

TEST (FxTelemetryPanel, GroupWidthsFollowTheRouting)
{
    KorvaneFxTelemetryPanel panel;
    panel.setSize (1047, 110);
    // Linear: the left group takes up to 760 px, its cells (760 - 20) / 3 wide.
    auto cells = kvane::ui::layoutTelemetryCells (panel.getLocalBounds(), panel);
    // Margins of 12 on each side leave 1023 of the 1047 pixels. Two gaps of 10 come off the left
    // group, and 740 / 3 is cut down to 246.
    EXPECT_EQ (cells[0].area, (juce::Rectangle<int> { 12, 29, 246, 70 }));
    EXPECT_EQ (cells[1].area.getX(), 12 + 246 + 10);
    EXPECT_EQ (cells[3].area.getX(), 760 + 18 + 12);
    EXPECT_EQ (cells[3].area.getWidth(), 1023 - 760 - 18);
    panel.parallelRouting = true;
    cells = kvane::ui::layoutTelemetryCells (panel.getLocalBounds(), panel);
    // The left group shrinks to 610 to make room for the branches, so a cell is (610 - 20) / 3,
    // cut down to 196.
    EXPECT_EQ (cells[0].area.getWidth(), 196);
    EXPECT_EQ (cells[3].area.getX(), 610 + 14 + 12);

    // Too small for anything: zero-width cells, no failure, and it paints.
    panel.setSize (10, 5);
    // The panel is now narrower than its own margins, so the sizes must stop at zero and not go
    // negative. Parallel routing is still on, which puts all six cells through this check.
    for (const auto& cell : kvane::ui::layoutTelemetryCells (panel.getLocalBounds(), panel))
    {
        EXPECT_GE (cell.area.getWidth(), 0);
        EXPECT_GE (cell.area.getHeight(), 0);
    }
    juce::Image image (juce::Image::ARGB, 10, 5, true);
    juce::Graphics g (image);
    panel.paintEntireComponent (g, true);
}

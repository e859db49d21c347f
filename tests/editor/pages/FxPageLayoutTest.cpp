// The FX RACK page's geometry and texts as plain functions.

#include "editor/pages/fx/FxPageLayout.h"
#include "editor/pages/fx/FxSlotEditorTable.h"

#include <gtest/gtest.h>

using namespace kvane::editor::fx;

// The first and last rectangles together fix cell size, gaps and wrapping. With sixteen dials in 8
// columns, index 15 lands in column 7 of the second row: x = 505 + 131 * 7 and y = 388 + 98 + 4 =
// 490.
TEST (FxPageLayout, ExtendedKindsGridByParameterCount)
{
    struct Row
    {
        int kind, count, columns;
        Rect first, last;
    };
    // Kind 15 repeats to catch the steps in the column choice: 13 dials take 8 columns, 12 and 8
    // take 6, and 7 take 4.
    const Row rows[] {
        { 26, 16, 8, { 505, 388, 123, 98 }, { 505 + 131 * 7, 490, 123, 98 } },
        { 15, 13, 8, { 505, 388, 123, 98 }, { 505 + 131 * 4, 490, 123, 98 } },
        { 15, 12, 6, { 505, 388, 167, 98 }, { 505 + 175 * 5, 490, 167, 98 } },
        { 15, 8, 6, { 505, 388, 167, 98 }, { 505 + 175, 490, 167, 98 } },
        { 15, 7, 4, { 505, 388, 255, 98 }, { 505 + 263 * 2, 490, 255, 98 } },
        { 14, 9, 5, { 505, 388, 203, 82 }, { 505 + 211 * 3, 474, 203, 82 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.kind * 100 + row.count);
        EXPECT_EQ (extendedGridColumns (row.kind, row.count), row.columns);
        const auto cells = slotEditorCells (row.kind, row.count, false);
        // Has to stop the test on a mismatch, because front() and back() are undefined on an empty
        // vector.
        ASSERT_EQ ((int) cells.params.size(), row.count);
        EXPECT_EQ (cells.params.front(), row.first);
        EXPECT_EQ (cells.params.back(), row.last);
        EXPECT_TRUE (cells.options[0].isEmpty());
    }
    EXPECT_TRUE (slotEditorCells (14, 0, false).params.empty());
    EXPECT_EQ (slotEditorCells (15, 7, true).options[1], (Rect { 1131, 318, 260, 70 }));
    // 0 and 30 border the valid kinds 1 to 29. Outside them nothing is laid out, even with four
    // dials requested.
    for (const int outside : { 0, -1, 30 })
    {
        const auto cells = slotEditorCells (outside, 4, true);
        EXPECT_TRUE (cells.params.empty() && cells.mode.isEmpty());
    }
    EXPECT_EQ (slotEditorCells (4, 5, false).params[4], (Rect { 503 + 205 * 4, 488, 195, 160 }));
    EXPECT_EQ (slotEditorCells (5, 4, false).mode, (Rect { 575, 318, 260, 72 }));
}

TEST (FxPageLayout, ChainContentAndRows)
{
    // A row takes 56 px, so nine rows need 504 and outgrow the 437 given; two need only 112, and
    // the height stays at 437.
    EXPECT_EQ (chainContentHeight (437, 9), 504);
    EXPECT_EQ (chainContentHeight (437, 2), 437);
    EXPECT_EQ (chainRow (3, 407), (Rect { 0, 168, 407, 50 }));
}

// The destination counts positions with the dragged row already taken out, so moving down loses
// one: row 0 dropped after row 2 aims at gap 3 and lands at 2. Moving up loses nothing: row 3
// dropped after row 0 lands at 1. A result of -1 means no move.
TEST (FxPageLayout, DropDestinationTable)
{
    struct Row
    {
        int from, onto;
        bool after;
        int count, destination;
    };
    const Row rows[] {
        { 0, 1, true, 3, 1 },   // row 01 on the lower half of row 02: position 2
        { 0, 1, false, 3, -1 }, // on the upper half of the row below: no move
        { 2, 1, true, 3, -1 },  // on the lower half of the row above: no move
        { 2, 0, false, 3, 0 },  { 0, 2, true, 3, 2 }, { 3, 0, true, 4, 1 },
        { 0, 1, true, 1, -1 },  // one active slot
        { 5, 1, true, 3, -1 },  // outside the chain
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.from) + ">" + juce::String (row.onto) + (row.after ? " after" : " before"));
        EXPECT_EQ (dropDestination (row.from, row.onto, row.after, row.count), row.destination);
    }
}

// Branch values 0, 1 and 2 mean A, B and POST, listed in chain order, while the text shows
// one-based positions. So { 1, 0, 2 } puts 02 on A, 01 on B and 03 on POST. A branch with no
// effects reads DRY.
TEST (FxPageLayout, ChainSummaryAndRoutingStatus)
{
    EXPECT_EQ (chainSummary (0, { 0, 0, 2 }), "IN > 01 > 02\nPOST: 03 > OUT");
    EXPECT_EQ (chainSummary (0, { 0 }), "IN > 01\nPOST: DRY > OUT");
    EXPECT_EQ (chainSummary (1, { 0, 0 }), "A: 01 > 02  B: DRY\nPOST: DRY");
    EXPECT_EQ (chainSummary (2, { 1, 0, 2 }), "A: 02  B: 01\nPOST: 03");
    // Each topology reports itself: SEND / RETURN is not LINEAR.
    EXPECT_EQ (routingStatus (0), "LINEAR ROUTING");
    EXPECT_EQ (routingStatus (1), "PARALLEL A/B ROUTING");
    EXPECT_EQ (routingStatus (2), "SEND / RETURN ROUTING");
    EXPECT_EQ (positionText (0), "01");
    EXPECT_EQ (positionText (15), "16");
}

TEST (FxSlotEditorTable, ControlsOfEachKind)
{
    struct Row
    {
        int kind;
        bool mode;
        int options, params;
        const char* firstParam;
        const char* firstName;
    };
    // Kinds 0 and 31 check that a kind outside the table gives empty controls.
    const Row rows[] {
        { 0, false, 0, 0, "", "" },
        { 1, true, 0, 2, "DRIVE", "DistDriveDb" },
        { 2, false, 0, 4, "RATE", "ChorusRateHz" },
        { 3, false, 0, 3, "RATE", "PhaserRateHz" },
        { 4, true, 3, 5, "TIME L", "DelayTimeLeftMs" },
        { 5, true, 2, 4, "SIZE", "ReverbSize" },
        { 8, false, 0, 7, "LOW FREQ", "EqLowFrequencyHz" },
        { 9, false, 0, 6, "THRESHOLD", "CompressorThresholdDb" },
        { 11, true, 2, 4, "TWIST", "ReactorTwist" },
        { 12, true, 1, 4, "METAL", "FerrixMetal" },
        { 13, true, 1, 4, "HEAT", "ThermionHeat" },
        { 14, true, 0, 9, "DECAY", "SpaceP1" },
        { 15, true, 2, 7, "TIME", "EchoP1" },
        { 26, true, 0, 16, "B1 FREQ", "ParamEQP1" },
        { 29, true, 0, 3, "THRESHOLD", "LimitV2P1" },
        { 31, false, 0, 0, "", "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.kind);
        const auto c = controlsForKind (row.kind);
        EXPECT_EQ (c.mode.present, row.mode);
        EXPECT_EQ (optionCount (c), row.options);
        ASSERT_EQ ((int) c.params.size(), row.params);
        // The empty kinds have no params[0] to read.
        if (row.params > 0)
        {
            EXPECT_EQ (c.params[0].caption, row.firstParam);
            EXPECT_EQ (c.params[0].parameterName, row.firstName);
        }
    }
    EXPECT_EQ (controlsForKind (9).params[1].suffix, ":1");
    // Hidden entries keep their place in the list, so the dial after them is still index 6 and not
    // 4.
    const auto pitch = controlsForKind (16);
    EXPECT_FALSE (pitch.params[4].shown);
    EXPECT_FALSE (pitch.params[5].shown);
    EXPECT_TRUE (pitch.params[6].shown);
    EXPECT_EQ (controlsForKind (15).options[0].parameterName, "EchoSync");
    EXPECT_EQ (controlsForKind (15).options[1].items.size(), 13);
    EXPECT_EQ (controlsForKind (5).options[1].items.size(), 10);
}

// A code of 0 means the dial has none, as for a fifth dial on kind 11 or any index out of range.
// In slot 8 the kinds 11, 12 and 13 start 32 apart, at 145, 177 and 209, and the dial index is
// added on top: dial 3 of kind 12 gives 177 + 3 = 180.
TEST (FxSlotEditorTable, ParamModulationCodes)
{
    struct Row
    {
        int slot, dial, kind, code;
    };
    const Row rows[] { { 0, 0, 11, 25 }, { 0, 3, 11, 28 }, { 0, 0, 1, 25 },   { 0, 0, 12, 57 },  { 0, 0, 13, 89 },
                       { 8, 0, 11, 145 }, { 8, 0, 12, 177 }, { 8, 3, 12, 180 }, { 8, 0, 13, 209 }, { 15, 0, 26, 481 },
                       { 15, 15, 26, 496 }, { 0, 4, 11, 0 }, { 0, 16, 26, 0 }, { 16, 0, 11, 0 }, { 0, -1, 11, 0 } };
    for (const auto& row : rows)
        EXPECT_EQ (fxParamModulationCode (row.slot, row.dial, row.kind), row.code) << row.slot << "/" << row.dial << "/" << row.kind;
}

TEST (FxPageLayout, RackAndLegacyFrames)
{
    const auto rack = rackFrames (4);
    ASSERT_EQ (rack.size(), 2u);
    EXPECT_EQ (rack[0].bounds, (Rect { 20, 70, 455, 775 }));
    EXPECT_EQ (rack[0].accent, 2);
    EXPECT_EQ (rack[1].bounds, (Rect { 485, 70, 1095, 775 }));
    EXPECT_EQ (rack[1].accent, 4); // the selected kind's family
    const auto legacy = legacyFrames();
    ASSERT_EQ (legacy.size(), 5u);
    EXPECT_STREQ (legacy[3].title, "STEREO DELAY");
    EXPECT_TRUE (legacy[3].highlighted && legacy[4].highlighted);
    EXPECT_FALSE (legacy[0].highlighted || legacy[1].highlighted || legacy[2].highlighted);
    // Ends at the same right and bottom edges as the rack frames: 20 + 1560 = 485 + 1095 = 1580,
    // and 580 + 265 = 70 + 775 = 845.
    EXPECT_EQ (legacy[4].bounds, (Rect { 20, 580, 1560, 265 }));
}

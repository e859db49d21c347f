#include "editor/pages/RoutingPageModel.h"

#include "ui/Translate.h"

namespace kvane::editor::routingpage
{
using kvane::ui::translatable;

const std::array<DialRow, 18> dialTable { {
    { translatable ("CUTOFF"), " Hz", "filter2CutoffHz", "FILTER 2 CUTOFF", 11 },
    { translatable ("RESONANCE"), " %", "filter2Resonance", "FILTER 2 RES", 12 },
    { translatable ("DRIVE"), " dB", "filter2DriveDb", "FILTER 2 DRIVE", 41 },
    { translatable ("KEY TRACK"), " %", "filter2KeyTracking", "FILTER 2 KEY TRACK", 43 },
    { translatable ("FM / PM"), " %", "fmAmount", "FM / PM", 13 },
    { translatable ("RING MOD"), " %", "ringAmount", "RING MOD", 14 },
    { translatable ("VECTOR X"), " %", "vectorX", "VECTOR X", 27 },
    { translatable ("VECTOR Y"), " %", "vectorY", "VECTOR Y", 28 },
    { translatable ("VECTOR MORPH"), " %", "vectorAmount", "VECTOR MORPH", 29 },
    { translatable ("MOTION RATE"), " Hz", "vectorMotionRateHz", nullptr, 0 },
    { translatable ("DEPTH X"), " %", "vectorMotionDepthX", nullptr, 0 },
    { translatable ("DEPTH Y"), " %", "vectorMotionDepthY", nullptr, 0 },
    { translatable ("MOTION PHASE"), " deg", "vectorMotionPhaseDegrees", nullptr, 0 },
    { translatable ("MIX"), " %", "filter2Mix", "FILTER 2 MIX", 42 },
    { translatable ("BALANCE"), " %", "filterBalance", "FILTER BALANCE", 44 },
    { translatable ("F1 / F2 PAN"), " %", "filterStereoSpread", "FILTER STEREO SPREAD", 45 },
    { translatable ("F1 L/R"), " st", "filter1CutoffSpread", "FILTER 1 CUTOFF SPREAD", 46 },
    { translatable ("F2 L/R"), " st", "filter2CutoffSpread", "FILTER 2 CUTOFF SPREAD", 47 },
} };

// Item texts are the parameters' own choice names, so a box never says
// something other than the host's automation lane.
const std::array<ChoiceRow, 16> choiceTable { {
    { translatable ("LEGACY TYPE"), "filter2Mode", { translatable ("LP"), translatable ("HP"), translatable ("BP"), translatable ("Bypass") } },
    { translatable ("FILTER ROUTING"), "filterRouting", { translatable ("Parallel"), translatable ("Serial 1->2"), translatable ("Serial 2->1") } },
    { translatable ("OSC A ROUTE"), "osc1FilterRoute", { translatable ("Filter 1"), translatable ("Filter 2"), translatable ("Both"), translatable ("Direct") } },
    { translatable ("OSC B ROUTE"), "osc2FilterRoute", { translatable ("Filter 1"), translatable ("Filter 2"), translatable ("Both"), translatable ("Direct") } },
    { translatable ("OSC C ROUTE"), "osc3FilterRoute", { translatable ("Filter 1"), translatable ("Filter 2"), translatable ("Both"), translatable ("Direct") } },
    { translatable ("OSC D ROUTE"), "osc4FilterRoute", { translatable ("Filter 1"), translatable ("Filter 2"), translatable ("Both"), translatable ("Direct") } },
    { translatable ("HARD SYNC"), "syncMode", { translatable ("Off"), translatable ("OSC1 -> OSC2") } },
    { translatable ("QUALITY"), "qualityMode", { translatable ("ECO 1x"), translatable ("NORMAL 2x"), translatable ("HIGH 4x") } },
    { translatable ("MOTION"), "vectorMotionEnabled", { translatable ("Off"), translatable ("On") } },
    { translatable ("SHAPE"), "vectorMotionShape", { translatable ("Orbit"), translatable ("Figure 8"), translatable ("Diamond"), translatable ("Random Smooth") } },
    { translatable ("RATE MODE"), "vectorMotionRateMode", { translatable ("Free"), translatable ("Sync") } },
    { translatable ("SYNC RATE"), "vectorMotionSyncRate",
      { translatable ("4 Bars"), translatable ("2 Bars"), translatable ("1 Bar"), "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T" } },
    { translatable ("RETRIGGER"), "vectorMotionRetrigger", { translatable ("Free"), translatable ("Retrig") } },
    { translatable ("DIRECTION"), "vectorMotionDirection", { translatable ("Clockwise"), translatable ("Counter-clockwise") } },
    // The parameter names its on state "Split"; under the caption SPLIT OVERRIDE it reads "On".
    { translatable ("SPLIT OVERRIDE"), "filterSplitMode", { translatable ("Off"), translatable ("On") } },
    { translatable ("SERIAL CHAIN"), "filterStrictSerial", { translatable ("Legacy Inject"), translatable ("Strict Chain") } },
} };

std::vector<KorvanePageBackground::SectionFrame> sectionFrames()
{
    return {
        { { 20, 70, 500, 250 }, translatable ("FILTER / STEREO"), translatable ("FILTER 2 + L/R CHARACTER"), 1, false },
        { { 530, 70, 500, 250 }, translatable ("OSCILLATOR ROUTES"), translatable ("A / B / C / D -> FILTERS"), 0, true },
        { { 1040, 70, 540, 250 }, translatable ("CROSS MOD / ENGINE"), translatable ("SERIAL ROUTING / SYNC / QUALITY"), 2, false },
        { { 20, 330, 500, 360 }, translatable ("VECTOR CORE"), translatable ("BASE POSITION / MORPH"), 0, true },
        { { 530, 330, 1050, 360 }, translatable ("VECTOR MOTION"), translatable ("GLOBAL ORBIT / FIGURE 8 / DIAMOND / RANDOM"), 1, true },
    };
}

std::vector<Cell> dialCells()
{
    std::vector<Cell> cells;
    for (int i = 0; i < 3; ++i) // F1 / F2 PAN, F1 L/R, F2 L/R
        cells.push_back ({ 15 + i, { 208 + 100 * i, 115, 96, 85 } });
    for (int i = 0; i < 4; ++i) // filter 2 CUTOFF, RESONANCE, DRIVE, KEY TRACK
        cells.push_back ({ i, { 38 + 92 * i, 202, 92, 105 } });
    cells.push_back ({ 13, { 406, 202, 92, 105 } });
    constexpr int crossRow[] { 4, 5, 14 }; // FM / PM, RING MOD, BALANCE
    for (int i = 0; i < 3; ++i)
        cells.push_back ({ crossRow[i], { 1068 + 160 * i, 202, 160, 105 } });
    for (int i = 0; i < 3; ++i) // VECTOR X, Y, MORPH
        cells.push_back ({ 6 + i, { 42 + 150 * i, 384, 150, 165 } });
    for (int i = 0; i < 4; ++i) // MOTION RATE, DEPTH X, DEPTH Y, MOTION PHASE
        cells.push_back ({ 9 + i, { 572 + 238 * i, 558, 238, 116 } });
    return cells;
}

std::vector<Cell> choiceCells()
{
    std::vector<Cell> cells { { 0, { 34, 120, 160, 92 } },
                              { 2, { 548, 118, 214, 88 } },
                              { 3, { 774, 118, 214, 88 } },
                              { 4, { 548, 212, 214, 88 } },
                              { 5, { 774, 212, 214, 88 } } };
    for (int i = 0; i < 6; ++i) // MOTION, SHAPE, RATE MODE / SYNC RATE, RETRIGGER, DIRECTION
        cells.push_back ({ 8 + i, { 546 + 168 * (i % 3), 378 + 88 * (i / 3), 160, 84 } });
    return cells;
}

std::vector<RowChoice> engineRowChoices()
{
    constexpr int row[] { 1, 14, 15, 6, 7 }; // FILTER ROUTING, SPLIT OVERRIDE, SERIAL CHAIN, HARD SYNC, QUALITY
    // Widths follow the longest item of each box ("Off / Split" is short,
    // "Legacy Inject" long) and the longest word of each caption, across the
    // section's inner width. The captions take two lines between the header
    // band (to y 102) and the boxes: SPLIT OVERRIDE and its translations
    // are two words too long for one line over a narrow box.
    constexpr int widths[] { 90, 80, 140, 90, 92 };
    std::vector<RowChoice> result;
    int x = 1056;
    for (int i = 0; i < 5; ++i)
    {
        result.push_back ({ row[i], { x, 104, widths[i], 36 }, { x, 142, widths[i], 28 } });
        x += widths[i] + 5;
    }
    return result;
}
} // namespace kvane::editor::routingpage

/*
 * Supplies the fixed rectangles of the page's frames and macro controls, with frame titles left as
 * translatable keys.
 */
#include "editor/pages/performance/PerformanceLayout.h"

#include "ui/Translate.h"

namespace kvane::editor::performance
{
// The mode changes only the second frame's title; the rectangles stay the same in both.
std::vector<KorvanePageBackground::SectionFrame> sections (bool editMode)
{
    return {
        { { 20, 70, 1000, 565 }, kvane::ui::translatable ("PLAY MACROS"), kvane::ui::translatable ("EIGHT PERFORMANCE CONTROLS"), 0, true },
        { { 1030, 70, 550, 565 },
          editMode ? kvane::ui::translatable ("EDIT ASSIGNMENTS") : kvane::ui::translatable ("MACRO ROUTES"),
          kvane::ui::translatable ("SELECT A MACRO TO INSPECT ITS TARGETS"), 1, true },
        { { 20, 645, 430, 210 }, kvane::ui::translatable ("EXPRESSION"), kvane::ui::translatable ("PITCH BEND RANGE"), 2, false },
        { { 460, 645, 1120, 210 }, kvane::ui::translatable ("MIDI / CONTROLLER LAYER"),
          kvane::ui::translatable ("MOD WHEEL / SUSTAIN / CHANNEL PRESSURE / POLY PRESSURE"), 1, false },
    };
}

// Columns are 240 apart and rows 245. Macro 5 is column 1, row 1, so x is 292, y is 245 and its
// caption starts at (292, 373). Out-of-range macros take the nearest cell.
MacroCell macroCell (int macro)
{
    const int m = juce::jlimit (0, 7, macro);
    const int x = 52 + 240 * (m % 4);
    const int y = 245 * (m / 4);
    return { { x, 128 + y, 216, 24 },
             { x, 152 + y, 216, 118 },
             { x + 2, 272 + y, 104, 26 },
             { x + 110, 272 + y, 104, 26 },
             { x, 300 + y, 216, 28 } };
}
} // namespace kvane::editor::performance

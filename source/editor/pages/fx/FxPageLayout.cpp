/*
 * Computes where an effect's controls sit, where a dragged effect lands, and the texts and frames
 * of the effect pages. Everything is derived from the arguments, with no stored state. The editor
 * cells come from fixed positions for kinds 1 to 13 and from a computed grid for kinds 14 to 29.
 */
#include "editor/pages/fx/FxPageLayout.h"

#include "ui/Translate.h"

using kvane::ui::translatable;

namespace kvane::editor::fx
{
// Up to 16 parameters then fit in two rows, except for kind 14, whose five columns can need four.
int extendedGridColumns (int kind, int parameterCount)
{
    if (kind == 14)
        return 5;
    return parameterCount > 12 ? 8 : parameterCount >= 8 ? 6 : 4;
}

// An empty rectangle fills an option place that the kind doesn't use. The tempoSync flag matters
// only for kinds 14 to 29; a kind outside 1 to 29 gets no parameter cells.
SlotEditorCells slotEditorCells (int kind, int parameterCount, bool tempoSync)
{
    SlotEditorCells cells;
    // Adds one row of equal cells; stride is the distance between left edges, so it must exceed w
    // to leave a gap.
    const auto row = [&cells] (int count, int x0, int stride, int y, int w, int h) {
        for (int i = 0; i < count; ++i)
            cells.params.push_back ({ x0 + stride * i, y, w, h });
    };
    switch (kind)
    {
        case 1:
            cells.mode = { 540, 378, 205, 92 };
            cells.params = { { 800, 370, 210, 160 }, { 1050, 370, 210, 160 } };
            break;
        case 2: case 6: case 10: row (4, 520, 250, 370, 220, 160); break;
        case 3: row (3, 580, 300, 370, 250, 160); break;
        case 4:
            cells.mode = { 507, 370, 230, 92 };
            cells.options = { Rect { 755, 370, 230, 92 }, Rect { 1003, 370, 250, 92 }, Rect { 1271, 370, 250, 92 } };
            row (5, 503, 205, 488, 195, 160);
            break;
        case 5:
            cells.mode = { 575, 318, 260, 72 };
            cells.options = { Rect { 895, 318, 260, 72 }, Rect { 1215, 318, 260, 72 }, Rect {} };
            row (4, 520, 250, 400, 220, 145);
            break;
        case 7: row (5, 503, 205, 370, 195, 160); break;
        case 8: row (7, 500, 152, 370, 145, 160); break;
        case 9: row (6, 503, 171, 370, 163, 160); break;
        case 11: case 12: case 13:
            cells.mode = { 520, 370, 280, 92 };
            cells.options = { Rect { 845, 370, 280, 92 }, Rect { 1170, 370, 280, 92 }, Rect {} };
            row (4, 520, 250, 485, 220, 160);
            break;
        default:
            if (kind < 14 || kind > 29)
                break;
            // Ends at y 388, exactly where the parameter grid starts, so a taller mode cell would
            // overlap the first row.
            cells.mode = { 509, 318, 320, 70 };
            if (tempoSync)
                cells.options = { Rect { 853, 318, 250, 70 }, Rect { 1131, 318, 260, 70 }, Rect {} };
            {
                const int n = juce::jlimit (0, 16, parameterCount);
                const int columns = extendedGridColumns (kind, n);
                const int width = 1055 / columns;
                const int step = kind == 14 ? 86 : 102;
                const int height = kind == 14 ? 82 : 98;
                // With kind 20 and 10 parameters there are 6 columns of 1055 / 6 = 175. Parameter
                // 7 is in column 1, row 1: x 680, y 490, 167 wide after the 8-unit gap.
                for (int i = 0; i < n; ++i)
                    cells.params.push_back ({ 505 + width * (i % columns), 388 + (i / columns) * step, width - 8, height });
            }
            break;
    }
    return cells;
}

// Returns the dragged effect's final index, or -1 when the input is out of range or the drop would
// change nothing.
int dropDestination (int from, int onto, bool insertAfter, int activeCount)
{
    if (activeCount < 2 || from < 0 || onto < 0 || from >= activeCount || onto >= activeCount)
        return -1;
    const int after = insertAfter ? 1 : 0;
    // Taking the effect out moves later ones up by one, hence the subtraction. Moving 1 to after 3
    // gives 3 + 1 - 1 = 3; moving 2 to after 1 gives 2, its own place, so -1.
    const int destination = juce::jlimit (0, activeCount - 1, onto + after - (from < onto + after ? 1 : 0));
    return destination == from ? -1 : destination;
}

juce::String positionText (int position) { return juce::String (position + 1).paddedLeft ('0', 2); }

// Branches are listed in chain order, with 2 meaning post. For 0, 2, 1, topology 0 gives "IN > 01
// > 03" and post 02; any other topology gives A 01, B 03 and post 02.
juce::String chainSummary (int topology, const std::vector<int>& branches)
{
    const auto list = [&branches] (auto&& wanted) {
        juce::StringArray positions;
        for (size_t p = 0; p < branches.size(); ++p)
            if (wanted (branches[p]))
                positions.add (positionText ((int) p));
        // An empty branch still shows a word, so the line never has a blank after its label.
        return positions.isEmpty() ? kvane::ui::translate ("DRY") : positions.joinIntoString (" > ");
    };
    const auto post = list ([] (int b) { return b == 2; });
    if (topology == 0)
        return "IN > " + list ([] (int b) { return b != 2; }) + "\nPOST: " + post + " > OUT";
    return "A: " + list ([] (int b) { return b == 0; }) + "  B: " + list ([] (int b) { return b == 1; }) + "\nPOST: " + post;
}

// Returns the table's text without translating it, unlike chainSummary; an out-of-range topology
// takes the nearest entry.
juce::String routingStatus (int topology)
{
    // Each topology reports itself (SEND / RETURN is not LINEAR).
    static const char* const names[] { translatable ("LINEAR ROUTING"), translatable ("PARALLEL A/B ROUTING"),
                                       translatable ("SEND / RETURN ROUTING") };
    return names[juce::jlimit (0, 2, topology)];
}

// The accent argument colours only the editor frame; the chain frame keeps accent 2.
std::vector<Frame> rackFrames (int editorAccent)
{
    return { { { 20, 70, 455, 775 }, translatable ("FX CHAIN"), translatable ("A / B / POST / DRAG TO REORDER"), 2, true },
             { { 485, 70, 1095, 775 }, translatable ("EFFECT EDITOR"), translatable ("ONE SELECTED PROCESSOR / CLEAN PARAMETER FOCUS"),
               editorAccent, true } };
}

std::vector<Frame> legacyFrames()
{
    return { { { 20, 70, 500, 245 }, translatable ("DISTORTION / WAVESHAPER"), translatable ("PRE-RACK SATURATION"), 2, false },
             { { 530, 70, 1050, 245 }, translatable ("CHORUS"), translatable ("STEREO MODULATION"), 0, false },
             { { 20, 325, 650, 245 }, translatable ("PHASER"), translatable ("FOUR-STAGE ALL-PASS"), 1, false },
             { { 680, 325, 900, 245 }, translatable ("STEREO DELAY"), translatable ("DUAL TIME / CROSS FEEDBACK / DAMPING"), 0, true },
             { { 20, 580, 1560, 265 }, translatable ("REVERB"), translatable ("SIZE / DAMPING / WIDTH / PREDELAY"), 1, true } };
}
} // namespace kvane::editor::fx

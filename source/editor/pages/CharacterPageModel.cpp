/*
 * Supplies the filter, warp and unison controls of one page as plain values: the tables they are
 * built from, the rectangles they are placed in, and the decision which filter controls have an
 * effect. Setup walks choiceTable and dialTable and fetches each box's items through listItems;
 * layout asks the placement and cell functions where things go. What ties them together is the
 * index: a row's position in a table is the index its rectangle carries and the index of its
 * control in the page's arrays, so the tables and the layout functions must be changed together.
 * No state is kept; each call computes its result afresh.
 */
#include "editor/pages/CharacterPageModel.h"

#include "ui/FilterType.h"
#include "ui/Translate.h"

namespace kvane::editor::characterpage
{
using kvane::ui::translatable;

namespace
{
// The choice names in the parameters' order (item index = choice index).
const char* const models[] { translatable ("Legacy"), translatable ("Clean / Multi"), translatable ("Ladder"),
                             translatable ("State Variable"), translatable ("Formant"), translatable ("Comb") };
// The parameter calls the first response "Legacy"; here it reads "Model default",
// so it is not mistaken for the model of that name in the list beside it.
const char* const responses[] { translatable ("Model default"), translatable ("LP"), translatable ("HP"), translatable ("BP"),
                                translatable ("Notch"), translatable ("Peak"), translatable ("Vowel Morph"),
                                translatable ("Comb +"), translatable ("Comb -"), translatable ("Bypass") };
// filterControls returns positions in this list as slopeShown, so 12 dB has to stay item 0 and 24
// dB item 1.
const char* const slopes[] { translatable ("12 dB/oct"), translatable ("24 dB/oct") };
const char* const driveStyles[] { translatable ("Clean"), translatable ("Soft Clip"), translatable ("Tanh"),
                                  translatable ("Asymmetric") };
const char* const vowels[] { "A", "E", "I", "O", "U" };
const char* const warpModes[] { translatable ("Off"), translatable ("Bend +"), translatable ("Bend -"),
                                translatable ("Asym"), translatable ("PWM"), translatable ("Fold") };

// Taking the array by reference lets n be deduced from it, so a list can gain an item without a
// count to update.
template <size_t n>
juce::StringArray toArray (const char* const (&texts)[n])
{
    juce::StringArray result;
    for (const auto* text : texts)
        result.add (text);
    return result;
}
} // namespace

// Filter 2's rows repeat filter 1's in the same order, six further on, and the page reaches them
// by that offset: the slope boxes are rows 2 and 6 + 2 = 8. The warp modes follow from row 12. The
// last value of a row is the number listItems takes, which is why both vowel rows of a filter can
// share list 4.
const std::array<ChoiceRow, 16> choiceTable { {
    { translatable ("F1 MODEL"), "filter1ModelV2", 0 },
    { translatable ("F1 RESPONSE"), "filter1ResponseV2", 1 },
    { translatable ("F1 SLOPE"), "filter1SlopeV2", 2 },
    { translatable ("F1 DRIVE"), "filter1DriveStyle", 3 },
    { translatable ("F1 VOWEL A"), "filter1VowelA", 4 },
    { translatable ("F1 VOWEL B"), "filter1VowelB", 4 },
    { translatable ("F2 MODEL"), "filter2ModelV2", 0 },
    { translatable ("F2 RESPONSE"), "filter2ResponseV2", 1 },
    { translatable ("F2 SLOPE"), "filter2SlopeV2", 2 },
    { translatable ("F2 DRIVE"), "filter2DriveStyle", 3 },
    { translatable ("F2 VOWEL A"), "filter2VowelA", 4 },
    { translatable ("F2 VOWEL B"), "filter2VowelB", 4 },
    { translatable ("OSC A WARP"), "osc1WarpMode", 5 },
    { translatable ("OSC B WARP"), "osc2WarpMode", 5 },
    { translatable ("OSC C WARP"), "osc3WarpMode", 5 },
    { translatable ("OSC D WARP"), "osc4WarpMode", 5 },
} };

// Resolves the filter type once and derives everything from it, so the response, slope and vowel
// controls cannot disagree about which model is in force. For a clean low-pass with steep set, the
// response and slope boxes are both live; for a clean band-pass the slope box is disabled and
// shown empty.
FilterControls filterControls (int model, int mode, int modelV2, int responseV2, bool steep)
{
    const auto type = kvane::ui::resolveFilterType (model, mode, modelV2, responseV2, steep);
    const bool lowPass = type.response == 0, highPass = type.response == 1;
    FilterControls c;
    c.response = ! type.legacyModel;
    if (type.legacyModel)
    {
        // The legacy mode's LP, HP, BP and Bypass are these items of the response list.
        constexpr int itemOfMode[] { 1, 2, 3, 9 };
        // The clamp keeps the lookup inside the four entries. A legacy response of 2 gives item 3,
        // BP, and 3 gives item 9, Bypass, because the list has other responses in between.
        c.responseShown = itemOfMode[juce::jlimit (0, 3, type.response)];
    }
    // Only the clean model's low- and high-pass and the ladder's low-pass
    // have a second stage to switch; the legacy ladder always runs four poles.
    c.slope = ! type.legacyModel && ((type.family == 0 && (lowPass || highPass)) || (type.family == 1 && lowPass));
    // Runs for legacy types as well: their slope box is disabled, yet it still shows the steepness
    // that holds. The value matters only while c.slope is false, since an enabled box shows its
    // own parameter.
    switch (type.family)
    {
        case 0: c.slopeShown = lowPass || highPass ? (type.steepSlope ? 1 : 0) : -1; break;
        case 1: c.slopeShown = lowPass ? (type.steepSlope ? 1 : 0) : -1; break;
        case 2:
        case 4: c.slopeShown = lowPass || highPass ? 0 : -1; break; // one two-pole stage whatever the slope
        default: c.slopeShown = -1; break;                          // comb and formant have no slope
    }
    // Family numbers are not positions in the model list: Formant is item 4 there but family 5
    // here.
    c.formant = type.family == 5;
    return c;
}

// Takes the list number of a choiceTable row. An unknown number yields no items, which would leave
// the box empty.
juce::StringArray listItems (int list)
{
    switch (list)
    {
        case 0: return toArray (models);
        case 1: return toArray (responses);
        case 2: return toArray (slopes);
        case 3: return toArray (driveStyles);
        case 4: return toArray (vowels);
        case 5: return toArray (warpModes);
        default: return {};
    }
}

// Only the warp rows, 4 to 7, name a modulation target; in the others targetName is null and the
// destination 0 is not read. The destinations run 15, 16, 25, 26, so they cannot be worked out
// from the oscillator's number. Setup subtracts 4 from the row index to number the warp dials'
// component IDs, which ties these rows to their place.
const std::array<DialRow, 11> dialTable { {
    { translatable ("F1 VOWEL MORPH"), " %", "filter1VowelMorph", nullptr, 0 },
    { translatable ("F1 FORMANT SHIFT"), " st", "filter1FormantShift", nullptr, 0 },
    { translatable ("F2 VOWEL MORPH"), " %", "filter2VowelMorph", nullptr, 0 },
    { translatable ("F2 FORMANT SHIFT"), " st", "filter2FormantShift", nullptr, 0 },
    { translatable ("OSC A WARP"), " %", "osc1WarpAmount", "OSC A WARP", 15 },
    { translatable ("OSC B WARP"), " %", "osc2WarpAmount", "OSC B WARP", 16 },
    { translatable ("OSC C WARP"), " %", "osc3WarpAmount", "OSC C WARP", 25 },
    { translatable ("OSC D WARP"), " %", "osc4WarpAmount", "OSC D WARP", 26 },
    { translatable ("UNISON CURVE"), " %", "unisonCurve", nullptr, 0 },
    { translatable ("RANDOM DETUNE"), " ct", "unisonRandomDetune", nullptr, 0 },
    { translatable ("RANDOM PAN"), " %", "unisonRandomPan", nullptr, 0 },
} };

// The two filter frames must stay first, as choicePlacements and dialCells look them up by filter
// number and place their controls relative to them. The warp and unison controls use fixed
// coordinates, so moving those two frames does not move what is in them.
std::vector<KorvanePageBackground::SectionFrame> sectionFrames()
{
    return {
        { { 20, 110, 760, 210 }, translatable ("FILTER 1 CHARACTER"), translatable ("MODEL / DRIVE TOPOLOGY"), 0, false },
        { { 820, 110, 760, 210 }, translatable ("FILTER 2 CHARACTER"), translatable ("MODEL / DRIVE TOPOLOGY"), 1, false },
        { { 20, 330, 1560, 330 }, translatable ("OSCILLATOR WARP"), translatable ("INDEPENDENT A / B / C / D PHASE-DOMAIN SHAPING"), 2, true },
        { { 20, 670, 1560, 220 }, translatable ("UNISON CHARACTER"), translatable ("CURVE / RANDOM DETUNE / RANDOM PAN"), 0, false },
    };
}

std::vector<Placement> choicePlacements()
{
    std::vector<Placement> result;
    const auto frames = sectionFrames();
    for (int filter = 0; filter < 2; ++filter)
    {
        const auto r = frames[(size_t) filter].bounds;
        // A 760 wide frame gives columns of (760 - 20) / 4 = 185 and boxes of 165. Filter 1's
        // boxes then start at 38, 223, 408 and 593, and the last ends at 758, inside the frame's
        // right edge at 780.
        const int c = (r.getWidth() - 20) / 4;
        // The floor keeps a very narrow frame from producing a negative width.
        const int g = std::max (c - 20, 0);
        const int first = 6 * filter;
        for (int j = 0; j < 4; ++j) // MODEL, RESPONSE, SLOPE, DRIVE
            result.push_back ({ first + j, { r.getX() + 18 + c * j, r.getY() + 40, g, 18 },
                                { r.getX() + 18 + c * j, r.getY() + 62, g, 28 } });
        // In filter 1 these boxes span 40 to 156 and 178 to 294, which leaves them clear of the
        // morph dial that dialCells starts at 320.
        for (int v = 0; v < 2; ++v) // VOWEL A, VOWEL B
            result.push_back ({ first + 4 + v, { r.getX() + 20 + 138 * v, r.getY() + 120, 116, 18 },
                                { r.getX() + 20 + 138 * v, r.getY() + 142, 116, 28 } });
    }
    return result;
}

std::vector<Cell> choiceCells()
{
    std::vector<Cell> result;
    // Each cell ends at 380 + 98 = 478, exactly where dialCells starts the amount dial of the same
    // oscillator.
    for (int k = 0; k < 4; ++k)
        result.push_back ({ 12 + k, { 40 + 380 * k, 380, 330, 98 } });
    return result;
}

std::vector<Cell> dialCells()
{
    std::vector<Cell> result;
    const auto frames = sectionFrames();
    for (int filter = 0; filter < 2; ++filter)
    {
        // Morph and shift sit to the right of the vowel boxes, at 320 and 530 for filter 1.
        // Indices 0 and 1 belong to filter 1, 2 and 3 to filter 2.
        const auto r = frames[(size_t) filter].bounds;
        result.push_back ({ 2 * filter, { r.getX() + 300, r.getY() + 112, 200, 86 } });
        result.push_back ({ 2 * filter + 1, { r.getX() + 510, r.getY() + 112, 200, 86 } });
    }
    for (int k = 0; k < 4; ++k)
        result.push_back ({ 4 + k, { 40 + 380 * k, 478, 125, 160 } });
    // The last of these cells ends at 792 + 250 = 1042, left of the unison note, which starts at
    // 1140.
    for (int i = 0; i < 3; ++i)
        result.push_back ({ 8 + i, { 72 + 360 * i, 716, 250, 155 } });
    return result;
}

juce::Rectangle<int> viewButtonBounds (int view)
{
    // Buttons start at 20, 178 and 336 with 8 between them, and end at 98, above the frames that
    // start at 110.
    return { 20 + 158 * view, 70, 150, 28 };
}
} // namespace kvane::editor::characterpage

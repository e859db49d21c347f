/*
 * Turns step, lane and group numbers into rectangles, and raw control values into step, bank and
 * length numbers. Nothing here keeps state: each function works from its arguments and constant
 * tables, and step, lane and group indices are clamped instead of rejected. The step rectangles
 * share one column calculation, so buttons and values stay aligned.
 */
#include "editor/pages/arpseq/SequencerLayout.h"

#include "ui/Translate.h"

#include <cmath>

namespace kvane::editor::arpseq
{
namespace
{
// The order is the lane index: it also picks the row, 55 units per lane from y 447.
const Lane lanes[numLanes] {
    { "Pitch", "pitch", kvane::ui::translatable ("PITCH / st") },
    { "Velocity", "velocity", kvane::ui::translatable ("VEL / %") },
    { "Gate", "gate", kvane::ui::translatable ("GATE / %") },
    { "Probability", "probability", kvane::ui::translatable ("PROB / %") },
    { "Ratchet", "ratchet", kvane::ui::translatable ("RATCHET") },
    { "Mod", "mod", kvane::ui::translatable ("MOD / %") },
};

// Step 21 becomes column 5, so x is 88 * 5 + 10 * 1 = 450, the same as for step 5.
int columnX (int step)
{
    const int column = juce::jlimit (0, numSteps - 1, step) % 16;
    return 88 * column + 10 * (column / 4);
}
} // namespace

const Lane& lane (int index)
{
    return lanes[juce::jlimit (0, numLanes - 1, index)];
}

std::vector<KorvanePageBackground::SectionFrame> sections()
{
    return {
        { { 20, 70, 840, 180 }, kvane::ui::translatable ("ARPEGGIATOR"), kvane::ui::translatable ("MODE / RATE / OCTAVES / GATE / SWING"), 0, true },
        { { 870, 70, 710, 180 }, kvane::ui::translatable ("CHORD MEMORY"), kvane::ui::translatable ("ONE-FINGER CHORD / TRANSPOSE / INTERVALS"), 2, false },
        { { 20, 260, 1560, 105 }, kvane::ui::translatable ("PATTERN / BANK"), kvane::ui::translatable ("PAGE / STORE / LOAD / COPY / RANDOM / ROTATE"), 1, false },
        { { 20, 375, 1560, 460 }, kvane::ui::translatable ("32-STEP SEQUENCER"),
          kvane::ui::translatable ("PITCH / VELOCITY / GATE / PROBABILITY / RATCHET / MOD->MACRO 8"), 0, true },
    };
}

juce::Rectangle<int> stepButtonBounds (int step) { return { 122 + columnX (step), 419, 88, 22 }; }

juce::Rectangle<int> stepValueBounds (int step, int laneIndex)
{
    return { 124 + columnX (step), 447 + 55 * juce::jlimit (0, numLanes - 1, laneIndex), 84, 28 };
}

// The stride of 362 is four 88-wide columns plus the 10-unit gap; it must change together with
// columnX.
juce::Rectangle<int> stepGroupBounds (int group) { return { 122 + 362 * juce::jlimit (0, 3, group), 417, 352, 360 }; }

// Right-aligned against the steps, reaching left far enough for the longest
// language's pitch caption at the largest text size.
juce::Rectangle<int> laneCaptionBounds (int laneIndex) { return { 26, 447 + 55 * juce::jlimit (0, numLanes - 1, laneIndex), 90, 28 }; }

// Id 0, a combo box with no selection, gives bank 0; ids above 8 stay at bank 7.
int bankFromSelectedId (int selectedId) noexcept
{
    return selectedId >= 2 ? juce::jmin (selectedId - 1, numBanks - 1) : 0;
}

int stepOnPage (int step, int page) noexcept
{
    return juce::jlimit (0, numSteps - 1, step) % 16 + 16 * juce::jlimit (0, 1, page);
}

// A non-finite value gives 16, as rounding it has no defined result; 15.5 rounds to 16.
int patternLength (float seqLength) noexcept
{
    return std::isfinite (seqLength) ? juce::jlimit (1, numSteps, (int) std::lround (seqLength)) : 16;
}

// Truncates where patternLength rounds: 15.7 gives 15 here, 16 there.
int rotationStepCount (float seqLength) noexcept
{
    if (! std::isfinite (seqLength) || seqLength < 1.0f)
        return 0;
    // Capped at 1000 before the cast, since converting a float beyond int's range is undefined.
    return juce::jmin ((int) juce::jmin (seqLength, 1000.0f), numSteps);
}

juce::String selectionLine (int step, int length)
{
    const int s = juce::jlimit (0, numSteps - 1, step);
    // The step is shown from 1 but compared from 0: with length 16, index 15 is inside and 16
    // outside.
    return kvane::ui::translateWithArgs ("EDITING STEP %1", { juce::String (s + 1) }) + "  /  "
           + (s < length ? kvane::ui::translate ("Within pattern length") : kvane::ui::translate ("Outside LENGTH - saved for later"))
           + "    |    " + kvane::ui::translate ("Four-step groups") + "    |    "
           + kvane::ui::translate ("MOD > Macro 8 / use MOD TARGETS to assign destinations");
}
} // namespace kvane::editor::arpseq

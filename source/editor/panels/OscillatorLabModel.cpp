/*
 * Maps raw parameter values to the lab's decisions, without touching the parameters: callers apply
 * the results themselves.
 */
#include "editor/panels/OscillatorLabModel.h"

#include "ui/Translate.h"

#include <algorithm>

namespace kvane::editor::oscillatorlab
{
Algorithm algorithm (int value)
{
    switch (value)
    {
        case 1: return { { { 3, 0 }, { 2, 0 }, { 1, 0 } }, { 0 } };
        case 2: return { { { 3, 2 }, { 1, 0 } }, { 0, 2 } };
        case 3: return { { { 3, 2 }, { 2, 0 }, { 1, 0 } }, { 0 } };
        case 4: return { { { 3, 1 }, { 2, 1 }, { 1, 0 } }, { 0 } };
        case 5: return { {}, { 0, 1, 2, 3 } };
        default: return { { { 3, 2 }, { 2, 1 }, { 1, 0 } }, { 0 } };
    }
}

// The fraction is cut off before clamping, so 3.9 gives 3.
int engineIndex (float raw) noexcept { return std::clamp ((int) raw, 0, 4); }

// Engine 4 is FM. From engine 2 the result is {4, 2, true}; switching back with 2 stored gives {2,
// 2, false}.
FmSwitch fmSwitch (int current, int stored) noexcept
{
    if (current == 4)
    {
        // The range stops at 3 so that switching off cannot return to FM.
        const int back = std::clamp (stored, 0, 3);
        return { back, back, false };
    }
    return { 4, std::clamp (current, 0, 3), true };
}

juce::String fmStatus (const juce::StringArray& letters)
{
    if (letters.isEmpty())
        return kvane::ui::translatable ("FM OFF / Select an oscillator above to use the operators.");
    return "FM ACTIVE / OSC " + letters.joinIntoString (", ");
}
} // namespace kvane::editor::oscillatorlab

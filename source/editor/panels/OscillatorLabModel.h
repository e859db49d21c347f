#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// The oscillator lab's rules as plain values: the FM algorithm's arrows and
// outputs, the engine an FM switch returns to, and the status line.
namespace kvane::editor::oscillatorlab
{
struct Algorithm
{
    std::vector<std::pair<int, int>> arrows; // modulator to carrier, operators 0-3
    std::vector<int> outputs;                // operators 0-3 that reach the output
};

// "fm4Algorithm" 0-5 (anything else reads as 0).
Algorithm algorithm (int value);

// The engine index 0-4 of a raw "osc" + n + "Engine" value.
int engineIndex (float raw) noexcept;

// What a click on an FM switch does: the engine to set and the engine to
// remember ("fmReturnEngine" + n) for an oscillator on engine current.
struct FmSwitch
{
    int target = 4;
    int remembered = 0;
    bool turningOn = true;
};
FmSwitch fmSwitch (int currentEngine, int storedReturnEngine) noexcept;

// "FM ACTIVE / OSC A, C", or the FM OFF hint when no oscillator uses FM.
juce::String fmStatus (const juce::StringArray& fmLetters);
} // namespace kvane::editor::oscillatorlab

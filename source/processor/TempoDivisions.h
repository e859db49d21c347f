#pragma once

#include <juce_core/juce_core.h>

namespace kvane
{
// The three tempo-division name lists shared by several choice parameters and
// by the code that turns their choice index back into a note length. Each list
// is built once per process on first use (thread-safe) and never changes, so a
// reference may be kept for as long as the process lives.

/** 33 LFO sync divisions: "1/64", "1/64 D", "1/64 T" .. "16/1 T".
    Index i has the base value i / 3 and the form i % 3 (plain, dotted, triplet). */
const juce::StringArray& getSyncDivisionNames();

/** 13 delay divisions: the first twelve sync divisions ("1/64" .. "1/8 T"), then "1/4". */
const juce::StringArray& getDelaySyncDivisionNames();

/** 10 reverb pre-delay divisions: "1/128", "1/128 D", "1/128 T" .. "1/32 T", "1/16". */
const juce::StringArray& getPreDelayDivisionNames();
} // namespace kvane

#pragma once

#include <juce_core/juce_core.h>

namespace kvane::editor
{
// The number a drag description carries after its scheme prefix, as in
// "kvane-fx-slot:" + 3 or "kvane-mod-source:" + 12. The rest must be one or
// more of the digits 0-9, read as a decimal number, leading zeros included
// ("007" is 7). -1 for another prefix, no digits, any other character, or a
// value above maxValue however many digits it has.
int parseDragDescriptionNumber (const juce::var& description, const juce::String& prefix, int maxValue);
} // namespace kvane::editor

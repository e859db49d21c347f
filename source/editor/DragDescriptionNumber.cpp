/*
 * Reads the decimal number behind a prefix in one pass, stopping with -1 at the first character
 * that is not a digit.
 */
#include "editor/DragDescriptionNumber.h"

namespace kvane::editor
{
int parseDragDescriptionNumber (const juce::var& description, const juce::String& prefix, int maxValue)
{
    const auto text = description.toString();
    if (prefix.isEmpty() || ! text.startsWith (prefix) || text.length() == prefix.length())
        return -1;
    // Held at maxValue + 1: with a maximum of 15, "123" gives 1, 12, 16 and is refused.
    juce::int64 value = 0;
    for (auto p = text.getCharPointer() + prefix.length(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < '0' || c > '9')
            return -1;
        // Past the largest value nothing more can bring it back.
        value = juce::jmin ((juce::int64) maxValue + 1, value * 10 + (c - '0'));
    }
    return value <= maxValue ? (int) value : -1;
}
} // namespace kvane::editor

/*
 * Numbers the slots in three passes that share one counter and skip slots already numbered, so the
 * 16 results are a permutation of 1-16 even if the processor repeats or omits a slot.
 */
#include "editor/FxSlotNumbers.h"

#include "processor/KorvaneAudioProcessor.h"

namespace kvane::editor
{
FxSlotNumbers shownFxSlotNumbers (const KorvaneAudioProcessor& processor)
{
    FxSlotNumbers numbers {};
    std::array<bool, 16> numbered {};
    int next = 1;
    const int active = processor.getActiveFxSlotCount();
    // With slots 4 and 0 active in that order, they take 1 and 2; the next pass skips both and
    // goes on from 3.
    for (int p = 0; p < active; ++p)
        if (const int s = processor.getActiveFxSlot (p); s >= 0 && s < 16 && ! numbered[(size_t) s])
        {
            numbers[(size_t) s] = next++;
            numbered[(size_t) s] = true;
        }
    for (int position = 0; position < 16; ++position)
        if (const int s = processor.getFxSlotAtPosition (position); s >= 0 && s < 16 && ! numbered[(size_t) s])
        {
            numbers[(size_t) s] = next++;
            numbered[(size_t) s] = true;
        }
    // A slot no position names (an order that repeats one) comes last.
    for (int s = 0; s < 16; ++s)
        if (! numbered[(size_t) s])
            numbers[(size_t) s] = next++;
    return numbers;
}

int shownFxSlotNumber (const KorvaneAudioProcessor& processor, int slot)
{
    // An index outside 0-15 is clamped, so -1 yields the number of slot 0.
    return shownFxSlotNumbers (processor)[(size_t) juce::jlimit (0, 15, slot)];
}

juce::String renumberFxSlotName (const juce::String& name, const FxSlotNumbers& numbers)
{
    static const juce::String words ("FX Slot ");
    if (! name.startsWith (words))
        return name;
    int end = words.length();
    while (end < name.length() && juce::CharacterFunctions::isDigit (name[end]))
        ++end;
    const int slot = name.substring (words.length(), end).getIntValue() - 1;
    // "FX Slot 12 Mix" looks up index 11, while "FX Slot 3x", "FX Slot 17" and a name without
    // digits come back unchanged.
    if (end == words.length() || slot < 0 || slot > 15 || (end < name.length() && name[end] != ' '))
        return name;
    return words + juce::String (numbers[(size_t) slot]) + name.substring (end);
}
} // namespace kvane::editor

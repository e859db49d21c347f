#pragma once

#include <juce_core/juce_core.h>

#include <array>

class KorvaneAudioProcessor;

// The number the user reads on an FX slot. The rack's rows number its effects
// by their place in the chain (01 first), and the effect editor says POSITION
// with the same number; the stable slot index behind a row (its parameters'
// "fxSlot3Mix") is never shown. Every message, menu, undo name and matrix
// entry that names a slot takes its number from here.
namespace kvane::editor
{
// For each stable slot 0-15, its number 1-16: an effect's row number, then the
// empty slots in rack order after the effects, as + ADD EFFECT fills them.
using FxSlotNumbers = std::array<int, 16>;
FxSlotNumbers shownFxSlotNumbers (const KorvaneAudioProcessor& processor);
int shownFxSlotNumber (const KorvaneAudioProcessor& processor, int slot);

// An English name that starts with an FX slot ("FX Slot 7 Ferrix Metal") with
// the slot's shown number in place of its stable one ("FX Slot 1 Ferrix
// Metal"); any other name as it is.
juce::String renumberFxSlotName (const juce::String& name, const FxSlotNumbers& numbers);
} // namespace kvane::editor

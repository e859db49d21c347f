#pragma once

#include "editor/FxSlotNumbers.h"

#include <juce_core/juce_core.h>

// The engine names its modulation sources and targets in English (the route
// parameters' choices, presets and hosts read them); the editor's lists, menus
// and messages show them in the interface language, composed of translated
// pieces as a parameter's name is ("Filter %1 %2", "FX Slot %1 %2").
namespace kvane::editor
{
// A source 0-33, a synth destination 0-47 and an FX target 0-496 as shown;
// numbers outside those read "None". The names are composed once per language
// and kept until it changes (the message thread's).
const juce::String& shownModSourceName (int source);
const juce::String& shownModDestinationName (int destination);
// An FX target names its slot by the number the rack shows on it ("FX Slot 1
// Ferrix Metal" for the effect in row 01, whatever its stable slot).
const juce::String& shownFxTargetName (int target, const FxSlotNumbers& numbers);
const juce::String& shownFxTargetName (int target, const KorvaneAudioProcessor& processor);
} // namespace kvane::editor

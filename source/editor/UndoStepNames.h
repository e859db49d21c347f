#pragma once

#include <juce_core/juce_core.h>

// The undo history keeps its steps' names in English (presets, hosts and
// tests read them); the OPTIONS menu and the UNDO / REDO tooltips show them in
// the interface language.
namespace kvane::editor
{
// A step's name as shown: a named step ("Rename macro") translated whole; a
// parameter's name ("FX Slot 1 Delay Time Mode") composed of its translated
// pieces: the numbered part it belongs to ("FX Slot %1"), then the setting,
// looked up whole or as the effect or section and its setting ("Delay" and
// "Time Mode"). A piece the catalogue lacks stays English.
juce::String shownStepName (const juce::String& stepName);

// A modulation source's or target's name as shown, composed the same way:
// the engine's ("Mod Wheel", "Filter1 Cutoff", "FX Slot 3 Parameter 2") and
// the knobs' own, in capitals ("FILTER 2 CUTOFF", "OSC A PITCH"). English
// shows the name as it is.
juce::String shownModulationName (const juce::String& name);

// Whether a text is one of ours in English: a key of the catalogue (as it
// stands or in capitals) or a term no language translates.
bool isCataloguedText (const juce::String& text);

namespace detail
{
// The pieces shownStepName finds in the catalogue, in order, and whether it
// found every one; for tests that hold the catalogue to every name a step
// can have.
struct StepNamePieces
{
    juce::StringArray pieces;
    bool complete = false;
};
StepNamePieces stepNamePieces (const juce::String& stepName);
} // namespace detail
} // namespace kvane::editor

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvane::editor
{
// Makes every user action on a control bound through kvane::ui's parameter
// bindings one named undo step of the shared helper (UndoSteps.h). The
// editor's construction calls it; calling it again changes nothing.
void installControlUndoSteps();

// One parameter written from a handler (a value no binding carries) as one
// complete gesture in an undo step of its own: named stepName, or when that
// is empty after the parameter as its section shows it (ControlStepNames.h). Nothing happens (false) for an ID the tree
// lacks, a value that is not finite, or one the parameter already has.
bool writeParameterStep (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& history,
                         const juce::String& parameterId, float plainValue, const juce::String& stepName = {});

// The same write without a step of its own, for a handler whose one action
// writes several parameters inside one UndoStep it opened itself.
bool setParameterFromUi (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float plainValue);
} // namespace kvane::editor

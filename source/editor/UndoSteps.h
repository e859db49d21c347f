#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// How every editor action that writes parameters becomes exactly one named
// undo step. The parameter tree copies parameter values into its ValueTree
// (where the undo manager records them) only from a timer, so a step is
// flushed before it opens (earlier edits stay out) and again before it closes
// (its own writes get in). Each parameter write is one host gesture.
namespace kvane::editor
{
// Writes every pending parameter value into the tree's ValueTree now.
void flushParameterTree (juce::AudioProcessorValueTreeState& tree);

// Sets a parameter to a normalised value as one begin / set / end gesture.
// Skipped (false) when the parameter does not exist or the value would move
// by less than 0.000001.
bool writeParameterGesture (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float normalisedValue);

// Sets a parameter as one begin / set / end gesture and puts the value into
// the tree's ValueTree at once, past the undo history, so that no step ever
// records it: for a momentary write that its own release takes back (a held
// button), which must leave the history as it was. Values still pending are
// flushed first and keep their place in the history. Skipped (false) as
// writeParameterGesture skips.
bool writeParameterOutsideHistory (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float normalisedValue);

// Closes whatever the history is collecting: pending values go into it now
// and the next write starts a step of its own. An edit of plain writes that
// stays open across many of them (a drag that names no step) ends with it.
void closeHistoryStep (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& history);

// One named undo step: flushed and opened when constructed, flushed and
// closed by close() or at the end of its scope. A step in which nothing was
// recorded leaves no entry in the history.
class UndoStep
{
public:
    UndoStep (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& history, const juce::String& name);
    ~UndoStep();

    void close();

private:
    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager& history;
    bool open = true;

    JUCE_DECLARE_NON_COPYABLE (UndoStep)
};
} // namespace kvane::editor

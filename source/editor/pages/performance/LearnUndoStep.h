#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <functional>

// A learned controller is written by the processor when the controller
// arrives, long after the LEARN click and outside any editor action. This
// gives that write its own named undo step: once armed, the first change of
// the watched parameter on the message thread that is not an undo or redo
// opens the step (earlier edits flushed out of it) and the step closes right
// after the processor's write has reached the tree.
namespace kvane::editor::performance
{
class LearnUndoStep : private juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater
{
public:
    LearnUndoStep (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& history);
    ~LearnUndoStep() override;

    // Watches parameterId for the step name; replaces what was watched before.
    // stillLearning says whether the processor still waits for a controller:
    // a change while it waits is not the learned one.
    void expect (const juce::String& parameterId, const juce::String& stepName, std::function<bool()> stillLearning);
    void cancel();
    bool isExpecting (const juce::String& parameterId) const;
    // Called at every slow refresh: a learn the processor gave up (another
    // learn took over, or the same controller came back) is forgotten after
    // two passes, so a later preset load or undo is not taken for it.
    void forgetIfIdle();

    // Closes an open step now (what the asynchronous close does).
    void handleUpdateNowIfNeeded() { juce::AsyncUpdater::handleUpdateNowIfNeeded(); }

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;
    void stopWatching();

    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager& history;
    juce::AudioProcessorParameter* watched = nullptr;
    juce::String name;
    std::function<bool()> waiting;
    bool open = false;
    int idlePasses = 0;

    JUCE_DECLARE_NON_COPYABLE (LearnUndoStep)
};
} // namespace kvane::editor::performance

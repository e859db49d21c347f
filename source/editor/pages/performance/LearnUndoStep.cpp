#include "editor/pages/performance/LearnUndoStep.h"

#include "editor/UndoSteps.h"

namespace kvane::editor::performance
{
LearnUndoStep::LearnUndoStep (juce::AudioProcessorValueTreeState& t, juce::UndoManager& h) : tree (t), history (h) {}

LearnUndoStep::~LearnUndoStep()
{
    cancelPendingUpdate();
    if (open)
    {
        flushParameterTree (tree);
        history.beginNewTransaction();
    }
    stopWatching();
}

void LearnUndoStep::expect (const juce::String& parameterId, const juce::String& stepName, std::function<bool()> stillLearning)
{
    if (open)
        handleUpdateNowIfNeeded();
    stopWatching();
    watched = tree.getParameter (parameterId);
    name = stepName;
    waiting = std::move (stillLearning);
    idlePasses = 0;
    if (watched != nullptr)
        watched->addListener (this);
}

void LearnUndoStep::cancel()
{
    if (open)
        handleUpdateNowIfNeeded();
    stopWatching();
}

bool LearnUndoStep::isExpecting (const juce::String& parameterId) const
{
    const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (watched);
    return ranged != nullptr && ranged->paramID == parameterId;
}

void LearnUndoStep::forgetIfIdle()
{
    if (open || watched == nullptr)
        return;
    if (waiting != nullptr && waiting())
        idlePasses = 0;
    else if (++idlePasses >= 2)
        stopWatching();
}

void LearnUndoStep::stopWatching()
{
    if (watched != nullptr)
        watched->removeListener (this);
    watched = nullptr;
    waiting = nullptr;
}

void LearnUndoStep::parameterValueChanged (int, float)
{
    // Host automation may arrive on any thread, and an undo or a redo replays
    // history rather than making it.
    if (! juce::MessageManager::existsAndIsCurrentThread() || open || history.isPerformingUndoRedo()
        || (waiting != nullptr && waiting()))
        return;
    // Parameter listeners are told newest first, so the tree has not yet
    // marked this change: flushing now keeps only earlier edits out.
    flushParameterTree (tree);
    history.beginNewTransaction (name);
    open = true;
    triggerAsyncUpdate();
}

void LearnUndoStep::handleAsyncUpdate()
{
    if (! open)
        return;
    open = false;
    flushParameterTree (tree);
    history.beginNewTransaction();
    stopWatching();
}
} // namespace kvane::editor::performance

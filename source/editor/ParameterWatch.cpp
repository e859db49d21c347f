/*
 * Turns changes of the watched parameters into one callback, by way of an atomic flag that either
 * an async update or the periodic takeChange() clears, so several changes before that moment give
 * a single call.
 */
#include "editor/ParameterWatch.h"

namespace kvane::editor
{
ParameterWatch::ParameterWatch (juce::AudioProcessorValueTreeState& t, juce::StringArray watched, std::function<void()> callback)
    : tree (t), ids (std::move (watched)), onChange (std::move (callback))
{
    for (const auto& id : ids)
        tree.addParameterListener (id, this);
}

ParameterWatch::~ParameterWatch()
{
    for (const auto& id : ids)
        tree.removeParameterListener (id, this);
    // Comes after the listeners are removed, so that no further change can trigger an update once
    // this one is cancelled.
    cancelPendingUpdate();
}

void ParameterWatch::takeChange()
{
    // Most ticks find nothing: a plain load spares them the exchange.
    if (pending.load (std::memory_order_relaxed) && pending.exchange (false, std::memory_order_acquire) && onChange)
        onChange();
}

void ParameterWatch::parameterChanged (const juce::String&, float)
{
    pending.store (true, std::memory_order_release);
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        triggerAsyncUpdate();
}

void ParameterWatch::handleAsyncUpdate()
{
    takeChange();
}
} // namespace kvane::editor

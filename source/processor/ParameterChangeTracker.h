#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace kvane
{
// Tells the audio thread whether any parameter value moved since its last
// look, so a block without changes keeps the snapshot it already has instead
// of reading thousands of values again.
//
// It listens to every parameter of the tree. The tree stores a new plain value
// before it calls its listeners, so a block that takes the change flag (an
// exchange, before it reads a single value) either sees the new value or finds
// the flag raised again at the next block. The callback may run on any thread
// (host automation arrives on the audio thread): one atomic store, nothing else.
//
// Code that stores into a parameter's plain value directly, past the parameter
// object, reaches no listener; it calls markAllChanged.
class ParameterChangeTracker : private juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterChangeTracker() = default;
    ~ParameterChangeTracker() override;

    // Listens to every parameter the processor holds (message thread, once,
    // after the tree is made). Starts with everything changed.
    void attach (juce::AudioProcessorValueTreeState& tree);

    // Any thread.
    void markAllChanged() noexcept { changed.store (true, std::memory_order_release); }

    // Audio thread: whether anything changed since the last call, and clears it.
    bool takeChanges() noexcept { return changed.exchange (false, std::memory_order_acquire); }

private:
    void parameterChanged (const juce::String&, float) override { markAllChanged(); }

    juce::AudioProcessorValueTreeState* attachedTree = nullptr;
    std::atomic<bool> changed { true };

    JUCE_DECLARE_NON_COPYABLE (ParameterChangeTracker)
};
} // namespace kvane

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace kvane::editor
{
// Calls back on the message thread soon after any of a few parameters moved,
// instead of waiting for a refresh pass: a switch that greys out other
// controls must do so as it is clicked.
//
// The tree calls its listeners under its own lock, on whatever thread set the
// value (host automation arrives on the audio thread). So the callback only
// raises a flag, and posts a message when it runs on the message thread; the
// work runs later, outside that lock, where it can never keep the audio
// thread waiting. A change from another thread is taken by the next tick
// (takeChange), as nothing may be posted from the audio thread.
class ParameterWatch : private juce::AudioProcessorValueTreeState::Listener,
                       private juce::AsyncUpdater
{
public:
    ParameterWatch (juce::AudioProcessorValueTreeState& tree, juce::StringArray ids, std::function<void()> onChange);
    ~ParameterWatch() override;

    // Runs the callback if a change is waiting; for the periodic refresh.
    void takeChange();

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessorValueTreeState& tree;
    const juce::StringArray ids;
    const std::function<void()> onChange;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (ParameterWatch)
};
} // namespace kvane::editor

#pragma once

// The few places where the JUCE we build against (7.0.5) differs from the API
// the rest of the code is written for. Everything version-specific lives here.

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvane::compat
{
// Newer JUCE versions give juce::MidiKeyboardState::Listener empty default
// bodies; 7.0.5 declares both callbacks pure virtual. Deriving from this keeps
// listeners free to override only what they use.
struct MidiKeyboardListener : public juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
};
} // namespace kvane::compat

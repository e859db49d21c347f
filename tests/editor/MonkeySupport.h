#pragma once

// What the seeded monkey tests share: every parameter's normalised value, and
// a marker placed in the undo history to see whether undo went back past it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace kvane::test
{
inline std::vector<float> parameterValues (juce::AudioProcessor& processor)
{
    std::vector<float> v;
    for (auto* p : processor.getParameters())
        v.push_back (p->getValue());
    return v;
}

struct UndoMarker : juce::UndoableAction
{
    explicit UndoMarker (bool& u) : undone (u) {}
    bool perform() override { return true; }
    bool undo() override
    {
        undone = true;
        return true;
    }
    bool& undone;
};
} // namespace kvane::test

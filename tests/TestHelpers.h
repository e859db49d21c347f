#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace kvane::test
{
// Sets a parameter to a plain (unnormalised) value, as a host would.
inline void setPlainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plain)
{
    auto* p = state.getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}
} // namespace kvane::test

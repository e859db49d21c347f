#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace kvane::test
{
// A processor with no audio, programs or state, for tests that only need
// something to own a parameter tree or a list of parameters.
struct EmptyProcessor : public juce::AudioProcessor
{
    EmptyProcessor() = default;
    explicit EmptyProcessor (const BusesProperties& buses) : juce::AudioProcessor (buses) {}

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Sets a parameter to a plain (unnormalised) value, as a host would.
inline void setPlainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plain)
{
    auto* p = state.getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}
} // namespace kvane::test

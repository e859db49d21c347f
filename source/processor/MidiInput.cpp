// MIDI input: the block's messages become engine events.

#include "processor/KorvaneAudioProcessor.h"

int KorvaneAudioProcessor::convertMidiToEvents (const juce::MidiBuffer& midi, int numSamples) noexcept
{
    juce::ignoreUnused (midi, numSamples);
    return 0;
}

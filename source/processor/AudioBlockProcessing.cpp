// The audio thread's one entry: a host block becomes engine input, engine
// output and the live values the editor reads.

#include "processor/KorvaneAudioProcessor.h"

void KorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    if (numSamples <= 0 || numChannels <= 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : left;
    engine.render (left, right, numSamples);

    for (int ch = 2; ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    outputMeter.process (left, numChannels > 1 ? right : nullptr, numSamples);
}


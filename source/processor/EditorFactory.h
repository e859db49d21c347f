#pragma once

// The processor opens its window through this function. The editor is a layer
// above the processor and is not visible from here, so the editor's library
// defines it (editor/KorvaneAudioProcessorEditor.cpp); the processor only
// knows that a juce::AudioProcessorEditor comes back.

#include <juce_audio_processors/juce_audio_processors.h>

class KorvaneAudioProcessor;

namespace kvane
{
juce::AudioProcessorEditor* createProcessorEditor (KorvaneAudioProcessor& processor);
} // namespace kvane

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvane::editor
{
// When a sound control has nothing to shape in the sound as it stands. Every
// page that shows such a control asks here, so SYNTH, MOD, TONE and HOME grey
// out the same ones.

// At a full sustain an envelope never leaves the top once its attack ends:
// its hold, its decay and the decay's curve have nothing to shape, and LOOP
// (which rises again from the sustain level) nothing to repeat.
// The envelope (0 the amplifier's, 1-3 ENV 2-4) whose stages before its
// sustain the parameter shapes, or -1 for any other parameter.
int envelopeShapedBeforeSustain (const juce::String& parameterId);
// Whether envelope 0-3 stands below a full sustain; a tree without that
// sustain counts as below (nothing is greyed out for it).
bool belowFullSustain (juce::AudioProcessorValueTreeState& tree, int envelope);
// Whether the parameter can change the sound at its envelope's sustain:
// false only for the controls above while their envelope sustains fully.
bool actsAtCurrentSustain (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

// The unison's spreads and character, which need a second unison voice.
bool isUnisonSpread (const juce::String& parameterId);
bool hasSecondUnisonVoice (juce::AudioProcessorValueTreeState& tree);

// The DNA's MOTION drifts the wavetable positions: it moves something only
// while an oscillator runs the wavetable engine.
bool anyOscillatorOnWavetables (juce::AudioProcessorValueTreeState& tree);
} // namespace kvane::editor

#pragma once

// Shared set-up of the panel tests and pictures: a sound whose visuals all
// have something to show, and blocks of audio with notes held.

#include "processor/KorvaneAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::test
{
inline void setPanelParameter (KorvaneAudioProcessor& p, const juce::String& id, float value)
{
    if (auto* parameter = p.getParameterTree().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Distinct envelopes and LFOs, unison, vector motion, a serial filter chain,
// a short sequence, named macros at different levels and a factory rack.
inline void setLivelySound (KorvaneAudioProcessor& p)
{
    const std::pair<const char*, float> values[] {
        { "attackMs", 120.0f }, { "ampEnvHoldMs", 40.0f }, { "decayMs", 420.0f }, { "sustainPercent", 62.0f },
        { "releaseMs", 1400.0f }, { "ampEnvAttackCurve", 45.0f }, { "ampEnvDecayCurve", -60.0f }, { "ampEnvReleaseCurve", -30.0f },
        { "env2AttackMs", 5.0f }, { "env2DecayMs", 900.0f }, { "env2Sustain", 20.0f }, { "env2ReleaseMs", 300.0f },
        { "env3AttackMs", 800.0f }, { "env3HoldMs", 300.0f }, { "env3Sustain", 100.0f }, { "env3ReleaseMs", 2500.0f },
        { "lfo1Wave", 0.0f }, { "lfo2Wave", 1.0f }, { "lfo2PhaseDegrees", 90.0f }, { "lfo3WaveExtension", 2.0f },
        { "lfo4Wave", 3.0f }, { "lfo4Polarity", 1.0f },
        { "unisonVoices", 7.0f }, { "detuneCents", 24.0f }, { "stereoSpread", 80.0f }, { "unisonCurve", 30.0f },
        { "unisonRandomDetune", 10.0f }, { "unisonRandomPan", 25.0f },
        { "osc1WarpMode", 1.0f }, { "osc1WarpAmount", 60.0f }, { "osc2WarpMode", 5.0f }, { "osc2WarpAmount", 45.0f },
        { "osc3WarpMode", 3.0f }, { "osc3WarpAmount", 70.0f }, { "wavetablePosition", 35.0f },
        { "vectorX", 35.0f }, { "vectorY", 60.0f }, { "vectorMotionEnabled", 1.0f }, { "vectorMotionShape", 1.0f },
        { "vectorMotionDepthX", 50.0f }, { "vectorMotionDepthY", 40.0f },
        { "filterRouting", 1.0f }, { "osc2FilterRoute", 2.0f }, { "osc3FilterRoute", 3.0f }, { "osc4FilterRoute", 1.0f },
        { "finishEnabled", 1.0f }, { "seqLength", 12.0f },
    };
    for (const auto& [id, value] : values)
        setPanelParameter (p, id, value);
    for (int s = 1; s <= 32; ++s)
    {
        setPanelParameter (p, "seq" + juce::String (s) + "Pitch", (float) ((s * 7) % 25 - 12));
        setPanelParameter (p, "seq" + juce::String (s) + "Velocity", (float) (40 + (s * 37) % 60));
        setPanelParameter (p, "seq" + juce::String (s) + "Gate", (float) (30 + (s * 53) % 70));
    }
    static const char* const names[] { "Brightness", "Motion", "Grit", "Space", "Width", "Wobble", "Drive", "Air" };
    for (int m = 0; m < 8; ++m)
    {
        setPanelParameter (p, "macro" + juce::String (m + 1), (float) (12 * m + 8));
        p.setMacroName (m, names[m]);
        p.setMacroColour (m, m);
    }
    p.loadFactoryFxRack (0);
}

// A click as the button answers it (triggerClick waits for the message loop):
// a toggling button flips and tells its listeners and onClick.
inline void pressButton (juce::Button& button)
{
    if (button.getClickingTogglesState())
        button.setToggleState (! button.getToggleState(), juce::sendNotificationSync); // tells listeners and onClick
    else if (button.onClick)
        button.onClick();
}

// Blocks of 512 samples at 48 kHz with the notes held from the first block.
inline void playNotes (KorvaneAudioProcessor& p, std::initializer_list<int> notes, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            for (const int note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
        buffer.clear();
        p.processBlock (buffer, midi);
    }
}
} // namespace kvane::test

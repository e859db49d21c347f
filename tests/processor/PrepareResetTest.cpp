// A host resets an instance with releaseResources and prepareToPlay, and
// reloads a state into an instance that has played: from then on it must
// sound exactly as a fresh instance given the same state and MIDI. Busy
// patches reach every part that keeps state between samples: unison with its
// random detune and pan, drift, random phase, noise, glide, LFOs, MSEGs, the
// arpeggiator and sequencer, vector motion, the finish stage and every kind of
// FX slot or the legacy chain.

#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using kvane::test::largestDifference;

constexpr double rate = 48000.0;
constexpr int block = 256;

struct Setting
{
    const char* id;
    const char* value; // a choice's label, or a plain number
};

void apply (KorvaneAudioProcessor& p, std::initializer_list<Setting> settings)
{
    for (const auto& s : settings)
    {
        auto* parameter = p.getParameterTree().getParameter (s.id);
        ASSERT_NE (parameter, nullptr) << s.id;
        float normalised = 0.0f;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            const int index = choice->choices.indexOf (s.value);
            ASSERT_GE (index, 0) << s.id << " " << s.value;
            normalised = choice->convertTo0to1 ((float) index);
        }
        else
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr) << s.id;
            normalised = ranged->convertTo0to1 (juce::String (s.value).getFloatValue());
        }
        parameter->setValueNotifyingHost (normalised);
    }
}

// Everything that moves by itself: unison with random detune and pan, drift,
// noise, glide, LFOs (one sample and hold), an MSEG, the arpeggiator, vector
// motion, the finish stage, and a rack with a kind in every slot.
const std::initializer_list<Setting> busyRackPatch {
    { "unisonVoices", "7" }, { "detuneCents", "35" }, { "randomPhase", "On" }, { "unisonRandomDetune", "60" },
    { "unisonRandomPan", "70" }, { "stereoSpread", "80" }, { "osc2Gain", "0.6" }, { "osc2Engine", "Vintage" },
    { "osc2Drift", "80" }, { "osc1Drift", "50" }, { "osc3Gain", "0.4" }, { "osc3Engine", "FM Operators" },
    { "noiseGain", "0.3" }, { "noiseType", "Pink" }, { "subGain", "0.4" }, { "glideMs", "90" },
    { "filterResonance", "0.5" }, { "filterDriveDb", "9" }, { "filter2Mode", "HP" },
    { "lfo1Wave", "Triangle" }, { "lfo1RateHz", "3.7" }, { "lfo1Retrigger", "Free" }, { "lfo1Scope", "Global" },
    { "lfo2WaveExtension", "Sample & Hold" }, { "lfo2RateHz", "9" }, { "lfo2Retrigger", "Free" },
    { "lfo3RateHz", "0.7" }, { "lfo3Scope", "Poly" }, { "lfo4RateHz", "5" }, { "lfo4Retrigger", "Free" },
    { "mseg1Mode", "Loop" }, { "mseg1DurationMs", "700" }, { "mseg1Point2", "80" }, { "mseg1Point5", "-60" },
    { "mod1Source", "LFO 1" }, { "mod1Destination", "Filter1 Cutoff" }, { "mod1Amount", "40" },
    { "mod2Source", "LFO 2" }, { "mod2Destination", "OSC1 WT Pos" }, { "mod2Amount", "60" },
    { "mod3Source", "MSEG 1" }, { "mod3Destination", "OSC2 Pitch" }, { "mod3Amount", "20" },
    { "mod4Source", "Note Random" }, { "mod4Destination", "OSC1 Pan" }, { "mod4Amount", "80" },
    { "mod5Source", "LFO 3" }, { "mod5Destination", "Noise Level" }, { "mod5Amount", "50" },
    { "mod6Source", "LFO 4" }, { "mod6Destination", "Filter2 Cutoff" }, { "mod6Amount", "30" },
    { "arpEnabled", "On" }, { "arpMode", "Random" }, { "arpOctaves", "2" },
    { "vectorMotionEnabled", "On" }, { "vectorMotionShape", "Random Smooth" }, { "vectorAmount", "0.7" },
    { "finishEnabled", "On" }, { "finishDensity", "60" }, { "finishGainMatch", "On" },
    { "fxRackMode", "Slots" },
    { "fxSlot1TypeCode", "3" },   // Chorus
    { "fxSlot1ChorusRateHz", "1.3" }, { "fxSlot2PhaserRateHz", "2.5" }, { "fxSlot2PhaserFeedback", "60" },
    { "fxSlot3DelayTimeLeftMs", "120" }, { "fxSlot3DelayFeedback", "60" },
    { "fxSlot2TypeCode", "4" },   // Phaser
    { "fxSlot3TypeCode", "5" },   // Delay
    { "fxSlot4TypeCode", "6" },   // Reverb
    { "fxSlot5TypeCode", "13" },  // FERRIX
    { "fxSlot6TypeCode", "22" },  // Buffer
    { "fxSlot7TypeCode", "21" },  // Lo-Fi
    { "fxSlot8TypeCode", "19" },  // Motion
    { "fxSlot9TypeCode", "15" },  // Space
    { "fxSlot10TypeCode", "23" }, // Spectral
    { "fxSlot11TypeCode", "24" }, // Ensemble
    { "fxSlot12TypeCode", "16" }, // Echo
    { "fxSlot13TypeCode", "17" }, // Pitch
    { "fxSlot14TypeCode", "25" }, // Sweep
    { "fxSlot15TypeCode", "29" }, // Comp V2
    { "fxSlot16TypeCode", "30" }, // Limit V2
    // Mostly dry, so the long delays do not hold the first notes back.
    { "fxSlot1Mix", "30" }, { "fxSlot2Mix", "30" }, { "fxSlot3Mix", "30" }, { "fxSlot4Mix", "30" },
    { "fxSlot5Mix", "30" }, { "fxSlot6Mix", "30" }, { "fxSlot7Mix", "30" }, { "fxSlot8Mix", "30" },
    { "fxSlot9Mix", "30" }, { "fxSlot10Mix", "30" }, { "fxSlot11Mix", "30" }, { "fxSlot12Mix", "30" },
    { "fxSlot13Mix", "30" }, { "fxSlot14Mix", "30" }, { "fxSlot15Mix", "30" }, { "fxSlot16Mix", "30" },
};

// One voice gliding between legato notes through the legacy chain, stepped
// by the sequencer.
const std::initializer_list<Setting> busyLegacyPatch {
    { "voiceMode", "Legato" }, { "glideMs", "150" }, { "unisonVoices", "5" }, { "detuneCents", "20" },
    { "unisonRandomDetune", "40" }, { "osc1Drift", "70" }, { "osc1Engine", "Vintage" }, { "noiseGain", "0.2" },
    { "lfo1Retrigger", "Free" }, { "lfo1RateHz", "6" }, { "mod1Source", "LFO 1" },
    { "mod1Destination", "OSC1 Pitch" }, { "mod1Amount", "5" }, { "seqEnabled", "On" }, { "seqLength", "7" },
    { "seq2Pitch", "7" }, { "seq3Probability", "50" }, { "seq5Ratchet", "3" },
    { "fxDistEnabled", "On" }, { "fxChorusEnabled", "On" }, { "fxPhaserEnabled", "On" },
    { "fxChorusRateHz", "1.1" }, { "fxPhaserRateHz", "1.7" }, { "fxDelayTimeLeftMs", "150" },
    { "fxDelayEnabled", "On" }, { "fxReverbEnabled", "On" },
};

// The rack patch as another sound might set it: other settings in the same
// kinds, and kinds moved between slots.
const std::initializer_list<Setting> rackVariation {
    { "fxSlot1ChorusRateHz", "0.2" }, { "fxSlot2PhaserRateHz", "0.4" }, { "fxSlot2PhaserFeedback", "-30" },
    { "fxSlot3DelayTimeLeftMs", "400" }, { "fxSlot4TypeCode", "4" }, { "fxSlot5TypeCode", "6" },
    { "fxSlot6TypeCode", "13" }, { "fxSlot4PhaserRateHz", "3" }, { "unisonVoices", "3" }, { "glideMs", "0" },
};

juce::MemoryBlock stateOf (std::initializer_list<Setting> patch, std::initializer_list<Setting> changes = {})
{
    KorvaneAudioProcessor p;
    apply (p, patch);
    apply (p, changes);
    p.setLockFlag ("preserveFxTails", true); // sound changes hand the rack over to ring on
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state;
}

// Notes that overlap, bend, press and let go, block by block.
juce::MidiBuffer midiForBlock (int b)
{
    juce::MidiBuffer midi;
    switch (b)
    {
        case 0: midi.addEvent (juce::MidiMessage::noteOn (1, 48, 0.9f), 3);
                midi.addEvent (juce::MidiMessage::noteOn (1, 55, 0.7f), 40); break;
        case 3: midi.addEvent (juce::MidiMessage::noteOn (1, 62, 0.8f), 100);
                midi.addEvent (juce::MidiMessage::pitchWheel (1, 11000), 120); break;
        case 6: midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 7);
                midi.addEvent (juce::MidiMessage::channelPressureChange (1, 70), 9); break;
        case 9: midi.addEvent (juce::MidiMessage::noteOff (1, 48), 17);
                midi.addEvent (juce::MidiMessage::noteOn (1, 67, 1.0f), 18); break;
        case 14: midi.addEvent (juce::MidiMessage::noteOff (1, 55), 0);
                 midi.addEvent (juce::MidiMessage::noteOff (1, 62), 200); break;
        case 20: midi.addEvent (juce::MidiMessage::noteOff (1, 67), 50); break;
        default: break;
    }
    return midi;
}

std::vector<float> render (KorvaneAudioProcessor& p, int blocks)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        auto midi = midiForBlock (b);
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + block);
    }
    return out;
}

// Index of the first sample that differs, or -1.
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;
    return a.size() == b.size() ? -1 : (long) std::min (a.size(), b.size());
}
} // namespace

TEST (PrepareReset, AnInstanceThatPlayedSoundsAsAFreshOneAfterStateAndPrepare)
{
    const struct
    {
        const char* name;
        juce::MemoryBlock state;
    } patches[] { { "rack", stateOf (busyRackPatch) },
                  { "varied rack", stateOf (busyRackPatch, rackVariation) },
                  { "legacy", stateOf (busyLegacyPatch) } };
    constexpr int blocks = 40; // about 0.2 s

    for (const auto& patch : patches)
    {
        KorvaneAudioProcessor fresh;
        fresh.setStateInformation (patch.state.getData(), (int) patch.state.getSize());
        fresh.prepareToPlay (rate, block);
        const auto expected = render (fresh, blocks);

        float peak = 0.0f;
        for (float v : expected)
            peak = std::max (peak, std::abs (v));
        ASSERT_GT (peak, 1.0e-3f) << patch.name;

        // Played at another rate and block size through every patch (a slot
        // holds kinds that it then leaves), the last notes left hanging; then
        // the host reloads the state and resets.
        KorvaneAudioProcessor played;
        played.prepareToPlay (44100.0, 512);
        for (const auto& other : patches)
        {
            played.setStateInformation (other.state.getData(), (int) other.state.getSize());
            render (played, 100);
        }
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer hanging;
        hanging.addEvent (juce::MidiMessage::noteOn (1, 72, 0.9f), 0);
        hanging.addEvent (juce::MidiMessage::noteOn (1, 76, 0.9f), 10);
        hanging.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 20);
        played.processBlock (buffer, hanging);
        ASSERT_GT (played.getEngine().getTailSamplesRemaining(), 0) << "a rack rings on from the last sound change";

        played.setStateInformation (patch.state.getData(), (int) patch.state.getSize());
        played.releaseResources();
        played.prepareToPlay (rate, block);
        const auto actual = render (played, blocks);

        EXPECT_EQ (firstDifference (expected, actual), -1)
            << patch.name << ", largest difference " << largestDifference (expected, actual);
    }
}

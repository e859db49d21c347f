// A preset switch while the old sound still rings: every ordered pair of
// built-in presets, the first playing a three-note chord in its release when
// the second loads, in the real processor. From the switch on no sample rises
// above the louder of the two sounds played on their own: neither the old
// voices nor the old effect tails play on in the new settings, and no block
// the audio thread renders while the load is writing plays a half-written
// sound.

#include "content/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int chord[] = { 48, 55, 60 };

float blockPeak (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
        {
            const float x = buffer.getSample (ch, s);
            peak = std::max (peak, std::isfinite (x) ? std::abs (x) : 1.0e9f);
        }
    return peak;
}

float renderBlock (KorvaneAudioProcessor& p, bool strike = false, bool release = false)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    for (int note : chord)
    {
        if (strike)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (release)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    }
    p.processBlock (buffer, midi);
    return blockPeak (buffer);
}

// The chord struck at the first block and released after heldBlocks; the
// peak of all blocks.
float playChord (KorvaneAudioProcessor& p, int heldBlocks, int blocks)
{
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
        peak = std::max (peak, renderBlock (p, b == 0, b == heldBlocks));
    return peak;
}

// A host's audio callback that comes while the message thread is loading: a
// block is rendered after the first parameter write of the load and after
// every 24th.
class BlocksDuringLoad : private juce::AudioProcessorParameter::Listener
{
public:
    explicit BlocksDuringLoad (KorvaneAudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~BlocksDuringLoad() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void arm (bool on)
    {
        armed = on;
        writes = 0;
    }

    float peak = 0.0f;
    int blocks = 0;

private:
    void parameterValueChanged (int, float) override
    {
        if (armed && ++writes % 24 == 1)
        {
            peak = std::max (peak, renderBlock (processor));
            ++blocks;
        }
    }

    void parameterGestureChanged (int, bool) override {}

    KorvaneAudioProcessor& processor;
    bool armed = false;
    int writes = 0;
};
} // namespace

using PresetSwitch = kvane::test::PresetLibraryFixture;

TEST_F (PresetSwitch, NoSwitchBetweenBuiltInsRisesAboveTheLouderSound)
{
    processor->prepareToPlay (sampleRate, blockSize);
    const auto& presets = library().getFactoryPresets();
    const int count = (int) presets.size();
    ASSERT_GE (count, 2);

    const auto startFresh = [this] (int preset) {
        ASSERT_TRUE (library().loadFactoryPreset (preset));
        processor->getEngine().reset();
        processor->getEngine().resetFxTails();
        renderBlock (*processor);
    };

    // Each sound's own peak: the chord held 2.5 s (past the slowest attack),
    // then 1.5 s of its release.
    std::vector<float> own ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        startFresh (i);
        own[(size_t) i] = playChord (*processor, 235, 375);
    }

    // The switch: the chord held 0.26 s and 0.1 s into its release, then the
    // load (with blocks between its writes) and 0.26 s after it. The chord's
    // random phases differ from one start to the next, hence the margin.
    constexpr float margin = 1.06f; // 0.5 dB
    BlocksDuringLoad duringLoad (*processor);
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
        {
            if (a == b)
                continue;
            startFresh (a);
            playChord (*processor, 24, 34);
            duringLoad.peak = 0.0f;
            duringLoad.blocks = 0;
            duringLoad.arm (true);
            ASSERT_TRUE (library().loadFactoryPreset (b));
            duringLoad.arm (false);
            float after = 0.0f;
            for (int k = 0; k < 24; ++k)
                after = std::max (after, renderBlock (*processor));

            const float louder = std::max (own[(size_t) a], own[(size_t) b]);
            EXPECT_GT (duringLoad.blocks, 0) << presets[(size_t) b].name;
            EXPECT_LE (duringLoad.peak, louder * margin)
                << "while loading " << presets[(size_t) b].name << " over " << presets[(size_t) a].name << ": "
                << juce::Decibels::gainToDecibels (duringLoad.peak / louder) << " dB above the louder sound";
            EXPECT_LE (after, louder * margin)
                << presets[(size_t) a].name << " -> " << presets[(size_t) b].name << ": "
                << juce::Decibels::gainToDecibels (after / louder) << " dB above the louder sound";
        }
}

// The other whole-sound changes write the same thousands of parameters while
// the audio thread runs: the undo and the redo of a load, a compare switch
// and a controlled random. Each is a switch as a load is. Pairs of
// neighbouring built-ins, the sound before playing the chord in its release.
TEST_F (PresetSwitch, UndoRedoCompareAndRandomAreSwitchesToo)
{
    processor->prepareToPlay (sampleRate, blockSize);
    const auto& presets = library().getFactoryPresets();
    const int count = (int) presets.size();
    ASSERT_GE (count, 2);
    auto& history = processor->getUndoManager();

    const auto quiet = [this] {
        processor->getEngine().reset();
        processor->getEngine().resetFxTails();
        renderBlock (*processor);
    };
    // A sound's own level: the long chord, and the short one the switches
    // interrupt played to its end (some sounds are louder released early).
    const auto ownPeak = [&] {
        quiet();
        const float held = playChord (*processor, 235, 375);
        quiet();
        return std::max (held, playChord (*processor, 24, 34 + 48));
    };
    constexpr unsigned int seed = 4242;
    const auto randomise = [this] { return library().applyControlledVariation (seed, 100.0f, true, nullptr) > 0; };

    constexpr float margin = 1.06f;
    BlocksDuringLoad during (*processor);
    const auto expectSwitch = [&] (const char* kind, int from, float louder, const std::function<void()>& change) {
        quiet();
        playChord (*processor, 24, 34);
        during.peak = 0.0f;
        during.blocks = 0;
        during.arm (true);
        change();
        during.arm (false);
        float after = 0.0f;
        for (int k = 0; k < 24; ++k)
            after = std::max (after, renderBlock (*processor));
        EXPECT_GT (during.blocks, 0) << kind << " from " << presets[(size_t) from].name;
        EXPECT_LE (during.peak, louder * margin)
            << kind << " from " << presets[(size_t) from].name << ", while writing: "
            << juce::Decibels::gainToDecibels (during.peak / louder) << " dB above the louder sound";
        EXPECT_LE (after, louder * margin) << kind << " from " << presets[(size_t) from].name << ": "
                                            << juce::Decibels::gainToDecibels (after / louder) << " dB above the louder sound";
    };
    const auto stepHistory = [&] (bool undo) {
        ASSERT_TRUE (undo ? history.undo() : history.redo());
        processor->syncRuntimeFromStateTrees();
    };

    for (int a = 0; a < count; ++a)
    {
        const int b = (a + 1) % count;
        ASSERT_TRUE (library().loadFactoryPreset (a));
        const float ownA = ownPeak();
        ASSERT_TRUE (library().loadFactoryPreset (b));
        const float ownB = ownPeak();
        const float louder = std::max (ownA, ownB);

        // b plays, its load is undone (a again), then done again (b).
        expectSwitch ("undo of a load", b, louder, [&] { stepHistory (true); });
        expectSwitch ("redo of a load", a, louder, [&] { stepHistory (false); });

        // b in compare slot A, a in slot B; from b the switch to B.
        ASSERT_TRUE (library().captureCompare (false, false));
        ASSERT_TRUE (library().loadFactoryPreset (a));
        ASSERT_TRUE (library().captureCompare (true, false));
        ASSERT_TRUE (library().restoreCompare (false));
        expectSwitch ("compare switch", b, louder, [&] { ASSERT_TRUE (library().restoreCompare (true)); });

        // A random sound from a: its own level first, then the switch to it.
        ASSERT_TRUE (library().loadFactoryPreset (a));
        ASSERT_TRUE (randomise());
        const float ownRandom = ownPeak();
        ASSERT_TRUE (library().loadFactoryPreset (a));
        expectSwitch ("controlled random", a, std::max (ownA, ownRandom), [&] { ASSERT_TRUE (randomise()); });
    }
}

// Loads the built VST3 bundle in-process through JUCE's own VST3 hosting, the
// way a DAW would, and checks what a host sees of it.

#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
juce::File getBundle()
{
    // The binary sits in Korvane.vst3/Contents/<arch>; the bundle is two up.
    return juce::File (KORVANE_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate, int block)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, getBundle().getFullPathName());
    if (types.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

float renderBlock (juce::AudioPluginInstance& plugin, int numSamples, bool withNotes)
{
    juce::AudioBuffer<float> buffer (2, std::max (1, numSamples));
    buffer.setSize (2, numSamples, false, false, true);
    buffer.clear();
    juce::MidiBuffer midi;
    if (withNotes && numSamples > 0)
        for (int note : { 48, 60, 64, 67 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
    plugin.processBlock (buffer, midi);
    return numSamples > 0 ? buffer.getMagnitude (0, numSamples) : 0.0f;
}

// By the layout of a processor of our own, which the hosted one shares.
void setHostParameter (juce::AudioPluginInstance& plugin, const KorvaneAudioProcessor& reference, const juce::String& id,
                       float plain)
{
    const auto& layout = reference.getParameters();
    for (int i = 0; i < layout.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (layout[i]); ranged != nullptr && ranged->getParameterID() == id)
        {
            plugin.getParameters()[i]->setValueNotifyingHost (ranged->convertTo0to1 (plain));
            return;
        }
    ADD_FAILURE() << "no parameter " << id;
}

std::vector<float> renderBlocks (juce::AudioPluginInstance& plugin, int blocks, bool notesFirst)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        if (notesFirst && b == 0)
            for (int note : { 48, 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
        plugin.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    return out;
}
} // namespace

namespace juce
{
// JUCE's Linux message loop step (not in its public headers).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (getBundle().isDirectory()) << getBundle().getFullPathName();
    }
};

TEST_F (Vst3Host, DescribesItselfAsAStereoSynthWithMidiInput)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, getBundle().getFullPathName());
    ASSERT_EQ (types.size(), 1);

    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Korvane");
    EXPECT_EQ (d.manufacturerName, "Brindle Mill Audio");
    EXPECT_EQ (d.version, "1.0.5");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);
    EXPECT_TRUE (d.category.contains ("Synth")) << d.category;

    auto plugin = loadPlugin (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
}

TEST_F (Vst3Host, SeesEveryLayoutParameterInLayoutOrder)
{
    auto plugin = loadPlugin (44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    KorvaneAudioProcessor reference;
    const auto& expected = reference.getParameters();
    const auto& seen = plugin->getParameters();
    ASSERT_GE (seen.size(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
        ASSERT_EQ (seen[i]->getName (128), expected[i]->getName (128)) << "parameter #" << i;

    // The 5,737 layout parameters come first, then the processor's own
    // bypass, which the host knows as its bypass switch; the client may add
    // MIDI controller parameters after it.
    EXPECT_EQ (expected.size(), 5737);
    ASSERT_GT (seen.size(), expected.size());
    EXPECT_EQ (seen[expected.size()]->getName (64), "Bypass");
    EXPECT_EQ (plugin->getBypassParameter(), seen[expected.size()]);
}

TEST_F (Vst3Host, ANoteReleasedWhileBypassedDoesNotHang)
{
    auto plugin = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    EXPECT_GT (renderBlock (*plugin, 512, true), 0.0f);
    bypass->setValueNotifyingHost (1.0f);
    renderBlock (*plugin, 512, false); // the host's bypass reaches the plug-in

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer offs;
    for (int note : { 48, 60, 64, 67 })
        offs.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    plugin->processBlock (buffer, offs);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f) << "a bypassed block is silent";

    bypass->setValueNotifyingHost (0.0f);
    float last = 1.0f;
    for (int b = 0; b < 100; ++b) // about 1 s: the releases have ended
        last = renderBlock (*plugin, 512, false);
    EXPECT_EQ (last, 0.0f) << "the chord released during the bypass still sounds";
    plugin->releaseResources();
}

// The host's bypass switch, set through the VST3 client while a chord sounds,
// fades the output out and back in over 5 ms: against an instance never
// bypassed, the first switched block starts at its level and falls to
// silence, the block after the bypass rises from silence to it.
TEST_F (Vst3Host, BypassFadesInsteadOfCutting)
{
    auto plugin = loadPlugin (48000.0, 512);
    auto reference = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (reference, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    reference->prepareToPlay (48000.0, 512);
    renderBlock (*plugin, 512, true);
    renderBlock (*reference, 512, true);

    constexpr int fadeSamples = 240; // 5 ms
    juce::AudioBuffer<float> out (2, 512), ref (2, 512);
    for (const float bypassed : { 1.0f, 0.0f })
    {
        plugin->getBypassParameter()->setValueNotifyingHost (bypassed);
        out.clear();
        ref.clear();
        juce::MidiBuffer none;
        plugin->processBlock (out, none);
        reference->processBlock (ref, none);

        ASSERT_GT (ref.getMagnitude (0, 0, 16), 1.0e-3f);
        const bool fadingOut = bypassed > 0.5f;
        // The gain the output carries against the reference: it starts where
        // the last block ended, moves by no more than 1/200 per sample (a fade
        // of at least about 4 ms) and is at its end after 5 ms.
        float lastGain = fadingOut ? 1.0f : 0.0f;
        int lastIndex = -1;
        for (int i = 0; i < 512; ++i)
        {
            const float r = ref.getSample (0, i), o = out.getSample (0, i);
            if (i >= fadeSamples)
            {
                ASSERT_EQ (o, fadingOut ? 0.0f : r) << i;
                continue;
            }
            if (std::abs (r) < 1.0e-3f)
                continue;
            const float gain = o / r;
            ASSERT_GE (gain, -1.0e-6f) << i;
            ASSERT_LE (gain, 1.0f + 1.0e-6f) << i;
            ASSERT_LE (std::abs (gain - lastGain), (float) (i - lastIndex) / 200.0f) << (fadingOut ? "out " : "in ") << i;
            lastGain = gain;
            lastIndex = i;
        }
    }
    plugin->releaseResources();
    reference->releaseResources();
}

TEST_F (Vst3Host, PlaysForAnyBlockSizeAndRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto plugin = loadPlugin (rate, 4096);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, 4096);
        EXPECT_EQ (renderBlock (*plugin, 512, false), 0.0f) << rate << " Hz: silence without notes";
        for (int n : { 0, 1, 17, 512, 4096 })
        {
            const float peak = renderBlock (*plugin, n, true);
            EXPECT_TRUE (std::isfinite (peak)) << rate << " Hz, " << n << " samples";
            EXPECT_LT (peak, 1.0f) << rate << " Hz, " << n << " samples";
        }
        EXPECT_GT (renderBlock (*plugin, 512, false), 0.0f) << rate << " Hz: the held chord sounds";
        plugin->releaseResources();
    }
}

TEST_F (Vst3Host, StateSurvivesARoundTripIntoANewInstance)
{
    auto first = loadPlugin (48000.0, 512);
    ASSERT_NE (first, nullptr);

    // Every layout parameter to a random legal value (on its steps).
    KorvaneAudioProcessor reference;
    const auto& layout = reference.getParameters();
    auto& params = first->getParameters();
    juce::Random random (5);
    for (int i = 0; i < layout.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (layout[i]);
        params[i]->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (random.nextFloat())));
    }

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = loadPlugin (48000.0, 512);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    // The first instance's host-side values are what the host sent, before the
    // plug-in snapped them onto their steps. JUCE snaps in single precision, so
    // on the few ranges whose step count exceeds float's 24-bit mantissa (0.001
    // steps over 20 Hz..20 kHz) a value can move by a rounding step on each
    // restore; everything else must come back exactly.
    juce::MemoryBlock again;
    second->getStateInformation (again);
    auto third = loadPlugin (48000.0, 512);
    ASSERT_NE (third, nullptr);
    third->setStateInformation (again.getData(), (int) again.getSize());

    int differing = 0;
    for (int i = 0; i < layout.size(); ++i)
    {
        const float sent = params[i]->getValue();
        const float restored = second->getParameters()[i]->getValue();
        const float restoredAgain = third->getParameters()[i]->getValue();
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (layout[i]);
        const auto& range = ranged->getNormalisableRange();
        const bool beyondFloatSteps = range.interval > 0.0f && (range.end - range.start) / range.interval > 16777216.0f / 2.0f;
        const float tolerance = beyondFloatSteps ? 1.0e-6f : 0.0f;
        if (std::abs (restored - sent) > 1.0e-6f || std::abs (restoredAgain - restored) > tolerance)
            if (++differing < 5)
                ADD_FAILURE() << "parameter #" << i << " " << params[i]->getName (64) << ": sent " << sent
                              << ", restored " << restored << ", restored again " << restoredAgain;
    }
    EXPECT_EQ (differing, 0);
}

TEST_F (Vst3Host, SlotKindsSetWhilePlayingSoundOnceThePluginHasHadItsMessageLoop)
{
    // Two instances take the same parameter moves while playing; only the
    // second is given time for its message-thread poll, which makes the
    // kinds' buffers. Nothing else moves afterwards, yet its effects must run.
    const KorvaneAudioProcessor reference;
    const auto play = [&reference] (bool withMessageLoop)
    {
        auto plugin = loadPlugin (48000.0, 512);
        EXPECT_NE (plugin, nullptr);
        if (plugin == nullptr)
            return std::vector<float> {};
        plugin->prepareToPlay (48000.0, 512);
        renderBlocks (*plugin, 2, true);
        setHostParameter (*plugin, reference, "fxRackMode", 1.0f);
        setHostParameter (*plugin, reference, "fxSlot1TypeCode", 4.0f + 1.0f); // Delay
        setHostParameter (*plugin, reference, "fxSlot2TypeCode", 5.0f + 1.0f); // Reverb
        setHostParameter (*plugin, reference, "fxSlot1Mix", 80.0f);
        setHostParameter (*plugin, reference, "fxSlot2Mix", 80.0f);
        renderBlocks (*plugin, 4, false);
        if (withMessageLoop)
        {
            const auto until = juce::Time::getMillisecondCounter() + 300;
            while (juce::Time::getMillisecondCounter() < until)
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (2);
        }
        auto out = renderBlocks (*plugin, 16, true);
        plugin->releaseResources();
        return out;
    };

    const auto dry = play (false);
    const auto wet = play (true);
    ASSERT_EQ (dry.size(), wet.size());
    float largest = 0.0f;
    for (size_t i = 0; i < dry.size(); ++i)
        largest = std::max (largest, std::abs (wet[i] - dry[i]));
    EXPECT_GT (largest, 0.01f) << "the slots stayed dry";
}

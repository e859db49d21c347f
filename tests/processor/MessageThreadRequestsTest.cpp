#include "processor/KorvaneAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Counts what the host would hear about.
struct HostSpy : public juce::AudioProcessorListener
{
    int valueChanges = 0, gestures = 0, latencyChanges = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++valueChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
    {
        latencyChanges += d.latencyChanged ? 1 : 0;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
};

float plain (KorvaneAudioProcessor& p, const char* id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}
} // namespace

TEST (MessageThreadRequests, SetParameterValueIsOneGestureAndSkipsNoChange)
{
    KorvaneAudioProcessor p;
    HostSpy spy;
    p.addListener (&spy);

    p.setParameterValue ("filterCutoffHz", 2000.0f);
    EXPECT_EQ (spy.gestures, 1);
    EXPECT_EQ (spy.valueChanges, 1);
    EXPECT_FLOAT_EQ (plain (p, "filterCutoffHz"), 2000.0f);

    p.setParameterValue ("filterCutoffHz", 2000.0f); // unchanged: the host hears nothing
    p.setParameterValue ("noSuchParameter", 1.0f);   // unknown: skipped
    EXPECT_EQ (spy.gestures, 1);
    EXPECT_EQ (spy.valueChanges, 1);
    p.removeListener (&spy);
}

TEST (MessageThreadRequests, LearnCapturesAndMidiMacrosBecomeParameters)
{
    KorvaneAudioProcessor p;
    auto& m = p.getMidiMailboxes();
    m.learnedMacroIndex.store (2);
    m.learnedMacroController.store (21);
    m.learnedModulationCc.store (7);
    m.macroValues[0].store (0.5f);
    m.midiMacroMask.store (1u);

    HostSpy spy;
    p.addListener (&spy);
    p.handleAsyncUpdate();
    p.removeListener (&spy);

    EXPECT_FLOAT_EQ (plain (p, "macro3CC"), 22.0f);
    EXPECT_FLOAT_EQ (plain (p, "modMidiCcNumber"), 7.0f);
    EXPECT_FLOAT_EQ (plain (p, "macro1"), 50.0f);
    EXPECT_EQ (spy.gestures, 3); // one per parameter
    EXPECT_EQ (m.midiMacroMask.load(), 0u);
    EXPECT_EQ (m.learnedMacroIndex.load(), -1);

    // Out-of-range captures are discarded.
    m.learnedMacroIndex.store (9);
    m.learnedMacroController.store (5);
    p.handleAsyncUpdate();
    EXPECT_FLOAT_EQ (plain (p, "macro3CC"), 22.0f);
}

TEST (MessageThreadRequests, HoldTogglesApplyTheLatestWord)
{
    KorvaneAudioProcessor p;
    auto& toggles = p.getMidiMailboxes().fxHoldToggles;
    toggles[0].store (29); // Space hold on...
    toggles[0].store (28); // ...and off again before the handler ran
    toggles[1].store (43); // Buffer hold on
    toggles[2].store (45); // Spectral hold on
    p.handleAsyncUpdate();

    EXPECT_FLOAT_EQ (plain (p, "fxSlot1SpaceP7"), 0.0f);
    EXPECT_FLOAT_EQ (plain (p, "fxSlot2BufferP6"), 1.0f);
    EXPECT_FLOAT_EQ (plain (p, "fxSlot3SpectralP1"), 1.0f);
    for (auto& t : toggles)
        EXPECT_EQ (t.load(), 0);
}

TEST (MessageThreadRequests, ModulationControllerLearnWithdrawsAHardwareXyLearn)
{
    KorvaneAudioProcessor p;
    p.armHardwareXyLearn (0);
    ASSERT_EQ (p.getHardwareXyLearnAxis(), 0);

    EXPECT_FALSE (p.armModulationCcLearn());
    EXPECT_TRUE (p.isModulationCcLearnArmed());
    EXPECT_EQ (p.getHardwareXyLearnAxis(), -1);
    EXPECT_TRUE (p.armModulationCcLearn()); // already armed

    EXPECT_TRUE (p.cancelModulationCcLearn());
    EXPECT_FALSE (p.cancelModulationCcLearn());

    p.setParameterValue ("modMidiCcNumber", 11.0f);
    EXPECT_EQ (p.getModulationCcNumber(), 11);
}

namespace juce
{
// JUCE's own one-message step of the Linux message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

TEST (MessageThreadRequests, TheAudioThreadsRequestsReachTheMessageThreadByTheTimer)
{
    // A macro moved by MIDI in a block: the audio thread only raises a flag
    // (posting a message would lock and can allocate); the processor's timer
    // applies the move on the message thread.
    KorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    p.getParameterTree().getRawParameterValue ("macro2CC")->store (31.0f); // controller 30
    p.markParametersChanged();
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 30, 127), 0);
    p.processBlock (buffer, midi);

    EXPECT_FALSE (p.isUpdatePending());
    EXPECT_EQ (plain (p, "macro2"), 0.0f);
    const auto until = juce::Time::getMillisecondCounter() + 20 * KorvaneAudioProcessor::requestPollIntervalMs;
    while (plain (p, "macro2") != 100.0f && juce::Time::getMillisecondCounter() < until)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    EXPECT_EQ (plain (p, "macro2"), 100.0f);
    EXPECT_EQ (p.getMidiMailboxes().midiMacroMask.load(), 0u);
}

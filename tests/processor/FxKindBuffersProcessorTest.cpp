// The FX kinds' large buffers through the whole processor: a fresh instance
// holds only those of the kinds its slots select; a slot switched while
// playing passes dry until the message-thread poll has made its kind, and then
// sounds exactly as if the kind had been there at prepare.

#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <vector>

using kvane::test::largestDifference;
using kvane::test::setPlainValue;

namespace juce
{
// JUCE's Linux message loop step (not in its public headers).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

// The processor's 20 ms timer, run by hand on this (the message) thread: at
// least three of its periods, and on a loaded machine, where the timer can be
// late, on until what it should have done is done (or a generous deadline).
template <typename Done>
void pumpMessageThreadUntil (Done&& done)
{
    const auto start = juce::Time::getMillisecondCounter();
    const auto atLeast = start + (juce::uint32) (3 * KorvaneAudioProcessor::requestPollIntervalMs);
    const auto deadline = start + 10000u;
    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline || (now >= atLeast && done()))
            return;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}

void selectKind (KorvaneAudioProcessor& p, int kind)
{
    setPlainValue (p.getParameterTree(), "fxRackMode", 1.0f);
    setPlainValue (p.getParameterTree(), "fxSlot1TypeCode", (float) (kind + 1));
    setPlainValue (p.getParameterTree(), "fxSlot1Mix", 80.0f);
}

// Blocks in a row, both channels of each appended; midiFor fills a block's MIDI.
template <typename MidiFor>
std::vector<float> renderBlocks (KorvaneAudioProcessor& p, int blocks, MidiFor&& midiFor)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        midiFor (b, midi);
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + block);
    }
    return out;
}

std::vector<float> render (KorvaneAudioProcessor& p, int blocks)
{
    return renderBlocks (p, blocks, [] (int b, juce::MidiBuffer& midi)
                         {
                             if (b == 0)
                                 midi.addEvent (juce::MidiMessage::noteOn (1, 57, 0.9f), 0);
                             if (b == 6)
                                 midi.addEvent (juce::MidiMessage::noteOff (1, 57), 0);
                         });
}

bool anyLargeBuffersBeyond (const kvane::FxRack& rack, int slotToSkip)
{
    for (int slot = 0; slot < kvane::numFxSlots; ++slot)
        for (int kind = 1; kind < kvane::numFxKinds; ++kind)
            if (slot != slotToSkip && kvane::FxSlot::kindOwnsLargeBuffers (kind) && rack.isSlotKindReady (slot, kind))
                return true;
    return false;
}
} // namespace

TEST (FxKindBuffersProcessor, AFreshInstanceHoldsOnlyTheSelectedKindsBuffers)
{
    KorvaneAudioProcessor fresh;
    fresh.prepareToPlay (rate, block);
    auto& engine = fresh.getEngine();
    EXPECT_FALSE (anyLargeBuffersBeyond (engine.getCurrentFxRack(), -1));
    EXPECT_FALSE (anyLargeBuffersBeyond (engine.getTailFxRack(), -1));

    KorvaneAudioProcessor withBuffer;
    selectKind (withBuffer, 21);
    withBuffer.prepareToPlay (rate, block);
    const kvane::SynthEngine& engineWithBuffer = withBuffer.getEngine();
    EXPECT_TRUE (engineWithBuffer.getCurrentFxRack().isSlotKindReady (0, 21));
    EXPECT_FALSE (anyLargeBuffersBeyond (engineWithBuffer.getCurrentFxRack(), 0));
    EXPECT_FALSE (anyLargeBuffersBeyond (engineWithBuffer.getTailFxRack(), -1));

    // A sound change gives both racks its kinds, since either may play it;
    // once a block has run and the poll has come by, only the current rack
    // keeps them.
    withBuffer.onSoundStateApplied();
    for (const auto* rack : { &engineWithBuffer.getCurrentFxRack(), &engineWithBuffer.getTailFxRack() })
    {
        EXPECT_TRUE (rack->isSlotKindReady (0, 21));
        EXPECT_FALSE (anyLargeBuffersBeyond (*rack, 0));
    }
    render (withBuffer, 1);
    withBuffer.updateFxSlotBuffers();
    EXPECT_TRUE (engineWithBuffer.getCurrentFxRack().isSlotKindReady (0, 21));
    EXPECT_FALSE (engineWithBuffer.getTailFxRack().isSlotKindReady (0, 21));
}

TEST (FxKindBuffersProcessor, ASwitchedSlotPassesDryUntilThePollThenSoundsAsBefore)
{
    for (const int kind : { 4, 5, 15, 21, 22 })
    {
        // Made at prepare: the reference sound.
        KorvaneAudioProcessor reference;
        selectKind (reference, kind);
        reference.prepareToPlay (rate, block);
        const auto expected = render (reference, 12);

        // Switched after prepare, before any block: the first blocks pass dry
        // (Spectral's dry path is delayed by its latency, checked in the rack's tests)...
        if (kind != 22)
        {
            KorvaneAudioProcessor dryTwin;
            setPlainValue (dryTwin.getParameterTree(), "fxRackMode", 1.0f);
            dryTwin.prepareToPlay (rate, block);
            KorvaneAudioProcessor waiting;
            waiting.prepareToPlay (rate, block);
            selectKind (waiting, kind);
            EXPECT_EQ (render (waiting, 2), render (dryTwin, 2)) << kind;
        }

        // ...switched and then polled: exactly the reference.
        KorvaneAudioProcessor polled;
        polled.prepareToPlay (rate, block);
        selectKind (polled, kind);
        pumpMessageThreadUntil ([&] { return polled.getEngine().getCurrentFxRack().isSlotKindReady (0, kind); });
        EXPECT_TRUE (polled.getEngine().getCurrentFxRack().isSlotKindReady (0, kind));
        EXPECT_EQ (render (polled, 12), expected) << kind;
    }
}

namespace
{
// Renders as a host does: notes on at the start of each call, blocks in a row.
std::vector<float> playBlocks (KorvaneAudioProcessor& p, int blocks)
{
    return renderBlocks (p, blocks, [] (int b, juce::MidiBuffer& midi)
                         {
                             if (b == 0)
                                 for (const int note : { 45, 57, 64 })
                                     midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
                         });
}
} // namespace

TEST (FxKindBuffersProcessor, KindsAHostSetsWhilePlayingSoundOnceThePollHasRunWithoutAnotherChange)
{
    // The host sets the kinds while the instance plays and then moves nothing
    // else: the record stays as it is from block to block. Once the poll has
    // made the buffers, the effects must run; a twin that never sees the poll
    // stays dry (with the kinds' alignment), which is what the first one
    // sounded like before the fix.
    struct Case
    {
        std::vector<int> kinds; // slots 1, 2, ...
        int latency;
    };
    for (const auto& c : { Case { { 4 }, 0 }, Case { { 5 }, 0 }, Case { { 4, 5, 22, 29 }, 1024 + 240 } })
    {
        const auto setKinds = [&c] (KorvaneAudioProcessor& p)
        {
            setPlainValue (p.getParameterTree(), "fxRackMode", 1.0f);
            for (size_t s = 0; s < c.kinds.size(); ++s)
            {
                const auto slot = "fxSlot" + juce::String ((int) s + 1);
                setPlainValue (p.getParameterTree(), slot + "TypeCode", (float) (c.kinds[s] + 1));
                setPlainValue (p.getParameterTree(), slot + "Mix", 80.0f);
            }
        };

        KorvaneAudioProcessor unpolled;
        unpolled.prepareToPlay (rate, block);
        playBlocks (unpolled, 2);
        setKinds (unpolled);
        const auto before = playBlocks (unpolled, 4);
        const auto dry = playBlocks (unpolled, 16);

        KorvaneAudioProcessor polled;
        polled.prepareToPlay (rate, block);
        playBlocks (polled, 2);
        setKinds (polled);
        EXPECT_EQ (playBlocks (polled, 4), before) << c.kinds.size(); // not ready yet: dry
        const auto& rack = polled.getEngine().getCurrentFxRack();
        pumpMessageThreadUntil ([&]
                                {
                                    for (size_t s = 0; s < c.kinds.size(); ++s)
                                        if (! rack.isSlotKindReady ((int) s, c.kinds[s]))
                                            return false;
                                    return true;
                                });
        const auto wet = playBlocks (polled, 16);
        pumpMessageThreadUntil ([&] { return polled.getLatencySamples() == c.latency; }); // the latency report

        for (size_t s = 0; s < c.kinds.size(); ++s)
        {
            EXPECT_TRUE (rack.isSlotKindReady ((int) s, c.kinds[s])) << c.kinds[s];
            EXPECT_TRUE (rack.getSlot ((int) s).wasKindUsed (c.kinds[s])) << "slot " << s + 1 << " never ran kind " << c.kinds[s];
        }
        EXPECT_GT (largestDifference (wet, dry), 0.01f) << c.kinds.size();
        EXPECT_EQ (polled.getLatencySamples(), c.latency);
    }
}

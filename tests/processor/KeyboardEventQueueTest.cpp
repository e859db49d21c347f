#include "processor/KeyboardEventQueue.h"
#include "processor/KorvaneKeyboardLatch.h"

#include <gtest/gtest.h>

using kvane::KorvaneKeyboardLatch;

namespace juce
{
// JUCE's own one-message step of the Linux message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Events = std::array<kvane::KeyboardEventQueue::BlockEvent, kvane::KeyboardEventQueue::capacity>;

juce::MidiMessage messageOf (const kvane::KeyboardEventQueue::BlockEvent& e)
{
    return juce::MidiMessage (e.message.bytes[0], e.message.bytes[1], e.message.bytes[2]);
}
} // namespace

TEST (KeyboardEventQueue, TakesTheKeyboardsNotesInOrderOnce)
{
    juce::MidiKeyboardState state;
    kvane::KeyboardEventQueue queue (state);
    state.noteOn (1, 60, 0.5f);
    state.noteOn (3, 64, 1.0f);
    state.noteOff (1, 60, 0.0f);
    state.noteOff (1, 61, 0.0f); // not on: the keyboard state sends nothing

    auto events = std::make_unique<Events>();
    ASSERT_EQ (queue.takeForBlock (*events, 128), 3);
    const auto first = messageOf ((*events)[0]), second = messageOf ((*events)[1]), third = messageOf ((*events)[2]);
    EXPECT_TRUE (first.isNoteOn());
    EXPECT_EQ (first.getNoteNumber(), 60);
    EXPECT_EQ (first.getVelocity(), juce::MidiMessage::floatValueToMidiByte (0.5f));
    EXPECT_TRUE (second.isNoteOn());
    EXPECT_EQ (second.getChannel(), 3);
    EXPECT_TRUE (third.isNoteOff());
    EXPECT_EQ (third.getNoteNumber(), 60);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GE ((*events)[(size_t) i].samplePosition, 0);
        EXPECT_LT ((*events)[(size_t) i].samplePosition, 128);
        if (i > 0)
            EXPECT_GE ((*events)[(size_t) i].samplePosition, (*events)[(size_t) i - 1].samplePosition);
    }
    EXPECT_EQ (queue.takeForBlock (*events, 128), 0);
}

TEST (KeyboardEventQueue, HostNotesReachTheKeyboardOnTheMessageThreadOnly)
{
    juce::MidiKeyboardState state;
    kvane::KeyboardEventQueue queue (state);
    KorvaneKeyboardLatch latch (state);
    state.addListener (&latch); // as the processor registers it
    latch.setLatchMode (true);
    ASSERT_TRUE (latch.handleLatchingClick (1, 62, 0.8f));
    auto events = std::make_unique<Events>();
    ASSERT_EQ (queue.takeForBlock (*events, 64), 1); // the latched note

    // The audio thread leaves host notes; the keyboard shows them once the
    // message thread plays them in, and they never come back as keyboard notes.
    queue.showHostNote (true, 2, 48, 0.7f);
    queue.showHostNote (false, 1, 62, 0.0f);
    EXPECT_FALSE (state.isNoteOn (2, 48));
    queue.playHostNotesIntoKeyboard();
    EXPECT_TRUE (state.isNoteOn (2, 48));
    EXPECT_FALSE (state.isNoteOn (1, 62));
    EXPECT_EQ (latch.getNumHeldNotes(), 0); // the host's note-off released the latched note
    EXPECT_EQ (queue.takeForBlock (*events, 64), 0);

    queue.showHostAllNotesOff (2);
    queue.playHostNotesIntoKeyboard();
    EXPECT_FALSE (state.isNoteOn (2, 48));
    EXPECT_EQ (queue.takeForBlock (*events, 64), 0);

    // An all-notes-off of every channel (the MPE master's) clears them all.
    queue.showHostNote (true, 5, 40, 0.7f);
    queue.showHostNote (true, 9, 41, 0.7f);
    queue.showHostAllNotesOff (0);
    queue.playHostNotesIntoKeyboard();
    EXPECT_FALSE (state.isNoteOn (5, 40));
    EXPECT_FALSE (state.isNoteOn (9, 41));
    EXPECT_EQ (queue.takeForBlock (*events, 64), 0);
}

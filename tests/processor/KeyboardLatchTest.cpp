#include "processor/KorvaneKeyboardLatch.h"

#include <gtest/gtest.h>

namespace
{
struct LatchFixture : public ::testing::Test
{
    juce::MidiKeyboardState state;
    KorvaneKeyboardLatch latch { state };

    void SetUp() override
    {
        state.addListener (&latch);
        latch.setLatchMode (true);
    }

    // What the audio thread does with host MIDI.
    void hostMessage (const juce::MidiMessage& m)
    {
        juce::MidiBuffer buffer;
        buffer.addEvent (m, 0);
        state.processNextMidiBuffer (buffer, 0, 16, false);
    }
};
} // namespace

TEST_F (LatchFixture, HostNoteOffOnTheLatchedChannelForgetsTheNote)
{
    ASSERT_TRUE (latch.handleLatchingClick (1, 60, 0.8f));
    hostMessage (juce::MidiMessage::noteOff (1, 60));
    EXPECT_EQ (latch.getNumHeldNotes(), 0);
}

TEST_F (LatchFixture, NoteOffOnAnotherChannelKeepsTheLatchUntilReleased)
{
    latch.handleLatchingClick (1, 60, 0.8f);
    hostMessage (juce::MidiMessage::noteOff (2, 60));
    EXPECT_EQ (latch.getNumHeldNotes(), 1);
    EXPECT_TRUE (state.isNoteOn (1, 60));

    latch.setLatchMode (false);
    EXPECT_FALSE (state.isNoteOn (1, 60));
    EXPECT_EQ (latch.getNumHeldNotes(), 0);
}

TEST_F (LatchFixture, SecondClickReleasesAndHeldNotesAreNotLatched)
{
    latch.handleLatchingClick (1, 64, 0.5f);
    EXPECT_TRUE (state.isNoteOn (1, 64));
    latch.handleLatchingClick (1, 64, 0.5f);
    EXPECT_FALSE (state.isNoteOn (1, 64));
    EXPECT_EQ (latch.getNumHeldNotes(), 0);

    state.noteOn (1, 67, 0.7f); // held by something else
    latch.handleLatchingClick (1, 67, 0.7f);
    EXPECT_EQ (latch.getNumHeldNotes(), 0);

    EXPECT_FALSE (latch.handleLatchingClick (1, 128, 0.7f)); // out of range
}

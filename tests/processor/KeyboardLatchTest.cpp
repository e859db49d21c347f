/*
 * Tests the keyboard latch on its own, against a plain juce::MidiKeyboardState and with no audio
 * processor. A click goes through the latch into the state, and a note-off that reaches the state
 * by another way comes back to the latch through its listener callbacks, so the latch has to be
 * registered with the state first. Two small listeners record what the state sends out, because
 * the notes held at the end do not show a doubled note-off or a wrong velocity.
 */
#include "processor/KorvaneKeyboardLatch.h"

#include <gtest/gtest.h>

#include <map>

using kvane::KorvaneKeyboardLatch;

namespace
{
struct LatchFixture : public ::testing::Test
{
    // Declared before the latch because members are destroyed in reverse order: the latch releases
    // its notes into this state as it is destroyed, so the state has to outlive it.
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
        // With false as the last argument the state takes in the event and tells its listeners,
        // but merges none of its own on-screen notes into the buffer.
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
    // Key 60 is down on channel 1 alone, so a note-off on channel 2 matches nothing and the latch
    // must keep its note.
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

    // The key goes down without the latch, so the click on it below must not take it over;
    // otherwise a later release would end a note that belongs to something else.
    state.noteOn (1, 67, 0.7f); // held by something else
    latch.handleLatchingClick (1, 67, 0.7f);
    EXPECT_EQ (latch.getNumHeldNotes(), 0);

    EXPECT_FALSE (latch.handleLatchingClick (1, 128, 0.7f)); // out of range
}

namespace
{
// Counts the note-offs the keyboard state sends, per note and channel.
struct NoteOffCounter : public kvane::compat::MidiKeyboardListener
{
    std::map<std::pair<int, int>, int> offs; // (channel, note) -> count
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override { ++offs[{ channel, note }]; }
};
} // namespace

TEST_F (LatchFixture, ReleaseAllSendsOneNoteOffPerStillLatchedNoteAndKeepsLatchMode)
{
    NoteOffCounter counter;
    state.addListener (&counter);

    latch.handleLatchingClick (1, 60, 0.8f);
    latch.handleLatchingClick (3, 62, 0.8f);
    latch.handleLatchingClick (1, 64, 0.8f);
    hostMessage (juce::MidiMessage::noteOff (1, 64)); // released elsewhere already
    ASSERT_EQ (counter.offs[std::make_pair (1, 64)], 1);

    latch.releaseAll(); // the release button: latch mode stays on
    EXPECT_TRUE (latch.isLatchMode());
    EXPECT_EQ (latch.getNumHeldNotes(), 0);
    EXPECT_EQ (counter.offs[std::make_pair (1, 60)], 1);
    EXPECT_EQ (counter.offs[std::make_pair (3, 62)], 1);
    EXPECT_EQ (counter.offs[std::make_pair (1, 64)], 1); // no second note-off
    EXPECT_FALSE (state.isNoteOn (3, 62));

    latch.releaseAll(); // nothing left to release
    // operator[] inserts the pairs it reads, but those read above are the three latched notes, so
    // a size of 3 shows that no other note or channel got a note-off.
    EXPECT_EQ (counter.offs.size(), 3u);
    state.removeListener (&counter);
}

TEST_F (LatchFixture, ClicksOnlyLatchWhileLatchModeIsOn)
{
    latch.setLatchMode (false);
    EXPECT_FALSE (latch.handleLatchingClick (1, 60, 0.8f));
    EXPECT_FALSE (state.isNoteOn (1, 60));

    // Velocities are kept inside 0.01..1.
    latch.setLatchMode (true);
    EXPECT_TRUE (latch.handleLatchingClick (16, 0, 0.0f));
    EXPECT_TRUE (latch.handleLatchingClick (2, 127, 5.0f));
    EXPECT_TRUE (state.isNoteOn (16, 0));
    EXPECT_TRUE (state.isNoteOn (2, 127));
    EXPECT_FALSE (latch.handleLatchingClick (1, -1, 0.5f));
}

TEST (KeyboardLatch, DestroyingTheLatchReleasesItsNotes)
{
    juce::MidiKeyboardState state;
    {
        KorvaneKeyboardLatch latch (state);
        state.addListener (&latch);
        latch.setLatchMode (true);
        latch.handleLatchingClick (1, 48, 0.7f);
        ASSERT_TRUE (state.isNoteOn (1, 48));
    }
    // The state outlives the latch here, so a note the destructor left on would stay down with
    // nothing to release it.
    EXPECT_FALSE (state.isNoteOn (1, 48));
}

namespace
{
// The note-ons the keyboard state sends its listeners, with their velocities.
struct NoteOnRecorder : public kvane::compat::MidiKeyboardListener
{
    std::map<int, float> velocities; // note -> velocity
    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity) override { velocities[note] = velocity; }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
};
} // namespace

TEST_F (LatchFixture, ClickVelocitiesAreHeldInsideOneHundredthToOne)
{
    NoteOnRecorder recorder;
    state.addListener (&recorder);
    struct Case
    {
        int note;
        float click, latched;
    };
    // The smallest latched velocity still makes a real note-on: 0.01 * 127 = 1.27, which becomes
    // the MIDI byte 1, while 0 would become byte 0.
    const Case cases[] = {
        { 40, -3.0f, 0.01f }, { 41, 0.0f, 0.01f }, { 42, 0.004f, 0.01f }, { 43, 0.01f, 0.01f },
        { 44, 0.5f, 0.5f },   { 45, 0.99f, 0.99f }, { 46, 1.0f, 1.0f },    { 47, 5.0f, 1.0f },
    };
    for (const auto& c : cases)
        ASSERT_TRUE (latch.handleLatchingClick (1, c.note, c.click)) << c.note;

    // What the audio thread merges into its MIDI: a note-on, never a
    // velocity-0 note-on that a synth would take for a note-off.
    juce::MidiBuffer merged;
    // True merges the notes queued by the clicks into the empty buffer, which is what a synth
    // would be given.
    state.processNextMidiBuffer (merged, 0, 256, true);
    std::map<int, juce::MidiMessage> sent;
    for (const auto metadata : merged)
        sent[metadata.getMessage().getNoteNumber()] = metadata.getMessage();

    std::map<int, float> held;
    latch.forEachLatchedNote ([&] (int channel, int note, float velocity) {
        EXPECT_EQ (channel, 1);
        held[note] = velocity;
    });
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (recorder.velocities[c.note], c.latched) << "click " << c.click;
        EXPECT_FLOAT_EQ (held[c.note], c.latched) << "click " << c.click;
        ASSERT_EQ (sent.count (c.note), 1u) << "click " << c.click;
        // The false makes a note-on of velocity 0 count as no note-on.
        EXPECT_TRUE (sent[c.note].isNoteOn (false)) << "click " << c.click;
        EXPECT_EQ (sent[c.note].getVelocity(), juce::MidiMessage::floatValueToMidiByte (c.latched)) << "click " << c.click;
        EXPECT_GE (sent[c.note].getVelocity(), 1) << "click " << c.click;
    }
    // The eight notes are still latched and go off when the fixture is destroyed, after this local
    // recorder is gone, so it has to stop listening first.
    state.removeListener (&recorder);
}

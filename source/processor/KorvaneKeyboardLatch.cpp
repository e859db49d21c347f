/*
 * Each entry of latchedChannel holds a note's MIDI channel or 0, and the code that exchanges it to
 * 0 takes on that note's note-off. Clicks fill or empty single entries, while releaseAll and
 * endAllAtOnce empty them all. The audio thread uses only atomics here, so the lock just keeps the
 * locking methods apart. They call one another with it held, which works because
 * juce::CriticalSection is re-entrant.
 */
#include "processor/KorvaneKeyboardLatch.h"

#include "processor/KeyboardEventQueue.h"

#include <bit>

namespace kvane
{
KorvaneKeyboardLatch::KorvaneKeyboardLatch (juce::MidiKeyboardState& state) : keyboardState (state)
{
    for (auto& c : latchedChannel)
        c.store (0);
    for (auto& v : latchedVelocity)
        v.store (0.0f);
    for (auto& w : endedBySound)
        w.store (0);
    for (auto& c : endingChannel)
        c.store (0);
}

KorvaneKeyboardLatch::~KorvaneKeyboardLatch()
{
    // The keyboard state is held by reference and still used here, so it must outlive the latch.
    releaseAll();
    keyboardState.removeListener (this);
}

void KorvaneKeyboardLatch::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float)
{
    if (midiNoteNumber < 0 || midiNoteNumber > 127)
        return;
    int expected = midiChannel;
    // Clears the entry only on a channel match: a note held on channel 1 survives a note-off on
    // channel 2.
    latchedChannel[(size_t) midiNoteNumber].compare_exchange_strong (expected, 0);
}

void KorvaneKeyboardLatch::markEndedBySound (int note) noexcept
{
    // Note 60 is bit 28 of word 1.
    endedBySound[(size_t) ((note & 127) >> 5)].fetch_or (1u << (note & 31));
}

void KorvaneKeyboardLatch::markStartedAgain (int note) noexcept
{
    if (isEndedBySound (note))
        endedBySound[(size_t) ((note & 127) >> 5)].fetch_and (~(1u << (note & 31)));
}

void KorvaneKeyboardLatch::forgetNotesEndedBySound()
{
    const juce::ScopedLock guard (lock);
    for (size_t word = 0; word < endedBySound.size(); ++word)
    {
        if (endedBySound[word].load() == 0)
            continue;
        // The exchange takes all 32 marks at once, so one set meanwhile waits for the next call.
        // Each step clears the lowest set bit.
        for (auto bits = endedBySound[word].exchange (0); bits != 0; bits &= bits - 1)
        {
            const int note = (int) word * 32 + std::countr_zero (bits);
            // The sound has let it go already: a note-off now could only end
            // something newer on its channel.
            if (const int channel = latchedChannel[(size_t) note].exchange (0); channel != 0)
            {
                const KeyboardEventQueue::WithoutEcho quiet;
                keyboardState.noteOff (channel, note, 0.0f);
            }
        }
    }
}

void KorvaneKeyboardLatch::releaseAll()
{
    const juce::ScopedLock guard (lock);
    // Runs first, so notes the sound has already ended get no ordinary note-off below.
    forgetNotesEndedBySound();
    for (int note = 0; note < 128; ++note)
    {
        const int channel = latchedChannel[(size_t) note].exchange (0);
        if (channel != 0)
            keyboardState.noteOff (channel, note, 0.0f);
    }
}

void KorvaneKeyboardLatch::endAllAtOnce()
{
    const juce::ScopedLock guard (lock);
    forgetNotesEndedBySound();
    bool any = false;
    for (int note = 0; note < 128; ++note)
    {
        const int channel = latchedChannel[(size_t) note].exchange (0);
        if (channel == 0)
            continue;
        endingChannel[(size_t) note].store (channel);
        any = true;
        const KeyboardEventQueue::WithoutEcho quiet;
        keyboardState.noteOff (channel, note, 0.0f);
    }
    // Raised after the channels are stored, so takeNotesToEnd finds them once it sees the flag.
    if (any)
        endingPending.store (true);
}

void KorvaneKeyboardLatch::setLatchMode (bool shouldLatch)
{
    const juce::ScopedLock guard (lock);
    latchMode.store (shouldLatch);
    if (! shouldLatch)
        releaseAll();
}

bool KorvaneKeyboardLatch::handleLatchingClick (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock guard (lock);
    // Checked under the lock, so setLatchMode (false) cannot release everything between this test
    // and a new latch.
    if (! latchMode.load() || midiNoteNumber < 0 || midiNoteNumber > 127)
        return false;
    forgetNotesEndedBySound();

    auto& entry = latchedChannel[(size_t) midiNoteNumber];
    const int previous = entry.exchange (0);
    if (previous != 0)
    {
        // Uses the channel the note was latched on, which may differ from the click's.
        keyboardState.noteOff (previous, midiNoteNumber, 0.0f);
        return true;
    }

    // A note already sounding from elsewhere is not latched, yet the click is consumed.
    if (! keyboardState.isNoteOn (midiChannel, midiNoteNumber))
    {
        const float v = juce::jlimit (0.01f, 1.0f, velocity);
        latchedVelocity[(size_t) midiNoteNumber].store (v);
        entry.store (midiChannel);
        keyboardState.noteOn (midiChannel, midiNoteNumber, v);
    }
    return true;
}

int KorvaneKeyboardLatch::getNumHeldNotes() const noexcept
{
    int count = 0;
    for (int note = 0; note < 128; ++note)
        count += latchedChannelOf (note) != 0 ? 1 : 0;
    return count;
}
} // namespace kvane

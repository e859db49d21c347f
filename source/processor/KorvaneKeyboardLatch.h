#pragma once

#include "platform/JuceCompat.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace kvane
{
// Holds on-screen keyboard notes while the user edits. The notes themselves live
// in the processor's juce::MidiKeyboardState; the latch only remembers which it
// holds, and on which channel, so it can release exactly those later.
//
// What ends a latched note in the sound (a host's note-off or all-notes-off
// that reaches the engine) is found by the audio thread, which marks the note
// here without a lock; the message thread then lets it go from the keyboard
// state too. Until then a marked note no longer counts as held.
class KorvaneKeyboardLatch : public compat::MidiKeyboardListener
{
public:
    explicit KorvaneKeyboardLatch (juce::MidiKeyboardState& state);
    ~KorvaneKeyboardLatch() override;

    // Any thread (the audio thread too): forgets the note when the note-off is
    // on the channel the latch holds it on. Lock-free.
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float) override;

    // Sends a note-off for every latched note and forgets them all.
    void releaseAll();

    // For a sound that replaces the one playing: forgets every latched note
    // and leaves it to the audio thread to stop their voices at once, before
    // it plays a sample of the new sound (takeNotesToEnd). The keyboard state
    // lets them go without sending note-offs, whose releases would sound in
    // the new sound.
    void endAllAtOnce();

    // Editor switch; switching off releases everything.
    void setLatchMode (bool shouldLatch);
    bool isLatchMode() const noexcept { return latchMode.load(); }

    // A left click on key n of the on-screen keyboard while latching. Returns
    // true when the click was consumed (latched or released a note).
    bool handleLatchingClick (int midiChannel, int midiNoteNumber, float velocity);

    int getNumHeldNotes() const noexcept;

    // Any thread (the audio thread too): fn (channel, note, velocity) for each
    // latched note, lowest first. Lock-free; a note latched or released
    // meanwhile may or may not be among them.
    template <typename Fn>
    void forEachLatchedNote (Fn&& fn) const noexcept
    {
        for (int note = 0; note < 128; ++note)
            if (const int channel = latchedChannel[(size_t) note].load(); channel != 0 && ! isEndedBySound (note))
                fn (channel, note, latchedVelocity[(size_t) note].load());
    }

    // Audio thread: the on-screen channel the note is latched on, 0 if none
    // (or if it has ended in the sound already).
    int latchedChannelOf (int note) const noexcept
    {
        const int channel = latchedChannel[(size_t) (note & 127)].load (std::memory_order_relaxed);
        return channel != 0 && ! isEndedBySound (note) ? channel : 0;
    }

    // Audio thread: the note has ended in the sound (by the host's MIDI), or
    // has started again from the keyboard after that. Lock-free.
    void markEndedBySound (int note) noexcept;
    void markStartedAgain (int note) noexcept;

    // Message thread: lets the notes ended in the sound go from the keyboard
    // state, without sending note-offs. The latching calls run it first.
    void forgetNotesEndedBySound();

    bool hasNotesToEnd() const noexcept { return endingPending.load (std::memory_order_relaxed); }
    // Audio thread: fn (channel, note) once for each note endAllAtOnce left.
    template <typename Fn>
    void takeNotesToEnd (Fn&& fn) noexcept
    {
        if (! endingPending.load() || ! endingPending.exchange (false))
            return;
        for (int note = 0; note < 128; ++note)
            if (endingChannel[(size_t) note].load (std::memory_order_relaxed) != 0)
                if (const int channel = endingChannel[(size_t) note].exchange (0); channel != 0)
                    fn (channel, note);
    }

    juce::CriticalSection& getLock() noexcept { return lock; }

private:
    bool isEndedBySound (int note) const noexcept
    {
        return (endedBySound[(size_t) ((note & 127) >> 5)].load (std::memory_order_relaxed) & (1u << (note & 31))) != 0;
    }

    juce::MidiKeyboardState& keyboardState;
    juce::CriticalSection lock;
    std::atomic<bool> latchMode { false };
    std::array<std::atomic<int>, 128> latchedChannel {};
    // The velocity each note was latched with, written before its channel.
    std::array<std::atomic<float>, 128> latchedVelocity {};
    // One bit per note, set by the audio thread, taken by the message thread.
    std::array<std::atomic<std::uint32_t>, 4> endedBySound {};
    // The channels of the notes endAllAtOnce left for the audio thread.
    std::array<std::atomic<int>, 128> endingChannel {};
    std::atomic<bool> endingPending { false };
};
} // namespace kvane

#pragma once

#include "platform/JuceCompat.h"

#include <array>
#include <atomic>

namespace kvane
{
// Holds on-screen keyboard notes while the user edits. The notes themselves live
// in the processor's juce::MidiKeyboardState; the latch only remembers which it
// holds, and on which channel, so it can release exactly those later.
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
            if (const int channel = latchedChannel[(size_t) note].load(); channel != 0)
                fn (channel, note, latchedVelocity[(size_t) note].load());
    }

    juce::CriticalSection& getLock() noexcept { return lock; }

private:
    juce::MidiKeyboardState& keyboardState;
    juce::CriticalSection lock;
    std::atomic<bool> latchMode { false };
    std::array<std::atomic<int>, 128> latchedChannel {};
    // The velocity each note was latched with, written before its channel.
    std::array<std::atomic<float>, 128> latchedVelocity {};
};
} // namespace kvane

#pragma once

#include "platform/JuceCompat.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace kvane
{
// One short MIDI message with the millisecond time it was made at.
struct QueuedMidiMessage
{
    std::uint32_t timeMs = 0;
    std::array<std::uint8_t, 3> bytes {};
};

// A fixed ring for one writer and one reader at a time, lock-free on both sides.
template <std::size_t Capacity>
class MidiMessageRing
{
public:
    static_assert ((Capacity & (Capacity - 1)) == 0, "a power of two");

    // Returns false (and drops the message) when the ring is full.
    bool push (const QueuedMidiMessage& message) noexcept
    {
        const auto w = writeIndex.load (std::memory_order_relaxed);
        if (w - readIndex.load (std::memory_order_acquire) >= Capacity)
            return false;
        slots[w & (Capacity - 1)] = message;
        writeIndex.store (w + 1, std::memory_order_release);
        return true;
    }

    bool pop (QueuedMidiMessage& message) noexcept
    {
        const auto r = readIndex.load (std::memory_order_relaxed);
        if (r == writeIndex.load (std::memory_order_acquire))
            return false;
        message = slots[r & (Capacity - 1)];
        readIndex.store (r + 1, std::memory_order_release);
        return true;
    }

    bool isEmpty() const noexcept
    {
        return readIndex.load (std::memory_order_acquire) == writeIndex.load (std::memory_order_acquire);
    }

private:
    std::array<QueuedMidiMessage, Capacity> slots {};
    std::atomic<std::uint32_t> writeIndex { 0 }, readIndex { 0 };
};

// The on-screen keyboard's way into the audio thread and the host's notes'
// way back to the on-screen keyboard, without the keyboard state's lock on the
// audio thread.
//
// Listening to the processor's juce::MidiKeyboardState, it queues every note
// the keyboard (or the latch, or a panic) plays; the keyboard state calls its
// listeners under its own lock, so one writer adds at a time. The audio thread
// takes the queue at the start of each block with the block's sample
// positions spread as JUCE's own merge spreads them (by the events' times,
// keeping only the last 500 ms). Host notes go the other way: the audio thread
// leaves them here and the message thread plays them into the keyboard state,
// so the keyboard shows them (the latch learns from the audio thread which of
// its notes they ended).
class KeyboardEventQueue : public kvane::compat::MidiKeyboardListener
{
public:
    static constexpr int capacity = 2048;

    struct BlockEvent
    {
        int samplePosition = 0;
        QueuedMidiMessage message;
    };

    explicit KeyboardEventQueue (juce::MidiKeyboardState& state);
    ~KeyboardEventQueue() override;

    // Keyboard state listener: any thread but the audio thread.
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    // Audio thread: the waiting keyboard events for a block of numSamples
    // (at least 1), in order, into out; returns how many.
    int takeForBlock (std::array<BlockEvent, capacity>& out, int numSamples) noexcept;

    // Audio thread: a host note the keyboard should show, one that reached
    // the engine (what the input filter drops does not sound, so is not shown).
    void showHostNote (bool isOn, int channel, int note, float velocity) noexcept;
    // Audio thread: a host all-notes-off that reached the engine, on one
    // channel or (0) on all.
    void showHostAllNotesOff (int channel) noexcept;

    // Message thread: plays the host notes left by the audio thread into the
    // keyboard state, without queueing them back to the audio thread.
    void playHostNotesIntoKeyboard();

    int getNumDropped() const noexcept { return dropped.load (std::memory_order_relaxed); }

    // While one lives, the keyboard state's notes on this thread are not
    // queued for the audio thread: for notes that already ended in the sound.
    struct WithoutEcho
    {
        WithoutEcho() noexcept;
        ~WithoutEcho();
        WithoutEcho (const WithoutEcho&) = delete;
        WithoutEcho& operator= (const WithoutEcho&) = delete;

    private:
        bool previous;
    };

private:
    void push (const juce::MidiMessage& message) noexcept;

    juce::MidiKeyboardState& keyboardState;
    MidiMessageRing<capacity> toAudio;
    MidiMessageRing<1024> hostNotes;
    std::atomic<int> dropped { 0 };
};
} // namespace kvane

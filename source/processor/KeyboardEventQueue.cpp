/*
 * Carries notes both ways between the on-screen keyboard and the audio thread through two
 * lock-free rings. The listener callbacks queue each keyboard note with its time, and
 * takeForBlock() turns those times into sample positions. Host notes wait in the second ring until
 * playHostNotesIntoKeyboard() plays them into the keyboard state. That playback calls the same
 * listener, so a flag local to the thread makes push() ignore it; otherwise the host's notes would
 * go back to the audio thread.
 */
#include "processor/KeyboardEventQueue.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
// Set while the message thread plays host notes into the keyboard state, so
// the listener does not send them back to the audio thread as keyboard notes.
thread_local bool playingHostNotes = false;

// Copies at most three bytes; the missing bytes of a shorter message stay 0.
QueuedMidiMessage queued (const juce::MidiMessage& message, std::uint32_t timeMs) noexcept
{
    QueuedMidiMessage q;
    q.timeMs = timeMs;
    const auto* data = message.getRawData();
    for (int i = 0; i < std::min (message.getRawDataSize(), 3); ++i)
        q.bytes[(std::size_t) i] = data[i];
    return q;
}
} // namespace

// The state is held by reference and must outlive the queue, whose destructor still unregisters
// from it.
KeyboardEventQueue::KeyboardEventQueue (juce::MidiKeyboardState& state) : keyboardState (state)
{
    keyboardState.addListener (this);
}

KeyboardEventQueue::~KeyboardEventQueue()
{
    keyboardState.removeListener (this);
}

void KeyboardEventQueue::push (const juce::MidiMessage& message) noexcept
{
    if (playingHostNotes)
        return;
    if (! toAudio.push (queued (message, juce::Time::getMillisecondCounter())))
        dropped.fetch_add (1, std::memory_order_relaxed);
}

void KeyboardEventQueue::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    // The same message the keyboard state itself would have merged.
    push (juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocity));
}

void KeyboardEventQueue::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float)
{
    push (juce::MidiMessage::noteOff (midiChannel, midiNoteNumber));
}

int KeyboardEventQueue::takeForBlock (std::array<BlockEvent, capacity>& out, int numSamples) noexcept
{
    int count = 0;
    QueuedMidiMessage message;
    while (count < capacity && toAudio.pop (message))
        out[(std::size_t) count++].message = message;
    if (count == 0)
        return 0;

    // Events older than 500 ms before the newest are stale (the keyboard
    // state itself forgets them); the rest spread over the block by time.
    const auto newest = out[(std::size_t) count - 1].message.timeMs;
    // The signed difference stays right when the millisecond counter wraps: 5 minus 4294967291
    // gives 10. The newest event has age 0, so at least one is kept.
    const auto isStale = [newest] (const BlockEvent& e) {
        return static_cast<std::int32_t> (newest - e.message.timeMs) > 500;
    };
    const auto firstKept = static_cast<int> (std::find_if_not (out.begin(), out.begin() + count, isStale) - out.begin());
    if (firstKept > 0)
    {
        std::move (out.begin() + firstKept, out.begin() + count, out.begin());
        count -= firstKept;
    }

    const auto first = out[0].message.timeMs;
    // The + 1 avoids a division by zero and keeps the last event inside the block. Times 0, 10 and
    // 20 ms in 512 samples give a scale of about 24.4 and the positions 0, 244 and 488.
    const double scale = numSamples / static_cast<double> (static_cast<std::int32_t> (newest - first) + 1);
    for (int i = 0; i < count; ++i)
    {
        auto& e = out[(std::size_t) i];
        const auto offset = static_cast<std::int32_t> (e.message.timeMs - first);
        e.samplePosition = std::clamp (static_cast<int> (std::lround (offset * scale)), 0, std::max (numSamples - 1, 0));
    }
    return count;
}

// Keeps the earlier flag so that guards can nest.
KeyboardEventQueue::WithoutEcho::WithoutEcho() noexcept : previous (playingHostNotes)
{
    playingHostNotes = true;
}

KeyboardEventQueue::WithoutEcho::~WithoutEcho()
{
    playingHostNotes = previous;
}

// A full ring only loses display.
void KeyboardEventQueue::showHostNote (bool isOn, int channel, int note, float velocity) noexcept
{
    const int c = std::clamp (channel, 1, 16), n = std::clamp (note, 0, 127);
    hostNotes.push (queued (isOn ? juce::MidiMessage::noteOn (c, n, std::clamp (velocity, 0.0f, 1.0f))
                                 : juce::MidiMessage::noteOff (c, n),
                            0));
}

// Channel 0 is no valid MIDI channel, so the message carries channel 1 and the time field carries
// the meaning "all".
void KeyboardEventQueue::showHostAllNotesOff (int channel) noexcept
{
    // timeMs 1 marks all channels.
    hostNotes.push (queued (juce::MidiMessage::allNotesOff (std::clamp (channel, 1, 16)), channel <= 0 ? 1 : 0));
}

void KeyboardEventQueue::playHostNotesIntoKeyboard()
{
    // The keyboard state calls its listeners on this thread during the calls below, so the flag
    // covers them, while notes played on other threads are still queued.
    const juce::ScopedValueSetter<bool> guard (playingHostNotes, true);
    QueuedMidiMessage q;
    while (hostNotes.pop (q))
    {
        const juce::MidiMessage message (q.bytes[0], q.bytes[1], q.bytes[2]);
        const int channel = message.getChannel();
        if (message.isNoteOn())
            keyboardState.noteOn (channel, message.getNoteNumber(), message.getFloatVelocity());
        else if (message.isNoteOff())
            keyboardState.noteOff (channel, message.getNoteNumber(), message.getFloatVelocity());
        else if (message.isAllNotesOff())
            keyboardState.allNotesOff (q.timeMs == 1 ? 0 : channel);
    }
}
} // namespace kvane

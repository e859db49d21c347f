#pragma once

#include "engine/EngineEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace kvane
{
// Atomics shared between the audio thread, which captures MIDI learn, macro
// moves and hold pedals, and the message thread, which turns them into
// parameter changes. Each mailbox holds the latest state, never a queue.
struct MidiInputMailboxes
{
    std::array<std::atomic<float>, 8> macroValues {};
    std::atomic<std::uint32_t> midiMacroMask { 0 };
    std::atomic<std::int32_t> macroLearnTarget { -1 };
    std::atomic<std::int32_t> learnedMacroIndex { -1 };
    std::atomic<std::int32_t> learnedMacroController { -1 };
    std::atomic<bool> modulationCcLearnArmed { false };
    std::atomic<std::int32_t> learnedModulationCc { -1 };
    // Per slot: 0 none, else kind x 2 + hold state.
    std::array<std::atomic<std::int32_t>, 16> fxHoldToggles {};
    std::array<std::atomic<bool>, 16> fxHoldPedalDown {};

    void clearHoldPedals() noexcept
    {
        for (auto& t : fxHoldToggles)
            t.store (0);
        for (auto& d : fxHoldPedalDown)
            d.store (false);
    }
};

// The per-block settings the conversion reads, taken from the parameters once
// per block by the processor.
struct MidiInputSettings
{
    int mode = 0;        // 0 omni, 1 one channel, 2 MPE lower zone, 3 MPE upper zone
    int channel = 1;     // mode 1
    int memberCount = 15;
    std::array<int, 16> holdCc {};           // fxSlot<N>HoldCc: controller + 1, 0 = no pedal
    std::array<bool, 16> holdLatch {};
    std::array<int, 16> slotKind {};          // effective effect kind per slot
    std::array<bool, 16> holdParameterOn {};  // the kind's own hold parameter
    std::array<int, 8> macroCc {};            // macro<N>CC: controller + 1, 0 = off
    // While the host bypasses the processor only releases reach the engine
    // (note-offs, all-notes-off, sustain pedal up), with no learn, pedal or
    // macro side effects, so no note hangs after the bypass.
    bool releasesOnly = false;

    int masterChannel() const noexcept { return mode == 3 ? 16 : 1; }
    int firstMember() const noexcept { return mode == 3 ? 16 - memberCount : 2; }
    int lastMember() const noexcept { return mode == 3 ? 15 : memberCount + 1; }
    bool isMpe() const noexcept { return mode == 2 || mode == 3; }
    // The channel the on-screen keyboard's notes (sent on `own`) play on: the
    // user's own notes go wherever this input listens, the mode's channel or
    // the MPE member next to the master; Omni keeps them as they are.
    int keyboardChannel (int own) const noexcept
    {
        switch (mode)
        {
            case 0: return own;
            case 1: return channel;
            default: return mode == 3 ? lastMember() : firstMember();
        }
    }
};

// Turns one block's MIDI messages into engine events, in buffer order, and
// serves learn captures, hold pedals and macro controllers on the way.
// Audio thread; allocates nothing.
class MidiEventConverter
{
public:
    MidiEventConverter (const MidiInputSettings& settings, MidiInputMailboxes& mailboxes, EngineEvent* events,
                        int capacity, int numSamples) noexcept;
    // The converter keeps a reference to its settings: a temporary would be
    // gone before the first message is converted.
    MidiEventConverter (const MidiInputSettings&& settings, MidiInputMailboxes& mailboxes, EngineEvent* events,
                        int capacity, int numSamples) = delete;

    void convert (const juce::MidiMessage& message, int samplePosition) noexcept;
    // A note whose voice stops at once, at the block's first sample.
    void endNote (int note, int channel) noexcept
    {
        offset = 0;
        append (EngineEventType::noteEnd, note, channel, 0.0f, 0.0f);
    }

    int getEventCount() const noexcept { return count; }
    // Whether the message thread has something to pick up.
    bool needsAsyncUpdate() const noexcept { return asyncUpdateNeeded; }

    // The bend of a 14-bit pitch-wheel value, -1..1 with 8192 at 0.
    static float pitchBendFromValue (int value) noexcept;

    // A note-off, all-notes-off (or all-sound-off) or sustain pedal release.
    static bool isRelease (const juce::MidiMessage& message) noexcept;

private:
    void append (std::int32_t type, int note, int channel, float velocity, float value, int controller = 0) noexcept;
    void toMembers (std::int32_t type, float value, int controller = 0) noexcept;
    void convertController (int cc, int rawValue, int channel, bool onMaster) noexcept;
    bool accepts (int channel) const noexcept;
    bool isMember (int channel) const noexcept;

    const MidiInputSettings& settings;
    MidiInputMailboxes& mailboxes;
    EngineEvent* events;
    int capacity;
    int lastOffset;
    int offset = 0;
    int count = 0;
    bool asyncUpdateNeeded = false;
};
struct ParameterPointers;

// Channel messages of a block with no samples, kept for the next block (JUCE's
// VST3 client sends such blocks when the host flushes parameters): a key
// released in one must not stick. Audio thread only.
struct CarriedMidi
{
    static constexpr int capacity = 256;
    std::array<std::array<std::uint8_t, 3>, capacity> bytes {};
    std::array<std::uint8_t, capacity> sizes {};
    int count = 0;

    void keep (const std::uint8_t* data, int size) noexcept
    {
        if (count >= capacity || size <= 0 || size > 3)
            return; // system exclusive and overflow are dropped
        for (int i = 0; i < size; ++i)
            bytes[(std::size_t) count][(std::size_t) i] = data[i];
        sizes[(std::size_t) count++] = static_cast<std::uint8_t> (size);
    }

    juce::MidiMessage message (int index) const noexcept
    {
        return juce::MidiMessage (bytes[(std::size_t) index].data(), sizes[(std::size_t) index]);
    }
};

// The block's settings from the processor's cached parameters; slotKind and
// holdParameterOn come from the caller (it knows the kind rule).
MidiInputSettings readMidiInputSettings (const ParameterPointers& p) noexcept;
} // namespace kvane

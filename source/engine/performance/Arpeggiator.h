#pragma once

#include "engine/EngineEventList.h"
#include "engine/snapshot/EngineParametersModulation.h"

#include <array>
#include <cstdint>
#include <limits>

namespace kvane
{
// Stands between the incoming note events and note dispatch: chord memory,
// the arpeggio and the step sequencer. Every event of a sample goes through
// handleEvent, then processSample may add notes of its own.
//
// While the arpeggiator or the sequencer is on, note events fill a table of
// held keys instead of reaching the voices, and the per-sample step plays from
// it; with chord memory alone each note becomes four; with all three off
// events pass unchanged. Its own notes come after the note gate, so it holds
// each to the gate's minimum itself: a short gate or keys let go just after a
// step began make a note of that minimum, unless the next note comes first.
// Fixed tables only, no heap memory; audio thread only.
class Arpeggiator
{
public:
    // Neither stepping nor owing a reset: processSample adds nothing and
    // changes nothing until an event or new settings arrive.
    bool isAtRest() const noexcept { return ! resetPending && ! isStepping(); }

    enum Mode : std::int32_t
    {
        up = 0,
        down = 1,
        upDown = 2,
        random = 3,
        order = 4
    };

    static constexpr int maxPoolSize = 2048;

    // The state reset, and the random generator back at its first value: a
    // prepared engine plays its random steps as a new one does.
    void prepare (double newSampleRate) noexcept;
    // Forgets held keys and every step in progress, silently. The random
    // generator, tempo and settings keep their values.
    void reset() noexcept;
    // Copies and clamps the arpeggiator section of a snapshot.
    void setSettings (const ArpeggiatorSettings& newSettings) noexcept;

    void setTempo (double bpm) noexcept;
    void setTransport (double bpm, double positionInQuarterNotes, bool playing) noexcept;
    // The host gives no position: leave the transport and step free-running.
    void clearTransport() noexcept;

    void handleEvent (const EngineEvent& event, EngineEventList& out) noexcept;
    void processSample (EngineEventList& out) noexcept;

    double getTempo() const noexcept { return tempoBpm; }
    bool isTransportKnown() const noexcept { return transportKnown; }
    bool isTransportPlaying() const noexcept { return transportPlaying; }
    double getBeatPosition() const noexcept { return beatPosition; }
    const ArpeggiatorSettings& getSettings() const noexcept { return settings; }
    bool isSounding() const noexcept { return sounding; }
    // Whether the note, pressed on the channel, takes part in the arpeggio.
    bool isKeyActive (int note, int channel) const noexcept
    {
        const auto& key = keyStates[(std::size_t) (note & 127)];
        return key.active && key.channel == channel;
    }
    // Starts from silence: the held keys and every step in progress are
    // forgotten and the next sample sends all notes off. A settings call that
    // switches the arpeggiator or sequencer, or chord memory, on or off does
    // this; so does the engine when its voice mode or MIDI input changes.
    void startAfresh() noexcept;
    // How many times the arpeggiator started afresh (wraps).
    std::uint32_t getFreshStartCount() const noexcept { return freshStarts; }

    // One step in quarter notes for a rate index ("1/4" .. "1/16T"); 0.25
    // for indexes outside the list.
    static double rateQuarterNotes (int index) noexcept;
    // The length in samples of step number i, swing included.
    std::int32_t stepLengthSamples (std::uint64_t stepNumber) const noexcept;

private:
    struct HeldKey
    {
        bool active = false; // down or sustained: takes part in the arpeggio
        bool held = false;   // physically down
        float velocity = 0.0f;
        std::int32_t channel = 1;
        std::uint64_t pressOrder = 0;
    };

    struct PoolEntry
    {
        std::int32_t note = 60;
        float velocity = 1.0f;
        std::int32_t channel = 1;
        std::uint64_t orderKey = 0;
    };

    struct StepValues
    {
        std::int32_t pitch = 0;
        float velocity = 1.0f;
        float gate = 0.8f;
        float probability = 1.0f;
        std::int32_t ratchet = 1;
    };

    static constexpr std::int64_t noStep = std::numeric_limits<std::int64_t>::min();

    bool isStepping() const noexcept { return settings.arpEnabled || settings.seqEnabled; }
    bool isSynced() const noexcept { return transportKnown && transportPlaying; }
    double currentRateQuarterNotes() const noexcept;
    float currentSwing() const noexcept;

    void clearHeldKeys() noexcept;
    void releaseSustainedKeys (int channel) noexcept;
    void rebuildPool() noexcept;
    void rebuildPoolIfDirty() noexcept
    {
        if (poolDirty)
            rebuildPool();
    }
    int choosePoolEntry() noexcept;
    float nextRandom() noexcept;

    void startStep (bool synced, std::int64_t stepIndex, EngineEventList& out) noexcept;
    void startNote (EngineEventList& out) noexcept;
    void releaseSoundingNote (EngineEventList& out) noexcept;
    // The silencing a switch or a transport jump owes: the sounding note's
    // release, all notes off and every channel's sustain off.
    void sendPendingReset (EngineEventList& out) noexcept;

    double sampleRate = 44100.0;
    double tempoBpm = 120.0;
    ArpeggiatorSettings settings;
    std::array<HeldKey, 128> keyStates {};
    std::uint64_t pressCounter = 0;
    std::array<bool, 16> sustainDown {};
    std::array<PoolEntry, maxPoolSize> pool {};
    std::int32_t poolSize = 0;
    bool poolDirty = true;
    std::int32_t noteIndex = 0;
    bool ascending = true;
    std::int32_t seqPosition = 0;
    std::uint64_t freeStepCounter = 0;
    static constexpr std::uint32_t initialSeed = 2738958700u;
    std::uint32_t randomSeed = initialSeed;
    std::int32_t stepCountdown = 0;
    std::int32_t gateCountdown = 0;
    std::int32_t ratchetCountdown = 0;
    std::int32_t ratchetsLeft = 0;
    std::int32_t ratchetInterval = 1;
    bool sounding = false;
    std::int32_t soundingNote = 60;
    std::int32_t soundingChannel = 1;
    std::int32_t stepNote = 60;
    std::int32_t stepChannel = 1;
    float stepVelocity = 1.0f;
    std::int32_t gateLength = 1;
    // The shortest note the arpeggiator plays unless its next note comes
    // first: the note gate's minimum, in samples at the rate.
    std::int32_t minimumGate = 221;
    // Samples the sounding note has sounded, counted up to minimumGate.
    std::int32_t soundingFor = 0;
    bool resetPending = false;
    bool transportKnown = false;
    bool transportPlaying = false;
    double beatPosition = 0.0;
    double beatsPerSample = 0.0;
    std::int64_t lastStepIndex = noStep;
    std::uint32_t freshStarts = 0;
};
} // namespace kvane

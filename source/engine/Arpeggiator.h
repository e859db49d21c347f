#pragma once

#include "engine/EngineEventList.h"
#include "engine/EngineParametersModulation.h"

#include <cstdint>
#include <limits>

namespace kvane
{
// Stands between the incoming note events and note dispatch: chord memory,
// the arpeggio and the step sequencer. Every event of a sample goes through
// handleEvent, then processSample may add notes of its own.
//
// This first form follows the host transport and keeps the settings, but the
// three features themselves are still to come: every event passes through
// unchanged and no notes of its own are played.
class Arpeggiator
{
public:
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void setSettings (const ArpeggiatorSettings& newSettings) noexcept { settings = newSettings; }

    void setTempo (double bpm) noexcept;
    void setTransport (double bpm, double positionInQuarterNotes, bool playing) noexcept;
    // The host gives no position: leave the transport and step free-running.
    void clearTransport() noexcept;

    void handleEvent (const EngineEvent& event, EngineEventList& out) noexcept;
    void processSample (EngineEventList&) noexcept {}

    double getTempo() const noexcept { return tempoBpm; }
    bool isTransportKnown() const noexcept { return transportKnown; }
    bool isTransportPlaying() const noexcept { return transportPlaying; }
    double getBeatPosition() const noexcept { return beatPosition; }
    const ArpeggiatorSettings& getSettings() const noexcept { return settings; }

private:
    static constexpr std::int64_t noStep = std::numeric_limits<std::int64_t>::min();

    double sampleRate = 44100.0;
    double tempoBpm = 120.0;
    ArpeggiatorSettings settings;
    std::int32_t stepCountdown = 0;
    std::int32_t gateCountdown = 0;
    std::int32_t ratchetCountdown = 0;
    std::int32_t ratchetsLeft = 0;
    bool sounding = false;
    bool resetPending = false;
    bool transportKnown = false;
    bool transportPlaying = false;
    double beatPosition = 0.0;
    double beatsPerSample = 0.0;
    std::int64_t lastStepIndex = noStep;
};
} // namespace kvane

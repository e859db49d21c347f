#pragma once

#include <cstdint>

namespace kvane
{
// Event kinds of EngineEvent::type.
namespace EngineEventType
{
enum : std::int32_t
{
    noteOn = 0,
    noteOff = 1,
    allNotesOff = 2,
    modWheel = 3,
    channelPressure = 4,
    polyPressure = 5,
    pitchBend = 6,
    mpeTimbre = 7,
    sustain = 8,
    controller = 9,
    macro = 10,
    mpePressure = 11,
    mpeMasterBend = 12,
    // A note-off that stops the note's voice at once, without its release:
    // for notes that must not go on into a sound that replaces theirs.
    noteEnd = 13
};
}

// One MIDI-derived event for the engine, placed at a sample offset of the
// block. A default record is a note-off on channel 1.
struct EngineEvent
{
    std::int32_t type = EngineEventType::noteOff;
    std::int32_t note = 0;
    std::int32_t channel = 1;
    float velocity = 0.0f;
    float value = 0.0f;
    std::int32_t sampleOffset = 0;
    std::int32_t controller = 0;
};

// An event the engine makes itself (the arpeggiator's notes, held keys struck
// again): only the fields it names, at the sample it is handed on at.
inline EngineEvent makeEngineEvent (std::int32_t type, std::int32_t note, std::int32_t channel, float velocity, float value) noexcept
{
    EngineEvent e;
    e.type = type;
    e.note = note;
    e.channel = channel;
    e.velocity = velocity;
    e.value = value;
    return e;
}

inline constexpr int maxEngineEventsPerBlock = 1024;
} // namespace kvane

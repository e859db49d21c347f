#pragma once

#include "engine/EngineEvent.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kvane
{
// The keys and sustain pedals the player holds down, as the engine's input
// receives them (before the note gate, the arpeggiator and chord memory, so
// one entry is one key whatever it plays). A sound switch silences every
// voice of the old sound while the hands stay where they were: what is still
// held is struck again, in the order it was pressed and with the velocity it
// was pressed with, so that it sounds in the new sound.
//
// A key released while its channel's pedal is down stays as sustained until
// the pedal goes up: the pedal holds it, so it is struck again too and let go
// at once (the pedal, sent again first, then sustains it).
//
// Fixed tables, no allocation: audio thread only.
class HeldInputKeys
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numKeys = numChannels * 128;

    void clear() noexcept
    {
        state.fill (up);
        pedalDown.fill (false);
        heldCount = 0;
        pressCounter = 0;
    }

    // Whether anything is held that a switch would strike or press again.
    bool any() const noexcept
    {
        return heldCount > 0 || std::any_of (pedalDown.begin(), pedalDown.end(), [] (bool down) { return down; });
    }

    bool isHeld (int note, int channel) const noexcept { return state[(std::size_t) slotOf (note, channel)] != up; }

    // One event as it enters the engine.
    void take (const EngineEvent& event) noexcept
    {
        using namespace EngineEventType;
        switch (event.type)
        {
            case noteOn:
            {
                const int slot = slotOf (event.note, event.channel);
                if (state[(std::size_t) slot] == up)
                    ++heldCount;
                state[(std::size_t) slot] = down;
                velocity[(std::size_t) slot] = event.velocity;
                pressOrder[(std::size_t) slot] = ++pressCounter;
                break;
            }

            case noteOff:
            {
                const int slot = slotOf (event.note, event.channel);
                if (state[(std::size_t) slot] == down)
                {
                    if (pedalDown[(std::size_t) (slot / 128)])
                        state[(std::size_t) slot] = sustained;
                    else
                        letGo (slot);
                }
                break;
            }

            case noteEnd:
                letGo (slotOf (event.note, event.channel));
                break;

            case allNotesOff:
            {
                const int first = event.channel <= 0 ? 0 : (clampChannel (event.channel) - 1) * 128;
                const int last = event.channel <= 0 ? numKeys : first + 128;
                for (int slot = first; slot < last && heldCount > 0; ++slot)
                    letGo (slot);
                break;
            }

            case sustain:
            {
                const bool pressed = event.value >= 0.5f; // not NaN
                for (int c = 1; c <= numChannels; ++c)
                {
                    if (event.channel >= 1 && c != clampChannel (event.channel))
                        continue;
                    auto& pedal = pedalDown[(std::size_t) c - 1];
                    if (pedal && ! pressed)
                        for (int slot = (c - 1) * 128; slot < c * 128; ++slot)
                            if (state[(std::size_t) slot] == sustained)
                                letGo (slot);
                    pedal = pressed;
                }
                break;
            }

            default:
                break;
        }
    }

    // The event only when it lets something go: the releases that come with
    // the switch's first sample are taken before the held keys are struck
    // again, so that a key let go there is not struck for nothing.
    void takeRelease (const EngineEvent& event) noexcept
    {
        using namespace EngineEventType;
        if (event.type == noteOff || event.type == noteEnd || event.type == allNotesOff
            || (event.type == sustain && ! (event.value >= 0.5f)))
            take (event);
    }

    // The most keys struck again at once: they all land on one sample, whose
    // event list (EngineEventList, with chord memory four notes a key) must
    // keep room for the sample's own events. More than a voice count's worth
    // of keys cannot all sound anyway; the latest pressed are the ones kept.
    static constexpr int maxStruckAgain = 16;

    // deliver (event) for what is held, as the player's own events would
    // bring it: each pedal that is down, then the held keys' note-ons in the
    // order they were pressed (the last maxStruckAgain of them), then the
    // note-offs of the keys only the pedal holds. The tables stay as they
    // are (they already say so).
    template <typename Deliver>
    void strikeAgain (Deliver&& deliver) noexcept
    {
        using namespace EngineEventType;
        for (int c = 1; c <= numChannels; ++c)
            if (pedalDown[(std::size_t) c - 1])
                deliver (makeEngineEvent (sustain, 0, c, 0.0f, 1.0f));

        int count = 0;
        for (int slot = 0; slot < numKeys; ++slot)
            if (state[(std::size_t) slot] != up)
                struck[(std::size_t) count++] = (std::uint16_t) slot;
        std::sort (struck.begin(), struck.begin() + count, [this] (std::uint16_t a, std::uint16_t b) {
            return pressOrder[a] < pressOrder[b];
        });

        for (int i = std::max (0, count - maxStruckAgain); i < count; ++i)
        {
            const int slot = struck[(std::size_t) i];
            deliver (makeEngineEvent (noteOn, slot % 128, slot / 128 + 1, velocity[(std::size_t) slot], 0.0f));
        }
        for (int i = std::max (0, count - maxStruckAgain); i < count; ++i)
            if (const int slot = struck[(std::size_t) i]; state[(std::size_t) slot] == sustained)
                deliver (makeEngineEvent (noteOff, slot % 128, slot / 128 + 1, 0.0f, 0.0f));
    }

private:
    enum : std::uint8_t
    {
        up,
        down,
        sustained
    };

    static int clampChannel (int channel) noexcept { return std::clamp (channel, 1, numChannels); }
    // Channels and notes are clamped as the note gate clamps them.
    static int slotOf (int note, int channel) noexcept { return (clampChannel (channel) - 1) * 128 + std::clamp (note, 0, 127); }


    void letGo (int slot) noexcept
    {
        if (state[(std::size_t) slot] != up)
            --heldCount;
        state[(std::size_t) slot] = up;
    }

    std::array<std::uint8_t, numKeys> state {};
    std::array<float, numKeys> velocity {};
    std::array<std::uint32_t, numKeys> pressOrder {}; // the press counter at each key's note-on
    std::array<std::uint16_t, numKeys> struck {}; // strikeAgain's list, kept to spare the stack
    std::array<bool, numChannels> pedalDown {};
    int heldCount = 0;
    std::uint32_t pressCounter = 0;
};
} // namespace kvane

#pragma once

#include "engine/EngineEvent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kvane
{
// The shortest note the engine plays. A note-off that comes before its note
// has sounded for the minimum gate is held back until it has, so a note's
// sound only grows with its length: on a fast attack even a note whose
// note-off comes with its note-on is heard, and on a slow one it is as quiet
// as any very short note. Every note of the host and of the on-screen
// keyboard reaches the engine as an event and passes here, before the
// arpeggiator, so both are held alike, sample by sample and across blocks.
// The arpeggiator's own notes come after this gate; it holds them to the
// same minimum itself.
//
// Time is a count of samples the engine has rendered since the gate was
// cleared. Fixed tables, no allocation: audio thread only.
class NoteGate
{
public:
    static constexpr double minimumGateSeconds = 0.005;
    // Note-offs held back at one time; past that a note-off passes at once
    // (a note cut short rather than one that never ends).
    static constexpr int maxHeldBack = 256;

    // The minimum gate in samples at a rate: the arpeggiator holds its own
    // notes to this same count.
    static std::int64_t gateSamplesAt (double sampleRate) noexcept
    {
        const double rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
        return std::max<std::int64_t> (1, std::llround (minimumGateSeconds * rate));
    }

    void prepare (double sampleRate) noexcept
    {
        gateSamples = gateSamplesAt (sampleRate);
        clear();
    }

    void clear() noexcept
    {
        startedAt.fill (never);
        heldCount = 0;
        earliestDue = noneDue;
    }

    std::int64_t getGateSamples() const noexcept { return gateSamples; }
    int getHeldBackCount() const noexcept { return heldCount; }
    // The sample at which the next held note-off falls due (noneDue when none).
    std::int64_t nextDue() const noexcept { return earliestDue; }
    bool isDue (std::int64_t now) const noexcept { return earliestDue <= now; }

    // Hands on the note-offs due by now, the earliest first.
    template <typename Deliver>
    void releaseDue (std::int64_t now, Deliver&& deliver) noexcept
    {
        while (earliestDue <= now)
        {
            int first = 0;
            for (int i = 1; i < heldCount; ++i)
                if (held[(std::size_t) i].due < held[(std::size_t) first].due)
                    first = i;
            const EngineEvent event = held[(std::size_t) first].event;
            removeAt (first);
            deliver (event);
        }
    }

    // One incoming event at sample now: handed on, or, for a note-off that
    // comes too soon, kept until its note has had the minimum gate.
    template <typename Deliver>
    void pass (const EngineEvent& event, std::int64_t now, Deliver&& deliver) noexcept
    {
        using namespace EngineEventType;
        switch (event.type)
        {
            case noteOn:
            {
                // The same key again: the earlier note's held note-off goes
                // first, so it ends that note and not the new one.
                const int slot = keyIndex (event.note, event.channel);
                if (const int h = findHeld (slot); h >= 0)
                {
                    const EngineEvent off = held[(std::size_t) h].event;
                    removeAt (h);
                    deliver (off);
                }
                startedAt[(std::size_t) slot] = now;
                break;
            }

            case noteOff:
            {
                const int slot = keyIndex (event.note, event.channel);
                const std::int64_t due = startedAt[(std::size_t) slot] + gateSamples;
                if (due <= now)
                    break;
                if (findHeld (slot) >= 0)
                    return; // the note's note-off is held already
                if (heldCount < maxHeldBack)
                {
                    held[(std::size_t) heldCount++] = { event, due, slot };
                    earliestDue = std::min (earliestDue, due);
                    return;
                }
                break;
            }

            case noteEnd:
                // Stops the note at once: nothing is left to release.
                forget ([slot = keyIndex (event.note, event.channel)] (int s) { return s == slot; });
                break;

            case allNotesOff:
            {
                const int channel = event.channel;
                forget ([channel] (int s) { return channel <= 0 || s / 128 == std::clamp (channel, 1, 16) - 1; });
                break;
            }

            default:
                break;
        }
        deliver (event);
    }

    static constexpr std::int64_t noneDue = std::numeric_limits<std::int64_t>::max();

private:
    static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::min() / 2;

    struct HeldBack
    {
        EngineEvent event;
        std::int64_t due = 0;
        int slot = 0;
    };

    static int keyIndex (int note, int channel) noexcept
    {
        return (std::clamp (channel, 1, 16) - 1) * 128 + std::clamp (note, 0, 127);
    }

    int findHeld (int slot) const noexcept
    {
        for (int i = 0; i < heldCount; ++i)
            if (held[(std::size_t) i].slot == slot)
                return i;
        return -1;
    }

    // The held note-offs stay in the order they came, so that those due on
    // one sample go out in that order.
    void removeAt (int index) noexcept
    {
        std::copy (held.begin() + index + 1, held.begin() + heldCount, held.begin() + index);
        --heldCount;
        updateEarliest();
    }

    template <typename Matches>
    void forget (Matches&& matches) noexcept
    {
        int kept = 0;
        for (int i = 0; i < heldCount; ++i)
            if (! matches (held[(std::size_t) i].slot))
                held[(std::size_t) kept++] = held[(std::size_t) i];
        heldCount = kept;
        updateEarliest();
    }

    void updateEarliest() noexcept
    {
        earliestDue = noneDue;
        for (int i = 0; i < heldCount; ++i)
            earliestDue = std::min (earliestDue, held[(std::size_t) i].due);
    }

    std::int64_t gateSamples = 221;
    std::array<std::int64_t, 16 * 128> startedAt {};
    std::array<HeldBack, maxHeldBack> held {};
    int heldCount = 0;
    std::int64_t earliestDue = noneDue;
};
} // namespace kvane

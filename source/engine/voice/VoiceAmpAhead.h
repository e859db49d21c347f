#pragma once

#include "engine/modulation/Envelope.h"

#include <array>
#include <cstdint>

namespace kvane
{
// The amplifier's steps, one per internal sample, with the levels of a ramp
// worked out a few steps ahead: a curved ramp stepped on its own looks its
// lane of bends up on every step, a row of its levels once. The envelope
// itself takes each step as it comes (its level and position are always the
// ones getNextValue() would leave), so whatever reads it between the steps
// sees what it would see. Levels made ahead stand for the steps that follow
// the envelope's position when they were made; they are dropped where the
// envelope can be moved otherwise: at the start of every render call (note
// events and settings come only between calls) and wherever the voice steps
// it in other ways (drop). A position other than the one they follow drops
// them too.
class AmpLevelsAhead
{
public:
    static constexpr int rowLength = 16;

    void drop() noexcept { left = 0; }

    // One step of amp, as amp.getNextValue() gives it.
    float next (Envelope& amp) noexcept
    {
        if (left > 0 && amp.getStagePosition() == position)
        {
            const float level = levels[(std::size_t) at];
            ++at;
            --left;
            ++position;
            amp.takeRampStep (level);
            return level;
        }
        const int made = amp.rampLevelsAhead (levels.data(), rowLength);
        if (made == 0)
        {
            left = 0;
            return amp.getNextValue();
        }
        const float level = levels[0];
        at = 1;
        left = made - 1;
        amp.takeRampStep (level);
        position = amp.getStagePosition();
        return level;
    }

private:
    std::array<float, rowLength> levels {};
    int at = 0;
    int left = 0;
    std::int32_t position = 0;
};
} // namespace kvane

#pragma once

#include "dsp/LinearSmoother.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace kvane
{
// A voice's moving smoothers, stepped once per internal sample. Most steps of
// a ramp are not its last: while no listed ramp ends, a sample only adds each
// one's step to its value (the readers of the values see them at once), and
// the steps left are counted for all those samples together when the list is
// made again (a ramp ends) or the render call ends (settle). The values go
// through the same additions in the same order as one getNextValue() each.
// A ramp whose step is too small to move its value (below half a float step
// there, as a target set anew a hair from where a smoother stands gives) comes
// out of every such addition as it went in, so until its last step it is only
// counted: held filter inputs and sculpt weights of a chord whose targets move
// from block to block take most of their samples so.
template <std::size_t count>
class SmootherSteps
{
public:
    using Smoothers = std::array<LinearSmoother, count>;

    // One sample's step of every smoother whose bit moving holds; the bits of
    // those that end are cleared.
    void step (Smoothers& smoothers, std::uint64_t& moving) noexcept
    {
        if (moving == listed && clearSamples > 0)
        {
            for (int k = 0; k < steppedCount; ++k)
                smoothers[indices[(std::size_t) k]].stepShortOfEnd();
            --clearSamples;
            ++uncounted;
            return;
        }
        stepAndList (smoothers, moving);
    }

    // Whether the next step gives any of the smoothers of which (among the
    // moving ones) other bits than they hold: a held ramp keeps its value up
    // to its last step, and a step that lists the ramps again (one ends, or
    // the list is new) is tried on a copy, as it will be taken. A stepped
    // ramp counts as moving.
    bool stepMoves (const Smoothers& smoothers, std::uint64_t which, std::uint64_t moving) const noexcept
    {
        which &= moving;
        if (which == 0)
            return false;
        if (moving == listed && clearSamples > 0)
            return (which & steppedBits) != 0;
        for (auto bits = which; bits != 0; bits &= bits - 1)
        {
            const int i = std::countr_zero (bits);
            auto next = smoothers[(std::size_t) i];
            if (((listed >> i) & 1) != 0)
                next.countStepsTaken (uncounted);
            next.getNextValue();
            if (std::bit_cast<std::uint32_t> (next.getCurrentValue())
                != std::bit_cast<std::uint32_t> (smoothers[(std::size_t) i].getCurrentValue()))
                return true;
        }
        return false;
    }

    // Brings the smoothers' step counts up to date: before anything but step
    // reads or moves them (the settings between render calls).
    void settle (Smoothers& smoothers) noexcept
    {
        if (uncounted > 0)
            for (int k = 0; k < listedCount; ++k)
                smoothers[indices[(std::size_t) k]].countStepsTaken (uncounted);
        uncounted = 0;
        clearSamples = 0;
    }

private:
    static_assert (count <= 64, "one bit per smoother");

    void stepAndList (Smoothers& smoothers, std::uint64_t& moving) noexcept
    {
        settle (smoothers);
        // The ramps whose steps move their values first, the held ones after.
        steppedCount = 0;
        int heldCount = 0;
        std::array<std::uint8_t, count> held;
        std::int32_t fewest = std::numeric_limits<std::int32_t>::max();
        for (auto bits = moving; bits != 0; bits &= bits - 1)
        {
            const int i = std::countr_zero (bits);
            auto& smoother = smoothers[(std::size_t) i];
            smoother.getNextValue();
            if (! smoother.isSmoothing())
            {
                moving &= ~(std::uint64_t { 1 } << i);
                continue;
            }
            if (stepHoldsValue (smoother))
                held[(std::size_t) heldCount++] = (std::uint8_t) i;
            else
                indices[(std::size_t) steppedCount++] = (std::uint8_t) i;
            fewest = std::min (fewest, smoother.getStepsLeft());
        }
        for (int k = 0; k < heldCount; ++k)
            indices[(std::size_t) (steppedCount + k)] = held[(std::size_t) k];
        listedCount = steppedCount + heldCount;
        listed = moving;
        steppedBits = 0;
        for (int k = 0; k < steppedCount; ++k)
            steppedBits |= std::uint64_t { 1 } << indices[(std::size_t) k];
        // A ramp with n steps left takes its last on the n-th sample from here.
        clearSamples = listedCount > 0 ? fewest - 1 : 0;
    }

    // Whether a step short of the ramp's end leaves the value's bits as they
    // are: the same addition then does so on every later step too.
    static bool stepHoldsValue (const LinearSmoother& smoother) noexcept
    {
        auto next = smoother;
        next.stepShortOfEnd();
        return std::bit_cast<std::uint32_t> (next.getCurrentValue()) == std::bit_cast<std::uint32_t> (smoother.getCurrentValue());
    }

    std::array<std::uint8_t, count> indices {}; // the stepped ramps, then the held ones
    int listedCount = 0;
    int steppedCount = 0;
    std::uint64_t listed = 0;
    std::uint64_t steppedBits = 0; // the listed ramps whose steps move their values
    std::int32_t clearSamples = 0; // samples ahead on which no listed ramp ends
    std::int32_t uncounted = 0;    // steps the listed smoothers' counts do not show yet
};
} // namespace kvane

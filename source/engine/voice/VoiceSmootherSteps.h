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
            for (int k = 0; k < listedCount; ++k)
                smoothers[indices[(std::size_t) k]].stepShortOfEnd();
            --clearSamples;
            ++uncounted;
            return;
        }
        stepAndList (smoothers, moving);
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
        listedCount = 0;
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
            indices[(std::size_t) listedCount++] = (std::uint8_t) i;
            fewest = std::min (fewest, smoother.getStepsLeft());
        }
        listed = moving;
        // A ramp with n steps left takes its last on the n-th sample from here.
        clearSamples = listedCount > 0 ? fewest - 1 : 0;
    }

    std::array<std::uint8_t, count> indices {};
    int listedCount = 0;
    std::uint64_t listed = 0;
    std::int32_t clearSamples = 0; // samples ahead on which no listed ramp ends
    std::int32_t uncounted = 0;    // steps the listed smoothers' counts do not show yet
};
} // namespace kvane

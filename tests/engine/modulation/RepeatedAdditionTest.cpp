#include "engine/modulation/RepeatedAddition.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace
{
using kvane::addRepeatedly;

// The loop addRepeatedly stands for.
int addOneByOne (double& position, double increment, int steps, double bound)
{
    int taken = 0;
    while (taken < steps && position + increment < bound)
    {
        position += increment;
        ++taken;
    }
    return taken;
}

void expectSameAsOneByOne (double start, double increment, int steps, double bound)
{
    double stepped = start, jumped = start;
    const int takenStepped = addOneByOne (stepped, increment, steps, bound);
    const int takenJumped = addRepeatedly (jumped, increment, steps, bound);
    ASSERT_EQ (takenStepped, takenJumped) << start << " + " << increment << " x " << steps << " < " << bound;
    ASSERT_EQ (std::bit_cast<std::uint64_t> (stepped), std::bit_cast<std::uint64_t> (jumped))
        << start << " + " << increment << " x " << steps << " < " << bound;
}

// A double that is exactly halfway between two neighbours of the grid in
// [2^e, 2^(e+1)): an odd multiple of half its step.
double halfStepOf (int e, std::int64_t oddMultiple)
{
    return std::ldexp (static_cast<double> (oddMultiple), e - 53);
}
} // namespace

TEST (RepeatedAddition, MatchesOneAdditionAtATime)
{
    constexpr double tiny = std::numeric_limits<double>::denorm_min();
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double start, increment;
        int steps;
        double bound;
    };
    const Case cases[] {
        // LFO and MSEG rates at 96 kHz: runs across many ranges to a wrap.
        { 0.0, 1.0 / 96000.0, 200000, 1.0 },
        { 0.3, 3.1 / 96000.0, 256, 1.0 },
        { 1.0e-9, 0.07 / 192000.0, 1 << 20, 1.0 },
        { 0.123456789, 1.0 / 3.0, 10, 1.0 },
        // A bound inside a range (loop end, sustain point) and one never met.
        { 0.1, 1.0 / 48000.0, 50000, 0.6071428571428571 },
        { 0.26, 0.001, 1000, 0.2610000000000001 },
        { 0.5, 1.0e-7, 100000, inf },
        // Sums that land exactly on the bound or the end of a range.
        { 0.5, 1.0 / 256.0, 1000, 0.75 },
        { 0.25, 1.0 / 64.0, 1000, 1.0 },
        // Increments exactly halfway between grid steps: ties to even.
        { 0.5, halfStepOf (-1, 1), 1000, 1.0 },
        { 0.5, halfStepOf (-1, 3), 1000, 1.0 },
        { 0.25, halfStepOf (-2, 12345), 100000, 1.0 },
        { 0.75 - std::ldexp (1.0, -40), halfStepOf (-1, 7), 1000, 1.0 },
        // Increments below half a step (the position stalls) and above a range.
        { 0.5, std::ldexp (1.0, -55), 1000, 1.0 },
        { 0.5, std::ldexp (1.0, -54) * 1.5, 1000, 1.0 },
        { 1.0e-3, 0.4, 10, 1.0 },
        // Subnormal, zero, negative and non-finite values step one by one.
        { tiny, tiny, 1000, 1.0 },
        { 0.0, tiny * 3.0, 1000, 1.0 },
        { -0.0, 0.0, 10, 1.0 },
        { 0.5, 0.0, 10, 1.0 },
        { -0.2, 1.0e-4, 5000, 1.0 },
        { 0.5, -1.0e-4, 100, 1.0 },
        { nan, 1.0e-4, 10, 1.0 },
        { 0.5, nan, 10, 1.0 },
        { 0.5, 1.0e-4, 10, nan },
        // Large positions, up to the top of the double range.
        { 3.0e15, 0.7, 1000, inf },
        { 1.0e308, 1.0e292, 1000, inf },
        { 0.5, 1.0e-4, 0, 1.0 },
    };
    for (const auto& c : cases)
        expectSameAsOneByOne (c.start, c.increment, c.steps, c.bound);

    // Random phases, rates and run lengths as a modulator meets them.
    std::mt19937_64 random (23);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (int i = 0; i < 2000; ++i)
    {
        const double start = unit (random) * unit (random);
        const double increment = std::pow (10.0, -1.0 - 7.0 * unit (random));
        const int steps = static_cast<int> (1.0 + 4000.0 * unit (random));
        const double bound = unit (random) < 0.5 ? 1.0 : start + unit (random) * (1.0 - start);
        expectSameAsOneByOne (start, increment, steps, bound);
    }
}

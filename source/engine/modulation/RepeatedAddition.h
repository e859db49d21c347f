#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace kvane
{
// Adds increment to position one step at a time, as `position += increment`
// would, for at most `steps` steps and only while each sum stays below bound;
// returns the steps taken. The state is the same, bit for bit, as the loop
//
//     while (taken < steps && position + increment < bound) { position += increment; ++taken; }
//
// but a run of steps costs a few operations instead of one dependent addition
// per step: the modulators' phases move on by whole blocks that nobody reads.
//
// Why it is exact: the doubles in [2^e, 2^(e+1)) are the multiples of
// u = 2^(e-52) there, so while the sums stay in that range, rounding
// position + increment to the grid adds the same multiple of u on every step
// (unless the increment lies exactly halfway between two multiples: then the
// tie goes to the even neighbour, the step alternates, and that range is
// stepped one by one). The steps within one range are then an integer sum.
inline int addRepeatedly (double& position, double increment, int steps, double bound) noexcept
{
    constexpr std::uint64_t fractionMask = (std::uint64_t { 1 } << 52) - 1;
    constexpr std::uint64_t hidden = std::uint64_t { 1 } << 52;
    constexpr double smallestNormal = 2.2250738585072014e-308;

    const auto bits = [] (double x) { return std::bit_cast<std::uint64_t> (x); };
    const auto exponentField = [&bits] (double x) { return static_cast<int> ((bits (x) >> 52) & 0x7ff); };

    // Whether the increment is an odd multiple of half the grid step of the
    // range with exponent field `field` (the increment is positive).
    const auto isTie = [&] (int field)
    {
        const int incrementField = exponentField (increment);
        std::uint64_t significand = bits (increment) & fractionMask;
        if (incrementField != 0)
            significand |= hidden;
        // increment = significand * 2^(shift) in units of half a grid step.
        const int shift = std::max (incrementField, 1) - field + 1;
        return shift <= 0 && std::countr_zero (significand) == -shift;
    };

    int taken = 0;
    while (taken < steps)
    {
        const double next = position + increment;
        if (! (next < bound))
            break;

        // Only positive normal positions whose sum stays in their range jump.
        const int field = exponentField (position);
        const bool jump = position >= smallestNormal && increment > 0.0 && exponentField (next) == field
                       && field < 0x7ff && ! isTie (field);
        if (! jump)
        {
            position = next;
            ++taken;
            continue;
        }

        // In units of u: the sum, the step and the last sum below the bound
        // and the top of the range.
        const auto p = static_cast<std::int64_t> ((bits (next) & fractionMask) | hidden);
        const auto q = p - static_cast<std::int64_t> ((bits (position) & fractionMask) | hidden);
        const std::int64_t last = exponentField (bound) == field
                                      ? static_cast<std::int64_t> ((bits (bound) & fractionMask) | hidden) - 1
                                      : static_cast<std::int64_t> (2 * hidden - 1);
        ++taken;
        // All the steps left when they plainly fit below last (the doubles'
        // product and difference err far less than the margin), without the
        // integer division.
        const std::int64_t left = steps - taken;
        const bool allFit = static_cast<double> (left) * static_cast<double> (q) * (1.0 + 0x1p-40)
                         <= static_cast<double> (last - p);
        const std::int64_t more = q == 0 || allFit ? left : std::min<std::int64_t> (left, (last - p) / q);
        const auto sum = static_cast<std::uint64_t> (p + more * q);
        position = std::bit_cast<double> ((static_cast<std::uint64_t> (field) << 52) | (sum & fractionMask));
        taken += static_cast<int> (more);
    }
    return taken;
}
} // namespace kvane

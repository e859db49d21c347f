#pragma once

#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>

namespace kvane::oscmath
{
// x - floor(x): the fractional part in [0, 1) (exactly 1.0 can come out for a
// tiny negative x, as with the library floor). The common in-range case costs
// two compares; out-of-range values avoid the floor() library call while
// returning bit-identical results.
inline double wrapUnit (double x) noexcept
{
    if (x >= 0.0 && x < 1.0)
        return x;

    if (std::abs (x) < 4.0e15)
    {
        double whole = static_cast<double> (static_cast<std::int64_t> (x));
        if (whole > x)
            whole -= 1.0;
        return x - whole;
    }

    return std::isfinite (x) ? x - std::floor (x) : 0.0;
}

// sin(2 pi i / 2048) for i = 0..2047, and entry 2048 = 0 so the last segment
// interpolates back to the start without a wrap test.
constexpr int sineTableSize = 2048;
extern const std::array<float, sineTableSize + 1> sineTable;

// Linear read of the sine table at a phase in cycles.
inline float sine (double x) noexcept
{
    if (! (x >= 0.0 && x < 1.0))
        x = wrapUnit (x);

    const double p = x * sineTableSize;
    int i = static_cast<int> (p);
    if (i > sineTableSize - 1)
        i = sineTableSize - 1;

    const float a = sineTable[(std::size_t) i];
    const float b = sineTable[(std::size_t) i + 1];
    return a + (b - a) * static_cast<float> (p - i);
}

// Polynomial band-limited step correction for a discontinuity at phase 0 of
// a ramp advancing d per sample.
inline double polyBlep (double x, double d) noexcept
{
    if (x < d)
    {
        const double u = x / d;
        return 2.0 * u - u * u - 1.0;
    }
    if (x > 1.0 - d)
    {
        const double u = (x - 1.0) / d;
        return u * u + 2.0 * u + 1.0;
    }
    return 0.0;
}
} // namespace kvane::oscmath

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

// sin(2 pi x) for x in [0, 1], accurate to a few parts in 1e16 so that the
// float result is the correctly rounded one (bar ties closer than that). The
// phase is reduced to the nearest quarter cycle exactly, then sine or cosine of
// at most pi / 4 comes from its Taylor series, which converges well below
// double precision there.
inline double sinTwoPi (double x) noexcept
{
    const int quarter = static_cast<int> (x * 4.0 + 0.5); // x >= 0: rounds to nearest
    const double r = x - quarter * 0.25;                  // exact, |r| <= 1/8
    const double t = r * 6.283185307179586476925286766559;
    const double t2 = t * t;

    double v;
    if ((quarter & 1) == 0)
    {
        v = t * (1.0 + t2 * (-1.0 / 6.0 + t2 * (1.0 / 120.0 + t2 * (-1.0 / 5040.0 + t2 * (1.0 / 362880.0
              + t2 * (-1.0 / 39916800.0 + t2 * (1.0 / 6227020800.0 + t2 * (-1.0 / 1307674368000.0
              + t2 * (1.0 / 355687428096000.0)))))))));
    }
    else
    {
        v = 1.0 + t2 * (-0.5 + t2 * (1.0 / 24.0 + t2 * (-1.0 / 720.0 + t2 * (1.0 / 40320.0
              + t2 * (-1.0 / 3628800.0 + t2 * (1.0 / 479001600.0 + t2 * (-1.0 / 87178291200.0
              + t2 * (1.0 / 20922789888000.0 + t2 * (-1.0 / 6402373705728000.0)))))))));
    }

    return (quarter & 2) == 0 ? v : -v;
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

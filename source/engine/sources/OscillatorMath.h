#pragma once

#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>

// For the small helpers of the per-sample paths, where a call would cost as
// much as the work.
#if defined(__GNUC__) || defined(__clang__)
 #define KVANE_FORCE_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
 #define KVANE_FORCE_INLINE __forceinline
#else
 #define KVANE_FORCE_INLINE inline
#endif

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

// Linear read of the sine table at a phase in cycles, any sign (|x| below
// 2^40). p = x times 2,048 is exact. Adding and removing 1.5 x 2^52 rounds p to
// the nearest integer r without leaving the floating-point unit, and r's low
// bits are the table index; one step down when r lies above p gives the
// floor. p minus the floor is exact, so this is the wrap-then-read of the
// table with a short dependency chain and no branch, which matters where
// phase modulation moves x across 0 and 1 at random.
inline float sine (double x) noexcept
{
    constexpr double roundingShift = 6755399441055744.0; // 1.5 x 2^52
    const double p = x * sineTableSize;
    const double shifted = p + roundingShift;
    const double nearest = shifted - roundingShift;

    std::uint64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);

    // 1.0 when the nearest integer lies above p, else 0.0, made with a mask
    // rather than a branch (the compiler turns a conditional into a jump).
    const std::uint64_t above = nearest > p ? 1u : 0u;
    const std::uint64_t oneBits = 0x3FF0000000000000u & (0u - above);
    double step;
    std::memcpy (&step, &oneBits, sizeof step);

    const double floorOfP = nearest - step;
    const auto i = static_cast<std::size_t> ((bits - above) & (sineTableSize - 1));

    const float a = sineTable[i];
    const float b = sineTable[i + 1];
    return a + (b - a) * static_cast<float> (p - floorOfP);
}

// The same read for a phase known to be non-negative, where truncation is
// already the floor.
inline float sinePositive (double x) noexcept
{
    const double p = x * sineTableSize;
    const auto whole = static_cast<std::int64_t> (p);
    const auto i = static_cast<std::size_t> (whole & (sineTableSize - 1));
    const float a = sineTable[i];
    const float b = sineTable[i + 1];
    return a + (b - a) * static_cast<float> (p - static_cast<double> (whole));
}

// sin(2 pi x) for x in [0, 1], accurate to a few parts in 1e16 so that the
// float result is the correctly rounded one (bar values closer than that to a
// rounding boundary). The phase is reduced exactly to the nearest quarter
// cycle, then the sine or cosine of at most pi / 4 comes from its Taylor
// series, evaluated in Estrin's scheme to keep the dependency chain short.
inline double sinTwoPi (double x) noexcept
{
    const int quarter = static_cast<int> (x * 4.0 + 0.5); // x >= 0: rounds to nearest
    const double r = x - quarter * 0.25;                  // exact, |r| <= 1/8
    const double t = r * 6.283185307179586476925286766559;
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t8 = t4 * t4;

    double v;
    if ((quarter & 1) == 0)
    {
        // t (1 - t^2/3! + t^4/5! - ... + t^16/17!)
        const double a = 1.0 - t2 * (1.0 / 6.0);
        const double b = 1.0 / 120.0 - t2 * (1.0 / 5040.0);
        const double c = 1.0 / 362880.0 - t2 * (1.0 / 39916800.0);
        const double d = 1.0 / 6227020800.0 - t2 * (1.0 / 1307674368000.0);
        const double e = 1.0 / 355687428096000.0;
        v = t * ((a + t4 * b) + t8 * ((c + t4 * d) + t8 * e));
    }
    else
    {
        // 1 - t^2/2! + t^4/4! - ... + t^16/16!
        const double a = 1.0 - t2 * 0.5;
        const double b = 1.0 / 24.0 - t2 * (1.0 / 720.0);
        const double c = 1.0 / 40320.0 - t2 * (1.0 / 3628800.0);
        const double d = 1.0 / 479001600.0 - t2 * (1.0 / 87178291200.0);
        const double e = 1.0 / 20922789888000.0;
        v = (a + t4 * b) + t8 * ((c + t4 * d) + t8 * e);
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

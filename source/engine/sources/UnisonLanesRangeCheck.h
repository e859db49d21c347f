#pragma once

// runStaysInRange inline, for the AVX2 kernels that check it on every short
// run: a call costs more than its few compares. Internal linkage, as the
// kernels' other helpers: a copy built for AVX2 must never stand in for a
// baseline one.

#include "engine/sources/UnisonLanes.h"

#include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
// One or two copies, the plain sound's, in scalar loads: their phases were
// just written one by one by the last run, and a vector load across those
// stores would wait for them to retire. Three copies or more in registers of
// four, on the bits: a double is +0 or above and below 1 exactly when its
// bits, read as a signed integer, are not negative and below those of 1
// (NaNs lie above infinity). Only a phase or increment of -0 reads as out of
// range there, which costs the slower path, never a different sample. One
// by one, the eight copies' 32 compares and their flags were more than the
// rest of a short run's set-up.
inline bool staysInRange (const CopyLanes& lanes, int n) noexcept
{
    if (n <= 2)
    {
        bool inRange = true;
        for (int c = 0; c < n; ++c)
            inRange &= (lanes.phase[c] >= 0.0) & (lanes.phase[c] < 1.0) & (lanes.increment[c] >= 0.0) & (lanes.increment[c] < 1.0);
        return inRange;
    }
    const __m256i one = _mm256_set1_epi64x (0x3ff0000000000000ll);
    const auto below = [&one] (const double* values)
    {
        const __m256i v = _mm256_load_si256 (reinterpret_cast<const __m256i*> (values));
        return _mm256_andnot_si256 (v, _mm256_cmpgt_epi64 (one, v)); // the sign: v >= 0 and v < 1
    };
    const __m256i low = _mm256_and_si256 (below (lanes.phase), below (lanes.increment));
    const __m256i high = _mm256_and_si256 (below (lanes.phase + 4), below (lanes.increment + 4));
    const unsigned inside = static_cast<unsigned> (_mm256_movemask_pd (_mm256_castsi256_pd (low)))
                          | static_cast<unsigned> (_mm256_movemask_pd (_mm256_castsi256_pd (high))) << 4;
    const unsigned wanted = (1u << n) - 1u;
    return (inside & wanted) == wanted;
}
} // namespace
} // namespace kvane::unisonlanes

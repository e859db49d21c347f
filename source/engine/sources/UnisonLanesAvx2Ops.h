#pragma once

// What the AVX2 unison kernels share (UnisonLanesAvx2.cpp,
// UnisonRunLanesAvx2.cpp, UnisonModulatedLanesAvx2.cpp): the vector wrap, the
// table offsets carried as doubles, the eight-lane read and the range check.
// Included only by files built for AVX2; internal linkage, so no AVX2 copy of
// these can stand in for a baseline one. No FMA in those files: each lane
// rounds as the scalar read does.

#include "engine/sources/UnisonLanes.h"
#include "engine/sources/UnisonLanesRangeCheck.h"

#include <cstdint>
#include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
// p - floor(p) for lanes with |p| < 2^31, as oscmath::wrapUnit computes it
// (its whole part, truncated and taken down by 1 where that exceeds p, is the
// floor): the rounding is exact, so the one instruction gives the same bits.
inline __m256d wrapPd (__m256d p) noexcept
{
    return _mm256_sub_pd (p, _mm256_floor_pd (p));
}

// Table offsets of eight lanes, stored and loaded back one by one into scalar
// registers. The run is bound by the vector ports, which every extraction into
// a scalar register occupies; a store and eight loads use none of them.
//
// The offsets come from the truncated phases as doubles: 2^52 plus a whole
// number below 2^52 is exact and holds that number in its low mantissa bits.
// Each lane adds 2^52 plus its base offset (mip level and frame A), so one
// addition gives the bits of 2^52 plus the lane's whole offset; the bits of
// 2^52 are taken off the table's address once per run instead.
struct EightOffsets
{
    alignas (32) std::uint64_t at[8];

    EightOffsets (__m256d low, __m256d high) noexcept
    {
        _mm256_store_pd (reinterpret_cast<double*> (at), low);
        _mm256_store_pd (reinterpret_cast<double*> (at + 4), high);
 #if defined(__GNUC__)
        // Left to itself the compiler turns the loads back into extractions.
        __asm__ ("" : "+m" (at));
 #endif
    }
    std::uint64_t operator[] (int lane) const noexcept { return at[lane]; }
};

// A table's address less the bits of 2^52 floats, to which the offsets above
// are added (wrapping, as plain integers).
inline std::uintptr_t offsetBase (const float* table) noexcept
{
    return reinterpret_cast<std::uintptr_t> (table) - static_cast<std::uintptr_t> (0x4330000000000000ull) * sizeof (float);
}

// Four lanes' base offsets (mip level and frame A) plus 2^52, as doubles
// (exact: every offset is far below 2^52).
inline __m256d baseOf (const std::int32_t* levelOffsets, std::int32_t offsetA) noexcept
{
    const __m128i level = _mm_add_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (levelOffsets)), _mm_set1_epi32 (offsetA));
    return _mm256_add_pd (_mm256_cvtepi32_pd (level), _mm256_set1_pd (0x1p52));
}

// readEight with the offsets in scalar registers, B read only when present.
template <bool twoFrames>
inline __m256 readEightAt (std::uintptr_t tables, const EightOffsets& at, std::int32_t toB, __m256 f, __m256 blend) noexcept
{
    const auto pairsOf = [&at] (std::uintptr_t table, __m256& first, __m256& second)
    {
        // Each lane's pair broadcast to all four 64-bit places (a plain load,
        // no shuffle), and four of them blended into one register: blends run
        // on more ports than the inserts and shuffles of a load into a half,
        // which left the one shuffle port the bound of the run.
        const auto pair = [table] (std::uint64_t i)
        {
            return _mm256_castpd_ps (_mm256_broadcast_sd (reinterpret_cast<const double*> (table + i * sizeof (float))));
        };
        const auto four = [&pair] (std::uint64_t l0, std::uint64_t l1, std::uint64_t l4, std::uint64_t l5)
        {
            return _mm256_blend_ps (_mm256_blend_ps (pair (l0), pair (l1), 0x0c), _mm256_blend_ps (pair (l4), pair (l5), 0xc0), 0xf0);
        };
        const __m256 low = four (at[0], at[1], at[4], at[5]);
        const __m256 high = four (at[2], at[3], at[6], at[7]);
        first = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
        second = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
    };
    __m256 a0, a1;
    pairsOf (tables, a0, a1);
    const __m256 a = _mm256_add_ps (a0, _mm256_mul_ps (_mm256_sub_ps (a1, a0), f));
    __m256 b = a;
    if constexpr (twoFrames)
    {
        __m256 b0, b1;
        pairsOf (tables + static_cast<std::uintptr_t> (static_cast<std::intptr_t> (toB) * static_cast<std::intptr_t> (sizeof (float))), b0, b1);
        b = _mm256_add_ps (b0, _mm256_mul_ps (_mm256_sub_ps (b1, b0), f));
    }
    return _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), blend));
}

// Four samples of five or six copies as their rows (row s at out + s *
// maxLanes): first and second hold copies 0-3 of samples 0, 1 and 2, 3, rest
// copies 4 and 5 of all four (two a sample, in order); each row is copies 0-3,
// copies 4 and 5, then zeros, in stores alone.
inline void storeSixCopyRows (float* out, __m256 first, __m256 second, __m256 rest) noexcept
{
    const __m128i zero = _mm_setzero_si128();
    const __m128 restLow = _mm256_castps256_ps128 (rest), restHigh = _mm256_extractf128_ps (rest, 1);
    const __m128 copies[4] = { _mm256_castps256_ps128 (first), _mm256_extractf128_ps (first, 1), _mm256_castps256_ps128 (second),
                               _mm256_extractf128_ps (second, 1) };
    for (int s = 0; s < 4; ++s)
    {
        float* r = out + s * maxLanes;
        const __m128 pairs = s < 2 ? restLow : restHigh;
        _mm_storeu_ps (r, copies[s]);
        if ((s & 1) == 0)
            _mm_storel_pi (reinterpret_cast<__m64*> (r + 4), pairs);
        else
            _mm_storeh_pi (reinterpret_cast<__m64*> (r + 4), pairs);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (r + 6), zero);
    }
}
} // namespace
} // namespace kvane::unisonlanes

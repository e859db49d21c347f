#pragma once

// Rows of the output (eight floats a sample, the copies' samples then zeros)
// written from registers that hold one or two copies of several samples: the
// run and ramp kernels of one or two copies, which fill their lanes across
// samples. One insert or move each, whose 128-bit form clears the rest of the
// row. Included only by files built for AVX2; internal linkage, so no AVX2
// copy of these can stand in for a baseline one.

#include "engine/sources/UnisonLanes.h"

#include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
// Eight rows of one copy: sample s of the copy, then seven zeros.
inline void storeRowsOfOne (__m256 r, float* rows) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 low = _mm256_castps256_ps128 (r), high = _mm256_extractf128_ps (r, 1);
    const auto row = [rows] (int s, __m128 v) { _mm256_storeu_ps (rows + s * maxLanes, _mm256_zextps128_ps256 (v)); };
    row (0, _mm_insert_ps (zero, low, 0x0e));
    row (1, _mm_insert_ps (zero, low, 0x4e));
    row (2, _mm_insert_ps (zero, low, 0x8e));
    row (3, _mm_insert_ps (zero, low, 0xce));
    row (4, _mm_insert_ps (zero, high, 0x0e));
    row (5, _mm_insert_ps (zero, high, 0x4e));
    row (6, _mm_insert_ps (zero, high, 0x8e));
    row (7, _mm_insert_ps (zero, high, 0xce));
}

// Eight rows of two copies: samples s of copies 0 and 1, then six zeros.
inline void storeRowsOfTwo (__m256 r0, __m256 r1, float* rows) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const auto row = [rows] (int s, __m128 v) { _mm256_storeu_ps (rows + s * maxLanes, _mm256_zextps128_ps256 (v)); };
    const auto pairRows = [&] (int s, __m128 pairs) // copies 0 and 1 of samples s and s + 1
    {
        row (s, _mm_castsi128_ps (_mm_move_epi64 (_mm_castps_si128 (pairs))));
        row (s + 1, _mm_movehl_ps (zero, pairs));
    };
    const __m128 low0 = _mm256_castps256_ps128 (r0), low1 = _mm256_castps256_ps128 (r1);
    const __m128 high0 = _mm256_extractf128_ps (r0, 1), high1 = _mm256_extractf128_ps (r1, 1);
    pairRows (0, _mm_unpacklo_ps (low0, low1));
    pairRows (2, _mm_unpackhi_ps (low0, low1));
    pairRows (4, _mm_unpacklo_ps (high0, high1));
    pairRows (6, _mm_unpackhi_ps (high0, high1));
}

// Four rows of two copies from one register of their samples side by side
// (copies 0 and 1 of sample 0, then of sample 1, ...): the copies' pair of
// sample s, then six zeros.
inline void storeRowsOfPairs (__m256 r, float* rows) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const auto row = [rows] (int s, __m128 v) { _mm256_storeu_ps (rows + s * maxLanes, _mm256_zextps128_ps256 (v)); };
    const __m128 low = _mm256_castps256_ps128 (r), high = _mm256_extractf128_ps (r, 1);
    row (0, _mm_castsi128_ps (_mm_move_epi64 (_mm_castps_si128 (low))));
    row (1, _mm_movehl_ps (zero, low));
    row (2, _mm_castsi128_ps (_mm_move_epi64 (_mm_castps_si128 (high))));
    row (3, _mm_movehl_ps (zero, high));
}
} // namespace
} // namespace kvane::unisonlanes

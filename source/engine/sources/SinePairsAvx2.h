#pragma once

// The sine table's entry-and-slope read of four lanes (oscmath's pairs
// table: each entry beside its slope, one 8-byte load a lane), shared by the
// AVX2 kernels that read the table sine (ShapedLanesAvx2.cpp,
// FmOperatorLanesAvx2.cpp). Included only by files built for AVX2; internal
// linkage, so no AVX2 copy can stand in for a baseline one.

#include <immintrin.h>

namespace kvane::oscmath
{
namespace
{
// The interpolated sine of four lanes: pair i / 2 of slopes for each lane's
// doubled index in i, at fraction f of the way to the next entry.
inline __m128 sinePairsAt (const float* slopes, __m128i i, __m128 f) noexcept
{
    const auto pair = [slopes] (int at) { return reinterpret_cast<const double*> (slopes + at); };
    const __m128 low = _mm_castpd_ps (_mm_loadh_pd (_mm_load_sd (pair (_mm_cvtsi128_si32 (i))), pair (_mm_extract_epi32 (i, 1))));
    const __m128 high = _mm_castpd_ps (_mm_loadh_pd (_mm_load_sd (pair (_mm_extract_epi32 (i, 2))), pair (_mm_extract_epi32 (i, 3))));
    const __m128 a = _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
    const __m128 slope = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
    return _mm_add_ps (a, _mm_mul_ps (slope, f));
}
} // namespace
} // namespace kvane::oscmath

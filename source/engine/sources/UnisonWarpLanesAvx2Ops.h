#pragma once

// The warp shapes on four lanes of phases, which the AVX2 single-sample and
// ramp kernels share, included only by the files built for AVX2
// (UnisonLanesAvx2.cpp, UnisonModulatedLanesAvx2.cpp, UnisonRampLanesAvx2.cpp).
// Each is the scalar warp's operations in its order (no FMA in those files:
// the same roundings).
// Internal linkage, so no AVX2 copy of these can stand in for a baseline one.

#include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
// p < k: p * 0.5 / k; else (p - k) * 0.5 / (1 - k) + 0.5. Each lane takes one
// of the two quotients, so one division serves both, on the lane's own
// numerator and denominator: the same operations on the same values.
inline __m256d twoSlopesPd (__m256d p, __m256d k) noexcept
{
    const __m256d half = _mm256_set1_pd (0.5);
    const __m256d below = _mm256_cmp_pd (p, k, _CMP_LT_OQ);
    const __m256d numerator = _mm256_mul_pd (_mm256_blendv_pd (_mm256_sub_pd (p, k), p, below), half);
    const __m256d denominator = _mm256_blendv_pd (_mm256_sub_pd (_mm256_set1_pd (1.0), k), k, below);
    const __m256d q = _mm256_div_pd (numerator, denominator);
    return _mm256_blendv_pd (_mm256_add_pd (q, half), q, below);
}

// q = fmod (g p, 2): g p lies in [0, 4], where taking off twice its halved
// floor is exact, as fmod is. Then 2 - q above 1.
inline __m256d foldPd (__m256d p, __m256d g) noexcept
{
    const __m256d two = _mm256_set1_pd (2.0);
    const __m256d y = _mm256_mul_pd (p, g);
    const __m256d q = _mm256_sub_pd (y, _mm256_mul_pd (two, _mm256_floor_pd (_mm256_mul_pd (y, _mm256_set1_pd (0.5)))));
    return _mm256_blendv_pd (q, _mm256_sub_pd (two, q), _mm256_cmp_pd (q, _mm256_set1_pd (1.0), _CMP_GT_OQ));
}

// A bent phase in [0, 1] wrapped into [0, 1): 1 less 1 at 1 alone, the
// subtraction chosen by its sign.
inline __m256d wrapOne (__m256d p) noexcept
{
    const __m256d less = _mm256_sub_pd (p, _mm256_set1_pd (1.0));
    return _mm256_blendv_pd (less, p, less); // negative: below 1
}
} // namespace
} // namespace kvane::unisonlanes

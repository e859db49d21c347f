#pragma once

// The sculpt's shape on eight lanes, shared by the AVX2 kernels that sculpt
// (VoiceSculptLanesAvx2.cpp: a sample's copies; VoiceCloudRowsAvx2.cpp: the
// clouds over a run). Included only by files built for AVX2; internal
// linkage, so no AVX2 copy of these can stand in for a baseline one.

#include <immintrin.h>

namespace kvane::voicesculptavx2
{
namespace
{
using V = __m256;

V set (float x) noexcept { return _mm256_set1_ps (x); }
V add (V a, V b) noexcept { return _mm256_add_ps (a, b); }
V sub (V a, V b) noexcept { return _mm256_sub_ps (a, b); }
V mul (V a, V b) noexcept { return _mm256_mul_ps (a, b); }

// The shape terms a kernel computes: bit j for weight w[j + 1]'s term.
constexpr unsigned allTerms = 15;

// voicesculpt::shape on eight lanes, operation for operation (no
// fused multiply-adds: see korvane_avx2_source_options), with only the terms
// in Terms. A sculpt mode at rest has one weight above 0 and the others at
// exactly 0, whose terms are +-0 for every finite sample: adding a +-0 to the
// sum leaves a nonzero sum as it is, and a zero sum leaves m + a sum at m
// (m = +0 gives +0 whatever the zero's sign, and at m = -0 every term is +0),
// so the terms left out change no bit. An infinite sample gives NaN both ways
// (0 inf in a term left out, inf - inf in the one kept). With Positive the
// caller knows every amount is above 0, so no lane keeps m.
template <unsigned Terms, bool Positive>
V shape (V m, V a, const V (&w)[4]) noexcept
{
    const auto clampUnit = [] (V x) { return _mm256_min_ps (set (1.0f), _mm256_max_ps (set (-1.0f), x)); };
    const V n = clampUnit (m);
    V sum;
    bool first = true;
    const auto take = [&] (V term)
    {
        sum = first ? term : add (sum, term);
        first = false;
    };
    if constexpr ((Terms & 1u) != 0)
        take (mul (w[0], sub (mul (mul (n, n), n), m)));
    if constexpr ((Terms & 2u) != 0)
    {
        const V n3 = mul (mul (n, n), n);
        take (mul (w[1], sub (sub (mul (set (1.5f), n), mul (set (0.5f), n3)), m)));
    }
    if constexpr ((Terms & 4u) != 0)
    {
        const V o = clampUnit (mul (set (1.8f), n));
        const V o3 = mul (mul (o, o), o);
        take (mul (w[2], sub (sub (mul (set (1.5f), o), mul (set (0.5f), o3)), m)));
    }
    if constexpr ((Terms & 8u) != 0)
        take (mul (w[3], sub (_mm256_xor_ps (n, set (-0.0f)), m)));
    const V shaped = add (m, mul (a, sum));
    if constexpr (Positive)
        return shaped;
    else
        return _mm256_blendv_ps (m, shaped, _mm256_cmp_ps (a, _mm256_setzero_ps(), _CMP_GT_OQ));
}
} // namespace
} // namespace kvane::voicesculptavx2

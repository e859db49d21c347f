#pragma once

// The two-voice group loop's vector operations on AVX2 registers (and the
// ladder blocks' loop's, eight lanes a register), included only by the files
// built for AVX2 or wider (VoiceGroupFilterAvx2.cpp, VoiceGroupFilterAvx512.cpp). Internal linkage, as in VoiceGroupFilterKernel.h.

#include "dsp/FloatPairs.h"
#include <immintrin.h>

namespace kvane::voicegroupfilter
{
namespace
{
// Masks are vectors of whole lanes of ones or zeros.
struct Avx2
{
    using V = __m256;
    using M = __m256;
    static constexpr int voices = 2;
    static constexpr int floats = 8;

    static V set (float x) noexcept { return _mm256_set1_ps (x); }
    static V zero() noexcept { return _mm256_setzero_ps(); }
    static V load (const float* p) noexcept { return _mm256_load_ps (p); }
    static void store (float* p, V x) noexcept { _mm256_store_ps (p, x); }
    static V add (V a, V b) noexcept { return _mm256_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm256_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm256_mul_ps (a, b); }
    static V div (V a, V b) noexcept { return _mm256_div_ps (a, b); }
    static V min (V a, V b) noexcept { return _mm256_min_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm256_max_ps (a, b); }
    static V abs (V a) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a); }
    static V bitOr (V a, V b) noexcept { return _mm256_or_ps (a, b); }
    static V select (M m, V ifTrue, V ifFalse) noexcept { return _mm256_blendv_ps (ifFalse, ifTrue, m); }
    static M greaterOrEqual (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GE_OS); }
    static M lessOrEqual (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LE_OS); }
    static M notGreaterOrEqual (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_NGE_UQ); }
    static M equal (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_EQ_OQ); }
    static M maskAnd (M a, M b) noexcept { return _mm256_and_ps (a, b); }
    static M maskOr (M a, M b) noexcept { return _mm256_or_ps (a, b); }
    static M maskNot (M a) noexcept { return _mm256_xor_ps (a, allMask()); }
    static M allMask() noexcept { return _mm256_castsi256_ps (_mm256_set1_epi32 (-1)); }
    static bool all (M m) noexcept { return _mm256_movemask_ps (m) == 0xff; }
    static M toMask (V bits) noexcept { return bits; }
    static M isZeroBits (V bits) noexcept
    {
        return _mm256_castsi256_ps (_mm256_cmpeq_epi32 (_mm256_castps_si256 (bits), _mm256_setzero_si256()));
    }
    // Zero where the exponent field is 0 (zeros and subnormals) or all ones
    // (infinities and NaN). One exponent step added moves the field's normal
    // range, 1 to 254, above one step and its all-ones value to the sign bit,
    // so one signed compare tells the normal numbers.
    static V flushToZero (V x) noexcept
    {
        const __m256i exponent = _mm256_and_si256 (_mm256_castps_si256 (x), _mm256_set1_epi32 (0x7f800000));
        const __m256i step = _mm256_set1_epi32 (0x00800000);
        const __m256i normal = _mm256_cmpgt_epi32 (_mm256_add_epi32 (exponent, step), step);
        return _mm256_and_ps (_mm256_castsi256_ps (normal), x);
    }
    // Four floats of each voice.
    static V gather (const float* const (&p)[voices]) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (p[0])), _mm_loadu_ps (p[1]), 1);
    }
    static void scatter (V x, float* const (&p)[voices]) noexcept
    {
        _mm_storeu_ps (p[0], _mm256_castps256_ps128 (x));
        _mm_storeu_ps (p[1], _mm256_extractf128_ps (x, 1));
    }
    // Per voice: lanes 0 and 1 of its four twice, and lanes 0 and 1 (lower)
    // or 2 and 3 (upper) of its four followed by two zeros.
    static V pairTwice (V x) noexcept { return _mm256_permute_ps (x, _MM_SHUFFLE (1, 0, 1, 0)); }
    static V lowerHalves (V x) noexcept
    {
        return _mm256_castpd_ps (_mm256_unpacklo_pd (_mm256_castps_pd (x), _mm256_setzero_pd()));
    }
    static V upperHalves (V x) noexcept
    {
        return _mm256_castpd_ps (_mm256_unpackhi_pd (_mm256_castps_pd (x), _mm256_setzero_pd()));
    }
    // Lanes 0 and 1 of a and b, and lanes 2 and 3, in each voice's four lanes.
    static V lowerPairsOf (V a, V b) noexcept { return _mm256_shuffle_ps (a, b, _MM_SHUFFLE (1, 0, 1, 0)); }
    static V upperPairsOf (V a, V b) noexcept { return _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 3, 2)); }
    // Each voice's direct pair of sample t in its lanes 0 and 1, and of
    // sample t + 1 (two) in 2 and 3.
    static V gatherDirectTwo (const float* const (&direct)[voices], const long (&stride)[voices], int t,
                              bool two = true) noexcept
    {
        __m128 q[voices];
        for (int v = 0; v < voices; ++v)
        {
            const float* p = direct[v] + t * stride[v];
            q[v] = kvane::dsp::loadFloatPair (p);
            if (two)
                q[v] = _mm_loadh_pi (q[v], reinterpret_cast<const __m64*> (p + stride[v]));
        }
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (q[0]), q[1], 1);
    }
    // Each voice's left t, right t, left t + 1, right t + 1 to its outputs.
    static void storeTwo (V x, float* const (&left)[voices], float* const (&right)[voices], int t) noexcept
    {
        const V sides = _mm256_permute_ps (x, _MM_SHUFFLE (3, 1, 2, 0));
        const __m128 a = _mm256_castps256_ps128 (sides), b = _mm256_extractf128_ps (sides, 1);
        _mm_storel_pi (reinterpret_cast<__m64*> (left[0] + t), a);
        _mm_storeh_pi (reinterpret_cast<__m64*> (right[0] + t), a);
        _mm_storel_pi (reinterpret_cast<__m64*> (left[1] + t), b);
        _mm_storeh_pi (reinterpret_cast<__m64*> (right[1] + t), b);
    }
    static void storeOne (V x, float* const (&left)[voices], float* const (&right)[voices], int t) noexcept
    {
        const __m128 a = _mm256_castps256_ps128 (x), b = _mm256_extractf128_ps (x, 1);
        left[0][t] = _mm_cvtss_f32 (a);
        right[0][t] = _mm_cvtss_f32 (_mm_movehdup_ps (a));
        left[1][t] = _mm_cvtss_f32 (b);
        right[1][t] = _mm_cvtss_f32 (_mm_movehdup_ps (b));
    }
};
} // namespace
} // namespace kvane::voicegroupfilter

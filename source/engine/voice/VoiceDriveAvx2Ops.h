#pragma once

// The drive stage's operations on 8-lane AVX2 registers, included only by the
// files built for AVX2 (VoiceFilterDriveAvx2.cpp and the voice run's files,
// VoiceRunAvx2*.cpp). Everything here has internal linkage, so no code built
// for AVX2 can stand in for a baseline function at link time.

#include "engine/voice/VoiceTanhFit.h"

#include <immintrin.h>

namespace kvane::voicefilterdrive
{
namespace
{
using namespace kvane::voicemath::detail; // the tanh fit's constants

using V = __m256;
constexpr int noDriveStyle = 4;

V set (float x) noexcept { return _mm256_set1_ps (x); }
V add (V a, V b) noexcept { return _mm256_add_ps (a, b); }
V mul (V a, V b) noexcept { return _mm256_mul_ps (a, b); }
V div (V a, V b) noexcept { return _mm256_div_ps (a, b); }
// Masks here are whole lanes of ones or zeros, so the sign bit alone can choose.
V select (V mask, V ifTrue, V ifFalse) noexcept { return _mm256_blendv_ps (ifFalse, ifTrue, mask); }
V absolute (V a) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a); }

V flushToZero (V x) noexcept
{
    const __m256i bits = _mm256_castps_si256 (x);
    const __m256i exponent = _mm256_and_si256 (bits, _mm256_set1_epi32 (0x7f800000));
    const __m256i zero = _mm256_cmpeq_epi32 (exponent, _mm256_setzero_si256());
    const __m256i full = _mm256_cmpeq_epi32 (exponent, _mm256_set1_epi32 (0x7f800000));
    return _mm256_andnot_ps (_mm256_castsi256_ps (_mm256_or_si256 (zero, full)), x);
}

// Four samples of two lanes each (one pair per 64 bits), stored in the
// four-lane layout: each sample's pair followed by two zeros.
void storeAsPairs (V v, float* to) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 a = _mm256_castps256_ps128 (v), b = _mm256_extractf128_ps (v, 1);
    _mm_storeu_ps (to, _mm_movelh_ps (a, zero));
    _mm_storeu_ps (to + 4, _mm_movehl_ps (zero, a));
    _mm_storeu_ps (to + 8, _mm_movelh_ps (b, zero));
    _mm_storeu_ps (to + 12, _mm_movehl_ps (zero, b));
}

// voicemath::tanh, lane by lane in the same order. Two shortcuts give the same
// bits: the clamp is a max and a min (they differ from the compare-and-select
// clamp only for NaN, and a NaN lane returns its input), and "tiny or NaN" is
// one unordered compare, "not |x| >= tiny".
V tanh (V x) noexcept
{
    const V c = _mm256_min_ps (_mm256_max_ps (x, set (-tanhClamp)), set (tanhClamp));
    const V x2 = mul (c, c);
    const V x4 = mul (x2, x2);
    const V x8 = mul (x4, x4);
    const V p = mul (c, add (add (add (set (n1), mul (set (n3), x2)), mul (x4, add (set (n5), mul (set (n7), x2)))),
                             mul (x8, add (add (set (n9), mul (set (n11), x2)), mul (x4, set (n13))))));
    const V q = add (add (set (d0), mul (set (d2), x2)), mul (x4, add (set (d4), mul (set (d6), x2))));
    const V small = _mm256_cmp_ps (absolute (x), set (tanhTiny), _CMP_NGE_UQ);
    return select (small, x, div (p, q));
}

template <int style, bool unitDrive>
V drive (V x, V gains, V roots) noexcept
{
    const V d0 = unitDrive ? x : mul (gains, x);
    V d;
    if constexpr (style == 0)
        d = d0;
    else if constexpr (style == 1)
        d = div (mul (set (1.25f), d0), add (absolute (d0), set (1.0f)));
    else if constexpr (style == 2)
        d = tanh (d0);
    else // one tanh of the argument the sign chooses: each lane needs only its own
        d = tanh (select (_mm256_cmp_ps (d0, _mm256_setzero_ps(), _CMP_GE_OQ), mul (set (1.35f), d0), mul (set (0.72f), d0)));
    if constexpr (! unitDrive)
        d = div (d, roots);
    // A unit tanh needs no flush: its input is flushed (zero or normal), a
    // tiny input comes back as it is, and any other gives p / q with q above
    // zero, between 0.0004 and 1 in size. The other styles can scale a normal
    // input below the normal range or meet a bad gain or root.
    if constexpr (style == 2 && unitDrive)
        return d;
    else
        return flushToZero (d);
}

// Filter 2's blocks (lanes 2 and 3) take +0 on every sample of a run where
// nothing is routed into it, as in the default sound. A +0 drives to +0 in
// every style whatever the gain and root (a unit tanh returns it, any other
// form is flushed at the end, and the flush makes +0 of a -0 or a NaN a bad
// gain or root brings), so those lanes need no evaluation: lanes 0 and 1 of
// four samples share one register instead.
bool upperLanesZero (const float* in, int inStride, int count) noexcept
{
    // Each sample's four inputs ORed into two registers; lanes 2 and 3 tell.
    __m128i a = _mm_setzero_si128(), b = _mm_setzero_si128();
    const auto at = [in, inStride] (int i)
    { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + (std::ptrdiff_t) i * inStride)); };
    const auto upperZero = [] (__m128i lanes)
    { return (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (lanes, _mm_setzero_si128()))) & 0xc) == 0xc; };
    // Where filter 2 is fed, its first sample mostly shows it.
    if (count > 0 && ! upperZero (at (0)))
        return false;
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        a = _mm_or_si128 (a, _mm_or_si128 (at (i), at (i + 1)));
        b = _mm_or_si128 (b, _mm_or_si128 (at (i + 2), at (i + 3)));
    }
    for (; i < count; ++i)
        a = _mm_or_si128 (a, at (i));
    return upperZero (_mm_or_si128 (a, b));
}
} // namespace
} // namespace kvane::voicefilterdrive

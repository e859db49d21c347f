#pragma once

// SSE2 lane helpers for the extended kinds' per-sample paths: the two channels
// (or a kind's voices and sub-samples) side by side in one register. Every
// helper except expPositive4 / tanh4 / sinCycles2 / sinHalfTurn4 / sinFullTurn2 / exp2Pair /
// tanQuarterTurn2 does lane by lane exactly what its
// scalar counterpart does, so a lane's result is bit for bit the scalar one.

#include <cstdint>

#include <emmintrin.h>

namespace kvane::extendedlanes
{
inline __m128 select (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
}

inline __m128 abs4 (__m128 x) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), x); }

// ExtendedFxProcessor::sanitizeSample per lane: non-finite gives 0, the rest is
// clamped to -32 .. +32.
inline __m128 sanitize4 (__m128 x) noexcept
{
    const __m128 finite = _mm_cmple_ps (abs4 (x), _mm_set1_ps (3.40282347e38f)); // NaN fails
    const __m128 clamped = _mm_min_ps (_mm_max_ps (x, _mm_set1_ps (-32.0f)), _mm_set1_ps (32.0f));
    return _mm_and_ps (finite, clamped);
}

// flushToZero per lane: 0 for zero, subnormal, infinite and NaN lanes.
inline __m128 flushToZero4 (__m128 x) noexcept
{
    const __m128i exponent = _mm_and_si128 (_mm_castps_si128 (x), _mm_set1_epi32 (0x7f800000));
    const __m128i zero = _mm_cmpeq_epi32 (exponent, _mm_setzero_si128());
    const __m128i full = _mm_cmpeq_epi32 (exponent, _mm_set1_epi32 (0x7f800000));
    return _mm_andnot_ps (_mm_castsi128_ps (_mm_or_si128 (zero, full)), x);
}

// e^x for 0 <= x <= 80 (larger x is taken as 80, where every caller's result
// is already settled): a degree-5 polynomial after a rounded exponent, so the
// reduction needs no floor correction and the scale is one multiply.
inline __m128 expPositive4 (__m128 x) noexcept
{
    x = _mm_min_ps (x, _mm_set1_ps (80.0f));
    const __m128i n = _mm_cvtps_epi32 (_mm_mul_ps (x, _mm_set1_ps (1.44269504088896341f)));
    const __m128 whole = _mm_cvtepi32_ps (n);
    x = _mm_sub_ps (x, _mm_mul_ps (whole, _mm_set1_ps (0.693359375f)));
    x = _mm_sub_ps (x, _mm_mul_ps (whole, _mm_set1_ps (-2.12194440e-4f)));
    const __m128 x2 = _mm_mul_ps (x, x);
    const __m128 p01 = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.9875691500e-4f), x), _mm_set1_ps (1.3981999507e-3f));
    const __m128 p23 = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (8.3334519073e-3f), x), _mm_set1_ps (4.1665795894e-2f));
    const __m128 p45 = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.6666665459e-1f), x), _mm_set1_ps (5.0000001201e-1f));
    __m128 y = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (p01, x2), p23), x2), p45);
    y = _mm_add_ps (_mm_add_ps (_mm_mul_ps (y, x2), x), _mm_set1_ps (1.0f));
    return _mm_mul_ps (y, _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23)));
}

// fxTanh per lane: the same odd series below 0.3 (bit for bit) and the same
// 1 - 2 / (e^2|x| + 1) above, with expPositive4 in place of the library call
// (within 1e-7 of fxTanh).
inline __m128 tanh4 (__m128 x) noexcept
{
    const __m128 ax = abs4 (x);
    const __m128 x2 = _mm_mul_ps (x, x);
    __m128 p = _mm_add_ps (_mm_set1_ps (2.0f / 15.0f),
                           _mm_mul_ps (x2, _mm_add_ps (_mm_set1_ps (-17.0f / 315.0f),
                                                       _mm_mul_ps (x2, _mm_add_ps (_mm_set1_ps (62.0f / 2835.0f),
                                                                                   _mm_mul_ps (x2, _mm_set1_ps (-1382.0f / 155925.0f)))))));
    p = _mm_mul_ps (x, _mm_add_ps (_mm_set1_ps (1.0f), _mm_mul_ps (x2, _mm_add_ps (_mm_set1_ps (-1.0f / 3.0f), _mm_mul_ps (x2, p)))));
    const __m128 e = expPositive4 (_mm_add_ps (ax, ax));
    const __m128 t = _mm_sub_ps (_mm_set1_ps (1.0f), _mm_div_ps (_mm_set1_ps (2.0f), _mm_add_ps (e, _mm_set1_ps (1.0f))));
    const __m128 signedT = _mm_or_ps (t, _mm_and_ps (x, _mm_set1_ps (-0.0f)));
    return select (_mm_cmplt_ps (ax, _mm_set1_ps (0.3f)), p, signedT);
}

// sin (2 pi x) of two phases in cycles (|x| < 2^31), in double precision to
// within about 1e-11: rounded to float it is the library's value except where
// that value lies within 1e-11 of a rounding boundary.
inline __m128d sinCycles2 (__m128d x) noexcept
{
    x = _mm_sub_pd (x, _mm_cvtepi32_pd (_mm_cvtpd_epi32 (x))); // -0.5 .. 0.5
    // Fold into -0.25 .. 0.25 by sin (pi - a) = sin (a).
    const __m128d high = _mm_cmpgt_pd (x, _mm_set1_pd (0.25));
    const __m128d low = _mm_cmplt_pd (x, _mm_set1_pd (-0.25));
    const __m128d reflected = _mm_sub_pd (_mm_and_pd (high, _mm_set1_pd (0.5)), x);
    const __m128d reflectedLow = _mm_sub_pd (_mm_set1_pd (-0.5), x);
    x = _mm_or_pd (_mm_and_pd (high, reflected), _mm_andnot_pd (high, x));
    x = _mm_or_pd (_mm_and_pd (low, reflectedLow), _mm_andnot_pd (low, x));
    const __m128d a = _mm_mul_pd (x, _mm_set1_pd (6.283185307179586476925));
    const __m128d a2 = _mm_mul_pd (a, a);
    // Taylor series to a^15 (the first omitted term is below 7e-12 at pi / 2),
    // summed in pairs (Estrin) to keep the dependency chain short.
    const __m128d a4 = _mm_mul_pd (a2, a2);
    const __m128d a8 = _mm_mul_pd (a4, a4);
    auto term = [a2] (double low, double high) noexcept { return _mm_add_pd (_mm_set1_pd (low), _mm_mul_pd (_mm_set1_pd (high), a2)); };
    const __m128d s01 = term (1.0, -1.0 / 6.0), s23 = term (1.0 / 120.0, -1.0 / 5040.0);
    const __m128d s45 = term (1.0 / 362880.0, -1.0 / 39916800.0), s67 = term (1.0 / 6227020800.0, -1.0 / 1307674368000.0);
    const __m128d s = _mm_add_pd (_mm_add_pd (s01, _mm_mul_pd (a4, s23)), _mm_mul_pd (a8, _mm_add_pd (s45, _mm_mul_pd (a4, s67))));
    return _mm_mul_pd (a, s);
}

// sin (x) of two angles 0 <= x <= pi, in double precision to within about
// 3e-16: rounded to float it is the correctly rounded sine of the angle, which
// the library's single-precision sine gives too (but for values within a
// few 1e-16 of a rounding boundary).
inline __m128d sinHalfTurn2 (__m128d x) noexcept
{
    // Fold into 0 .. pi / 2 by sin (pi - a) = sin (a).
    const __m128d high = _mm_cmpgt_pd (x, _mm_set1_pd (1.5707963267948966));
    const __m128d a = _mm_or_pd (_mm_and_pd (high, _mm_sub_pd (_mm_set1_pd (3.141592653589793116), x)), _mm_andnot_pd (high, x));
    const __m128d a2 = _mm_mul_pd (a, a);
    // Taylor series to a^21 (the first omitted term is below 2e-18 at pi / 2).
    __m128d p = _mm_set1_pd (1.0 / 51090942171709440000.0);
    p = _mm_add_pd (_mm_set1_pd (-1.0 / 121645100408832000.0), _mm_mul_pd (a2, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 355687428096000.0), _mm_mul_pd (a2, p));
    p = _mm_add_pd (_mm_set1_pd (-1.0 / 1307674368000.0), _mm_mul_pd (a2, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 6227020800.0), _mm_mul_pd (a2, p));
    p = _mm_add_pd (_mm_set1_pd (-1.0 / 39916800.0), _mm_mul_pd (a2, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 362880.0), _mm_mul_pd (a2, p));
    p = _mm_add_pd (_mm_set1_pd (-1.0 / 5040.0), _mm_mul_pd (a2, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 120.0), _mm_mul_pd (a2, p));
    p = _mm_add_pd (_mm_set1_pd (-1.0 / 6.0), _mm_mul_pd (a2, p));
    return _mm_add_pd (a, _mm_mul_pd (_mm_mul_pd (a, a2), p));
}

// sinf (x) of four floats 0 <= x <= pi through sinHalfTurn2.
inline __m128 sinHalfTurn4 (__m128 x) noexcept
{
    const __m128 lo = _mm_cvtpd_ps (sinHalfTurn2 (_mm_cvtps_pd (x)));
    const __m128 hi = _mm_cvtpd_ps (sinHalfTurn2 (_mm_cvtps_pd (_mm_movehl_ps (x, x))));
    return _mm_movelh_ps (lo, hi);
}

// sin (x) of two angles 0 <= x <= 2 pi (float angles widened to double), in
// double precision to within about 4e-16: the upper half turn is folded by
// sin (x) = -sin (x - pi). Rounded to float it is the correctly rounded sine
// of the angle; the library's sinf is the same value but for about one angle
// in two hundred, where it is one step away.
inline __m128d sinFullTurn2 (__m128d x) noexcept
{
    const __m128d upper = _mm_cmpgt_pd (x, _mm_set1_pd (3.141592653589793116));
    const __m128d folded = _mm_sub_pd (x, _mm_and_pd (upper, _mm_set1_pd (3.141592653589793116)));
    const __m128d s = sinHalfTurn2 (_mm_max_pd (folded, _mm_setzero_pd()));
    return _mm_xor_pd (s, _mm_and_pd (upper, _mm_set1_pd (-0.0)));
}

// 2^x of two exponents -100 <= x <= 100, in double precision to within about
// 1e-14 (relative): a rounded whole exponent and a degree-11 series of the rest.
inline __m128d exp2Pair (__m128d x) noexcept
{
    x = _mm_min_pd (_mm_max_pd (x, _mm_set1_pd (-100.0)), _mm_set1_pd (100.0));
    const __m128i n = _mm_cvtpd_epi32 (x); // rounded to nearest: the rest lies in -0.5 .. 0.5
    const __m128d r = _mm_mul_pd (_mm_sub_pd (x, _mm_cvtepi32_pd (n)), _mm_set1_pd (0.693147180559945309417));
    __m128d p = _mm_set1_pd (1.0 / 39916800.0);
    p = _mm_add_pd (_mm_set1_pd (1.0 / 3628800.0), _mm_mul_pd (r, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 362880.0), _mm_mul_pd (r, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 40320.0), _mm_mul_pd (r, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 5040.0), _mm_mul_pd (r, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 720.0), _mm_mul_pd (r, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 120.0), _mm_mul_pd (r, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 24.0), _mm_mul_pd (r, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 6.0), _mm_mul_pd (r, p));
    p = _mm_add_pd (_mm_set1_pd (0.5), _mm_mul_pd (r, p));
    p = _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (r, p));
    p = _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (r, p));
    // 2^n from its exponent bits (n + 1023 lies in 923 .. 1123).
    const __m128i biased = _mm_unpacklo_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (1023)), _mm_setzero_si128());
    return _mm_mul_pd (p, _mm_castsi128_pd (_mm_slli_epi64 (biased, 52)));
}

// tan (x) of two angles 0 <= x < pi / 2 as the ratio of two sines (the cosine
// as the sine of the complement), in double precision to within about 1e-15
// (relative) for x up to 0.45 pi.
inline __m128d tanQuarterTurn2 (__m128d x) noexcept
{
    const __m128d complement = _mm_sub_pd (_mm_set1_pd (1.5707963267948966192), x);
    return _mm_div_pd (sinHalfTurn2 (x), sinHalfTurn2 (_mm_max_pd (complement, _mm_setzero_pd())));
}

// One-pole low-pass steps of up to four filters at once, with their states
// and feedback coefficients in lanes (ExtendedFxProcessor::onePoleStep per lane).
inline __m128 onePoleStep4 (__m128 x, __m128 g, __m128& state) noexcept
{
    const __m128 y = sanitize4 (_mm_add_ps (state, _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (1.0f), g), _mm_sub_ps (x, state))));
    state = y;
    return y;
}
} // namespace kvane::extendedlanes

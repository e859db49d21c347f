// The shaped engines' samples four at a time: each lane takes the double and
// float operations of WavetableOscillator's single-sample shaping in their
// order, the branches of that path becoming blends, so every lane's bits are
// the single-sample path's. Compiled for AVX2 without contraction (no fused
// multiply-adds, which would round differently); every helper here has
// internal linkage, so none of it can stand in for baseline code.

#include "engine/sources/ShapedLanes.h"

#include <immintrin.h>

#include "engine/sources/SinePairsAvx2.h"

namespace kvane::shapedlanes
{
namespace
{
enum Engine
{
    vintage = 1,
    hardDigital = 2,
    electric = 3
};

enum Shape
{
    saw = 0,
    pulse = 1,
    triangleShape = 2,
    sineShape = 3
};

inline __m256d dup (double v) noexcept { return _mm256_set1_pd (v); }
inline __m128 dup (float v) noexcept { return _mm_set1_ps (v); }

// The table sine of x >= 0 (x times 2,048 below 2^31): truncation is the
// floor there, and a 32-bit truncation the same as the scalar 64-bit one. Each
// lane's entry and slope come as one 8-byte pair; four plain loads of them
// cost this machine's processors less than a gather.
inline __m128 sineAt (const float* slopes, __m256d x) noexcept
{
    const __m256d p = _mm256_mul_pd (x, dup (2048.0));
    const __m128i whole = _mm256_cvttpd_epi32 (p);
    const __m128 f = _mm256_cvtpd_ps (_mm256_sub_pd (p, _mm256_cvtepi32_pd (whole)));
    const __m128i i = _mm_slli_epi32 (_mm_and_si128 (whole, _mm_set1_epi32 (2047)), 1);
    return oscmath::sinePairsAt (slopes, i, f);
}

// The step correction at phase 0 of a ramp stepping d: 2u - u^2 - 1 below d,
// u^2 + 2u + 1 above 1 - d, else 0.
inline __m256d polyBlep (__m256d x, __m256d d) noexcept
{
    const __m256d one = dup (1.0), two = dup (2.0);
    const __m256d u1 = _mm256_div_pd (x, d);
    const __m256d low = _mm256_sub_pd (_mm256_sub_pd (_mm256_mul_pd (two, u1), _mm256_mul_pd (u1, u1)), one);
    const __m256d u2 = _mm256_div_pd (_mm256_sub_pd (x, one), d);
    const __m256d high = _mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (u2, u2), _mm256_mul_pd (two, u2)), one);
    const __m256d isLow = _mm256_cmp_pd (x, d, _CMP_LT_OQ);
    const __m256d isHigh = _mm256_cmp_pd (x, _mm256_sub_pd (one, d), _CMP_GT_OQ);
    const __m256d r = _mm256_and_pd (high, isHigh);
    return _mm256_blendv_pd (r, low, isLow);
}

// x - floor(x) for x in [0, 2).
inline __m256d wrapBelowTwo (__m256d x) noexcept
{
    const __m256d over = _mm256_cmp_pd (x, dup (1.0), _CMP_GE_OQ);
    return _mm256_blendv_pd (x, _mm256_sub_pd (x, dup (1.0)), over);
}

// The lanes where the harmonic k of a ramp stepping d stays below 0.45 of the
// sample rate (k times d in double, as the single-sample test), as a mask of
// float lanes: one where the double mask is set.
inline __m128 below (__m256d d, double k) noexcept
{
    const __m256d m = _mm256_cmp_pd (k == 1.0 ? d : _mm256_mul_pd (dup (k), d), dup (0.45), _CMP_LT_OQ);
    return _mm_cmpneq_ps (_mm256_cvtpd_ps (_mm256_and_pd (m, dup (1.0))), _mm_setzero_ps());
}

// sum + term where keep, else sum untouched (adding a 0 would turn a -0 sum
// into +0).
inline __m128 addWhere (__m128 sum, __m128 term, __m128 keep) noexcept
{
    return _mm_blendv_ps (sum, _mm_add_ps (sum, term), keep);
}

inline __m128 triangleSeries (const float* table, __m256d p, __m256d d) noexcept
{
    __m128 sum = _mm_setzero_ps();
    sum = addWhere (sum, sineAt (table, _mm256_add_pd (p, dup (0.25))), below (d, 1.0));
    sum = addWhere (sum, _mm_mul_ps (sineAt (table, _mm256_add_pd (_mm256_mul_pd (dup (3.0), p), dup (0.25))), dup (1.0f / 9.0f)),
                    below (d, 3.0));
    sum = addWhere (sum, _mm_mul_ps (sineAt (table, _mm256_add_pd (_mm256_mul_pd (dup (5.0), p), dup (0.25))), dup (1.0f / 25.0f)),
                    below (d, 5.0));
    sum = addWhere (sum, _mm_mul_ps (sineAt (table, _mm256_add_pd (_mm256_mul_pd (dup (7.0), p), dup (0.25))), dup (1.0f / 49.0f)),
                    below (d, 7.0));
    return _mm_mul_ps (sum, dup (0.81056947f));
}

template <int shape>
inline __m128 basicShape (const float* table, __m256d p, __m256d d, __m128 t) noexcept
{
    if constexpr (shape == saw)
    {
        const __m256d x = wrapBelowTwo (p);
        return _mm256_cvtpd_ps (_mm256_sub_pd (_mm256_sub_pd (_mm256_mul_pd (dup (2.0), x), dup (1.0)), polyBlep (x, d)));
    }
    else if constexpr (shape == pulse)
    {
        const __m256d w = _mm256_add_pd (_mm256_mul_pd (dup (0.8), _mm256_cvtps_pd (t)), dup (0.1));
        const __m256d edge = _mm256_blendv_pd (dup (-1.0), dup (1.0), _mm256_cmp_pd (p, w, _CMP_LT_OQ));
        // p - w lies in (-1, 1): one up where it is negative is its wrap.
        const __m256d q = _mm256_sub_pd (p, w);
        const __m256d wrappedQ = _mm256_blendv_pd (q, _mm256_sub_pd (q, dup (-1.0)), _mm256_cmp_pd (q, _mm256_setzero_pd(), _CMP_LT_OQ));
        const __m256d v = _mm256_sub_pd (_mm256_sub_pd (_mm256_add_pd (edge, polyBlep (p, d)), polyBlep (wrappedQ, d)),
                                         _mm256_sub_pd (_mm256_mul_pd (dup (2.0), w), dup (1.0)));
        return _mm256_cvtpd_ps (v);
    }
    else if constexpr (shape == triangleShape)
        return triangleSeries (table, p, d);
    else
        return sineAt (table, p);
}

template <int engine, int shape>
inline __m128 shapeLanes (const float* table, __m256d p, __m256d d, __m128 t) noexcept
{
    if constexpr (engine == vintage)
    {
        __m128 tri = triangleSeries (table, p, d);
        if constexpr (shape != triangleShape)
            tri = _mm_andnot_ps (_mm_cmpeq_ps (t, _mm_setzero_ps()), tri); // no triangle where the character is 0
        __m128 h = tri;
        if constexpr (shape != triangleShape)
            h = basicShape<shape> (table, p, d, t);
        return _mm_add_ps (_mm_mul_ps (tri, _mm_mul_ps (dup (0.08f), t)), _mm_mul_ps (h, dup (0.92f)));
    }
    else if constexpr (engine == hardDigital)
    {
        const __m128 h = basicShape<shape> (table, p, d, t);
        const __m256d q = wrapBelowTwo (_mm256_add_pd (_mm256_add_pd (p, dup (0.18)), _mm256_mul_pd (dup (0.29), _mm256_cvtps_pd (t))));
        const __m128 s = _mm256_cvtpd_ps (_mm256_sub_pd (_mm256_sub_pd (_mm256_mul_pd (dup (2.0), q), dup (1.0)), polyBlep (q, d)));
        const __m128 k = _mm_mul_ps (dup (0.45f), t);
        return _mm_div_ps (_mm_add_ps (_mm_mul_ps (s, k), h), _mm_add_ps (k, dup (1.0f)));
    }
    else
    {
        const __m128 h = basicShape<shape> (table, p, d, t);
        const __m128 s1 = _mm_and_ps (sineAt (table, p), below (d, 1.0));
        const __m128 s3 = _mm_and_ps (sineAt (table, _mm256_add_pd (_mm256_mul_pd (dup (3.0), p), dup (0.11))),
                                      below (d, 3.0));
        const __m128 s7 = _mm_and_ps (sineAt (table, _mm256_add_pd (_mm256_mul_pd (dup (7.0), p), dup (0.23))),
                                      below (d, 7.0));
        const __m128 s2 = _mm_and_ps (sineAt (table, _mm256_mul_pd (dup (2.0), p)), below (d, 2.0));
        __m128 v = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (dup (0.3f), s3), _mm_mul_ps (dup (0.2f), s7)), t);
        v = _mm_add_ps (v, _mm_mul_ps (dup (0.3f), s1));
        v = _mm_add_ps (v, _mm_mul_ps (dup (0.55f), h));
        return _mm_add_ps (v, _mm_mul_ps (_mm_mul_ps (dup (0.15f), _mm_sub_ps (dup (1.0f), t)), s2));
    }
}

template <int engine, int shape>
void shapeAll (const ShapedSpan& span, int count, const float* table, float* out) noexcept
{
    for (int t = 0; t < count; t += 4)
    {
        const __m256d p = _mm256_load_pd (span.phase + t);
        const __m256d d = _mm256_load_pd (span.increment + t);
        const __m128 c = _mm_load_ps (span.character + t);
        _mm_storeu_ps (out + t, shapeLanes<engine, shape> (table, p, d, c));
    }
}

template <int engine>
void shapeEngine (int shape, const ShapedSpan& span, int count, const float* table, float* out) noexcept
{
    switch (shape)
    {
        case saw: shapeAll<engine, saw> (span, count, table, out); break;
        case pulse: shapeAll<engine, pulse> (span, count, table, out); break;
        case triangleShape: shapeAll<engine, triangleShape> (span, count, table, out); break;
        default: shapeAll<engine, sineShape> (span, count, table, out); break;
    }
}
} // namespace

void shapeSpanAvx2 (int engine, int shape, const ShapedSpan& span, int count, const float* table, float* out) noexcept
{
    switch (engine)
    {
        case vintage: shapeEngine<vintage> (shape, span, count, table, out); break;
        case hardDigital: shapeEngine<hardDigital> (shape, span, count, table, out); break;
        default: shapeEngine<electric> (shape, span, count, table, out); break;
    }
}

void driftIncrementsAvx2 (const double* phase1, const double* phase2, const float* drift, double increment, int count,
                          const float* table, double* out) noexcept
{
    constexpr double centsToLog = 0.00057762265; // ln 2 / 1200: drift is in cents
    const __m256d base = dup (increment);
    for (int t = 0; t < count; t += 4)
    {
        const __m128 s1 = sineAt (table, _mm256_loadu_pd (phase1 + t));
        const __m128 s2 = sineAt (table, _mm256_loadu_pd (phase2 + t));
        const __m128 amount = _mm_loadu_ps (drift + t);
        const __m128 wobble = _mm_add_ps (_mm_mul_ps (dup (0.35f), s2), _mm_mul_ps (dup (0.65f), s1));
        const __m256d scaled = _mm256_cvtps_pd (_mm_mul_ps (wobble, amount));
        const __m256d drifted = _mm256_mul_pd (base, _mm256_add_pd (dup (1.0), _mm256_mul_pd (scaled, dup (centsToLog))));
        const __m256d drifting = _mm256_cmp_pd (_mm256_cvtps_pd (amount), _mm256_setzero_pd(), _CMP_GT_OQ);
        __m256d d = _mm256_blendv_pd (base, drifted, drifting);
        d = _mm256_blendv_pd (d, dup (1.0e-10), _mm256_cmp_pd (d, dup (1.0e-10), _CMP_LT_OQ));
        d = _mm256_blendv_pd (d, dup (0.49), _mm256_cmp_pd (dup (0.49), d, _CMP_LT_OQ));
        _mm256_storeu_pd (out + t, d);
    }
}
} // namespace kvane::shapedlanes

// Fuzz's shaper, one sample's eight sub-samples to an AVX register.
//
// Built with -mavx2 for this file alone and called only on a processor that
// has AVX2. No FMA: each lane does what the SSE2 shaper (and its tanh lanes)
// does, in its order, so every value is that path's bit for bit. The file
// calls no inline function it shares with other files.

#include "effects/extended/FuzzShapeAvx2.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>

namespace kvane::fuzzavx2
{
namespace
{
inline __m256 set (float v) noexcept { return _mm256_set1_ps (v); }
inline __m256 abs8 (__m256 x) noexcept { return _mm256_andnot_ps (set (-0.0f), x); }

// The extended kinds' e^x lanes for 0 <= x <= 80, step for step.
inline __m256 expPositive8 (__m256 x) noexcept
{
    x = _mm256_min_ps (x, set (80.0f));
    const __m256i n = _mm256_cvtps_epi32 (_mm256_mul_ps (x, set (1.44269504088896341f)));
    const __m256 whole = _mm256_cvtepi32_ps (n);
    x = _mm256_sub_ps (x, _mm256_mul_ps (whole, set (0.693359375f)));
    x = _mm256_sub_ps (x, _mm256_mul_ps (whole, set (-2.12194440e-4f)));
    const __m256 x2 = _mm256_mul_ps (x, x);
    const __m256 p01 = _mm256_add_ps (_mm256_mul_ps (set (1.9875691500e-4f), x), set (1.3981999507e-3f));
    const __m256 p23 = _mm256_add_ps (_mm256_mul_ps (set (8.3334519073e-3f), x), set (4.1665795894e-2f));
    const __m256 p45 = _mm256_add_ps (_mm256_mul_ps (set (1.6666665459e-1f), x), set (5.0000001201e-1f));
    __m256 y = _mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (p01, x2), p23), x2), p45);
    y = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (y, x2), x), set (1.0f));
    return _mm256_mul_ps (y, _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (n, _mm256_set1_epi32 (127)), 23)));
}

// The extended kinds' tanh lanes, step for step.
inline __m256 tanh8 (__m256 x) noexcept
{
    const __m256 ax = abs8 (x);
    const __m256 x2 = _mm256_mul_ps (x, x);
    __m256 p = _mm256_add_ps (set (2.0f / 15.0f),
                              _mm256_mul_ps (x2, _mm256_add_ps (set (-17.0f / 315.0f),
                                                                _mm256_mul_ps (x2, _mm256_add_ps (set (62.0f / 2835.0f),
                                                                                                  _mm256_mul_ps (x2, set (-1382.0f / 155925.0f)))))));
    p = _mm256_mul_ps (x, _mm256_add_ps (set (1.0f), _mm256_mul_ps (x2, _mm256_add_ps (set (-1.0f / 3.0f), _mm256_mul_ps (x2, p)))));
    const __m256 e = expPositive8 (_mm256_add_ps (ax, ax));
    const __m256 t = _mm256_sub_ps (set (1.0f), _mm256_div_ps (set (2.0f), _mm256_add_ps (e, set (1.0f))));
    const __m256 signedT = _mm256_or_ps (t, _mm256_and_ps (x, set (-0.0f)));
    const __m256 small = _mm256_cmp_ps (ax, set (0.3f), _CMP_LT_OQ);
    return _mm256_or_ps (_mm256_and_ps (small, p), _mm256_andnot_ps (small, signedT));
}

template <int mode>
void run (const ShapeJob& job, float (*shaped)[8]) noexcept
{
    const __m256 f = _mm256_setr_ps (0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1.0f, 1.0f);
    // (low left, low right) and (high left, high right) repeated four times.
    const __m256i lows = _mm256_setr_epi32 (0, 1, 0, 1, 0, 1, 0, 1), highs = _mm256_setr_epi32 (2, 3, 2, 3, 2, 3, 2, 3);
    const __m256 bias = set (job.bias);
    __m256 previous = _mm256_castps128_ps256 (_mm_loadu_ps (job.previous));
    for (int k = 0; k < job.count; ++k)
    {
        const __m256 band = _mm256_castps128_ps256 (_mm_loadu_ps (job.bands[k]));
        const __m256 loPrev = _mm256_permutevar8x32_ps (previous, lows), hiPrev = _mm256_permutevar8x32_ps (previous, highs);
        const __m256 loStep = _mm256_sub_ps (_mm256_permutevar8x32_ps (band, lows), loPrev);
        const __m256 hiStep = _mm256_sub_ps (_mm256_permutevar8x32_ps (band, highs), hiPrev);
        const __m256 lo = _mm256_add_ps (loPrev, _mm256_mul_ps (f, loStep)), hi = _mm256_add_ps (hiPrev, _mm256_mul_ps (f, hiStep));
        const __m256 o = _mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (lo, hi), set (job.drives[k])), bias);
        __m256 y;
        if constexpr (mode == 0)
        {
            const __m256 t = tanh8 (_mm256_mul_ps (set (2.0f), o));
            const __m256 level = _mm256_add_ps (_mm256_mul_ps (set (0.35f), abs8 (t)), set (0.65f));
            y = _mm256_mul_ps (level, _mm256_div_ps (_mm256_mul_ps (set (2.0f), t), _mm256_add_ps (set (1.0f), _mm256_mul_ps (t, t))));
        }
        else if constexpr (mode == 1)
        {
            y = _mm256_min_ps (_mm256_max_ps (o, set (-1.0f)), set (1.0f));
        }
        else
        {
            y = _mm256_sub_ps (_mm256_mul_ps (set (2.0f), abs8 (o)), set (1.0f));
        }
        _mm256_storeu_ps (shaped[k], y);
        previous = band;
    }
}
} // namespace

void shape (const ShapeJob& job, float (*shaped)[8]) noexcept
{
    switch (job.mode)
    {
        case 0: run<0> (job, shaped); break;
        case 1: run<1> (job, shaped); break;
        default: run<2> (job, shaped); break;
    }
}
} // namespace kvane::fuzzavx2
#endif

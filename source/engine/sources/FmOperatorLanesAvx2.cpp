// The FM operators' runs four samples at a time: the table sine of any phase
// as oscmath::sine reads it (the nearest integer by adding and removing
// 1.5 x 2^52, one down where it lies above), lane by lane in its operations
// and order. Compiled for AVX2 without contraction; every helper here has
// internal linkage, so none of it can stand in for baseline code.

#include "engine/sources/FmOperatorLanes.h"

#include <immintrin.h>

#include "engine/sources/SinePairsAvx2.h"

namespace kvane::fmlanes
{
namespace
{
inline __m256d dup (double v) noexcept { return _mm256_set1_pd (v); }

inline __m128 sineAt (const float* slopes, __m256d x) noexcept
{
    const __m256d shift = dup (6755399441055744.0); // 1.5 x 2^52
    const __m256d p = _mm256_mul_pd (x, dup (2048.0));
    const __m256d shifted = _mm256_add_pd (p, shift);
    const __m256d nearest = _mm256_sub_pd (shifted, shift);
    const __m256d above = _mm256_cmp_pd (nearest, p, _CMP_GT_OQ);
    const __m256d floorOfP = _mm256_sub_pd (nearest, _mm256_and_pd (above, dup (1.0)));
    // The integer's low bits less one where above (adding the all-ones mask),
    // each lane's low half gathered into the four indices.
    const __m256i index64 = _mm256_and_si256 (_mm256_add_epi64 (_mm256_castpd_si256 (shifted), _mm256_castpd_si256 (above)),
                                              _mm256_set1_epi64x (2047));
    const __m128i index = _mm256_castsi256_si128 (_mm256_permutevar8x32_epi32 (index64, _mm256_setr_epi32 (0, 2, 4, 6, 0, 2, 4, 6)));
    const __m128i i = _mm_slli_epi32 (index, 1);
    const __m128 f = _mm256_cvtpd_ps (_mm256_sub_pd (p, floorOfP));
    return oscmath::sinePairsAt (slopes, i, f);
}

inline __m128 fourSamples (const double* base, const float* input, __m128 amount, const float* scale, const float* slopes) noexcept
{
    const __m256d phase = _mm256_add_pd (_mm256_loadu_pd (base), _mm256_cvtps_pd (_mm_mul_ps (_mm_loadu_ps (input), amount)));
    return _mm_mul_ps (sineAt (slopes, phase), _mm_loadu_ps (scale));
}
} // namespace

void operatorRunAvx2 (const double* base, const float* input, float amount, const float* scale, float* out, int count,
                      const float* slopes) noexcept
{
    const __m128 k = _mm_set1_ps (amount);
    int t = 0;
    for (; t + 4 <= count; t += 4)
        _mm_storeu_ps (out + t, fourSamples (base + t, input + t, k, scale + t, slopes));
    if (t < count)
    {
        // The last one to three samples through a register's worth of copies.
        double b[4] { 0.0, 0.0, 0.0, 0.0 };
        float in[4] { 0.0f, 0.0f, 0.0f, 0.0f }, s[4] { 0.0f, 0.0f, 0.0f, 0.0f }, o[4];
        for (int u = 0; t + u < count; ++u)
        {
            b[u] = base[t + u];
            in[u] = input[t + u];
            s[u] = scale[t + u];
        }
        _mm_storeu_ps (o, fourSamples (b, in, k, s, slopes));
        for (int u = 0; t + u < count; ++u)
            out[t + u] = o[u];
    }
}
} // namespace kvane::fmlanes

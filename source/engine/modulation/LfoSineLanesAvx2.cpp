// Built for AVX2 alone (cmake/Layers.cmake), without fused multiply-adds.

#include "engine/modulation/LfoSineLanes.h"

#include <immintrin.h>

namespace kvane::lfosine
{
namespace
{
// c0 - t2 c1
__m256d term (__m256d t2, double c0, double c1) noexcept
{
    return _mm256_sub_pd (_mm256_set1_pd (c0), _mm256_mul_pd (t2, _mm256_set1_pd (c1)));
}

// (a + t4 b) + t8 ((c + t4 d) + t8 e), oscmath::sinTwoPi's order of operations.
__m256d estrin (__m256d t4, __m256d t8, __m256d a, __m256d b, __m256d c, __m256d d, double e) noexcept
{
    const __m256d high = _mm256_add_pd (_mm256_add_pd (c, _mm256_mul_pd (t4, d)), _mm256_mul_pd (t8, _mm256_set1_pd (e)));
    return _mm256_add_pd (_mm256_add_pd (a, _mm256_mul_pd (t4, b)), _mm256_mul_pd (t8, high));
}
} // namespace

void runAvx2 (const double* phases, float* values, int count) noexcept
{
    for (int j = 0; j + 4 <= count; j += 4)
    {
        const __m256d x = _mm256_loadu_pd (phases + j);
        const __m128i quarter = _mm256_cvttpd_epi32 (_mm256_add_pd (_mm256_mul_pd (x, _mm256_set1_pd (4.0)), _mm256_set1_pd (0.5)));
        const __m256d r = _mm256_sub_pd (x, _mm256_mul_pd (_mm256_cvtepi32_pd (quarter), _mm256_set1_pd (0.25)));
        const __m256d t = _mm256_mul_pd (r, _mm256_set1_pd (6.283185307179586476925286766559));
        const __m256d t2 = _mm256_mul_pd (t, t);
        const __m256d t4 = _mm256_mul_pd (t2, t2);
        const __m256d t8 = _mm256_mul_pd (t4, t4);

        // Both quarters' series; each lane keeps the one its quarter takes.
        const __m256d sine = _mm256_mul_pd (
            t, estrin (t4, t8, term (t2, 1.0, 1.0 / 6.0), term (t2, 1.0 / 120.0, 1.0 / 5040.0),
                       term (t2, 1.0 / 362880.0, 1.0 / 39916800.0), term (t2, 1.0 / 6227020800.0, 1.0 / 1307674368000.0),
                       1.0 / 355687428096000.0));
        const __m256d cosine =
            estrin (t4, t8, term (t2, 1.0, 0.5), term (t2, 1.0 / 24.0, 1.0 / 720.0), term (t2, 1.0 / 40320.0, 1.0 / 3628800.0),
                    term (t2, 1.0 / 479001600.0, 1.0 / 87178291200.0), 1.0 / 20922789888000.0);
        const __m256i odd =
            _mm256_cvtepi32_epi64 (_mm_cmpeq_epi32 (_mm_and_si128 (quarter, _mm_set1_epi32 (1)), _mm_set1_epi32 (1)));
        const __m256d chosen = _mm256_blendv_pd (sine, cosine, _mm256_castsi256_pd (odd));
        // The second half cycle negates: its quarters' bit 1 moved to the sign.
        const __m256i sign = _mm256_slli_epi64 (_mm256_cvtepi32_epi64 (_mm_and_si128 (quarter, _mm_set1_epi32 (2))), 62);
        _mm_storeu_ps (values + j, _mm256_cvtpd_ps (_mm256_xor_pd (chosen, _mm256_castsi256_pd (sign))));
    }
}
} // namespace kvane::lfosine

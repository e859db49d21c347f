// FERRIX's modes, two modes of both channels to an AVX register.
//
// Built with -mavx2 for this file alone and called only on a processor that
// has AVX2. No FMA: each lane does what the per-mode loop of the SSE2 path
// does, in its order (the sums too, mode after mode), so every value is that
// path's bit for bit. The file calls no inline function it shares with other
// files.

#include "effects/FerrixModesAvx2.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>

namespace kvane::ferrixavx2
{
namespace
{
// The 64-bit flush rule on four lanes: zero, below the smallest normal float
// in magnitude, infinite or not a number gives 0.
inline __m256d flush (__m256d v) noexcept
{
    const __m256d magnitude = _mm256_andnot_pd (_mm256_set1_pd (-0.0), v);
    const __m256d normal = _mm256_and_pd (_mm256_cmp_pd (magnitude, _mm256_set1_pd (1.17549435e-38), _CMP_GE_OQ),
                                          _mm256_cmp_pd (magnitude, _mm256_set1_pd (1.7976931348623157e308), _CMP_LE_OQ));
    return _mm256_and_pd (v, normal);
}

// flushToZero on four float lanes: zero, subnormal, infinite and NaN give 0.
inline __m128 flush4 (__m128 x) noexcept
{
    const __m128i exponent = _mm_and_si128 (_mm_castps_si128 (x), _mm_set1_epi32 (0x7f800000));
    const __m128i zero = _mm_cmpeq_epi32 (exponent, _mm_setzero_si128());
    const __m128i full = _mm_cmpeq_epi32 (exponent, _mm_set1_epi32 (0x7f800000));
    return _mm_andnot_ps (_mm_castsi128_ps (_mm_or_si128 (zero, full)), x);
}

// Modes (2j, 2j + 1) as lanes (left, right) of each.
inline __m256d join (const double* lower, const double* upper) noexcept
{
    return _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (lower)), _mm_loadu_pd (upper), 1);
}

template <int registers>
void run (const ModesJob& job, double (*sums)[2][2]) noexcept
{
    __m256d cs[registers], sn[registers], d[registers], in[registers], re[registers], im[registers];
    for (int j = 0; j < registers; ++j)
    {
        const double* a = job.coefficients[2 * j];
        const double* b = job.coefficients[2 * j + 1];
        cs[j] = join (a, b);
        sn[j] = join (a + 2, b + 2);
        d[j] = join (a + 4, b + 4);
        in[j] = join (a + 6, b + 6);
        re[j] = join (job.states[2 * j], job.states[2 * j + 1]);
        im[j] = join (job.states[2 * j] + 2, job.states[2 * j + 1] + 2);
    }
    // The smoothing runs in the same loop: its chain of steps and the modes'
    // wait on each other only through this sample's input.
    __m128 smooth = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (job.smooth));
    const __m128 smoothCoef = _mm_set1_ps (job.smoothCoef);
    for (int k = 0; k < job.count; ++k)
    {
        const __m128 feed = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (job.feed[k]));
        smooth = flush4 (_mm_add_ps (smooth, _mm_mul_ps (_mm_sub_ps (feed, smooth), smoothCoef)));
        _mm_storel_pi (reinterpret_cast<__m64*> (job.smooths[k]), smooth);
        const __m128d g2 = _mm_cvtps_pd (_mm_min_ps (_mm_max_ps (smooth, _mm_set1_ps (-8.0f)), _mm_set1_ps (8.0f)));
        const __m256d g = _mm256_insertf128_pd (_mm256_castpd128_pd256 (g2), g2, 1);
        __m128d sum = _mm_setzero_pd(), sum4 = sum;
        for (int j = 0; j < registers; ++j)
        {
            const __m256d nextRe = flush (_mm256_add_pd (_mm256_mul_pd (_mm256_sub_pd (_mm256_mul_pd (re[j], cs[j]), _mm256_mul_pd (im[j], sn[j])), d[j]),
                                                         _mm256_mul_pd (in[j], g)));
            const __m256d nextIm = flush (_mm256_mul_pd (_mm256_add_pd (_mm256_mul_pd (im[j], cs[j]), _mm256_mul_pd (re[j], sn[j])), d[j]));
            re[j] = nextRe;
            im[j] = nextIm;
            sum = _mm_add_pd (_mm_add_pd (sum, _mm256_castpd256_pd128 (nextIm)), _mm256_extractf128_pd (nextIm, 1));
            if (j == 1)
                sum4 = sum;
        }
        _mm_storeu_pd (sums[k][0], registers == 2 ? sum : sum4);
        _mm_storeu_pd (sums[k][1], sum);
    }
    _mm_storel_pi (reinterpret_cast<__m64*> (job.smooth), smooth);
    for (int j = 0; j < registers; ++j)
    {
        _mm_storeu_pd (job.states[2 * j], _mm256_castpd256_pd128 (re[j]));
        _mm_storeu_pd (job.states[2 * j + 1], _mm256_extractf128_pd (re[j], 1));
        _mm_storeu_pd (job.states[2 * j] + 2, _mm256_castpd256_pd128 (im[j]));
        _mm_storeu_pd (job.states[2 * j + 1] + 2, _mm256_extractf128_pd (im[j], 1));
    }
}
} // namespace

void runModes (const ModesJob& job, double (*sums)[2][2]) noexcept
{
    if (job.modes > 4)
        run<4> (job, sums);
    else
        run<2> (job, sums);
}
} // namespace kvane::ferrixavx2
#endif

/*
 * Runs one stage of an in-place radix-2 transform on split real and imaginary arrays, combining
 * the halves of each live span through twiddle factors.
 */
#include "engine/sources/WavetableBankLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>

namespace kvane::banklanes
{
void stageAvx2 (double* re, double* im, int half, const double* wRe, const double* wIm, bool realOnly,
               const unsigned char* live) noexcept
{
    constexpr int n = 2048;
    for (int start = 0; start < n; start += 2 * half)
    {
        // One flag covers a whole span of 2 x half points: at half 4, start 16 checks live[2].
        if (live[start / (2 * half)] == 0)
            continue;

        double* aRe = re + start;
        double* aIm = im + start;
        double* bRe = aRe + half;
        double* bIm = aIm + half;

        // half must be a multiple of 4, as no scalar tail handles a remainder.
        for (int k = 0; k < half; k += 4)
        {
            // A stage's twiddles start at index half: half 4 reads entries 4 to 7.
            const __m256d wr = _mm256_loadu_pd (wRe + half + k);
            const __m256d wi = _mm256_loadu_pd (wIm + half + k);
            const __m256d br = _mm256_loadu_pd (bRe + k);
            const __m256d bi = _mm256_loadu_pd (bIm + k);
            const __m256d tr = _mm256_sub_pd (_mm256_mul_pd (br, wr), _mm256_mul_pd (bi, wi));
            const __m256d ar = _mm256_loadu_pd (aRe + k);
            _mm256_storeu_pd (aRe + k, _mm256_add_pd (ar, tr));
            _mm256_storeu_pd (bRe + k, _mm256_sub_pd (ar, tr));

            if (! realOnly)
            {
                // Needs the br loaded before bRe was overwritten above.
                const __m256d ti = _mm256_add_pd (_mm256_mul_pd (br, wi), _mm256_mul_pd (bi, wr));
                const __m256d ai = _mm256_loadu_pd (aIm + k);
                _mm256_storeu_pd (aIm + k, _mm256_add_pd (ai, ti));
                _mm256_storeu_pd (bIm + k, _mm256_sub_pd (ai, ti));
            }
        }
    }
}
} // namespace kvane::banklanes
#endif

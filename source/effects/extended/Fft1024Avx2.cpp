// The FFT's passes of span 8 and more with four butterflies per AVX register.
//
// Built with -mavx2 for this file alone and called only on a processor that has
// AVX2. No FMA: every lane does the baseline butterfly's multiplies and adds in
// its order, so the result is bit for bit that of fft1024's SSE2 path. The file
// calls no inline function it shares with other files.

#include "effects/extended/Fft1024.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>

namespace kvane::fftlanes
{
namespace
{
// w x b for four complex pairs: (wr br - wi bi, wr bi + wi br).
inline __m256 multiply4 (__m256 w, __m256 b) noexcept
{
    const __m256 wr = _mm256_moveldup_ps (w);
    const __m256 wi = _mm256_movehdup_ps (w);
    const __m256 swapped = _mm256_permute_ps (b, _MM_SHUFFLE (2, 3, 0, 1));
    const __m256 signs = _mm256_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f);
    return _mm256_add_ps (_mm256_mul_ps (wr, b), _mm256_xor_ps (_mm256_mul_ps (wi, swapped), signs));
}
} // namespace

void passesFromSpan8Avx2 (float* f, const std::complex<float>* twiddles) noexcept
{
    for (int span = 8; span <= 1024; span <<= 1)
    {
        const int half = span >> 1;
        const auto* w = reinterpret_cast<const float*> (twiddles + (half - 1));
        for (int start = 0; start < 1024; start += span)
        {
            float* a = f + 2 * start;
            float* b = a + 2 * half;
            for (int k = 0; k < 2 * half; k += 8)
            {
                const __m256 x = _mm256_loadu_ps (a + k);
                const __m256 t = multiply4 (_mm256_loadu_ps (w + k), _mm256_loadu_ps (b + k));
                _mm256_storeu_ps (b + k, _mm256_sub_ps (x, t));
                _mm256_storeu_ps (a + k, _mm256_add_ps (x, t));
            }
        }
    }
    _mm256_zeroupper();
}
} // namespace kvane::fftlanes
#endif

#include "effects/extended/Fft1024.h"

#include "dsp/CpuFeatures.h"

#include <array>
#include <cmath>
#include <utility>

#include <emmintrin.h>

namespace kvane
{
namespace
{
constexpr int fftSize = 1024;

void bitReverse (std::complex<float>* data) noexcept
{
    for (int i = 1, j = 0; i < fftSize; ++i)
    {
        int bit = fftSize >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }
}

// The step exp(sign 2 pi i / span) of one pass, rounded to floats.
std::complex<float> passStep (int span, bool inverse) noexcept
{
    const double angle = 2.0 * 3.14159265358979323846 / span;
    const float sign = inverse ? 1.0f : -1.0f;
    return { (float) std::cos (angle), sign * (float) std::sin (angle) };
}

inline std::complex<float> multiply (std::complex<float> a, std::complex<float> b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

// Twiddles of every pass, produced by the same recurrence the reference runs:
// pass with half-span h starts at offset h - 1 (1023 values per direction).
struct TwiddleTables
{
    std::array<std::array<std::complex<float>, fftSize - 1>, 2> values;
    std::array<std::pair<short, short>, 496> swaps;
    int swapCount = 0;

    TwiddleTables() noexcept
    {
        for (int direction = 0; direction < 2; ++direction)
            for (int span = 2; span <= fftSize; span <<= 1)
            {
                const auto step = passStep (span, direction == 1);
                std::complex<float> w (1.0f, 0.0f);
                for (int k = 0; k < span / 2; ++k)
                {
                    values[(std::size_t) direction][(std::size_t) (span / 2 - 1 + k)] = w;
                    w = multiply (w, step);
                }
            }

        for (int i = 1, j = 0; i < fftSize; ++i)
        {
            int bit = fftSize >> 1;
            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                swaps[(std::size_t) swapCount++] = { (short) i, (short) j };
        }
    }
};

const TwiddleTables& tables() noexcept
{
    static const TwiddleTables t;
    return t;
}

inline void butterfly (std::complex<float>& a, std::complex<float>& b, std::complex<float> w) noexcept
{
    const auto t = multiply (w, b);
    b = a - t;
    a += t;
}
} // namespace

namespace fftlanes
{
#if defined(__x86_64__) || defined(_M_X64)
void passesFromSpan8Avx2 (float* f, const std::complex<float>* twiddles) noexcept; // Fft1024Avx2.cpp
#else
inline void passesFromSpan8Avx2 (float*, const std::complex<float>*) noexcept {}
#endif
} // namespace fftlanes

namespace
{
using kvane::dsp::cpuHasAvx2;

// Worked out when the program loads, so the audio thread never runs a static's first initialisation.
const bool hasAvx2 = cpuHasAvx2();
bool avx2Enabled = hasAvx2;

bool useAvx2() noexcept
{
    return avx2Enabled;
}
} // namespace

// The butterflies two at a time in SSE lanes, each lane doing exactly the
// scalar butterfly's operations (a + (-b) is a - b in IEEE arithmetic), so the
// result is bit for bit that of the plain loop.
namespace
{
// w x b for two complex pairs (re, im, re, im).
inline __m128 multiply2 (__m128 w, __m128 b) noexcept
{
    const __m128 wr = _mm_shuffle_ps (w, w, _MM_SHUFFLE (2, 2, 0, 0));
    const __m128 wi = _mm_shuffle_ps (w, w, _MM_SHUFFLE (3, 3, 1, 1));
    const __m128 swapped = _mm_shuffle_ps (b, b, _MM_SHUFFLE (2, 3, 0, 1)); // (bi, br, ...)
    const __m128 cross = _mm_xor_ps (_mm_mul_ps (wi, swapped), _mm_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f));
    return _mm_add_ps (_mm_mul_ps (wr, b), cross); // (wr br - wi bi, wr bi + wi br)
}
} // namespace

void fft1024 (std::complex<float>* data, bool inverse) noexcept
{
    const auto& t = tables();
    for (int s = 0; s < t.swapCount; ++s)
        std::swap (data[t.swaps[(std::size_t) s].first], data[t.swaps[(std::size_t) s].second]);

    const auto& twiddles = t.values[inverse ? 1u : 0u];
    auto* f = reinterpret_cast<float*> (data);

    // Span 2: pairs (a, b) side by side; two butterflies per step.
    {
        const __m128 w = _mm_castpd_ps (_mm_load1_pd (reinterpret_cast<const double*> (twiddles.data())));
        for (int i = 0; i < fftSize; i += 4)
        {
            const __m128 x = _mm_loadu_ps (f + 2 * i);       // a0 b0
            const __m128 y = _mm_loadu_ps (f + 2 * i + 4);   // a1 b1
            const __m128 a = _mm_movelh_ps (x, y);           // a0 a1
            const __m128 b = _mm_movehl_ps (y, x);           // b0 b1
            const __m128 tw = multiply2 (w, b);
            const __m128 sum = _mm_add_ps (a, tw), difference = _mm_sub_ps (a, tw);
            _mm_storeu_ps (f + 2 * i, _mm_movelh_ps (sum, difference));
            _mm_storeu_ps (f + 2 * i + 4, _mm_movehl_ps (difference, sum));
        }
    }

    const int lastSseSpan = useAvx2() ? 4 : fftSize;
    for (int span = 4; span <= lastSseSpan; span <<= 1)
    {
        const int half = span >> 1;
        const auto* w = reinterpret_cast<const float*> (twiddles.data() + (half - 1));
        for (int start = 0; start < fftSize; start += span)
        {
            float* a = f + 2 * start;
            float* b = a + 2 * half;
            for (int k = 0; k < 2 * half; k += 4)
            {
                const __m128 x = _mm_loadu_ps (a + k);
                const __m128 tw = multiply2 (_mm_loadu_ps (w + k), _mm_loadu_ps (b + k));
                _mm_storeu_ps (b + k, _mm_sub_ps (x, tw));
                _mm_storeu_ps (a + k, _mm_add_ps (x, tw));
            }
        }
    }

    if (lastSseSpan < fftSize)
        fftlanes::passesFromSpan8Avx2 (f, twiddles.data());

    if (inverse)
    {
        const __m128 scale = _mm_set1_ps (1.0f / 1024.0f); // a power of two: the same as dividing
        for (int i = 0; i < 2 * fftSize; i += 4)
            _mm_storeu_ps (f + i, _mm_mul_ps (_mm_loadu_ps (f + i), scale));
    }
}

bool extendedFxAvx2Enabled() noexcept
{
    return useAvx2();
}

void allowExtendedFxAvx2 (bool allowed) noexcept
{
    avx2Enabled = allowed && hasAvx2;
}

void fft1024Reference (std::complex<float>* data, bool inverse) noexcept
{
    bitReverse (data);

    for (int span = 2; span <= fftSize; span <<= 1)
    {
        const auto step = passStep (span, inverse);
        const int half = span >> 1;
        for (int start = 0; start < fftSize; start += span)
        {
            std::complex<float> w (1.0f, 0.0f);
            for (int k = 0; k < half; ++k)
            {
                butterfly (data[start + k], data[start + k + half], w);
                w = multiply (w, step);
            }
        }
    }

    if (inverse)
        for (int i = 0; i < fftSize; ++i)
            data[i] /= 1024.0f;
}
} // namespace kvane

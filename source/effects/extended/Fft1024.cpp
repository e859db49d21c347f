#include "effects/extended/Fft1024.h"

#include <cmath>
#include <utility>

namespace kvane
{
void fft1024 (std::complex<float>* data, bool inverse) noexcept
{
    constexpr int n = 1024;

    // Bit-reversal permutation.
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }

    const float sign = inverse ? 1.0f : -1.0f;
    for (int span = 2; span <= n; span <<= 1)
    {
        const double angle = 2.0 * 3.14159265358979323846 / span;
        const std::complex<float> step ((float) std::cos (angle), sign * (float) std::sin (angle));
        const int half = span >> 1;

        for (int start = 0; start < n; start += span)
        {
            std::complex<float> w (1.0f, 0.0f);
            for (int k = 0; k < half; ++k)
            {
                auto& a = data[start + k];
                auto& b = data[start + k + half];
                const std::complex<float> t (w.real() * b.real() - w.imag() * b.imag(),
                                             w.real() * b.imag() + w.imag() * b.real());
                b = a - t;
                a += t;
                w = std::complex<float> (w.real() * step.real() - w.imag() * step.imag(),
                                         w.real() * step.imag() + w.imag() * step.real());
            }
        }
    }

    if (inverse)
        for (int i = 0; i < n; ++i)
            data[i] *= 1.0f / 1024.0f;
}
} // namespace kvane

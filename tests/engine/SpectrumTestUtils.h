#pragma once

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace kvane::test
{
// Power per bin (0 .. N/2) of a real signal whose length is a power of two,
// by a plain radix-2 transform. Enough for the spectral checks of the tests,
// independent of the code under test.
inline std::vector<double> powerSpectrum (const std::vector<float>& signal)
{
    const size_t n = signal.size();
    std::vector<std::complex<double>> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = signal[i];

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }

    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * M_PI / static_cast<double> (len);
        for (size_t start = 0; start < n; start += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                const std::complex<double> w (std::cos (angle * k), std::sin (angle * k));
                const auto a = x[start + k];
                const auto b = x[start + k + len / 2] * w;
                x[start + k] = a + b;
                x[start + k + len / 2] = a - b;
            }
    }

    std::vector<double> power (n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
        power[k] = std::norm (x[k]);
    return power;
}
} // namespace kvane::test

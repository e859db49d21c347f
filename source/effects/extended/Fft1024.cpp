#include "effects/extended/Fft1024.h"

#include <array>
#include <cmath>
#include <utility>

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

void fft1024 (std::complex<float>* data, bool inverse) noexcept
{
    const auto& t = tables();
    for (int s = 0; s < t.swapCount; ++s)
        std::swap (data[t.swaps[(std::size_t) s].first], data[t.swaps[(std::size_t) s].second]);

    const auto& twiddles = t.values[inverse ? 1u : 0u];
    for (int span = 2; span <= fftSize; span <<= 1)
    {
        const int half = span >> 1;
        const auto* w = twiddles.data() + (half - 1);
        for (int start = 0; start < fftSize; start += span)
        {
            auto* a = data + start;
            auto* b = a + half;
            for (int k = 0; k < half; ++k)
                butterfly (a[k], b[k], w[k]);
        }
    }

    if (inverse)
        for (int i = 0; i < fftSize; ++i)
            data[i] *= 1.0f / 1024.0f; // a power of two: the same as dividing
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

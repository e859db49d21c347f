#include "engine/sources/WavetableBank.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace kvane
{
namespace
{
constexpr int N = WavetableBank::tableSize;
constexpr double twoPi = 6.283185307179586476925286766559;

using Complex = std::complex<double>;

// Twiddle factors e^(-2 pi i k / N) and the bit-reversal permutation of the
// 2,048-point transform, computed once. Direct cos/sin per entry rather than a
// recurrence keeps the rounding error of the tables at one ulp.
struct FftTables
{
    std::array<Complex, N / 2> twiddle;
    std::array<int, N> bitReversed;

    FftTables()
    {
        for (int k = 0; k < N / 2; ++k)
        {
            const double angle = twoPi * k / N;
            twiddle[(size_t) k] = Complex (std::cos (angle), -std::sin (angle));
        }

        int bits = 0;
        while ((1 << bits) < N)
            ++bits;

        for (int i = 0; i < N; ++i)
        {
            int r = 0;
            for (int b = 0; b < bits; ++b)
                r |= ((i >> b) & 1) << (bits - 1 - b);
            bitReversed[(size_t) i] = r;
        }
    }
};

const FftTables& fftTables()
{
    static const FftTables tables;
    return tables;
}

// In-place iterative radix-2 transform. Forward uses e^(-2 pi i jk / N) without
// scaling; inverse uses e^(+2 pi i jk / N) and divides by N.
void transform (Complex* data, bool inverse)
{
    const auto& t = fftTables();

    for (int i = 0; i < N; ++i)
    {
        const int j = t.bitReversed[(size_t) i];
        if (j > i)
            std::swap (data[i], data[j]);
    }

    for (int length = 2; length <= N; length <<= 1)
    {
        const int half = length / 2;
        const int stride = N / length;

        for (int start = 0; start < N; start += length)
        {
            for (int k = 0; k < half; ++k)
            {
                auto w = t.twiddle[(size_t) (k * stride)];
                if (inverse)
                    w = std::conj (w);

                const Complex a = data[start + k];
                const Complex b = data[start + k + half] * w;
                data[start + k] = a + b;
                data[start + k + half] = a - b;
            }
        }
    }

    if (inverse)
        for (int i = 0; i < N; ++i)
            data[i] /= static_cast<double> (N);
}

// Scales samples 0..2047 to a peak of 1 unless the level is (nearly) silent,
// then writes the guard sample so readers never need to wrap.
void normaliseAndGuard (float* level)
{
    float peak = 0.0f;
    for (int k = 0; k < N; ++k)
        peak = std::max (peak, std::abs (level[k]));

    if (peak > 1.0e-8f)
    {
        const float gain = 1.0f / peak;
        for (int k = 0; k < N; ++k)
            level[k] *= gain;
    }

    level[N] = level[0];
}

// One cycle of n source samples, read as a periodic signal, linearly resampled
// to 2,048 samples with its mean removed. Non-finite source samples count as 0
// so one bad value in a decoded file cannot turn the whole frame into NaN.
void resampleFrame (const std::vector<float>& source, std::array<float, N>& out)
{
    const size_t n = source.size();

    auto sampleAt = [&source] (size_t index)
    {
        const float v = source[index];
        return std::isfinite (v) ? v : 0.0f;
    };

    if (n == 0)
    {
        out.fill (0.0f);
        return;
    }

    if (n == 1)
    {
        out.fill (sampleAt (0));
        return;
    }

    for (int i = 0; i < N; ++i)
    {
        const double d = static_cast<double> (i) * static_cast<double> (n) / static_cast<double> (N);
        const double e = std::floor (d);
        const size_t j = static_cast<size_t> (e) % n;
        const float a = sampleAt (j);
        const float b = sampleAt ((j + 1) % n);
        out[(size_t) i] = a + static_cast<float> (d - e) * (b - a);
    }

    double sum = 0.0;
    for (float v : out)
        sum += v;

    const double mean = sum / static_cast<double> (N);
    for (auto& v : out)
        v = static_cast<float> (v - mean);
}
} // namespace

WavetableBank::WavetableBank()
    : name ("Factory Core")
{
    // Frames: 0 sine, 1 triangle, 2 saw, 3 square, each summed from its Fourier
    // series in double precision. sin(n 2 pi k / 2048) only depends on n k mod
    // 2048, so one double table serves every harmonic, and since each level
    // adds harmonics to the previous level's sum in the same order, the running
    // sum is carried from level to level instead of being started again.
    constexpr int numFactoryFrames = 4;
    tables.assign (static_cast<size_t> (numFactoryFrames * floatsPerFrame), 0.0f);

    std::vector<double> sine ((size_t) N);
    for (int m = 0; m < N; ++m)
        sine[(size_t) m] = std::sin (twoPi * m / N);

    auto coefficient = [] (int frame, int n) -> double
    {
        switch (frame)
        {
            case 0: return n == 1 ? 1.0 : 0.0;
            case 1:
                if ((n & 1) == 0)
                    return 0.0;
                return (((n - 1) / 2) & 1) != 0 ? -1.0 / (double (n) * n) : 1.0 / (double (n) * n);
            case 2: return 1.0 / n;
            default: return (n & 1) != 0 ? 1.0 / n : 0.0;
        }
    };

    std::vector<double> sum ((size_t) N);

    for (int frame = 0; frame < numFactoryFrames; ++frame)
    {
        std::fill (sum.begin(), sum.end(), 0.0);
        int harmonicsSummed = 0;

        for (int level = 0; level < numMipLevels; ++level)
        {
            const int budget = harmonicBudget[(size_t) level];

            for (int n = harmonicsSummed + 1; n <= budget; ++n)
            {
                const double c = coefficient (frame, n);
                if (c == 0.0)
                    continue;

                for (int k = 0; k < N; ++k)
                    sum[(size_t) k] += c * sine[(size_t) ((n * k) & (N - 1))];
            }
            harmonicsSummed = budget;

            auto* out = tables.data() + (static_cast<size_t> (frame) * numMipLevels + static_cast<size_t> (level)) * tableStride;
            for (int k = 0; k < N; ++k)
                out[k] = static_cast<float> (sum[(size_t) k]);

            normaliseAndGuard (out);
        }
    }
}

WavetableBank::WavetableBank (juce::String bankName)
    : name (std::move (bankName))
{
}

const WavetableBank& WavetableBank::getFactoryBank()
{
    static const WavetableBank factoryBank;
    return factoryBank;
}

std::shared_ptr<const WavetableBank> WavetableBank::createFromFrames (const Frames& frames, juce::String name)
{
    if (frames.empty())
        return {};

    std::shared_ptr<WavetableBank> bank (new WavetableBank (std::move (name)));
    bank->buildFromFrames (frames);

    if (bank->tables.empty())
        return {};

    return bank;
}

void WavetableBank::buildFromFrames (const Frames& frames)
{
    const int frameCount = static_cast<int> (std::min (frames.size(), static_cast<size_t> (maxFrames)));
    if (frameCount == 0)
        return;

    tables.assign (static_cast<size_t> (frameCount) * floatsPerFrame, 0.0f);

    std::array<float, N> resampled;
    std::vector<Complex> spectrum ((size_t) N);
    std::vector<Complex> work ((size_t) N);

    for (int frame = 0; frame < frameCount; ++frame)
    {
        resampleFrame (frames[(size_t) frame], resampled);

        float peak = 0.0f;
        for (float v : resampled)
            peak = std::max (peak, std::abs (v));

        if (peak > 1.0e-8f)
        {
            const float gain = 1.0f / peak;
            for (auto& v : resampled)
                v *= gain;
        }

        for (int k = 0; k < N; ++k)
            spectrum[(size_t) k] = Complex (resampled[(size_t) k], 0.0);

        transform (spectrum.data(), false);

        for (int level = 0; level < numMipLevels; ++level)
        {
            // Harmonic number of bin j is j up to Nyquist and N - j above it.
            // The Nyquist bin itself (1024) is never kept, nor is DC.
            const int keep = std::min (harmonicBudget[(size_t) level], N / 2 - 1);

            for (int j = 0; j < N; ++j)
            {
                const int harmonic = j <= N / 2 ? j : N - j;
                work[(size_t) j] = (harmonic == 0 || harmonic > keep) ? Complex() : spectrum[(size_t) j];
            }

            transform (work.data(), true);

            auto* out = tables.data() + (static_cast<size_t> (frame) * numMipLevels + static_cast<size_t> (level)) * tableStride;
            for (int k = 0; k < N; ++k)
                out[k] = static_cast<float> (work[(size_t) k].real());

            normaliseAndGuard (out);
        }
    }
}

int WavetableBank::getMipLevel (double frequencyHz, double sampleRate) noexcept
{
    if (! (frequencyHz > 0.0) || ! (sampleRate > 0.0))
        return 0;

    // Harmonics that fit below 0.48 x rate, as a 32-bit count of at least 1.
    const double ratio = 0.48 * sampleRate / frequencyHz;
    int budget = ratio < 2147483647.0 ? static_cast<int> (ratio) : 2147483647;
    budget = std::max (budget, 1);

    int level = 0;
    for (int l = 0; l < numMipLevels; ++l)
    {
        if (harmonicBudget[(size_t) l] > budget)
            break;
        level = l;
    }
    return level;
}
} // namespace kvane

#include "engine/sources/WavetableBank.h"

#include "dsp/CpuFeatures.h"
#include "engine/sources/WavetableBankLanes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__linux__)
 #include <sched.h>
#endif
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace kvane
{
namespace
{
constexpr int N = WavetableBank::tableSize;
constexpr double twoPi = 6.283185307179586476925286766559;

// A bank built from this many frames or more is split over threads, at most
// this many (the caller's included).
constexpr int framesPerThread = 32;
constexpr int maxBuildThreads = 4;

// The cores this process may run on (its affinity where the system tells).
int usableCores() noexcept
{
#if defined(__linux__)
    cpu_set_t cores;
    if (sched_getaffinity (0, sizeof (cores), &cores) == 0)
        return std::max (1, CPU_COUNT (&cores));
#endif
    return std::max (1, (int) std::thread::hardware_concurrency());
}

// The 2,048-point radix-2 transform the bank is built with, kept as separate
// real and imaginary arrays so each butterfly stage runs two lanes at a time.
// Every lane does exactly the scalar sequence (re = br wr - bi wi, im = br wi
// + bi wr, then a +/- that product) with no fused multiply-adds, so the tables
// come out bit for bit the same as a plain complex-number transform.
struct FftTables
{
    // Stage with half-length h uses entries [h, 2h): e^(-2 pi i k / 2h) for
    // k < h, read from the N-point table at k x N / 2h, so the butterflies of a
    // stage walk their twiddles contiguously. The inverse uses the conjugate.
    alignas (32) std::array<double, N> twiddleRe;
    alignas (32) std::array<double, N> forwardIm;
    alignas (32) std::array<double, N> inverseIm;
    std::array<int, N> bitReversed;

    FftTables()
    {
        // Direct cos/sin per entry rather than a recurrence keeps the rounding
        // error of the table at one ulp.
        std::array<double, N / 2> baseRe, baseIm;
        for (int k = 0; k < N / 2; ++k)
        {
            const double angle = twoPi * k / N;
            baseRe[(size_t) k] = std::cos (angle);
            baseIm[(size_t) k] = -std::sin (angle);
        }

        twiddleRe.fill (0.0);
        forwardIm.fill (0.0);
        inverseIm.fill (0.0);
        for (int half = 1; half < N; half <<= 1)
        {
            const int stride = N / (2 * half);
            for (int k = 0; k < half; ++k)
            {
                twiddleRe[(size_t) (half + k)] = baseRe[(size_t) (k * stride)];
                forwardIm[(size_t) (half + k)] = baseIm[(size_t) (k * stride)];
                inverseIm[(size_t) (half + k)] = -baseIm[(size_t) (k * stride)];
            }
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

// Built on first use (a bank is first built on the message thread), then only
// read.
const FftTables& fftTables()
{
    static const FftTables tables;
    return tables;
}

// The transform's working arrays: the data in bit-reversed order, and for one
// frame its spectrum permuted the same way, so every mip level's inverse input
// is a copy of the slots of the harmonics it keeps. The gaps keep the arrays
// from starting a multiple of 4 KiB apart: a load from one array right after a
// store to the same index of another would otherwise be taken for a
// dependency on it by the processor and wait.
struct alignas (32) TransformBuffers
{
    alignas (32) std::array<double, N> re;
    double gap1[20];
    alignas (32) std::array<double, N> im;
    double gap2[20];
    alignas (32) std::array<double, N> spectrumRe;
    double gap3[20];
    alignas (32) std::array<double, N> spectrumIm;
    std::array<unsigned char, N> live;
};

using kvane::dsp::cpuHasAvx2;

const bool hasAvx2 = cpuHasAvx2();
std::atomic<bool> avx2Enabled { hasAvx2 };

// One butterfly stage of half-length `half` over the whole array. With
// `realOnly` the imaginary results are not written (the last inverse stage,
// whose imaginary part nobody reads); the real results are the same.
// live[s] is 0 when span s (elements 2 x half x s onwards) holds only +0 in
// both parts: each of its butterflies then gives +0 (+0 plus or minus any
// zero is +0 when rounding to nearest), so the span is left as it is.
void stage (double* re, double* im, int half, const double* wRe, const double* wIm, bool realOnly,
            const unsigned char* live) noexcept
{
#if defined(__x86_64__) || defined(_M_X64)
    if (half >= 4 && avx2Enabled.load (std::memory_order_relaxed))
    {
        banklanes::stageAvx2 (re, im, half, wRe, wIm, realOnly, live);
        return;
    }
#endif

    for (int start = 0; start < N; start += 2 * half)
    {
        if (live[start / (2 * half)] == 0)
            continue;

        double* aRe = re + start;
        double* aIm = im + start;
        double* bRe = aRe + half;
        double* bIm = aIm + half;
        int k = 0;

#if defined(__SSE2__) || defined(_M_X64)
        for (; k + 2 <= half; k += 2)
        {
            const __m128d wr = _mm_load_pd (wRe + half + k);
            const __m128d wi = _mm_load_pd (wIm + half + k);
            const __m128d br = _mm_load_pd (bRe + k);
            const __m128d bi = _mm_load_pd (bIm + k);
            const __m128d tr = _mm_sub_pd (_mm_mul_pd (br, wr), _mm_mul_pd (bi, wi));
            const __m128d ar = _mm_load_pd (aRe + k);
            _mm_store_pd (aRe + k, _mm_add_pd (ar, tr));
            _mm_store_pd (bRe + k, _mm_sub_pd (ar, tr));

            if (! realOnly)
            {
                const __m128d ti = _mm_add_pd (_mm_mul_pd (br, wi), _mm_mul_pd (bi, wr));
                const __m128d ai = _mm_load_pd (aIm + k);
                _mm_store_pd (aIm + k, _mm_add_pd (ai, ti));
                _mm_store_pd (bIm + k, _mm_sub_pd (ai, ti));
            }
        }
#endif
        for (; k < half; ++k)
        {
            const double wr = wRe[half + k], wi = wIm[half + k];
            const double br = bRe[k], bi = bIm[k];
            const double tr = br * wr - bi * wi;
            const double ar = aRe[k];
            aRe[k] = ar + tr;
            bRe[k] = ar - tr;

            if (! realOnly)
            {
                const double ti = br * wi + bi * wr;
                const double ai = aIm[k];
                aIm[k] = ai + ti;
                bIm[k] = ai - ti;
            }
        }
    }
}

#if defined(__SSE2__) || defined(_M_X64)
// The stages of half-length 1 and 2 together, four elements at a time held in
// registers. For half-length 1 lane 0 is the pair at i and lane 1 the pair at
// i + 2 (every pair uses the same twiddle); unpacked back, the two vectors
// are the a and b of the half-length 2 butterflies. live[s] is for elements
// 4s .. 4s + 3.
void firstTwoStages (double* re, double* im, const double* wRe, const double* wIm, const unsigned char* live) noexcept
{
    const __m128d wr1 = _mm_set1_pd (wRe[1]);
    const __m128d wi1 = _mm_set1_pd (wIm[1]);
    const __m128d wr2 = _mm_load_pd (wRe + 2);
    const __m128d wi2 = _mm_load_pd (wIm + 2);

    for (int i = 0; i < N; i += 4)
    {
        if (live[i / 4] == 0)
            continue;

        const __m128d re01 = _mm_load_pd (re + i), re23 = _mm_load_pd (re + i + 2);
        const __m128d im01 = _mm_load_pd (im + i), im23 = _mm_load_pd (im + i + 2);
        const __m128d ar1 = _mm_unpacklo_pd (re01, re23), br1 = _mm_unpackhi_pd (re01, re23);
        const __m128d ai1 = _mm_unpacklo_pd (im01, im23), bi1 = _mm_unpackhi_pd (im01, im23);
        const __m128d tr1 = _mm_sub_pd (_mm_mul_pd (br1, wr1), _mm_mul_pd (bi1, wi1));
        const __m128d ti1 = _mm_add_pd (_mm_mul_pd (br1, wi1), _mm_mul_pd (bi1, wr1));
        const __m128d sumRe = _mm_add_pd (ar1, tr1), differenceRe = _mm_sub_pd (ar1, tr1);
        const __m128d sumIm = _mm_add_pd (ai1, ti1), differenceIm = _mm_sub_pd (ai1, ti1);

        const __m128d ar2 = _mm_unpacklo_pd (sumRe, differenceRe), br2 = _mm_unpackhi_pd (sumRe, differenceRe);
        const __m128d ai2 = _mm_unpacklo_pd (sumIm, differenceIm), bi2 = _mm_unpackhi_pd (sumIm, differenceIm);
        const __m128d tr2 = _mm_sub_pd (_mm_mul_pd (br2, wr2), _mm_mul_pd (bi2, wi2));
        const __m128d ti2 = _mm_add_pd (_mm_mul_pd (br2, wi2), _mm_mul_pd (bi2, wr2));
        _mm_store_pd (re + i, _mm_add_pd (ar2, tr2));
        _mm_store_pd (re + i + 2, _mm_sub_pd (ar2, tr2));
        _mm_store_pd (im + i, _mm_add_pd (ai2, ti2));
        _mm_store_pd (im + i + 2, _mm_sub_pd (ai2, ti2));
    }
}
#endif

// In-place butterflies over data already in bit-reversed order. Forward uses
// e^(-2 pi i jk / N) without scaling; inverse uses e^(+2 pi i jk / N), and the
// caller divides by N. With `realOnlyResult` only the real part of the result
// is valid. live[i] (N entries, overwritten) is 0 where element i is +0 in
// both parts; a span of a stage is live when either of its halves was.
void butterflies (double* re, double* im, bool inverse, bool realOnlyResult, unsigned char* live) noexcept
{
    const auto& t = fftTables();
    const double* wIm = inverse ? t.inverseIm.data() : t.forwardIm.data();

    int half = 1;
#if defined(__SSE2__) || defined(_M_X64)
    for (int s = 0; s < N / 4; ++s)
        live[s] = live[4 * s] | live[4 * s + 1] | live[4 * s + 2] | live[4 * s + 3];

    firstTwoStages (re, im, t.twiddleRe.data(), wIm, live);
    half = 4;
#endif

    for (; half < N; half <<= 1)
    {
        for (int s = 0; s < N / (2 * half); ++s)
            live[s] = live[2 * s] | live[2 * s + 1];

        stage (re, im, half, t.twiddleRe.data(), wIm, realOnlyResult && 2 * half == N, live);
    }
}

bool isPositiveZero (double v) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits == 0;
}

// The largest magnitude of N samples. Lanes keep their own maximum and are
// combined at the end: maxima are exact, so the order does not change the
// result, and a NaN is skipped as the one-at-a-time std::max loop skips it.
float peakOf (const float* samples) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 lanes[4] = { _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };
    for (int k = 0; k < N; k += 16)
        for (int l = 0; l < 4; ++l)
            lanes[l] = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (samples + k + 4 * l), magnitudeMask), lanes[l]);

    alignas (16) float partial[16];
    for (int l = 0; l < 4; ++l)
        _mm_store_ps (partial + 4 * l, lanes[l]);

    float peak = 0.0f;
    for (float v : partial)
        peak = std::max (peak, v);
    return peak;
#else
    float peak = 0.0f;
    for (int k = 0; k < N; ++k)
        peak = std::max (peak, std::abs (samples[k]));
    return peak;
#endif
}

// Scales samples 0..2047 to a peak of 1 unless the level is (nearly) silent,
// then writes the guard sample so readers never need to wrap.
void normaliseAndGuard (float* level)
{
    const float peak = peakOf (level);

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
        // i x n and its division by 2,048 are exact, so e < n and only the
        // last source sample wraps to the first.
        const size_t j = static_cast<size_t> (e);
        const float a = sampleAt (j);
        const float b = sampleAt (j + 1 == n ? 0 : j + 1);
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

    oneFrameAtBlendZero = samplesAllowOneFrameAtBlendZero (tables.data(), tables.size());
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
    bank->oneFrameAtBlendZero = samplesAllowOneFrameAtBlendZero (bank->tables.data(), bank->tables.size());

    return bank;
}

void WavetableBank::buildFromFrames (const Frames& frames)
{
    const int frameCount = static_cast<int> (std::min (frames.size(), static_cast<size_t> (maxFrames)));
    if (frameCount == 0)
        return;

    // Every sample of every level is written below (a level copied from the
    // one below included), so the tables start unset.
    tables.resize (static_cast<size_t> (frameCount) * floatsPerFrame);

    const auto& t = fftTables();
    // Each frame's levels depend on that frame alone: a range of frames is
    // built with buffers of its own, so ranges can run side by side.
    const auto buildFrames = [this, &frames, &t] (int firstFrame, int endFrame)
    {
        std::array<float, N> resampled;
        const auto buffers = std::make_unique<TransformBuffers>();
        auto& b = *buffers;

        for (int frame = firstFrame; frame < endFrame; ++frame)
        {
            resampleFrame (frames[(size_t) frame], resampled);

            const float peak = peakOf (resampled.data());

            if (peak > 1.0e-8f)
            {
                const float gain = 1.0f / peak;
                for (auto& v : resampled)
                    v *= gain;
            }

            for (int i = 0; i < N; ++i)
            {
                b.re[(size_t) i] = resampled[(size_t) t.bitReversed[(size_t) i]];
                b.im[(size_t) i] = 0.0;
            }

            b.live.fill (1);
            butterflies (b.re.data(), b.im.data(), false, false, b.live.data());

            for (int i = 0; i < N; ++i)
            {
                const int j = t.bitReversed[(size_t) i];
                b.spectrumRe[(size_t) i] = b.re[(size_t) j];
                b.spectrumIm[(size_t) i] = b.im[(size_t) j];
            }

            int previousKeep = 0;
            for (int level = 0; level < numMipLevels; ++level)
            {
                // The Nyquist bin itself (1024) is never kept, nor is DC.
                const int keep = std::min (harmonicBudget[(size_t) level], N / 2 - 1);
                auto* out = tables.data() + (static_cast<size_t> (frame) * numMipLevels + static_cast<size_t> (level)) * tableStride;

                // Harmonic h lives in bins h and N - h, found at their
                // bit-reversed slots. A level whose added harmonics are all exactly
                // +0 has the same inverse input as the level below, so the same
                // table: copy it.
                bool sameAsBelow = level > 0;
                for (int h = previousKeep + 1; h <= keep && sameAsBelow; ++h)
                    for (const int bin : { h, N - h })
                    {
                        const auto slot = (size_t) t.bitReversed[(size_t) bin];
                        sameAsBelow = sameAsBelow && isPositiveZero (b.spectrumRe[slot]) && isPositiveZero (b.spectrumIm[slot]);
                    }
                previousKeep = keep;

                if (sameAsBelow)
                {
                    std::memcpy (out, out - tableStride, sizeof (float) * (size_t) tableStride);
                    continue;
                }

                // DC, the Nyquist bin and every harmonic above the budget are +0.
                b.re.fill (0.0);
                b.im.fill (0.0);
                b.live.fill (0);
                for (int h = 1; h <= keep; ++h)
                    for (const int bin : { h, N - h })
                    {
                        const auto slot = (size_t) t.bitReversed[(size_t) bin];
                        b.re[slot] = b.spectrumRe[slot];
                        b.im[slot] = b.spectrumIm[slot];
                        b.live[slot] = 1;
                    }

                butterflies (b.re.data(), b.im.data(), true, true, b.live.data());

                // Multiplying by 2^-11 rounds exactly as dividing by N does.
                constexpr double inverseScale = 1.0 / static_cast<double> (N);
                for (int k = 0; k < N; ++k)
                    out[k] = static_cast<float> (b.re[(size_t) k] * inverseScale);

                normaliseAndGuard (out);
            }
        }
    };

    // A large table (a 256-frame one takes tens of milliseconds on one core)
    // is split over a few threads of its own, no more than there are cores;
    // each writes only its frames' tables, so the result is the same bytes in
    // any split. Small tables, or a system that refuses a thread, build on
    // the calling thread alone.
    const int ranges = std::clamp (std::min (frameCount / framesPerThread, usableCores()), 1, maxBuildThreads);
    std::vector<std::thread> helpers;
    for (int r = 1; r < ranges; ++r)
    {
        const int first = frameCount * r / ranges;
        const int end = frameCount * (r + 1) / ranges;
        try
        {
            helpers.emplace_back (buildFrames, first, end);
        }
        catch (const std::system_error&)
        {
            buildFrames (first, end);
        }
    }
    buildFrames (0, frameCount / ranges);
    for (auto& helper : helpers)
        helper.join();
}

bool WavetableBank::samplesAllowOneFrameAtBlendZero (const float* samples, std::size_t count) noexcept
{
    // One pass without early exits over the bits: +0, or a magnitude in
    // [2^-100, 2^100). Infinities, NaNs, -0 and anything near the subnormals
    // fail: with flush-to-zero and denormals-are-zero on (as on the audio
    // thread) a negative subnormal acts as -0, and an interpolation between
    // tiny samples can flush to -0; between samples of at least 2^-100 it
    // cancels to exactly +0 or stays far above the subnormals.
    constexpr std::uint32_t low = 0x0d800000u;  // 2^-100
    constexpr std::uint32_t high = 0x71800000u; // 2^100
    bool allowed = true;
    for (std::size_t i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof bits);
        const std::uint32_t magnitude = bits & 0x7fffffffu;
        allowed &= bits == 0u || (magnitude >= low && magnitude < high);
    }
    return allowed;
}

namespace banklanes
{
bool wavetableBankAvx2Enabled() noexcept
{
    return avx2Enabled.load (std::memory_order_relaxed);
}

void allowWavetableBankAvx2 (bool allowed) noexcept
{
    avx2Enabled.store (allowed && hasAvx2, std::memory_order_relaxed);
}
} // namespace banklanes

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

// The run kernels on tables and blends no normal bank gives: signed zeros,
// infinities and NaNs in the table, read exactly on a sample (fraction 0) and
// between samples, at blends of +-0, negative, infinite and NaN, with one frame
// and with two. Every run kernel (the AVX-512 runs included where the
// processor has them) must give what the single-sample scalar read gives, bit
// for bit (any NaN for a NaN: its payload is no part of the sound), and leave
// the same state.

#include "engine/sources/UnisonLanes.h"
#include "engine/sources/UnisonLanesWide.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace
{
using namespace kvane::unisonlanes;

constexpr int tableFloats = 2049; // 2,048 samples and the guard

bool sameSample (float got, float expected)
{
    if (std::isnan (expected))
        return std::isnan (got);
    return std::bit_cast<std::uint32_t> (got) == std::bit_cast<std::uint32_t> (expected);
}

// Two frames side by side: smooth values, with -0 before a falling sample,
// infinities of both signs, a NaN and huge values of both signs placed where
// the copies below read them.
std::vector<float> hostileFrames()
{
    std::vector<float> t ((std::size_t) (2 * tableFloats));
    for (int f = 0; f < 2; ++f)
    {
        float* frame = t.data() + f * tableFloats;
        for (int i = 0; i < 2048; ++i)
            frame[i] = (float) std::sin (0.0030679615 * i * (f + 1)) * (f == 0 ? 1.0f : -0.75f);
        frame[100] = -0.0f;
        frame[101] = -0.5f;
        frame[300] = std::numeric_limits<float>::infinity();
        frame[500 + f] = std::numeric_limits<float>::quiet_NaN();
        frame[700] = 3.0e38f;
        frame[701] = -3.0e38f;
        frame[900] = -std::numeric_limits<float>::infinity();
        frame[2048] = frame[0];
    }
    return t;
}

std::vector<std::pair<std::string, RunKernel>> runKernels()
{
    std::vector<std::pair<std::string, RunKernel>> kernels;
    for (auto kind : { KernelKind::scalar, KernelKind::sse2, KernelKind::avx2 })
        if (getKernel (kind) != nullptr)
            kernels.emplace_back ("kind " + std::to_string ((int) kind), getRunKernel (kind));
    if (const auto wide = getWideRunKernel())
        kernels.emplace_back ("AVX-512", wide);
    return kernels;
}
} // namespace

TEST (UnisonRunEdgeValues, EveryRunKernelReadsOddTablesAndBlendsAsTheScalarRead)
{
    const auto tables = hostileFrames();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float blends[] { 0.0f, -0.0f, 0.25f, -0.5f, 1.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN() };

    // Copies that read on whole samples (increments of whole samples) and
    // between them, starting at and just before the odd values, one wrapping;
    // then copies reading between samples where the read is an infinity of
    // either sign (an infinite sample, or two huge ones whose difference
    // overflows) or NaN (an infinity less itself).
    struct Placement
    {
        double starts[8];
        double steps[8];
    };
    const Placement placements[] {
        { { 100.0, 299.0, 498.0, 699.0, 99.5, 2046.0, 100.0, 500.25 }, { 1.0, 1.0, 1.0, 1.0, 0.5, 1.0, 0.0, 0.37 } },
        { { 899.5, 700.25, 299.5, 898.75, 2047.5, 699.75, 300.5, 899.0 }, { 0.25, 0.5, 0.25, 0.75, 0.25, 0.125, 0.5, 1.5 } },
    };

    for (const auto& [name, kernel] : runKernels())
        for (const auto& [starts, steps] : placements)
            for (const bool twoFrames : { false, true })
                for (const float blend : blends)
                    for (int n = 1; n <= 8; ++n)
                        for (const int count : { 1, 2, 3, 4, 5, 7, 9, 16, 33 })
                        {
                            SCOPED_TRACE (name + " from " + std::to_string (starts[0]) + (twoFrames ? " two frames" : " one frame") + " blend " + std::to_string (blend)
                                          + " copies " + std::to_string (n) + " run " + std::to_string (count));
                            FramePair frames;
                            frames.tables = tables.data();
                            frames.offsetA = 0;
                            frames.offsetB = twoFrames ? tableFloats : 0;
                            frames.blend = blend;
                            CopyLanes run;
                            for (int c = 0; c < 8; ++c)
                            {
                                run.phase[c] = starts[c] / 2048.0;
                                run.increment[c] = steps[c] / 2048.0;
                                run.lastOutput[c] = 0.5f * (float) c;
                            }
                            CopyLanes reference = run;

                            std::vector<float> got ((std::size_t) (count * 8), -1.0f);
                            kernel (run, n, frames, count, got.data());
                            for (int t = 0; t < count; ++t)
                            {
                                alignas (32) std::array<float, 8> expected {};
                                renderScalar (reference, n, frames, nullptr, expected.data());
                                for (int c = 0; c < 8; ++c)
                                    ASSERT_TRUE (sameSample (got[(std::size_t) (t * 8 + c)], expected[(std::size_t) c]))
                                        << "sample " << t << " copy " << c << ": " << got[(std::size_t) (t * 8 + c)] << " against "
                                        << expected[(std::size_t) c];
                            }
                            for (int c = 0; c < 8; ++c)
                            {
                                ASSERT_EQ (std::bit_cast<std::uint64_t> (run.phase[c]), std::bit_cast<std::uint64_t> (reference.phase[c]))
                                    << "copy " << c;
                                ASSERT_TRUE (sameSample (run.lastOutput[c], reference.lastOutput[c])) << "copy " << c;
                            }
                        }
}

#if defined(__SSE2__) || defined(_M_X64)
// Tables of denormal and near-denormal samples, whose reads give denormals,
// signed zeros from denormals and differences that underflow, under each
// setting of flush-to-zero (FTZ) and denormals-are-zero (DAZ): the audio thread
// runs with both on, and every run kernel must still give what the scalar read
// gives under the same setting.
TEST (UnisonRunEdgeValues, EveryRunKernelReadsDenormalsAsTheScalarReadUnderEachFlushSetting)
{
    std::vector<float> tables ((std::size_t) (2 * tableFloats));
    constexpr float tiny = std::numeric_limits<float>::denorm_min();
    constexpr float smallest = std::numeric_limits<float>::min();
    for (int f = 0; f < 2; ++f)
    {
        float* frame = tables.data() + f * tableFloats;
        for (int i = 0; i < tableFloats; ++i)
        {
            // Denormals of both signs, -0, and normals just above the
            // denormal range, in a pattern that repeats every seven samples.
            const float pattern[7] { 3.0f * tiny, -5.0f * tiny, -0.0f, smallest, -1.5f * smallest, 1000.0f * tiny, 0.0f };
            frame[i] = pattern[(i + 3 * f) % 7] * (f == 0 ? 1.0f : -0.5f);
        }
        frame[2048] = frame[0];
    }
    const unsigned settings[] { 0x0000u, 0x8000u, 0x0040u, 0x8040u }; // none, FTZ, DAZ, both
    const double starts[8] { 0.0, 10.5, 20.25, 31.0, 2047.75, 44.125, 51.5, 70.0 };
    const double steps[8] { 1.0, 0.5, 0.75, 1.25, 0.25, 0.375, 1.5, 0.0 };

    const unsigned saved = _mm_getcsr();
    for (const unsigned setting : settings)
        for (const auto& [name, kernel] : runKernels())
            for (const bool twoFrames : { false, true })
                for (const float blend : { 0.0f, 0.3f, -0.0f })
                    for (const int n : { 1, 2, 3, 4, 5, 8 })
                    {
                        SCOPED_TRACE (name + " mxcsr " + std::to_string (setting) + (twoFrames ? " two frames" : " one frame")
                                      + " blend " + std::to_string (blend) + " copies " + std::to_string (n));
                        FramePair frames;
                        frames.tables = tables.data();
                        frames.offsetA = 0;
                        frames.offsetB = twoFrames ? tableFloats : 0;
                        frames.blend = blend;
                        CopyLanes run;
                        for (int c = 0; c < 8; ++c)
                        {
                            run.phase[c] = starts[c] / 2048.0;
                            run.increment[c] = steps[c] / 2048.0;
                        }
                        CopyLanes reference = run;
                        constexpr int count = 21;
                        std::vector<float> got ((std::size_t) (count * 8), -1.0f);
                        std::vector<float> expected ((std::size_t) (count * 8), -1.0f);

                        _mm_setcsr ((saved & ~0x8040u) | setting);
                        kernel (run, n, frames, count, got.data());
                        for (int t = 0; t < count; ++t)
                            renderScalar (reference, n, frames, nullptr, expected.data() + t * 8);
                        _mm_setcsr (saved);

                        for (int i = 0; i < count * 8; ++i)
                            ASSERT_TRUE (sameSample (got[(std::size_t) i], expected[(std::size_t) i]))
                                << "sample " << i / 8 << " copy " << i % 8 << ": " << got[(std::size_t) i] << " against "
                                << expected[(std::size_t) i];
                        for (int c = 0; c < 8; ++c)
                            ASSERT_EQ (std::bit_cast<std::uint64_t> (run.phase[c]), std::bit_cast<std::uint64_t> (reference.phase[c]))
                                << "copy " << c;
                    }
}
#endif

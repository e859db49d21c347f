// The SSE2 ramp kernel, in the AVX2 kernel's two passes at four lanes a
// register: each copy's carried phase stepped through the ramp into a buffer,
// then the reads four buffered phases at a time, each lane at its own
// sample's frame pair (SSE2 has no lane permute, so the per-lane offsets and
// blends are laid out in the first pass). Each lane is the scalar read's own
// arithmetic, so it gives the scalar result bit for bit.

#include "engine/sources/UnisonRampLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <emmintrin.h>

namespace kvane::unisonlanes
{
namespace
{
constexpr int maxEntries = maxRampSamples * maxLanes;

// What the second pass reads per lane: the carried phase, the offsets of both
// frames (with the copy's mip level) and the blend, entry t * W + c for copy c
// of sample t; entries past the ramp up to a multiple of four hold phase 0 at
// offsets inside the tables.
struct alignas (16) Entries
{
    double x[maxEntries + 4];
    std::int32_t atA[maxEntries + 4];
    std::int32_t atB[maxEntries + 4];
    float blend[maxEntries + 4];
};

template <int W>
void layOut (CopyLanes& lanes, int n, const FrameRamp& frames, int count, Entries& entries) noexcept
{
    double x[W], d[W];
    for (int c = 0; c < W; ++c)
    {
        const bool plays = c < n;
        x[c] = plays ? lanes.phase[c] * 2048.0 : 0.0;
        d[c] = plays ? lanes.increment[c] * 2048.0 : 0.0;
    }
    for (int t = 0; t < count; ++t)
        for (int c = 0; c < W; ++c)
        {
            const int e = t * W + c;
            entries.x[e] = x[c];
            entries.atA[e] = lanes.levelOffset[c] + frames.offsetA[t];
            entries.atB[e] = lanes.levelOffset[c] + frames.offsetB[t];
            entries.blend[e] = frames.blend[t];
            // The run's step: the sum, less 2,048 once it reaches 2,048.
            const double next = x[c] + d[c];
            x[c] = next >= 2048.0 ? next - 2048.0 : next;
        }
    for (int e = count * W; e < ((count * W + 3) & ~3); ++e)
    {
        entries.x[e] = 0.0;
        entries.atA[e] = entries.atB[e] = lanes.levelOffset[0];
        entries.blend[e] = 0.0f;
    }
    for (int c = 0; c < n; ++c)
        lanes.phase[c] = x[c] * (1.0 / 2048.0);
}

// readLane of four entries from e on.
inline __m128 readFour (const float* tables, const Entries& entries, int e) noexcept
{
    const __m128d x0 = _mm_load_pd (entries.x + e);
    const __m128d x1 = _mm_load_pd (entries.x + e + 2);
    const __m128i i0 = _mm_cvttpd_epi32 (x0);
    const __m128i i1 = _mm_cvttpd_epi32 (x1);
    const __m128 f = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (x0, _mm_cvtepi32_pd (i0))),
                                    _mm_cvtpd_ps (_mm_sub_pd (x1, _mm_cvtepi32_pd (i1))));
    const __m128i i = _mm_unpacklo_epi64 (i0, i1);
    const __m128i atA = _mm_add_epi32 (i, _mm_load_si128 (reinterpret_cast<const __m128i*> (entries.atA + e)));
    const __m128i atB = _mm_add_epi32 (i, _mm_load_si128 (reinterpret_cast<const __m128i*> (entries.atB + e)));
    const auto pairs = [tables] (__m128i offsets, __m128& first, __m128& second)
    {
        alignas (16) std::int32_t at[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (at), offsets);
        const auto load = [tables] (std::int32_t i)
        { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (tables + i))); };
        const __m128 low = _mm_movelh_ps (load (at[0]), load (at[1]));
        const __m128 high = _mm_movelh_ps (load (at[2]), load (at[3]));
        first = _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
        second = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
    };
    __m128 a0, a1;
    pairs (atA, a0, a1);
    const __m128 a = _mm_add_ps (a0, _mm_mul_ps (_mm_sub_ps (a1, a0), f));
    __m128 b = a; // where every B is its A, B's reads would give A's bits
    if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (atA, atB)) != 0xffff)
    {
        __m128 b0, b1;
        pairs (atB, b0, b1);
        b = _mm_add_ps (b0, _mm_mul_ps (_mm_sub_ps (b1, b0), f));
    }
    return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), _mm_load_ps (entries.blend + e)));
}

template <int W>
void rampOf (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept
{
    Entries entries;
    layOut<W> (lanes, n, frames, count, entries);
    const __m128 zero = _mm_setzero_ps();
    const __m128i copyOfLane = W >= 4 ? _mm_setr_epi32 (0, 1, 2, 3) : _mm_setr_epi32 (0 % W, 1 % W, 2 % W, 3 % W);

    for (int e = 0; e < count * W; e += 4)
    {
        const __m128 samples = readFour (frames.tables, entries, e);
        if constexpr (W >= 4)
        {
            // A half row of one sample: copies (e % W) .. + 3, zero at or beyond n.
            const int first = e % W;
            const __m128 keep = _mm_castsi128_ps (_mm_cmpgt_epi32 (_mm_set1_epi32 (n - first), copyOfLane));
            float* row = out + (e / W) * maxLanes + first;
            _mm_storeu_ps (row, _mm_and_ps (keep, samples));
            if constexpr (W == 4)
                _mm_storeu_ps (row + 4, zero);
        }
        else
        {
            alignas (16) float lane[4];
            _mm_store_ps (lane, samples);
            const int t0 = e / W;
            const int valid = count - t0 < 4 / W ? count - t0 : 4 / W;
            for (int s = 0; s < valid; ++s)
            {
                float* row = out + (t0 + s) * maxLanes;
                const __m128 copies = W == 1 ? _mm_load_ss (lane + s)
                                             : _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (lane + 2 * s)));
                _mm_storeu_ps (row, copies);
                _mm_storeu_ps (row + 4, zero);
            }
        }
    }

    const float* lastRow = out + (count - 1) * maxLanes;
    for (int c = 0; c < n; ++c)
        lanes.lastOutput[c] = lastRow[c];
}
} // namespace

void renderRampSse2 (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept
{
    if (count <= 0)
        return;
    if (n <= 0 || ! runStaysInRange (lanes, n))
    {
        renderRampLanes (lanes, n > 0 ? n : 0, frames, count, out);
        return;
    }
    if (n == 1)
        rampOf<1> (lanes, n, frames, count, out);
    else if (n == 2)
        rampOf<2> (lanes, n, frames, count, out);
    else if (n <= 4)
        rampOf<4> (lanes, n, frames, count, out);
    else
        rampOf<8> (lanes, n, frames, count, out);
}
} // namespace kvane::unisonlanes
#endif

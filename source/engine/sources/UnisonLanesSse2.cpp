// The SSE2 kernel of the unison copies: four copies at a time, phases as two
// pairs of doubles, the table reads as one 64-bit load of a sample pair per lane (SSE2 has no
// gather). Each
// step is the scalar read's own operation in the same order and precision, so
// a lane gives the scalar result bit for bit.

#include "engine/sources/UnisonLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <emmintrin.h>

namespace kvane::unisonlanes
{
namespace
{
struct Group
{
    __m128d phase[2];
    __m128d next[2];
    __m128i index;  // table index 0..2047
    __m128 fraction;
};

// p - floor(p) for lanes with |p| < 2^31, as oscmath::wrapUnit computes it:
// truncate, step down when the truncation lies above p.
inline __m128d wrapPd (__m128d p) noexcept
{
    __m128d whole = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (p));
    whole = _mm_sub_pd (whole, _mm_and_pd (_mm_cmpgt_pd (whole, p), _mm_set1_pd (1.0)));
    return _mm_sub_pd (p, whole);
}

inline __m128d select (__m128d mask, __m128d a, __m128d b) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b));
}

// Runs carry each phase times 2,048 (see RunKernel): one step is the sum,
// less 2,048 once it reaches 2,048, both exact as the scalar step and wrap are.

inline __m128d stepPd (__m128d x, __m128d d, __m128d size) noexcept
{
    const __m128d next = _mm_add_pd (x, d);
    return _mm_sub_pd (next, _mm_and_pd (_mm_cmpge_pd (next, size), size));
}

// Index and fraction of four lanes from carried phases in [0, 2048).
inline void indexAndFraction (__m128d x0, __m128d x1, __m128i& i, __m128& f) noexcept
{
    const __m128i i0 = _mm_cvttpd_epi32 (x0);
    const __m128i i1 = _mm_cvttpd_epi32 (x1);
    i = _mm_unpacklo_epi64 (i0, i1);
    f = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (x0, _mm_cvtepi32_pd (i0))), _mm_cvtpd_ps (_mm_sub_pd (x1, _mm_cvtepi32_pd (i1))));
}

// readLane of four lanes at the table offsets at[0..3] (frame A) and
// toB further on (frame B). With one frame, B is A: the same reads give the
// same bits, so they are not made twice.
inline __m128 readFour (const float* tables, const std::int32_t* at, std::int32_t toB, __m128 f, __m128 blend) noexcept
{
    const auto pairs = [at] (const float* t, __m128& first, __m128& second)
    {
        const auto load = [t] (std::int32_t i)
        { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (t + i))); };
        const __m128 low = _mm_movelh_ps (load (at[0]), load (at[1]));
        const __m128 high = _mm_movelh_ps (load (at[2]), load (at[3]));
        first = _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
        second = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
    };
    __m128 a0, a1;
    pairs (tables, a0, a1);
    const __m128 a = _mm_add_ps (a0, _mm_mul_ps (_mm_sub_ps (a1, a0), f));
    __m128 b = a;
    if (toB != 0)
    {
        __m128 b0, b1;
        pairs (tables + toB, b0, b1);
        b = _mm_add_ps (b0, _mm_mul_ps (_mm_sub_ps (b1, b0), f));
    }
    return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), blend));
}

// Phases back from the carried form (exact: a power of two) for copies 0..n-1,
// and each copy's last output from the run's last row.
inline void endRun (CopyLanes& lanes, int n, const double* carried, const float* lastRow) noexcept
{
    for (int c = 0; c < n; ++c)
    {
        lanes.phase[c] = carried[c] * (1.0 / 2048.0);
        lanes.lastOutput[c] = lastRow[c];
    }
}

// Three to eight copies: G groups of four lanes, each group's phases in two
// registers for the whole run. Lanes at or beyond n stand at phase 0 with no
// step (so they read inside the table) and give 0.
template <int G>
void runGroups (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    const __m128d size = _mm_set1_pd (2048.0);
    const __m128 blend = _mm_set1_ps (frames.blend);
    const std::int32_t toB = frames.offsetB - frames.offsetA;
    __m128d x[2 * G], d[2 * G];
    __m128i base[G];
    __m128 keep[G];
    for (int g = 0; g < G; ++g)
    {
        const __m128i keepInt = _mm_cmpgt_epi32 (_mm_set1_epi32 (n - 4 * g), _mm_setr_epi32 (0, 1, 2, 3));
        keep[g] = _mm_castsi128_ps (keepInt);
        const __m128d keepPd[2] = { _mm_castsi128_pd (_mm_unpacklo_epi32 (keepInt, keepInt)),
                                    _mm_castsi128_pd (_mm_unpackhi_epi32 (keepInt, keepInt)) };
        for (int h = 0; h < 2; ++h)
        {
            x[2 * g + h] = _mm_and_pd (keepPd[h], _mm_mul_pd (_mm_load_pd (lanes.phase + 4 * g + 2 * h), size));
            d[2 * g + h] = _mm_and_pd (keepPd[h], _mm_mul_pd (_mm_load_pd (lanes.increment + 4 * g + 2 * h), size));
        }
        base[g] = _mm_add_epi32 (_mm_load_si128 (reinterpret_cast<const __m128i*> (lanes.levelOffset + 4 * g)),
                                 _mm_set1_epi32 (frames.offsetA));
    }

    for (int t = 0; t < count; ++t)
    {
        float* row = out + t * maxLanes;
        for (int g = 0; g < G; ++g)
        {
            __m128i i;
            __m128 f;
            indexAndFraction (x[2 * g], x[2 * g + 1], i, f);
            alignas (16) std::int32_t at[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (at), _mm_add_epi32 (i, base[g]));
            _mm_storeu_ps (row + 4 * g, _mm_and_ps (keep[g], readFour (frames.tables, at, toB, f, blend)));
        }
        // Plain sums, taken again with the wrap only when one reaches 2,048:
        // the increments are never negative, so a sum below 2,048 is the step
        // itself, and the carried chain is one addition per sample.
        __m128d next[2 * G];
        __m128d reached = _mm_setzero_pd();
        for (int h = 0; h < 2 * G; ++h)
        {
            next[h] = _mm_add_pd (x[h], d[h]);
            reached = _mm_or_pd (reached, _mm_cmpge_pd (next[h], size));
        }
        if (_mm_movemask_pd (reached) != 0)
            for (int h = 0; h < 2 * G; ++h)
                next[h] = stepPd (x[h], d[h], size);
        for (int h = 0; h < 2 * G; ++h)
            x[h] = next[h];
        if constexpr (G == 1)
            _mm_storeu_ps (row + 4, _mm_setzero_ps());
    }

    alignas (16) double carried[maxLanes];
    for (int h = 0; h < 2 * G; ++h)
        _mm_store_pd (carried + 2 * h, x[h]);
    endRun (lanes, n, carried, out + (count - 1) * maxLanes);
}

// One copy's scalar step on the carried phase: the sequential double sum, less
// 2,048 once it reaches 2,048 (the wrap is rare, so a branch costs least).
inline double stepOne (double x, double d) noexcept
{
    const double next = x + d;
    return next >= 2048.0 ? next - 2048.0 : next;
}

// One or two copies fill too few lanes; the lanes run across consecutive
// samples instead: four phases of a copy, one sequential double sum per
// sample as ever (two copies as two independent chains), built in registers
// (a vector load of phases just stored one by one would wait for the stores),
// then the reads of those four samples at once.
template <int N>
void runAcrossTime (CopyLanes& lanes, const FramePair& frames, int count, float* out) noexcept
{
    const __m128 blend = _mm_set1_ps (frames.blend);
    const std::int32_t toB = frames.offsetB - frames.offsetA;
    double x[N], d[N];
    const float* tableA[N];
    for (int c = 0; c < N; ++c)
    {
        x[c] = lanes.phase[c] * 2048.0;
        d[c] = lanes.increment[c] * 2048.0;
        tableA[c] = frames.tables + lanes.levelOffset[c] + frames.offsetA;
    }

    for (int start = 0; start < count; start += 4)
    {
        const int valid = count - start < 4 ? count - start : 4;
        __m128 r[N];
        for (int c = 0; c < N; ++c)
        {
            // Plain sums, taken again with the wrap only when the fifth phase
            // reaches 2,048 (see runGroups).
            double p0 = x[c], p1 = p0 + d[c], p2 = p1 + d[c], p3 = p2 + d[c], p4 = p3 + d[c];
            if (p4 >= 2048.0)
            {
                p1 = stepOne (p0, d[c]);
                p2 = stepOne (p1, d[c]);
                p3 = stepOne (p2, d[c]);
                p4 = stepOne (p3, d[c]);
            }
            x[c] = valid == 4 ? p4 : valid == 1 ? p1 : valid == 2 ? p2 : p3;

            __m128i i;
            __m128 f;
            indexAndFraction (_mm_setr_pd (p0, p1), _mm_setr_pd (p2, p3), i, f);
            alignas (16) std::int32_t at[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (at), i);
            r[c] = readFour (tableA[c], at, toB, f, blend);
        }

        // The samples in row order: copy 0 (and copy 1) of each sample.
        alignas (16) float samples[N * 4];
        if constexpr (N == 1)
        {
            _mm_store_ps (samples, r[0]);
        }
        else
        {
            _mm_store_ps (samples, _mm_unpacklo_ps (r[0], r[1]));
            _mm_store_ps (samples + 4, _mm_unpackhi_ps (r[0], r[1]));
        }

        const __m128 zero = _mm_setzero_ps();
        for (int s = 0; s < valid; ++s)
        {
            float* row = out + (start + s) * maxLanes;
            const __m128 copies = N == 1 ? _mm_load_ss (samples + s)
                                         : _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (samples + 2 * s)));
            _mm_storeu_ps (row, copies);
            _mm_storeu_ps (row + 4, zero);
        }
    }
    endRun (lanes, N, x, out + (count - 1) * maxLanes);
}
} // namespace

void renderRunSse2 (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    if (count <= 0)
        return;
    if (n <= 0 || ! runStaysInRange (lanes, n))
    {
        renderRunLanes (lanes, std::max (n, 0), frames, count, out);
        return;
    }
    if (n == 1)
        runAcrossTime<1> (lanes, frames, count, out);
    else if (n == 2)
        runAcrossTime<2> (lanes, frames, count, out);
    else if (n <= 4)
        runGroups<1> (lanes, n, frames, count, out);
    else
        runGroups<2> (lanes, n, frames, count, out);
}

unsigned renderSse2 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, float* out) noexcept
{
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d zero = _mm_setzero_pd();
    const __m128d limit = _mm_set1_pd (2147483648.0);
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d tableSize = _mm_set1_pd (2048.0);
    const __m128 blend = _mm_set1_ps (frames.blend);
    const std::int32_t toB = frames.offsetB - frames.offsetA;

    unsigned wrappedBits = 0;
    int c = 0;
    for (; c < n; c += 4)
    {
        const int valid = n - c >= 4 ? 4 : n - c;
        const int validBits = (1 << valid) - 1;

        Group g;
        __m128d p[2];
        int outOfRange = 0;
        __m128d offset[2] = { zero, zero };
        if (phaseOffsets != nullptr)
        {
            const __m128 o = _mm_loadu_ps (phaseOffsets + c);
            offset[0] = _mm_cvtps_pd (o);
            offset[1] = _mm_cvtps_pd (_mm_movehl_ps (o, o));
        }
        for (int h = 0; h < 2; ++h)
        {
            g.phase[h] = _mm_load_pd (lanes.phase + c + 2 * h);
            g.next[h] = _mm_add_pd (g.phase[h], _mm_load_pd (lanes.increment + c + 2 * h));
            // A huge or non-finite step has no place in the vector wrap.
            outOfRange |= (_mm_movemask_pd (_mm_cmpnlt_pd (g.next[h], limit)) << (2 * h));
            p[h] = g.phase[h];
            if (phaseOffsets != nullptr)
            {
                p[h] = _mm_add_pd (g.phase[h], offset[h]);
                const __m128d inRange = _mm_and_pd (_mm_cmpge_pd (p[h], zero), _mm_cmplt_pd (p[h], one));
                if (_mm_movemask_pd (inRange) != 3)
                {
                    outOfRange |= (_mm_movemask_pd (_mm_cmpnlt_pd (_mm_and_pd (p[h], absMask), limit)) << (2 * h));
                    p[h] = select (inRange, p[h], wrapPd (p[h]));
                }
            }
        }

        if ((outOfRange & validBits) != 0)
        {
            wrappedBits |= renderLanesScalar (lanes, c, valid, frames, phaseOffsets, out);
            for (int z = c + valid; z < c + 4; ++z)
                out[z] = 0.0f;
            continue;
        }

        // Index and fraction: x = p * 2048, i = min (trunc x, 2047), f = x - i.
        const __m128d x0 = _mm_mul_pd (p[0], tableSize);
        const __m128d x1 = _mm_mul_pd (p[1], tableSize);
        __m128i i = _mm_unpacklo_epi64 (_mm_cvttpd_epi32 (x0), _mm_cvttpd_epi32 (x1));
        const __m128i top = _mm_set1_epi32 (2047);
        const __m128i above = _mm_cmpgt_epi32 (i, top);
        i = _mm_or_si128 (_mm_and_si128 (above, top), _mm_andnot_si128 (above, i));
        i = _mm_andnot_si128 (_mm_cmplt_epi32 (i, _mm_setzero_si128()), i); // unused lanes stay inside the table
        const __m128d f0 = _mm_sub_pd (x0, _mm_cvtepi32_pd (i));
        const __m128d f1 = _mm_sub_pd (x1, _mm_cvtepi32_pd (_mm_shuffle_epi32 (i, _MM_SHUFFLE (1, 0, 3, 2))));
        const __m128 f = _mm_movelh_ps (_mm_cvtpd_ps (f0), _mm_cvtpd_ps (f1));

        const __m128i index = _mm_add_epi32 (_mm_add_epi32 (i, _mm_load_si128 (reinterpret_cast<const __m128i*> (lanes.levelOffset + c))),
                                             _mm_set1_epi32 (frames.offsetA));
        alignas (16) std::int32_t at[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (at), index);
        // Each lane's two neighbouring samples in one 64-bit load, then sorted
        // into the first and second samples of the four lanes.
        const auto pairs = [&at] (const float* t, __m128& first, __m128& second)
        {
            const auto load = [t] (std::int32_t i)
            { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (t + i))); };
            const __m128 low = _mm_movelh_ps (load (at[0]), load (at[1]));
            const __m128 high = _mm_movelh_ps (load (at[2]), load (at[3]));
            first = _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
            second = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
        };
        __m128 a0, a1, b0, b1;
        pairs (frames.tables, a0, a1);
        pairs (frames.tables + toB, b0, b1);

        const __m128 a = _mm_add_ps (a0, _mm_mul_ps (_mm_sub_ps (a1, a0), f));
        const __m128 b = _mm_add_ps (b0, _mm_mul_ps (_mm_sub_ps (b1, b0), f));
        const __m128 sample = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), blend));

        // Lanes at or beyond n keep their state and give 0.
        const __m128i keepInt = _mm_cmpgt_epi32 (_mm_set1_epi32 (valid), _mm_setr_epi32 (0, 1, 2, 3));
        const __m128 keep = _mm_castsi128_ps (keepInt);
        const __m128d keep0 = _mm_castsi128_pd (_mm_unpacklo_epi32 (keepInt, keepInt));
        const __m128d keep1 = _mm_castsi128_pd (_mm_unpackhi_epi32 (keepInt, keepInt));
        _mm_storeu_ps (out + c, _mm_and_ps (keep, sample));
        const __m128 previous = _mm_load_ps (lanes.lastOutput + c);
        _mm_store_ps (lanes.lastOutput + c, _mm_or_ps (_mm_and_ps (keep, sample), _mm_andnot_ps (keep, previous)));

        int wrapped = 0;
        const __m128d keeps[2] = { keep0, keep1 };
        for (int h = 0; h < 2; ++h)
        {
            const __m128d wraps = _mm_cmpge_pd (g.next[h], one);
            const int w = _mm_movemask_pd (wraps);
            __m128d next = g.next[h];
            if (w != 0)
                next = select (wraps, wrapPd (next), next);
            _mm_store_pd (lanes.phase + c + 2 * h, select (keeps[h], next, g.phase[h]));
            wrapped |= w << (2 * h);
        }
        wrappedBits |= static_cast<unsigned> (wrapped & validBits) << c;
    }
    for (; c < maxLanes; ++c)
        out[c] = 0.0f;
    return wrappedBits;
}
} // namespace kvane::unisonlanes
#endif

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

} // namespace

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

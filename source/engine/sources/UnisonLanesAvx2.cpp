// The AVX2 kernel of the unison copies: four copies at a time with their
// phases in one register of four doubles, and the four table reads of a group
// as two gathers of sample pairs. Built with -mavx2 for this file alone and chosen at start-up only
// on a processor that has AVX2. No FMA: a fused multiply-add rounds once where
// the scalar read rounds twice, and every lane must give the scalar result bit
// for bit. The file calls no inline function it shares with other files, so
// no AVX2 copy of one can stand in for the baseline copy elsewhere.

#include "engine/sources/UnisonLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
// p - floor(p) for lanes with |p| < 2^31, as oscmath::wrapUnit computes it.
inline __m256d wrapPd (__m256d p) noexcept
{
    __m256d whole = _mm256_cvtepi32_pd (_mm256_cvttpd_epi32 (p));
    whole = _mm256_sub_pd (whole, _mm256_and_pd (_mm256_cmp_pd (whole, p, _CMP_GT_OQ), _mm256_set1_pd (1.0)));
    return _mm256_sub_pd (p, whole);
}
} // namespace

unsigned renderAvx2 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, float* out) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d limit = _mm256_set1_pd (2147483648.0);
    const __m256d absMask = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffLL));
    const __m256d tableSize = _mm256_set1_pd (2048.0);
    const __m128 blend = _mm_set1_ps (frames.blend);
    const float* tableA = frames.tables + frames.offsetA;
    const float* tableB = frames.tables + frames.offsetB;

    unsigned wrappedBits = 0;
    int c = 0;
    for (; c < n; c += 4)
    {
        const int valid = n - c >= 4 ? 4 : n - c;
        const int validBits = (1 << valid) - 1;

        const __m256d phase = _mm256_load_pd (lanes.phase + c);
        const __m256d next = _mm256_add_pd (phase, _mm256_load_pd (lanes.increment + c));
        // A huge or non-finite step has no place in the vector wrap.
        int outOfRange = _mm256_movemask_pd (_mm256_cmp_pd (next, limit, _CMP_NLT_UQ));
        __m256d p = phase;
        if (phaseOffsets != nullptr)
        {
            p = _mm256_add_pd (phase, _mm256_cvtps_pd (_mm_loadu_ps (phaseOffsets + c)));
            const __m256d inRange = _mm256_and_pd (_mm256_cmp_pd (p, zero, _CMP_GE_OQ), _mm256_cmp_pd (p, one, _CMP_LT_OQ));
            if (_mm256_movemask_pd (inRange) != 15)
            {
                outOfRange |= _mm256_movemask_pd (_mm256_cmp_pd (_mm256_and_pd (p, absMask), limit, _CMP_NLT_UQ));
                p = _mm256_blendv_pd (wrapPd (p), p, inRange);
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
        const __m256d x = _mm256_mul_pd (p, tableSize);
        __m128i i = _mm256_cvttpd_epi32 (x);
        i = _mm_max_epi32 (_mm_min_epi32 (i, _mm_set1_epi32 (2047)), _mm_setzero_si128()); // unused lanes stay inside
        const __m128 f = _mm256_cvtpd_ps (_mm256_sub_pd (x, _mm256_cvtepi32_pd (i)));

        const __m128i index = _mm_add_epi32 (i, _mm_load_si128 (reinterpret_cast<const __m128i*> (lanes.levelOffset + c)));
        // Each lane's two neighbouring samples come as one 64-bit element, so
        // a table costs one gather; the pairs are then sorted into the first
        // and second samples of A (low half) and B (high half).
        const __m256i pairOrder = _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7);
        const __m256 pairsA = _mm256_permutevar8x32_ps (
            _mm256_castsi256_ps (_mm256_i32gather_epi64 (reinterpret_cast<const long long*> (tableA), index, 4)), pairOrder);
        const __m256 pairsB = _mm256_permutevar8x32_ps (
            _mm256_castsi256_ps (_mm256_i32gather_epi64 (reinterpret_cast<const long long*> (tableB), index, 4)), pairOrder);
        const __m256 first = _mm256_permute2f128_ps (pairsA, pairsB, 0x20);
        const __m256 second = _mm256_permute2f128_ps (pairsA, pairsB, 0x31);
        const __m256 f2 = _mm256_set_m128 (f, f);
        const __m256 ab = _mm256_add_ps (first, _mm256_mul_ps (_mm256_sub_ps (second, first), f2));
        const __m128 a = _mm256_castps256_ps128 (ab);
        const __m128 b = _mm256_extractf128_ps (ab, 1);
        const __m128 sample = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), blend));

        // Lanes at or beyond n keep their state and give 0.
        const __m128i keepInt = _mm_cmpgt_epi32 (_mm_set1_epi32 (valid), _mm_setr_epi32 (0, 1, 2, 3));
        const __m128 keep = _mm_castsi128_ps (keepInt);
        _mm_storeu_ps (out + c, _mm_and_ps (keep, sample));
        _mm_store_ps (lanes.lastOutput + c, _mm_blendv_ps (_mm_load_ps (lanes.lastOutput + c), sample, keep));

        const __m256d wraps = _mm256_cmp_pd (next, one, _CMP_GE_OQ);
        const int w = _mm256_movemask_pd (wraps);
        __m256d advanced = next;
        if (w != 0)
            advanced = _mm256_blendv_pd (next, wrapPd (next), wraps);
        const __m256d keepPd = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (keepInt));
        _mm256_store_pd (lanes.phase + c, _mm256_blendv_pd (phase, advanced, keepPd));
        wrappedBits |= static_cast<unsigned> (w & validBits) << c;
    }
    for (; c < maxLanes; ++c)
        out[c] = 0.0f;
    return wrappedBits;
}
} // namespace kvane::unisonlanes
#endif

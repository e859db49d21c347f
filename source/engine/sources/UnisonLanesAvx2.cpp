// The AVX2 single-sample kernel of the unison copies: phases four to a
// register of doubles, samples and table reads four or eight to a register of
// floats (one group of four for up to four copies, one group of eight for
// five to eight). Each lane's two neighbouring table samples come in one
// 64-bit load; on the processors measured, four such loads ran no slower than
// a gather. The warp kernel is the same single-sample kernel with the lanes'
// phases warped side by side between the offset and the read. The runs are
// in UnisonRunLanesAvx2.cpp, the phase-modulated ramps in
// UnisonModulatedLanesAvx2.cpp.
//
// Built with -mavx2 for this file alone and chosen at start-up only on a
// processor that has AVX2. No FMA: a fused multiply-add rounds once where the
// scalar read rounds twice, and every lane must give the scalar result bit for
// bit. The file calls no inline function of external linkage it shares with
// other files, so no AVX2 copy of one can stand in for the baseline copy
// elsewhere (its own helpers are in an unnamed namespace).

#include "engine/sources/UnisonLanes.h"
#include "engine/sources/UnisonWarpLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include "engine/sources/UnisonLanesAvx2Ops.h"
 #include "engine/sources/UnisonWarpLanesAvx2Ops.h"

 #include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
// The sample pairs (t[i], t[i + 1]) of four lanes as one register of eight
// floats: four 64-bit loads, which run faster than a gather on the processors
// measured.
inline __m256 pairsOf (const float* t, const std::int32_t* at) noexcept
{
    const auto load = [t] (std::int32_t i) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (t + i))); };
    const __m128 low = _mm_movelh_ps (load (at[0]), load (at[1]));
    const __m128 high = _mm_movelh_ps (load (at[2]), load (at[3]));
    return _mm256_set_m128 (high, low);
}

// Four phases in [0, 1] warped, then wrapped into [0, 1) again, with the
// scalar warp's operations in its order (no FMA in this file: the same
// roundings). used: how many of the four lanes belong to playing copies
// (only the power shapes, a call per lane, look at it).
inline __m256d warpPd (__m256d p, const PhaseWarp& warp, int used) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0);
    switch (warp.shape)
    {
        case PhaseWarp::twoSlopes: p = twoSlopesPd (p, _mm256_set1_pd (warp.knee)); break;
        case PhaseWarp::fold:      p = foldPd (p, _mm256_set1_pd (warp.foldGain)); break;
        case PhaseWarp::power:
        {
            alignas (32) double v[4];
            _mm256_store_pd (v, p);
            for (int c = 0; c < used; ++c)
                v[c] = bendPhase (v[c], warp);
            p = _mm256_load_pd (v);
            break;
        }
        default:
            break;
    }
    // A warped phase of exactly 1 (or one rounded up to it) wraps to 0.
    const __m256d inRange = _mm256_and_pd (_mm256_cmp_pd (p, _mm256_setzero_pd(), _CMP_GE_OQ), _mm256_cmp_pd (p, one, _CMP_LT_OQ));
    if (_mm256_movemask_pd (inRange) != 15)
        p = _mm256_blendv_pd (wrapPd (p), p, inRange);
    return p;
}

// What happens to the phases (after their offsets) before the read: nothing
// for the plain read, the warp for the warp kernel; and the lanes' fallback
// one at a time to go with it.
struct Unwarped
{
    __m256d operator() (__m256d p, int) const noexcept { return p; }
    unsigned oneByOne (CopyLanes& lanes, int first, int count, const FramePair& frames, const float* phaseOffsets,
                       float* out) const noexcept
    {
        return renderLanesScalar (lanes, first, count, frames, phaseOffsets, out);
    }
};

struct Warped
{
    const PhaseWarp& warp;
    __m256d operator() (__m256d p, int used) const noexcept { return warpPd (p, warp, used); }
    unsigned oneByOne (CopyLanes& lanes, int first, int count, const FramePair& frames, const float* phaseOffsets,
                       float* out) const noexcept
    {
        return renderWarpLanesScalar (lanes, first, count, frames, phaseOffsets, warp, out);
    }
};

// Five to eight copies as one group: phases in two registers of four
// doubles, samples and table reads in one register of eight floats.
template <class Step>
unsigned renderEight (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, const Step& step,
                      float* out) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d limit = _mm256_set1_pd (2147483648.0);
    const __m256d absMask = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffLL));
    const __m256d tableSize = _mm256_set1_pd (2048.0);
    const int validBits = (1 << n) - 1;

    __m256d phase[2], next[2], p[2];
    int outOfRange = 0;
    __m128 offsets[2] {};
    if (phaseOffsets != nullptr)
    {
        const __m256 o = _mm256_loadu_ps (phaseOffsets);
        offsets[0] = _mm256_castps256_ps128 (o);
        offsets[1] = _mm256_extractf128_ps (o, 1);
    }
    for (int h = 0; h < 2; ++h)
    {
        phase[h] = _mm256_load_pd (lanes.phase + 4 * h);
        next[h] = _mm256_add_pd (phase[h], _mm256_load_pd (lanes.increment + 4 * h));
        outOfRange |= _mm256_movemask_pd (_mm256_cmp_pd (next[h], limit, _CMP_NLT_UQ)) << (4 * h);
        p[h] = phase[h];
        if (phaseOffsets != nullptr)
        {
            p[h] = _mm256_add_pd (phase[h], _mm256_cvtps_pd (offsets[h]));
            const __m256d inRange = _mm256_and_pd (_mm256_cmp_pd (p[h], zero, _CMP_GE_OQ), _mm256_cmp_pd (p[h], one, _CMP_LT_OQ));
            if (_mm256_movemask_pd (inRange) != 15)
            {
                outOfRange |= _mm256_movemask_pd (_mm256_cmp_pd (_mm256_and_pd (p[h], absMask), limit, _CMP_NLT_UQ)) << (4 * h);
                p[h] = _mm256_blendv_pd (wrapPd (p[h]), p[h], inRange);
            }
        }
    }

    if ((outOfRange & validBits) != 0)
    {
        const unsigned wrappedBits = step.oneByOne (lanes, 0, n, frames, phaseOffsets, out);
        for (int z = n; z < maxLanes; ++z)
            out[z] = 0.0f;
        return wrappedBits;
    }
    p[0] = step (p[0], 4);
    p[1] = step (p[1], n - 4);

    // Index and fraction: x = p * 2048, i = min (trunc x, 2047), f = x - i.
    const __m256d x0 = _mm256_mul_pd (p[0], tableSize);
    const __m256d x1 = _mm256_mul_pd (p[1], tableSize);
    __m256i i = _mm256_set_m128i (_mm256_cvttpd_epi32 (x1), _mm256_cvttpd_epi32 (x0));
    i = _mm256_max_epi32 (_mm256_min_epi32 (i, _mm256_set1_epi32 (2047)), _mm256_setzero_si256()); // unused lanes stay inside
    const __m128 f0 = _mm256_cvtpd_ps (_mm256_sub_pd (x0, _mm256_cvtepi32_pd (_mm256_castsi256_si128 (i))));
    const __m128 f1 = _mm256_cvtpd_ps (_mm256_sub_pd (x1, _mm256_cvtepi32_pd (_mm256_extracti128_si256 (i, 1))));
    const __m256 f = _mm256_set_m128 (f1, f0);

    const __m256i index = _mm256_add_epi32 (i, _mm256_load_si256 (reinterpret_cast<const __m256i*> (lanes.levelOffset)));
    alignas (32) std::int32_t at[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (at), index);
    // Sample pairs of lanes 0-3 and 4-7, sorted into the first and second
    // samples of all eight lanes.
    const auto read = [&at] (const float* table, __m256& first, __m256& second)
    {
        // Lanes 0 1 | 4 5 in one register and 2 3 | 6 7 in the other, so the
        // in-half shuffles leave the samples in lane order.
        const auto load = [table] (std::int32_t i) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (table + i))); };
        const __m256 low = _mm256_set_m128 (_mm_movelh_ps (load (at[4]), load (at[5])), _mm_movelh_ps (load (at[0]), load (at[1])));
        const __m256 high = _mm256_set_m128 (_mm_movelh_ps (load (at[6]), load (at[7])), _mm_movelh_ps (load (at[2]), load (at[3])));
        first = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
        second = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
    };
    __m256 a0, a1, b0, b1;
    read (frames.tables + frames.offsetA, a0, a1);
    read (frames.tables + frames.offsetB, b0, b1);
    const __m256 a = _mm256_add_ps (a0, _mm256_mul_ps (_mm256_sub_ps (a1, a0), f));
    const __m256 b = _mm256_add_ps (b0, _mm256_mul_ps (_mm256_sub_ps (b1, b0), f));
    const __m256 sample = _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), _mm256_set1_ps (frames.blend)));

    // Lanes at or beyond n keep their state and give 0.
    const __m256i keepInt = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (n), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    const __m256 keep = _mm256_castsi256_ps (keepInt);
    _mm256_storeu_ps (out, _mm256_and_ps (keep, sample));
    _mm256_store_ps (lanes.lastOutput, _mm256_blendv_ps (_mm256_load_ps (lanes.lastOutput), sample, keep));

    int wrapped = 0;
    for (int h = 0; h < 2; ++h)
    {
        const __m256d wraps = _mm256_cmp_pd (next[h], one, _CMP_GE_OQ);
        const int w = _mm256_movemask_pd (wraps);
        __m256d advanced = next[h];
        if (w != 0)
            advanced = _mm256_blendv_pd (next[h], wrapPd (next[h]), wraps);
        const __m128i keepHalf = h == 0 ? _mm256_castsi256_si128 (keepInt) : _mm256_extracti128_si256 (keepInt, 1);
        _mm256_store_pd (lanes.phase + 4 * h, _mm256_blendv_pd (phase[h], advanced, _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (keepHalf))));
        wrapped |= w << (4 * h);
    }
    return static_cast<unsigned> (wrapped & validBits);
}

// Up to four copies: phases in one register of four doubles.
template <class Step>
unsigned renderFour (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, const Step& step,
                     float* out) noexcept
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
            wrappedBits |= step.oneByOne (lanes, c, valid, frames, phaseOffsets, out);
            for (int z = c + valid; z < c + 4; ++z)
                out[z] = 0.0f;
            continue;
        }
        p = step (p, valid);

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
        alignas (16) std::int32_t at[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (at), index);
        const __m256 pairsA = _mm256_permutevar8x32_ps (pairsOf (tableA, at), pairOrder);
        const __m256 pairsB = _mm256_permutevar8x32_ps (pairsOf (tableB, at), pairOrder);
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
    // Up to four copies come here, so the loop above ran once or not at all:
    // lanes 4-7 give 0, and lanes 0-3 too without copies. Two stores, where
    // a loop over the lanes left cost the compiler's general fill.
    _mm_storeu_ps (out + 4, _mm_setzero_ps());
    if (c == 0)
        _mm_storeu_ps (out, _mm_setzero_ps());
    return wrappedBits;
}
} // namespace

unsigned renderAvx2 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, float* out) noexcept
{
    return n > 4 ? renderEight (lanes, n, frames, phaseOffsets, Unwarped {}, out)
                 : renderFour (lanes, n, frames, phaseOffsets, Unwarped {}, out);
}

unsigned renderWarpAvx2 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets,
                         const PhaseWarp& warp, float* out) noexcept
{
    const Warped step { warp };
    return n > 4 ? renderEight (lanes, n, frames, phaseOffsets, step, out)
                 : renderFour (lanes, n, frames, phaseOffsets, step, out);
}
} // namespace kvane::unisonlanes
#endif

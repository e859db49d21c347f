// The AVX2 kernel of the unison copies: phases four to a register of doubles,
// samples and table reads four or eight to a register of floats (one group of
// four for up to four copies, one group of eight for five to eight). Each
// lane's two neighbouring table samples come in one 64-bit load; on the
// processors measured, four such loads ran no slower than a gather. The warp
// kernel is the same single-sample kernel with the lanes' phases warped side
// by side between the offset and the read.
//
// Built with -mavx2 for this file alone and chosen at start-up only on a
// processor that has AVX2. No FMA: a fused multiply-add rounds once where the
// scalar read rounds twice, and every lane must give the scalar result bit for
// bit. The file calls no inline function of external linkage it shares with
// other files, so no AVX2 copy of one can stand in for the baseline copy
// elsewhere (its own helpers are in an unnamed namespace, the ramp's pairAt
// is static).

#include "engine/sources/UnisonLanes.h"
#include "engine/sources/UnisonRampLanes.h"
#include "engine/sources/UnisonWarpLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include "engine/sources/UnisonWarpLanesAvx2Ops.h"

 #include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
// p - floor(p) for lanes with |p| < 2^31, as oscmath::wrapUnit computes it
// (its whole part, truncated and taken down by 1 where that exceeds p, is the
// floor): the rounding is exact, so the one instruction gives the same bits.
inline __m256d wrapPd (__m256d p) noexcept
{
    return _mm256_sub_pd (p, _mm256_floor_pd (p));
}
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
// Runs carry each phase times 2,048 (see RunKernel). One step is the sum and,
// once it reaches 2,048, the sum less 2,048: both exact, as the scalar step and
// wrap are. The difference's sign chooses, which keeps the loop-carried chain
// short.

inline __m256d stepPd (__m256d x, __m256d d, __m256d size) noexcept
{
    const __m256d next = _mm256_add_pd (x, d);
    const __m256d less = _mm256_sub_pd (next, size);
    return _mm256_blendv_pd (less, next, less); // negative: still below 2,048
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

// Table offsets of eight lanes, stored and loaded back one by one into scalar
// registers. The run is bound by the vector ports, which every extraction into
// a scalar register occupies; a store and eight loads use none of them.
//
// The offsets come from the truncated phases as doubles: 2^52 plus a whole
// number below 2^52 is exact and holds that number in its low mantissa bits.
// Each lane adds 2^52 plus its base offset (mip level and frame A), so one
// addition gives the bits of 2^52 plus the lane's whole offset; the bits of
// 2^52 are taken off the table's address once per run instead.
struct EightOffsets
{
    alignas (32) std::uint64_t at[8];

    EightOffsets (__m256d low, __m256d high) noexcept
    {
        _mm256_store_pd (reinterpret_cast<double*> (at), low);
        _mm256_store_pd (reinterpret_cast<double*> (at + 4), high);
 #if defined(__GNUC__)
        // Left to itself the compiler turns the loads back into extractions.
        __asm__ ("" : "+m" (at));
 #endif
    }
    std::uint64_t operator[] (int lane) const noexcept { return at[lane]; }
};

// A table's address less the bits of 2^52 floats, to which the offsets above
// are added (wrapping, as plain integers).
inline std::uintptr_t offsetBase (const float* table) noexcept
{
    return reinterpret_cast<std::uintptr_t> (table) - static_cast<std::uintptr_t> (0x4330000000000000ull) * sizeof (float);
}

// Offsets and fractions of eight lanes from carried phases in [0, 2048): the
// offsets as EightOffsets describes, the fractions x less its truncation,
// rounded to float, exactly as the scalar read computes them.
inline EightOffsets offsetsAndFraction (__m256d x0, __m256d x1, __m256d base0, __m256d base1, __m256& f) noexcept
{
    constexpr int toZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    const __m256d r0 = _mm256_round_pd (x0, toZero);
    const __m256d r1 = _mm256_round_pd (x1, toZero);
    f = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (x1, r1)), _mm256_cvtpd_ps (_mm256_sub_pd (x0, r0)));
    return EightOffsets (_mm256_add_pd (r0, base0), _mm256_add_pd (r1, base1));
}

// Four lanes' base offsets (mip level and frame A) plus 2^52, as doubles
// (exact: every offset is far below 2^52).
inline __m256d baseOf (const std::int32_t* levelOffsets, std::int32_t offsetA) noexcept
{
    const __m128i level = _mm_add_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (levelOffsets)), _mm_set1_epi32 (offsetA));
    return _mm256_add_pd (_mm256_cvtepi32_pd (level), _mm256_set1_pd (0x1p52));
}

// readEight with the offsets in scalar registers, B read only when present.
template <bool twoFrames>
inline __m256 readEightAt (std::uintptr_t tables, const EightOffsets& at, std::int32_t toB, __m256 f, __m256 blend) noexcept
{
    const auto pairsOf = [&at] (std::uintptr_t table, __m256& first, __m256& second)
    {
        // Each lane's pair broadcast to all four 64-bit places (a plain load,
        // no shuffle), and four of them blended into one register: blends run
        // on more ports than the inserts and shuffles of a load into a half,
        // which left the one shuffle port the bound of the run.
        const auto pair = [table] (std::uint64_t i)
        {
            return _mm256_castpd_ps (_mm256_broadcast_sd (reinterpret_cast<const double*> (table + i * sizeof (float))));
        };
        const auto four = [&pair] (std::uint64_t l0, std::uint64_t l1, std::uint64_t l4, std::uint64_t l5)
        {
            return _mm256_blend_ps (_mm256_blend_ps (pair (l0), pair (l1), 0x0c), _mm256_blend_ps (pair (l4), pair (l5), 0xc0), 0xf0);
        };
        const __m256 low = four (at[0], at[1], at[4], at[5]);
        const __m256 high = four (at[2], at[3], at[6], at[7]);
        first = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
        second = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
    };
    __m256 a0, a1;
    pairsOf (tables, a0, a1);
    const __m256 a = _mm256_add_ps (a0, _mm256_mul_ps (_mm256_sub_ps (a1, a0), f));
    __m256 b = a;
    if constexpr (twoFrames)
    {
        __m256 b0, b1;
        pairsOf (tables + static_cast<std::uintptr_t> (static_cast<std::intptr_t> (toB) * static_cast<std::intptr_t> (sizeof (float))), b0, b1);
        b = _mm256_add_ps (b0, _mm256_mul_ps (_mm256_sub_ps (b1, b0), f));
    }
    return _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), blend));
}

// Three or four copies: phases in one register of four doubles for the whole
// run; two consecutive samples fill the eight float lanes (the second
// sample's phases are the first's after one step, the same sequential sum).
// Lanes at or beyond n stand at phase 0 with no step (so they read inside the
// table) and give 0.
//
// The steps of a pair are plain sums, and only when the second sum reaches
// 2,048 are both taken again with the wrap: the increment is never negative,
// so the sums never fall, and while the later one stays below 2,048 no step
// wrapped and the plain sums are the steps themselves. The carried chain is
// then one addition per sample; the rare pair with a wrap costs a branch.
//
// With all four copies playing (full) no lane needs clearing.
template <bool twoFrames, bool full>
void runFour (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    const std::uintptr_t tables = offsetBase (frames.tables);
    const __m256d size = _mm256_set1_pd (2048.0);
    const __m256 blend = _mm256_set1_ps (frames.blend);
    const std::int32_t toB = frames.offsetB - frames.offsetA;
    const __m128i keepInt = _mm_cmpgt_epi32 (_mm_set1_epi32 (n), _mm_setr_epi32 (0, 1, 2, 3));
    const __m256 keep = _mm256_castsi256_ps (_mm256_set_m128i (keepInt, keepInt));
    const __m256d keepPd = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (keepInt));
    __m256d x = _mm256_and_pd (keepPd, _mm256_mul_pd (_mm256_load_pd (lanes.phase), size));
    const __m256d d = _mm256_and_pd (keepPd, _mm256_mul_pd (_mm256_load_pd (lanes.increment), size));
    const __m256d base = baseOf (lanes.levelOffset, frames.offsetA);

    for (int t = 0; t < count; t += 2)
    {
        __m256d second = _mm256_add_pd (x, d);
        __m256d third = _mm256_add_pd (second, d);
        if (_mm256_movemask_pd (_mm256_cmp_pd (third, size, _CMP_GE_OQ)) != 0)
        {
            second = stepPd (x, d, size);
            third = stepPd (second, d, size);
        }
        __m256 f;
        const EightOffsets at = offsetsAndFraction (x, second, base, base, f);
        __m256 samples = readEightAt<twoFrames> (tables, at, toB, f, blend);
        if constexpr (! full)
            samples = _mm256_and_ps (keep, samples);
        // Rows as halves: the zeros and the upper half's store take no
        // vector port, where widening a half to a row would.
        float* row = out + t * maxLanes;
        _mm_storeu_ps (row, _mm256_castps256_ps128 (samples));
        _mm_storeu_ps (row + 4, _mm_setzero_ps());
        if (t + 1 == count)
        {
            x = second; // a run of odd length ends after its first sample
            break;
        }
        _mm_storeu_ps (row + maxLanes, _mm256_extractf128_ps (samples, 1));
        _mm_storeu_ps (row + maxLanes + 4, _mm_setzero_ps());
        x = third;
    }

    // All four copies playing: the state goes back in whole registers, which
    // the next run's register loads then take straight from the stores.
    const float* lastRow = out + (count - 1) * maxLanes;
    if (full)
    {
        _mm256_store_pd (lanes.phase, _mm256_mul_pd (x, _mm256_set1_pd (1.0 / 2048.0)));
        _mm_store_ps (lanes.lastOutput, _mm_loadu_ps (lastRow));
        return;
    }
    alignas (32) double carried[4];
    _mm256_store_pd (carried, x);
    endRun (lanes, n, carried, lastRow);
}

// Five to eight copies: phases in two registers of four doubles for the
// whole run, samples and reads in registers of eight floats. The steps are
// plain sums, taken again with the wrap only when one reaches 2,048 (see
// runFour).
template <bool twoFrames, bool full>
void runEight (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    const std::uintptr_t tables = offsetBase (frames.tables);
    const __m256d size = _mm256_set1_pd (2048.0);
    const __m256 blend = _mm256_set1_ps (frames.blend);
    const std::int32_t toB = frames.offsetB - frames.offsetA;
    const __m256i keepInt = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (n), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    const __m256 keep = _mm256_castsi256_ps (keepInt);
    __m256d x[2], d[2];
    for (int h = 0; h < 2; ++h)
    {
        const __m128i keepHalf = h == 0 ? _mm256_castsi256_si128 (keepInt) : _mm256_extracti128_si256 (keepInt, 1);
        const __m256d keepPd = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (keepHalf));
        x[h] = _mm256_and_pd (keepPd, _mm256_mul_pd (_mm256_load_pd (lanes.phase + 4 * h), size));
        d[h] = _mm256_and_pd (keepPd, _mm256_mul_pd (_mm256_load_pd (lanes.increment + 4 * h), size));
    }
    const __m256d base0 = baseOf (lanes.levelOffset, frames.offsetA);
    const __m256d base1 = baseOf (lanes.levelOffset + 4, frames.offsetA);

    const auto sample = [&] (__m256d low, __m256d high, float* row)
    {
        __m256 f;
        const EightOffsets at = offsetsAndFraction (low, high, base0, base1, f);
        __m256 samples = readEightAt<twoFrames> (tables, at, toB, f, blend);
        if constexpr (! full)
            samples = _mm256_and_ps (keep, samples);
        _mm256_storeu_ps (row, samples);
    };
    // Two samples a step, with the wrap checked on the later sums alone, as
    // in runFour: sums never fall, so below 2,048 there no step wrapped.
    for (int t = 0; t < count; t += 2)
    {
        __m256d second0 = _mm256_add_pd (x[0], d[0]);
        __m256d second1 = _mm256_add_pd (x[1], d[1]);
        __m256d third0 = _mm256_add_pd (second0, d[0]);
        __m256d third1 = _mm256_add_pd (second1, d[1]);
        if (_mm256_movemask_pd (_mm256_or_pd (_mm256_cmp_pd (third0, size, _CMP_GE_OQ), _mm256_cmp_pd (third1, size, _CMP_GE_OQ))) != 0)
        {
            second0 = stepPd (x[0], d[0], size);
            second1 = stepPd (x[1], d[1], size);
            third0 = stepPd (second0, d[0], size);
            third1 = stepPd (second1, d[1], size);
        }
        sample (x[0], x[1], out + t * maxLanes);
        if (t + 1 == count)
        {
            x[0] = second0; // a run of odd length ends after its first sample
            x[1] = second1;
            break;
        }
        sample (second0, second1, out + (t + 1) * maxLanes);
        x[0] = third0;
        x[1] = third1;
    }

    const float* lastRow = out + (count - 1) * maxLanes;
    if (full) // whole registers, as in runFour
    {
        _mm256_store_pd (lanes.phase, _mm256_mul_pd (x[0], _mm256_set1_pd (1.0 / 2048.0)));
        _mm256_store_pd (lanes.phase + 4, _mm256_mul_pd (x[1], _mm256_set1_pd (1.0 / 2048.0)));
        _mm256_store_ps (lanes.lastOutput, _mm256_loadu_ps (lastRow));
        return;
    }
    alignas (32) double carried[8];
    _mm256_store_pd (carried, x[0]);
    _mm256_store_pd (carried + 4, x[1]);
    endRun (lanes, n, carried, lastRow);
}

// One copy's scalar step on the carried phase: the sequential double sum, less
// 2,048 once it reaches 2,048 (the wrap is rare, so a branch costs least).
inline double stepOne (double x, double d) noexcept
{
    const double next = x + d;
    return next >= 2048.0 ? next - 2048.0 : next;
}

// Eight consecutive phases of each copy as two registers, built in registers
// (a vector load of phases just stored one by one would wait for the stores).
// x moves on by valid (1..8) samples. The steps are plain sums, taken again
// with the wrap only when the ninth phase reaches 2,048: the sums never fall
// (see runFour), so below that no step wrapped, and the carried chain is one
// addition per sample with one rarely taken branch per eight.
template <int N>
inline void eightPhases (double (&x)[N], const double (&d)[N], int valid, __m256d (&low)[N], __m256d (&high)[N]) noexcept
{
    for (int c = 0; c < N; ++c)
    {
        const double s = d[c];
        double p[9];
        p[0] = x[c];
        for (int k = 1; k < 9; ++k)
            p[k] = p[k - 1] + s;
        if (p[8] >= 2048.0)
            for (int k = 1; k < 9; ++k)
                p[k] = stepOne (p[k - 1], s);
        low[c] = _mm256_setr_pd (p[0], p[1], p[2], p[3]);
        high[c] = _mm256_setr_pd (p[4], p[5], p[6], p[7]);
        x[c] = p[valid];
    }
}

// One copy's phases eight samples at a time, with the sequential sum's exact
// result but without its chain of eight dependent additions. Within one
// binade of the carried phase every sum adds the same amount (the increment
// rounded to that binade's spacing), so the eight phases are guessed at once
// as x + k * step, and the guess is then checked against the recurrence
// itself: each guessed phase plus the increment must give the next guess, and
// the last must stay below 2,048 (no wrap). A guess that passes is, step by
// step, exactly the sequential sum. One that fails (a binade or a wrap crossed
// within the eight, or a sum that ties) takes the eight steps one by one and
// measures the step again from where they end.
struct EightSteps
{
    double x = 0.0, d = 0.0;
    __m256d first, firstNext, second, secondNext; // k * step for k = 0-3, 1-4, 4-7, 5-8
    double step = 0.0;

    EightSteps() noexcept = default;
    EightSteps (double phase, double increment) noexcept : x (phase), d (increment) { measure(); }

    void measure() noexcept
    {
        step = (x + d) - x;
        const __m256d s = _mm256_set1_pd (step);
        first = _mm256_mul_pd (_mm256_setr_pd (0.0, 1.0, 2.0, 3.0), s);
        firstNext = _mm256_mul_pd (_mm256_setr_pd (1.0, 2.0, 3.0, 4.0), s);
        second = _mm256_mul_pd (_mm256_setr_pd (4.0, 5.0, 6.0, 7.0), s);
        secondNext = _mm256_mul_pd (_mm256_setr_pd (5.0, 6.0, 7.0, 8.0), s);
    }

    // The phases of the next eight samples into low and high; x moves on by
    // valid (1..8) samples.
    void next (int valid, __m256d& low, __m256d& high) noexcept
    {
        const __m256d start = _mm256_set1_pd (x);
        low = _mm256_add_pd (start, first);
        high = _mm256_add_pd (start, second);
        const __m256d lowNext = _mm256_add_pd (start, firstNext);
        const __m256d highNext = _mm256_add_pd (start, secondNext);
        const __m256d increment = _mm256_set1_pd (d);
        const __m256d holds = _mm256_and_pd (_mm256_cmp_pd (_mm256_add_pd (low, increment), lowNext, _CMP_EQ_OQ),
                                             _mm256_and_pd (_mm256_cmp_pd (_mm256_add_pd (high, increment), highNext, _CMP_EQ_OQ),
                                                            _mm256_cmp_pd (highNext, _mm256_set1_pd (2048.0), _CMP_LT_OQ)));
        if (_mm256_movemask_pd (holds) == 15)
        {
            x = x + static_cast<double> (valid) * step; // lane valid of the guess, by the same two operations
            return;
        }

        double p[9];
        p[0] = x;
        for (int k = 1; k < 9; ++k)
            p[k] = stepOne (p[k - 1], d);
        low = _mm256_setr_pd (p[0], p[1], p[2], p[3]);
        high = _mm256_setr_pd (p[4], p[5], p[6], p[7]);
        x = p[valid];
        measure();
    }
};

// Eight rows of one copy: sample s of the copy, then seven zeros.
inline void storeRowsOfOne (__m256 r, float* rows) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 low = _mm256_castps256_ps128 (r), high = _mm256_extractf128_ps (r, 1);
    const auto row = [rows] (int s, __m128 v) { _mm256_storeu_ps (rows + s * maxLanes, _mm256_zextps128_ps256 (v)); };
    row (0, _mm_insert_ps (zero, low, 0x0e));
    row (1, _mm_insert_ps (zero, low, 0x4e));
    row (2, _mm_insert_ps (zero, low, 0x8e));
    row (3, _mm_insert_ps (zero, low, 0xce));
    row (4, _mm_insert_ps (zero, high, 0x0e));
    row (5, _mm_insert_ps (zero, high, 0x4e));
    row (6, _mm_insert_ps (zero, high, 0x8e));
    row (7, _mm_insert_ps (zero, high, 0xce));
}

// Eight rows of two copies: samples s of copies 0 and 1, then six zeros.
inline void storeRowsOfTwo (__m256 r0, __m256 r1, float* rows) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const auto row = [rows] (int s, __m128 v) { _mm256_storeu_ps (rows + s * maxLanes, _mm256_zextps128_ps256 (v)); };
    const auto pairRows = [&] (int s, __m128 pairs) // copies 0 and 1 of samples s and s + 1
    {
        row (s, _mm_castsi128_ps (_mm_move_epi64 (_mm_castps_si128 (pairs))));
        row (s + 1, _mm_movehl_ps (zero, pairs));
    };
    const __m128 low0 = _mm256_castps256_ps128 (r0), low1 = _mm256_castps256_ps128 (r1);
    const __m128 high0 = _mm256_extractf128_ps (r0, 1), high1 = _mm256_extractf128_ps (r1, 1);
    pairRows (0, _mm_unpacklo_ps (low0, low1));
    pairRows (2, _mm_unpackhi_ps (low0, low1));
    pairRows (4, _mm_unpacklo_ps (high0, high1));
    pairRows (6, _mm_unpackhi_ps (high0, high1));
}

// One or two copies fill too few lanes; the lanes run across consecutive
// samples instead: eight phases of a copy, the sequential double sum's
// (two copies as two independent chains), then the reads of those eight
// samples at once.
template <int N, bool twoFrames>
void runAcrossTime (CopyLanes& lanes, const FramePair& frames, int count, float* out) noexcept
{
    const __m256 blend = _mm256_set1_ps (frames.blend);
    const std::int32_t toB = frames.offsetB - frames.offsetA;
    // One copy's chain of sums bounds its run, so it takes the guessed
    // phases; two chains run side by side already, and there the guess's
    // misses at each binade would cost more than the chain.
    EightSteps one;
    double x[N], d[N];
    std::uintptr_t tableA[N];
    for (int c = 0; c < N; ++c)
    {
        x[c] = lanes.phase[c] * 2048.0;
        d[c] = lanes.increment[c] * 2048.0;
        tableA[c] = offsetBase (frames.tables + lanes.levelOffset[c] + frames.offsetA);
    }
    if constexpr (N == 1)
        one = EightSteps (x[0], d[0]);
    const __m256d noBase = _mm256_set1_pd (0x1p52);

    for (int start = 0; start < count; start += 8)
    {
        const int valid = count - start < 8 ? count - start : 8;
        __m256d low[N], high[N];
        if constexpr (N == 1)
            one.next (valid, low[0], high[0]);
        else
            eightPhases<N> (x, d, valid, low, high);

        // The samples in row order: copy 0 (and copy 1) of each sample.
        alignas (32) float samples[N * 8];
        __m256 r[N];
        for (int c = 0; c < N; ++c)
        {
            __m256 f;
            const EightOffsets at = offsetsAndFraction (low[c], high[c], noBase, noBase, f);
            r[c] = readEightAt<twoFrames> (tableA[c], at, toB, f, blend);
        }
        if (valid < 8)
        {
            if constexpr (N == 1)
            {
                _mm256_store_ps (samples, r[0]);
            }
            else
            {
                // unpack works within 128-bit halves: samples 0 1 4 5 | 2 3 6 7.
                const __m256 lo = _mm256_unpacklo_ps (r[0], r[1]);
                const __m256 hi = _mm256_unpackhi_ps (r[0], r[1]);
                _mm256_store_ps (samples, _mm256_permute2f128_ps (lo, hi, 0x20));
                _mm256_store_ps (samples + 8, _mm256_permute2f128_ps (lo, hi, 0x31));
            }
        }

        // Each row: the copies' samples, then zeros. A whole block takes its
        // rows from registers (one insert or move each, whose 128-bit form
        // clears the rest of the row); a shorter one loads them back (a scalar
        // or pair load clears the rest of the register).
        float* const rows = out + start * maxLanes;
        if (valid == 8)
        {
            if constexpr (N == 1)
                storeRowsOfOne (r[0], rows);
            else
                storeRowsOfTwo (r[0], r[1], rows);
        }
        else
            for (int s = 0; s < valid; ++s)
            {
                const __m128 copies = N == 1 ? _mm_load_ss (samples + s)
                                             : _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (samples + 2 * s)));
                _mm256_storeu_ps (rows + s * maxLanes, _mm256_zextps128_ps256 (copies));
            }
    }
    if constexpr (N == 1)
        x[0] = one.x;
    endRun (lanes, N, x, out + (count - 1) * maxLanes);
}

// runStaysInRange here, inline: a call costs more than its few compares
// for the one or two copies of a plain sound. Scalar loads on purpose: the
// phases were just written one by one by the last run, and a vector load
// across those stores would wait for them to retire.
inline bool staysInRange (const CopyLanes& lanes, int n) noexcept
{
    bool inRange = true;
    for (int c = 0; c < n; ++c)
        inRange &= (lanes.phase[c] >= 0.0) & (lanes.phase[c] < 1.0) & (lanes.increment[c] >= 0.0) & (lanes.increment[c] < 1.0);
    return inRange;
}
} // namespace

void renderRunAvx2 (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    if (count <= 0)
        return;
    if (n <= 0 || ! staysInRange (lanes, n))
    {
        renderRunLanes (lanes, n > 0 ? n : 0, frames, count, out);
        return;
    }
    const bool twoFrames = frames.offsetB != frames.offsetA;
    if (n == 1)
        twoFrames ? runAcrossTime<1, true> (lanes, frames, count, out) : runAcrossTime<1, false> (lanes, frames, count, out);
    else if (n == 2)
        twoFrames ? runAcrossTime<2, true> (lanes, frames, count, out) : runAcrossTime<2, false> (lanes, frames, count, out);
    else if (n == 4)
        twoFrames ? runFour<true, true> (lanes, n, frames, count, out) : runFour<false, true> (lanes, n, frames, count, out);
    else if (n < 4)
        twoFrames ? runFour<true, false> (lanes, n, frames, count, out) : runFour<false, false> (lanes, n, frames, count, out);
    else if (n == maxLanes)
        twoFrames ? runEight<true, true> (lanes, n, frames, count, out) : runEight<false, true> (lanes, n, frames, count, out);
    else
        twoFrames ? runEight<true, false> (lanes, n, frames, count, out) : runEight<false, false> (lanes, n, frames, count, out);
}

namespace
{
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
    for (; c < maxLanes; ++c)
        out[c] = 0.0f;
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

namespace
{
// The phases of copies 0..n-1 back into the lanes (the registers hold 0 for
// the copies beyond, whose own phases stay).
inline void storePhases (CopyLanes& lanes, int n, const __m256d (&phase)[2]) noexcept
{
    alignas (32) double held[8];
    _mm256_store_pd (held, phase[0]);
    _mm256_store_pd (held + 4, phase[1]);
    for (int c = 0; c < n; ++c)
        lanes.phase[c] = held[c];
}

// What a modulated ramp does to its phases (after their offsets) before the
// read, as Unwarped and Warped do for one sample: nothing, or sample t's warp.
struct UnwarpedRamp
{
    __m256d operator() (__m256d p, int) const noexcept { return p; }
    void oneByOne (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, int, float* out) const noexcept
    {
        renderLanesScalar (lanes, 0, n, frames, phaseOffsets, out);
    }
};

// A ramp's shape is one throughout. Its phases (wrapped by their offsets)
// lie in [0, 1], which both bends take into [0, 1] (rounding is monotonic,
// so no lane passes an end): the wrap after the bend is then 1 less 1 at 1
// alone, the subtraction chosen by its sign, as warpPd's wrap gives it.
template <int shape>
struct WarpedRamp
{
    const WarpRamp& warps;
    __m256d operator() (__m256d p, int t) const noexcept
    {
        if constexpr (shape == PhaseWarp::twoSlopes)
            p = twoSlopesPd (p, _mm256_broadcast_sd (warps.value + t));
        else if constexpr (shape == PhaseWarp::fold)
            p = foldPd (p, _mm256_broadcast_sd (warps.value + t));
        return wrapOne (p);
    }
    void oneByOne (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, int t, float* out) const noexcept
    {
        renderWarpLanesScalar (lanes, 0, n, frames, phaseOffsets, warpAt (warps, t), out);
    }
};

// A phase-modulated ramp, renderEight's arithmetic sample after sample with
// the phases kept in two registers of four doubles throughout. Copies at or
// beyond n stand at phase 0 with no step and no offset (so they read inside
// the table) and give 0. A sample whose offset throws a phase out of the
// vector wrap's reach (non-finite or huge) takes the lanes one by one.
template <class Step>
void modulatedRamp (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                    const Step& step, float* out) noexcept
{
    const std::uintptr_t tables = offsetBase (frames.tables);
    const __m256d one = _mm256_set1_pd (1.0);
    const __m256d limit = _mm256_set1_pd (2147483648.0);
    const __m256d absMask = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffLL));
    const __m256d tableSize = _mm256_set1_pd (2048.0);
    const __m256d lastIndex = _mm256_set1_pd (2047.0);
    const __m256i keepInt = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (n), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    const __m256 keep = _mm256_castsi256_ps (keepInt);
    __m256d phase[2], d[2], level[2];
    const auto load = [&]
    {
        for (int h = 0; h < 2; ++h)
        {
            const __m128i keepHalf = h == 0 ? _mm256_castsi256_si128 (keepInt) : _mm256_extracti128_si256 (keepInt, 1);
            const __m256d keepPd = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (keepHalf));
            phase[h] = _mm256_and_pd (keepPd, _mm256_load_pd (lanes.phase + 4 * h));
            d[h] = _mm256_and_pd (keepPd, _mm256_load_pd (lanes.increment + 4 * h));
        }
    };
    load();
    level[0] = baseOf (lanes.levelOffset, 0);
    level[1] = baseOf (lanes.levelOffset + 4, 0);

    for (int t = 0; t < count; ++t)
    {
        const float* offsets = phaseOffsets + t * maxLanes;
        float* row = out + t * maxLanes;
        const __m256 o = _mm256_and_ps (keep, _mm256_loadu_ps (offsets));
        __m256d p[2] { _mm256_add_pd (phase[0], _mm256_cvtps_pd (_mm256_castps256_ps128 (o))),
                       _mm256_add_pd (phase[1], _mm256_cvtps_pd (_mm256_extractf128_ps (o, 1))) };
        // Every lane wrapped, without a branch: strong modulation leaves the
        // cycle at no predictable sample. A lane inside [0, 1) has the floor
        // 0 and keeps its phase (but for a phase of -0, which becomes +0 and
        // reads alike: its index and fraction come out the same), so the wrap
        // needs no test of which lanes left. Only a phase beyond the vector
        // wrap's reach (never in practice) branches off.
        const __m256d wild = _mm256_or_pd (_mm256_cmp_pd (_mm256_and_pd (p[0], absMask), limit, _CMP_NLT_UQ),
                                           _mm256_cmp_pd (_mm256_and_pd (p[1], absMask), limit, _CMP_NLT_UQ));
        p[0] = wrapPd (p[0]);
        p[1] = wrapPd (p[1]);
        if (_mm256_movemask_pd (wild) != 0)
        {
            storePhases (lanes, n, phase);
            step.oneByOne (lanes, n, pairAt (frames, t), offsets, t, row);
            for (int z = n; z < maxLanes; ++z)
                row[z] = 0.0f;
            load();
            continue;
        }

        p[0] = step (p[0], t);
        p[1] = step (p[1], t);

        // Index and fraction as renderEight: x = p * 2048, i = min (trunc x,
        // 2047), f = x - i; the index as EightOffsets carries it, from frame A.
        constexpr int toZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
        const __m256d x0 = _mm256_mul_pd (p[0], tableSize);
        const __m256d x1 = _mm256_mul_pd (p[1], tableSize);
        const __m256d i0 = _mm256_min_pd (_mm256_round_pd (x0, toZero), lastIndex);
        const __m256d i1 = _mm256_min_pd (_mm256_round_pd (x1, toZero), lastIndex);
        const __m256 f = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (x1, i1)), _mm256_cvtpd_ps (_mm256_sub_pd (x0, i0)));
        const __m256d frameA = _mm256_set1_pd (static_cast<double> (frames.offsetA[t]));
        const EightOffsets at (_mm256_add_pd (i0, _mm256_add_pd (level[0], frameA)), _mm256_add_pd (i1, _mm256_add_pd (level[1], frameA)));
        const std::int32_t toB = frames.offsetB[t] - frames.offsetA[t];
        const __m256 blend = _mm256_set1_ps (frames.blend[t]);
        const __m256 sample = toB != 0 ? readEightAt<true> (tables, at, toB, f, blend) : readEightAt<false> (tables, at, toB, f, blend);
        _mm256_storeu_ps (row, _mm256_and_ps (keep, sample));

        // The step: phase and increment lie in [0, 1), so a sum that reaches
        // 1 lies below 2, where wrapPd is the exact subtraction of 1; the
        // difference's sign chooses, which keeps the carried chain short.
        for (int h = 0; h < 2; ++h)
        {
            const __m256d next = _mm256_add_pd (phase[h], d[h]);
            const __m256d less = _mm256_sub_pd (next, one);
            phase[h] = _mm256_blendv_pd (less, next, less); // negative: still below 1
        }
    }
    storePhases (lanes, n, phase);
    const float* lastRow = out + (count - 1) * maxLanes;
    for (int c = 0; c < n; ++c)
        lanes.lastOutput[c] = lastRow[c];
}
} // namespace

void renderModulatedAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                          float* out) noexcept
{
    if (count <= 0)
        return;
    // Phases and increments in [0, 1) keep every step below 2, where the
    // vector wrap is exact; anything else goes sample by sample.
    if (n <= 0 || ! staysInRange (lanes, n))
    {
        for (int t = 0; t < count; ++t)
            renderAvx2 (lanes, n, pairAt (frames, t), phaseOffsets + t * maxLanes, out + t * maxLanes);
        return;
    }
    if (n <= 2)
    {
        if (! renderModulatedFewAvx2 (lanes, n, frames, phaseOffsets, count, out))
            for (int t = 0; t < count; ++t)
                renderAvx2 (lanes, n, pairAt (frames, t), phaseOffsets + t * maxLanes, out + t * maxLanes);
        return;
    }
    modulatedRamp (lanes, n, frames, phaseOffsets, count, UnwarpedRamp {}, out);
}

void renderModulatedWarpAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps, const float* phaseOffsets,
                              int count, float* out) noexcept
{
    if (count <= 0)
        return;
    // As renderModulatedAvx2; a power (which no ramp carries) sample by
    // sample too.
    if (n <= 0 || ! staysInRange (lanes, n) || warps.shape == PhaseWarp::power)
    {
        for (int t = 0; t < count; ++t)
            renderWarpAvx2 (lanes, n, pairAt (frames, t), phaseOffsets + t * maxLanes, warpAt (warps, t), out + t * maxLanes);
        return;
    }
    if (warps.shape == PhaseWarp::twoSlopes)
        modulatedRamp (lanes, n, frames, phaseOffsets, count, WarpedRamp<PhaseWarp::twoSlopes> { warps }, out);
    else if (warps.shape == PhaseWarp::fold)
        modulatedRamp (lanes, n, frames, phaseOffsets, count, WarpedRamp<PhaseWarp::fold> { warps }, out);
    else
        modulatedRamp (lanes, n, frames, phaseOffsets, count, WarpedRamp<PhaseWarp::straight> { warps }, out);
}
} // namespace kvane::unisonlanes
#endif

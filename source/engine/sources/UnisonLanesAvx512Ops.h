#pragma once

// What the AVX-512 unison kernels share (UnisonLanesAvx512.cpp,
// UnisonModulatedLanesAvx512.cpp): the carried step, the reads of sixteen
// lanes through gathers, the state written back whole and the range check.
// Included only by files built for AVX-512; internal linkage, so no AVX-512
// copy of these can stand in for a baseline one. No FMA in those files: each
// lane rounds as the scalar read does.

#include "engine/sources/UnisonLanes.h"

#include <cstdint>
#include <immintrin.h>

// GCC 12's AVX-512 headers leave a register undefined on purpose in some
// intrinsics (the lanes are all written), which its own checks then report.
 #if defined(__GNUC__) && ! defined(__clang__)
  #pragma GCC diagnostic ignored "-Wuninitialized"
  #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
 #endif

namespace kvane::unisonlanes
{
namespace
{
// One step of a carried phase: the sum, less 2,048 once it reaches 2,048
// (both exact, as the scalar step and wrap are).
inline __m512d stepPd (__m512d x, __m512d d, __m512d size) noexcept
{
    const __m512d next = _mm512_add_pd (x, d);
    return _mm512_mask_sub_pd (next, _mm512_cmp_pd_mask (next, size, _CMP_GE_OQ), next, size);
}

// What a run reads: two frames, or one frame at any blend, or one frame at a
// blend of +0 or above and finite, where (a - a) * blend is (a - a) itself
// (+0 for a finite a, and for any other a the same NaN), so the product can
// go.
enum class Read
{
    twoFrames,
    oneFrame,
    oneFramePlainBlend
};

// A table's address less the bits of 2^52 counted in floats: the gathers'
// indexes below are those bits plus a lane's offset in floats, and the
// address sums wrap as plain integers do.
inline const void* gatherBase (const float* table) noexcept
{
    return reinterpret_cast<const void*> (reinterpret_cast<std::uintptr_t> (table)
                                          - static_cast<std::uintptr_t> (0x4330000000000000ull) * sizeof (float));
}

// Eight lanes' mip level offsets plus 2^52, as doubles (exact: every offset
// is far below 2^52).
inline __m512d levelBase (__m256i level) noexcept { return _mm512_add_pd (_mm512_cvtepi32_pd (level), _mm512_set1_pd (0x1p52)); }

// Where eight lanes at carried phases x in [0, 2048) read, and their
// fractions. x added to its lane's base with the rounding toward zero is the
// base plus the truncation of x exactly (from 2^52 to 2^53 doubles are the
// integers), so the sum's bits are 2^52's bits plus the lane's table offset:
// one addition where a conversion to integers and back took four steps. The
// truncation is then the sum less the base and the fraction x less the
// truncation, both exact, rounded to float as the scalar read rounds x - i.
struct Reads
{
    __m512i at;
    __m256 f;
};

inline Reads readsOf (__m512d x, __m512d base) noexcept
{
    const __m512d sum = _mm512_add_round_pd (x, base, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m512d whole = _mm512_sub_pd (sum, base);
    return { _mm512_castpd_si512 (sum), _mm512_cvtpd_ps (_mm512_sub_pd (x, whole)) };
}

// The samples of sixteen lanes: lanes 0-7 read at r0, lanes 8-15 at r1
// (tableA and tableB from gatherBase), each read readLane's arithmetic. With
// one frame, B is A and the blend adds (a - a) * blend, which turns a -0 into
// +0 as the scalar read does.
template <Read read>
inline __m512 readSixteen (const void* tableA, const void* tableB, const Reads& r0, const Reads& r1, __m512 blend) noexcept
{
    const __m512 f = _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_castps_pd (r0.f)), _mm256_castps_pd (r1.f), 1));
    const auto interpolate = [&] (const void* table)
    {
        const __m512i even = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const __m512i odd = _mm512_setr_epi32 (1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        // Lane k's pair (t[i], t[i + 1]) as element k of eight doubles.
        const __m512 pairs0 = _mm512_castpd_ps (_mm512_i64gather_pd (r0.at, table, 4));
        const __m512 pairs1 = _mm512_castpd_ps (_mm512_i64gather_pd (r1.at, table, 4));
        const __m512 first = _mm512_permutex2var_ps (pairs0, even, pairs1);
        const __m512 second = _mm512_permutex2var_ps (pairs0, odd, pairs1);
        return _mm512_add_ps (first, _mm512_mul_ps (_mm512_sub_ps (second, first), f));
    };
    const __m512 a = interpolate (tableA);
    if constexpr (read == Read::oneFramePlainBlend)
    {
        // a + (a - a) in one step: a itself, but +0 for either zero and the
        // default NaN for an infinity (a NaN stays a NaN). The class of a
        // chooses the answer, one four-bit code per class: QNaN keeps a,
        // SNaN quietens it, a zero gives +0, +1 keeps a, either infinity
        // gives the default NaN, other negative and positive values keep a.
        // Where denormals count as zero (MXCSR DAZ) one is classed a zero,
        // as the sum then sees it.
        return _mm512_fixupimm_ps (a, a, _mm512_set1_epi32 (0x11331821), 0);
    }
    __m512 b = a;
    if constexpr (read == Read::twoFrames)
        b = interpolate (tableB);
    return _mm512_add_ps (a, _mm512_mul_ps (_mm512_sub_ps (b, a), blend));
}

// Phases back from the carried form (exact: a power of two) for copies
// 0..n-1, the other lanes keeping the phases they started with (held), and
// each copy's last output from the last row. Whole-register stores only: the
// next run loads the state straight from them, which a masked store would not
// forward, stalling that run's start.
inline void endRun (CopyLanes& lanes, int n, __m512d carried, __m512d held, const float* lastRow) noexcept
{
    const auto keep = static_cast<__mmask8> ((1u << n) - 1u);
    _mm512_storeu_pd (lanes.phase, _mm512_mask_mul_pd (held, keep, carried, _mm512_set1_pd (1.0 / 2048.0)));
    const __m512 outputs = _mm512_mask_mov_ps (_mm512_castps256_ps512 (_mm256_loadu_ps (lanes.lastOutput)), keep,
                                               _mm512_castps256_ps512 (_mm256_loadu_ps (lastRow)));
    _mm256_storeu_ps (lanes.lastOutput, _mm512_castps512_ps256 (outputs));
}


// runStaysInRange for copies 0..n-1, on the bits: a double is +0 or above
// and below 1 exactly when its bits, read as an unsigned integer, are below
// those of 1 (negative values have the top bit set, NaNs lie above
// infinity). Only a phase of -0 reads as out of range here, which costs a
// slower path, never a different sample. The state was last written whole
// (see endRun), so the loads take it straight from the stores.
inline bool staysInRange (const CopyLanes& lanes, int n) noexcept
{
    const auto keep = static_cast<__mmask8> ((1u << n) - 1u);
    const __m512i one = _mm512_set1_epi64 (0x3ff0000000000000ll);
    const __mmask8 phases = _mm512_mask_cmplt_epu64_mask (keep, _mm512_loadu_si512 (lanes.phase), one);
    const __mmask8 increments = _mm512_mask_cmplt_epu64_mask (keep, _mm512_loadu_si512 (lanes.increment), one);
    return (phases & increments) == keep;
}
} // namespace
} // namespace kvane::unisonlanes

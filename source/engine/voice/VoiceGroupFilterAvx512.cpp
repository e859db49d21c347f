// Compiled for AVX-512 (see korvane_avx2_source_options): four voices per
// register, or sixteen ladder blocks. This file calls no inline code it shares with the rest of the program.

#include "engine/voice/VoiceGroupFilter.h"
#include "engine/voice/VoiceGroupLadder.h"

#if defined(__x86_64__) || defined(_M_X64)
// GCC 12's AVX-512 headers leave a register undefined on purpose in some
// intrinsics (the lanes are all written), which its own checks then report.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "dsp/FloatPairs.h"
#include <immintrin.h>
#include <type_traits>

#include "engine/voice/VoiceGroupFilterKernel.h"
#include "engine/voice/VoiceGroupLadderKernel.h"

namespace kvane::voicegroupfilter
{
namespace
{
// Masks are the mask registers, one bit per lane.
struct Avx512
{
    using V = __m512;
    using M = __mmask16;
    // Each voice owns one 128-bit quarter of the register, so voice v sits in lanes 4v to 4v + 3.
    // The helpers below rely on this and shuffle only within quarters.
    static constexpr int voices = 4;
    static constexpr int floats = 16;

    static V set (float x) noexcept { return _mm512_set1_ps (x); }
    static V zero() noexcept { return _mm512_setzero_ps(); }
    // The aligned form faults unless p is on a 64-byte boundary; per-voice data goes through
    // gather and scatter, which accept any address.
    static V load (const float* p) noexcept { return _mm512_load_ps (p); }
    static void store (float* p, V x) noexcept { _mm512_store_ps (p, x); }
    static V add (V a, V b) noexcept { return _mm512_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm512_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm512_mul_ps (a, b); }
    static V div (V a, V b) noexcept { return _mm512_div_ps (a, b); }
    // When either operand is NaN the second one comes back, so a NaN sample drops out of
    // processWatched's smallest; fitsState's comparisons, false on NaN, catch it in the state
    // instead.
    static V min (V a, V b) noexcept { return _mm512_min_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm512_max_ps (a, b); }
    static V abs (V a) noexcept
    {
        // Clears the sign bit through the integer AND, because the float form needs AVX-512DQ and
        // this one only the foundation set.
        return _mm512_castsi512_ps (_mm512_and_si512 (_mm512_castps_si512 (a), _mm512_set1_epi32 (0x7fffffff)));
    }
    static V bitOr (V a, V b) noexcept
    {
        return _mm512_castsi512_ps (_mm512_or_si512 (_mm512_castps_si512 (a), _mm512_castps_si512 (b)));
    }
    // The blend takes its last operand where the mask bit is set, hence the swapped order.
    static V select (M m, V ifTrue, V ifFalse) noexcept { return _mm512_mask_blend_ps (m, ifFalse, ifTrue); }
    static M greaterOrEqual (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_GE_OS); }
    static M lessOrEqual (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_LE_OS); }
    // Unlike a less-than, this is also true where either operand is NaN.
    static M notGreaterOrEqual (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_NGE_UQ); }
    static M equal (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_EQ_OQ); }
    static M maskAnd (M a, M b) noexcept { return (M) (a & b); }
    static M maskOr (M a, M b) noexcept { return (M) (a | b); }
    // ~ works on a promoted int; the cast cuts it back to sixteen bits, which the comparison with
    // 0xffff in all depends on.
    static M maskNot (M a) noexcept { return (M) ~a; }
    static M allMask() noexcept { return (M) 0xffff; }
    static bool all (M m) noexcept { return m == 0xffff; }
    static M toMask (V bits) noexcept
    {
        const __m512i b = _mm512_castps_si512 (bits);
        // A lane is set if any of its bits is, so -0 counts as set.
        return _mm512_test_epi32_mask (b, b);
    }
    // Compares bits, not values: -0 is not zero here, as the at-rest test in runLoop needs +0.
    static M isZeroBits (V bits) noexcept { return _mm512_cmpeq_epi32_mask (_mm512_castps_si512 (bits), _mm512_setzero_si512()); }
    // As the AVX2 form's flushToZero: one exponent step added, one signed compare.
    static V flushToZero (V x) noexcept
    {
        const __m512i exponent = _mm512_and_si512 (_mm512_castps_si512 (x), _mm512_set1_epi32 (0x7f800000));
        const __m512i step = _mm512_set1_epi32 (0x00800000);
        // Exponent field 0 gives step, which is not greater than itself, so zeros and subnormals
        // become +0. Field 1 gives 0x01000000 and is kept. Field 255 wraps to 0x80000000, negative
        // when signed, so infinities and NaN become +0 too.
        return _mm512_maskz_mov_ps (_mm512_cmpgt_epi32_mask (_mm512_add_epi32 (exponent, step), step), x);
    }
    static V gather (const float* const (&p)[voices]) noexcept
    {
        // The cast leaves the upper twelve lanes undefined until the three inserts fill them.
        V x = _mm512_castps128_ps512 (_mm_loadu_ps (p[0]));
        x = _mm512_insertf32x4 (x, _mm_loadu_ps (p[1]), 1);
        x = _mm512_insertf32x4 (x, _mm_loadu_ps (p[2]), 2);
        return _mm512_insertf32x4 (x, _mm_loadu_ps (p[3]), 3);
    }
    static void scatter (V x, float* const (&p)[voices]) noexcept
    {
        _mm_storeu_ps (p[0], _mm512_castps512_ps128 (x));
        _mm_storeu_ps (p[1], _mm512_extractf32x4_ps (x, 1));
        _mm_storeu_ps (p[2], _mm512_extractf32x4_ps (x, 2));
        _mm_storeu_ps (p[3], _mm512_extractf32x4_ps (x, 3));
    }
    // Per voice: lanes 0 and 1 of its four twice, and lanes 0 and 1 (lower)
    // or 2 and 3 (upper) of its four followed by two zeros.
    static V pairTwice (V x) noexcept { return _mm512_permute_ps (x, _MM_SHUFFLE (1, 0, 1, 0)); }
    static V lowerHalves (V x) noexcept
    {
        // Moving two floats as one double turns a voice's a0 a1 b0 b1 into a0 a1 0 0, bits
        // unchanged.
        return _mm512_castpd_ps (_mm512_unpacklo_pd (_mm512_castps_pd (x), _mm512_setzero_pd()));
    }
    static V upperHalves (V x) noexcept
    {
        return _mm512_castpd_ps (_mm512_unpackhi_pd (_mm512_castps_pd (x), _mm512_setzero_pd()));
    }
    // For a voice this gives a0 a1 b0 b1 and upperPairsOf gives a2 a3 b2 b3; their sum folds
    // sample a into lanes 0 and 1, and b into 2 and 3.
    static V lowerPairsOf (V a, V b) noexcept { return _mm512_shuffle_ps (a, b, _MM_SHUFFLE (1, 0, 1, 0)); }
    static V upperPairsOf (V a, V b) noexcept { return _mm512_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 3, 2)); }
    // Pass two as false for a last odd sample, so that the pair one stride further on is not read.
    static V gatherDirectTwo (const float* const (&direct)[voices], const long (&stride)[voices], int t,
                              bool two = true) noexcept
    {
        __m128 q[voices];
        for (int v = 0; v < voices; ++v)
        {
            // t counts samples and stride floats: with t = 3 and stride 4 the pairs start at
            // floats 12 and 16.
            const float* p = direct[v] + t * stride[v];
            q[v] = kvane::dsp::loadFloatPair (p);
            if (two)
                q[v] = _mm_loadh_pi (q[v], reinterpret_cast<const __m64*> (p + stride[v]));
        }
        V x = _mm512_castps128_ps512 (q[0]);
        x = _mm512_insertf32x4 (x, q[1], 1);
        x = _mm512_insertf32x4 (x, q[2], 2);
        return _mm512_insertf32x4 (x, q[3], 3);
    }
    static void storeTwo (V x, float* const (&left)[voices], float* const (&right)[voices], int t) noexcept
    {
        // Turns a voice's L0 R0 L1 R1 into L0 L1 R0 R1, so each half can be stored to its side in
        // one go.
        const V sides = _mm512_permute_ps (x, _MM_SHUFFLE (3, 1, 2, 0));
        const __m128 q[voices] { _mm512_castps512_ps128 (sides), _mm512_extractf32x4_ps (sides, 1),
                                 _mm512_extractf32x4_ps (sides, 2), _mm512_extractf32x4_ps (sides, 3) };
        for (int v = 0; v < voices; ++v)
        {
            // Writes samples t and t + 1, so both must lie within the run.
            _mm_storel_pi (reinterpret_cast<__m64*> (left[v] + t), q[v]);
            _mm_storeh_pi (reinterpret_cast<__m64*> (right[v] + t), q[v]);
        }
    }
    static void storeOne (V x, float* const (&left)[voices], float* const (&right)[voices], int t) noexcept
    {
        alignas (64) float lanes[16];
        _mm512_store_ps (lanes, x);
        for (int v = 0; v < voices; ++v)
        {
            // Voice 2, for example, takes lanes 8 and 9; lanes 2 and 3 of each voice are ignored.
            left[v][t] = lanes[4 * v];
            right[v][t] = lanes[4 * v + 1];
        }
    }
};

} // namespace

// lanes must point to four voices, since the loop reads all of them; count is the number of
// samples. The processor must support AVX-512.
void runAvx512 (const Kind& kind, const Lane* const* lanes, int count) noexcept
{
    GroupLoop<Avx512>::dispatch (kind, lanes, count);
}

// runLadder comes here only for more than eight lanes with sixteen allowed.
void runLadderAvx512 (LadderBlocks& blocks, int count) noexcept { LadderLoop<Avx512>::run (blocks, count); }
} // namespace kvane::voicegroupfilter
#else
namespace kvane::voicegroupfilter
{
// Does nothing on other processors and leaves the buffers untouched; it only gives callers a
// definition to link against.
void runAvx512 (const Kind&, const Lane* const*, int) noexcept {}
void runLadderAvx512 (LadderBlocks&, int) noexcept {}
} // namespace kvane::voicegroupfilter
#endif

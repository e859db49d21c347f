// Compiled for AVX2 (see korvane_avx2_source_options): this file calls no
// inline code it shares with the rest of the program, so no AVX2 instruction
// can reach the baseline paths through a shared inline function.

#include "engine/voice/VoiceSculptLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>

namespace kvane::voicesculptlanes
{
namespace
{
using V = __m256;

V set (float x) noexcept { return _mm256_set1_ps (x); }
V add (V a, V b) noexcept { return _mm256_add_ps (a, b); }
V sub (V a, V b) noexcept { return _mm256_sub_ps (a, b); }
V mul (V a, V b) noexcept { return _mm256_mul_ps (a, b); }

// The shape terms a kernel computes: bit j for weight w[j + 1]'s term.
constexpr unsigned allTerms = 15;

// voicesculpt::shape on a sample's eight copies, operation for operation (no
// fused multiply-adds: see korvane_avx2_source_options), with only the terms
// in Terms. A sculpt mode at rest has one weight above 0 and the others at
// exactly 0, whose terms are +-0 for every finite sample: adding a +-0 to the
// sum leaves a nonzero sum as it is, and a zero sum leaves m + a sum at m
// (m = +0 gives +0 whatever the zero's sign, and at m = -0 every term is +0),
// so the terms left out change no bit. An infinite sample gives NaN both ways
// (0 inf in a term left out, inf - inf in the one kept). With Positive the
// caller knows every amount is above 0, so no lane keeps m.
template <unsigned Terms, bool Positive>
V shape (V m, V a, const V (&w)[4]) noexcept
{
    const auto clampUnit = [] (V x) { return _mm256_min_ps (set (1.0f), _mm256_max_ps (set (-1.0f), x)); };
    const V n = clampUnit (m);
    V sum;
    bool first = true;
    const auto take = [&] (V term)
    {
        sum = first ? term : add (sum, term);
        first = false;
    };
    if constexpr ((Terms & 1u) != 0)
        take (mul (w[0], sub (mul (mul (n, n), n), m)));
    if constexpr ((Terms & 2u) != 0)
    {
        const V n3 = mul (mul (n, n), n);
        take (mul (w[1], sub (sub (mul (set (1.5f), n), mul (set (0.5f), n3)), m)));
    }
    if constexpr ((Terms & 4u) != 0)
    {
        const V o = clampUnit (mul (set (1.8f), n));
        const V o3 = mul (mul (o, o), o);
        take (mul (w[2], sub (sub (mul (set (1.5f), o), mul (set (0.5f), o3)), m)));
    }
    if constexpr ((Terms & 8u) != 0)
        take (mul (w[3], sub (_mm256_xor_ps (n, set (-0.0f)), m)));
    const V shaped = add (m, mul (a, sum));
    if constexpr (Positive)
        return shaped;
    else
        return _mm256_blendv_ps (m, shaped, _mm256_cmp_ps (a, _mm256_setzero_ps(), _CMP_GT_OQ));
}

// Four copies or fewer: two samples side by side, sample t's copies in the
// low half and sample t + 1's in the high half, so no lane idles on copies
// that are not in use. Lane for lane the same operations as eight copies of
// one sample take. Held: one amount for the whole run, above 0.
V halves (float low, float high) noexcept { return _mm256_setr_m128 (_mm_set1_ps (low), _mm_set1_ps (high)); }

template <unsigned Terms, bool Held>
void sculptPairs (const Rows& rows) noexcept
{
    V w[4] { set (rows.weights[0]), set (rows.weights[1]), set (rows.weights[2]), set (rows.weights[3]) };
    const __m128i lanes = _mm_cmpgt_epi32 (_mm_set1_epi32 (rows.n), _mm_setr_epi32 (0, 1, 2, 3));
    const V inUse = _mm256_castsi256_ps (_mm256_setr_m128i (lanes, lanes));
    const V held = set (rows.amounts[0]);
    const auto amountOf = [&] (int t) { return Held ? held : set (rows.amounts[t * rows.amountStride]); };
    int t = 0;
    for (; t + 2 <= rows.count; t += 2)
    {
        if (Terms == allTerms && rows.sampleWeights != nullptr)
            for (int j = 0; j < 4; ++j)
                w[j] = halves (rows.sampleWeights[4 * t + j], rows.sampleWeights[4 * (t + 1) + j]);
        float* low = rows.copies + t * maxCopies;
        float* high = low + maxCopies;
        const V m = _mm256_loadu2_m128 (high, low);
        const V a = Held ? held : halves (rows.amounts[t * rows.amountStride], rows.amounts[(t + 1) * rows.amountStride]);
        _mm256_storeu2_m128 (high, low, _mm256_blendv_ps (m, shape<Terms, Held> (m, a, w), inUse));
    }
    if (t < rows.count)
    {
        // The last sample on its own, in the low half.
        if (Terms == allTerms && rows.sampleWeights != nullptr)
            for (int j = 0; j < 4; ++j)
                w[j] = set (rows.sampleWeights[4 * t + j]);
        float* row = rows.copies + t * maxCopies;
        const V m = _mm256_insertf128_ps (_mm256_setzero_ps(), _mm_loadu_ps (row), 0);
        const V shaped = shape<Terms, Held> (m, amountOf (t), w);
        _mm_storeu_ps (row, _mm256_castps256_ps128 (_mm256_blendv_ps (m, shaped, inUse)));
    }
}

template <unsigned Terms, bool Held>
void sculptEights (const Rows& rows) noexcept
{
    V w[4] { set (rows.weights[0]), set (rows.weights[1]), set (rows.weights[2]), set (rows.weights[3]) };
    // Copies n..7 keep their value.
    const V inUse = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (rows.n), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7)));
    const V held = set (rows.amounts[0]);
    for (int t = 0; t < rows.count; ++t)
    {
        if (Terms == allTerms && rows.sampleWeights != nullptr)
            for (int j = 0; j < 4; ++j)
                w[j] = set (rows.sampleWeights[4 * t + j]);
        float* row = rows.copies + t * maxCopies;
        const V m = _mm256_loadu_ps (row);
        const V shaped = shape<Terms, Held> (m, Held ? held : set (rows.amounts[t * rows.amountStride]), w);
        _mm256_storeu_ps (row, _mm256_blendv_ps (m, shaped, inUse));
    }
}

// The one term a run takes when one weight is above 0 and the others are
// exactly 0 (a mode at rest), else all four: weights that glide, below 0 or
// NaN take every term.
unsigned termsOf (const Rows& rows) noexcept
{
    if (rows.sampleWeights != nullptr)
        return allTerms;
    const __m128 w = _mm_loadu_ps (rows.weights);
    const auto nonzero = static_cast<unsigned> (_mm_movemask_ps (_mm_cmpneq_ps (w, _mm_setzero_ps())));
    const auto above = static_cast<unsigned> (_mm_movemask_ps (_mm_cmpgt_ps (w, _mm_setzero_ps())));
    return above == nonzero && (above & (above - 1)) == 0 && above != 0 ? above : allTerms;
}

template <unsigned Terms>
void sculptWith (const Rows& rows) noexcept
{
    // One amount for the whole run: one not above 0 leaves every copy as it
    // is, one above 0 shapes every copy.
    const bool held = rows.amountStride == 0;
    if (held && ! (rows.amounts[0] > 0.0f))
        return;
    if (rows.n <= 4)
        held ? sculptPairs<Terms, true> (rows) : sculptPairs<Terms, false> (rows);
    else
        held ? sculptEights<Terms, true> (rows) : sculptEights<Terms, false> (rows);
}
} // namespace

void sculptAvx2 (const Rows& rows) noexcept
{
    switch (termsOf (rows))
    {
        case 1u: sculptWith<1u> (rows); break;
        case 2u: sculptWith<2u> (rows); break;
        case 4u: sculptWith<4u> (rows); break;
        case 8u: sculptWith<8u> (rows); break;
        default: sculptWith<allTerms> (rows); break;
    }
}
} // namespace kvane::voicesculptlanes
#else
namespace kvane::voicesculptlanes
{
// Never chosen on other processors; present so the program links.
void sculptAvx2 (const Rows& rows) noexcept { sculptScalar (rows); }
} // namespace kvane::voicesculptlanes
#endif

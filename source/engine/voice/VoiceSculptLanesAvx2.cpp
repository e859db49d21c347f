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

// voicesculpt::shape on a sample's eight copies, operation for operation (no
// fused multiply-adds: see korvane_avx2_source_options).
V shape (V m, V a, const V (&w)[4]) noexcept
{
    const auto clampUnit = [] (V x) { return _mm256_min_ps (set (1.0f), _mm256_max_ps (set (-1.0f), x)); };
    const V n = clampUnit (m);
    const V o = clampUnit (mul (set (1.8f), n));
    const V n3 = mul (mul (n, n), n);
    const V o3 = mul (mul (o, o), o);
    const V minusN = _mm256_xor_ps (n, set (-0.0f));
    const V sum = add (add (add (mul (w[0], sub (n3, m)), mul (w[1], sub (sub (mul (set (1.5f), n), mul (set (0.5f), n3)), m))),
                            mul (w[2], sub (sub (mul (set (1.5f), o), mul (set (0.5f), o3)), m))),
                       mul (w[3], sub (minusN, m)));
    const V shaped = add (m, mul (a, sum));
    return _mm256_blendv_ps (m, shaped, _mm256_cmp_ps (a, _mm256_setzero_ps(), _CMP_GT_OQ));
}

// Four copies or fewer: two samples side by side, sample t's copies in the
// low half and sample t + 1's in the high half, so no lane idles on copies
// that are not in use. Lane for lane the same operations as eight copies of
// one sample take.
V halves (float low, float high) noexcept { return _mm256_setr_m128 (_mm_set1_ps (low), _mm_set1_ps (high)); }

void sculptPairs (const Rows& rows) noexcept
{
    V w[4] { set (rows.weights[0]), set (rows.weights[1]), set (rows.weights[2]), set (rows.weights[3]) };
    const __m128i lanes = _mm_cmpgt_epi32 (_mm_set1_epi32 (rows.n), _mm_setr_epi32 (0, 1, 2, 3));
    const V inUse = _mm256_castsi256_ps (_mm256_setr_m128i (lanes, lanes));
    int t = 0;
    for (; t + 2 <= rows.count; t += 2)
    {
        if (rows.sampleWeights != nullptr)
            for (int j = 0; j < 4; ++j)
                w[j] = halves (rows.sampleWeights[4 * t + j], rows.sampleWeights[4 * (t + 1) + j]);
        float* low = rows.copies + t * maxCopies;
        float* high = low + maxCopies;
        const V m = _mm256_loadu2_m128 (high, low);
        const V a = halves (rows.amounts[t * rows.amountStride], rows.amounts[(t + 1) * rows.amountStride]);
        _mm256_storeu2_m128 (high, low, _mm256_blendv_ps (m, shape (m, a, w), inUse));
    }
    if (t < rows.count)
    {
        // The last sample on its own, in the low half.
        if (rows.sampleWeights != nullptr)
            for (int j = 0; j < 4; ++j)
                w[j] = set (rows.sampleWeights[4 * t + j]);
        float* row = rows.copies + t * maxCopies;
        const V m = _mm256_insertf128_ps (_mm256_setzero_ps(), _mm_loadu_ps (row), 0);
        const V shaped = shape (m, set (rows.amounts[t * rows.amountStride]), w);
        _mm_storeu_ps (row, _mm256_castps256_ps128 (_mm256_blendv_ps (m, shaped, inUse)));
    }
}
} // namespace

void sculptAvx2 (const Rows& rows) noexcept
{
    if (rows.n <= 4)
    {
        sculptPairs (rows);
        return;
    }
    V w[4] { set (rows.weights[0]), set (rows.weights[1]), set (rows.weights[2]), set (rows.weights[3]) };
    // Copies n..7 keep their value.
    const V inUse = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (rows.n), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7)));
    for (int t = 0; t < rows.count; ++t)
    {
        if (rows.sampleWeights != nullptr)
            for (int j = 0; j < 4; ++j)
                w[j] = set (rows.sampleWeights[4 * t + j]);
        float* row = rows.copies + t * maxCopies;
        const V m = _mm256_loadu_ps (row);
        const V shaped = shape (m, set (rows.amounts[t * rows.amountStride]), w);
        _mm256_storeu_ps (row, _mm256_blendv_ps (m, shaped, inUse));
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

// The eight-lane form of a run's cloud rows: eight samples of one cloud to a
// register. A run's recorded amounts, gains and gliding weights come as rows
// of four a sample; eight samples of them are turned into a register per
// cloud (or per weight) once and taken by every heard cloud.
//
// Compiled for AVX2 (see korvane_avx2_source_options), without fused
// multiply-adds: each lane is the four-lane form's arithmetic, operation for
// operation. This file calls no inline code it shares with the rest of the
// program (not even the standard library's: the lowest bit of a plan is
// the compiler's builtin), so no AVX2 instruction can reach the baseline
// paths.

#include "engine/voice/VoiceCloudRows.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>
 #include "engine/voice/VoiceSculptShapeAvx2.h"

namespace kvane::voicecloudrows
{
namespace
{
using namespace voicesculptavx2;

// Eight rows of four (row s at rows + 4 s) as four registers: column j's
// eight values, row s in lane s.
void columns (const float* rows, V (&column)[4]) noexcept
{
    const V r0 = _mm256_loadu_ps (rows), r1 = _mm256_loadu_ps (rows + 8), r2 = _mm256_loadu_ps (rows + 16),
            r3 = _mm256_loadu_ps (rows + 24);
    const V a0 = _mm256_permute2f128_ps (r0, r2, 0x20); // rows 0 | 4
    const V a1 = _mm256_permute2f128_ps (r0, r2, 0x31); // rows 1 | 5
    const V a2 = _mm256_permute2f128_ps (r1, r3, 0x20); // rows 2 | 6
    const V a3 = _mm256_permute2f128_ps (r1, r3, 0x31); // rows 3 | 7
    const V t0 = _mm256_unpacklo_ps (a0, a1), t1 = _mm256_unpackhi_ps (a0, a1);
    const V t2 = _mm256_unpacklo_ps (a2, a3), t3 = _mm256_unpackhi_ps (a2, a3);
    column[0] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
    column[1] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
    column[2] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
    column[3] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
}

// Four values a sample (a stride of 4) or the run's four (0), as registers of
// eight samples from sample t; a group past the run's end reads its rows from
// copy, zero past the end.
void byCloud (const float* values, int stride, int t, const float* copy, V (&out)[4]) noexcept
{
    if (stride == 0)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = set (values[k]);
        return;
    }
    columns (copy != nullptr ? copy : values + 4 * t, out);
}

// Eight samples from t of every heard cloud; m of them are the run's (the
// rest read zeros and are not kept).
template <unsigned Terms, bool Positive>
void group (const Rows& rows, int t, int m, const V (&heldWeights)[4]) noexcept
{
    alignas (32) float amountRows[32], gainRows[32], weightRows[32];
    const bool tail = m < 8;
    if (tail)
    {
        for (int i = 0; i < 32; ++i)
            amountRows[i] = gainRows[i] = weightRows[i] = 0.0f;
        for (int s = 0; s < m; ++s)
            for (int j = 0; j < 4; ++j)
            {
                if (rows.amountStride != 0)
                    amountRows[4 * s + j] = rows.amounts[(t + s) * rows.amountStride + j];
                if (rows.gainStride != 0)
                    gainRows[4 * s + j] = rows.gains[(t + s) * rows.gainStride + j];
                if (rows.sampleWeights != nullptr)
                    weightRows[4 * s + j] = rows.sampleWeights[4 * (t + s) + j];
            }
    }
    V amounts[4], gains[4], weights[4];
    if (rows.sculpted)
        byCloud (rows.amounts, rows.amountStride, t, tail ? amountRows : nullptr, amounts);
    byCloud (rows.gains, rows.gainStride, t, tail ? gainRows : nullptr, gains);
    if (rows.sculpted && rows.sampleWeights != nullptr)
        columns (tail ? weightRows : rows.sampleWeights + 4 * t, weights);
    else
        for (int j = 0; j < 4; ++j)
            weights[j] = heldWeights[j];
    const __m256i kept = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (m), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    for (unsigned p = rows.plan; p != 0; p &= p - 1)
    {
        const int k = __builtin_ctz (p);
        V left, right;
        if (tail)
        {
            left = _mm256_maskload_ps (rows.left[k] + t, kept);
            right = _mm256_maskload_ps (rows.right[k] + t, kept);
        }
        else
        {
            left = _mm256_loadu_ps (rows.left[k] + t);
            right = _mm256_loadu_ps (rows.right[k] + t);
        }
        if (rows.sculpted)
        {
            left = shape<Terms, Positive> (left, amounts[k], weights);
            right = shape<Terms, Positive> (right, amounts[k], weights);
        }
        left = mul (gains[k], left);
        right = mul (gains[k], right);
        if (tail)
        {
            _mm256_maskstore_ps (rows.outLeft[k] + t, kept, left);
            _mm256_maskstore_ps (rows.outRight[k] + t, kept, right);
        }
        else
        {
            _mm256_storeu_ps (rows.outLeft[k] + t, left);
            _mm256_storeu_ps (rows.outRight[k] + t, right);
        }
    }
}

template <unsigned Terms, bool Positive>
void shapeWith (const Rows& rows) noexcept
{
    const V held[4] { set (rows.weights[0]), set (rows.weights[1]), set (rows.weights[2]), set (rows.weights[3]) };
    for (int t = 0; t < rows.count; t += 8)
        group<Terms, Positive> (rows, t, rows.count - t < 8 ? rows.count - t : 8, held);
}

// The one term a run takes when its weights hold with one above 0 and the
// others exactly 0 (a mode at rest), else all four: gliding weights, weights
// below 0 or NaN take every term.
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
void shapeTerms (const Rows& rows) noexcept
{
    // Held amounts all above 0: no lane keeps its sample.
    bool positive = rows.amountStride == 0;
    for (unsigned p = rows.plan; p != 0 && positive; p &= p - 1)
        positive = rows.amounts[__builtin_ctz (p)] > 0.0f;
    positive ? shapeWith<Terms, true> (rows) : shapeWith<Terms, false> (rows);
}
} // namespace

void shapeAvx2 (const Rows& rows) noexcept
{
    if (! rows.sculpted)
    {
        shapeWith<allTerms, false> (rows);
        return;
    }
    switch (termsOf (rows))
    {
        case 1u: shapeTerms<1u> (rows); break;
        case 2u: shapeTerms<2u> (rows); break;
        case 4u: shapeTerms<4u> (rows); break;
        case 8u: shapeTerms<8u> (rows); break;
        default: shapeTerms<allTerms> (rows); break;
    }
}
} // namespace kvane::voicecloudrows
#endif

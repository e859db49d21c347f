// Compiled for AVX2 (see korvane_avx2_source_options): this file calls no
// inline code it shares with the rest of the program, so no AVX2 instruction
// can reach the baseline paths through a shared inline function.

#include "engine/voice/VoiceSculptLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#include "engine/voice/VoiceSculptShapeAvx2.h"

namespace kvane::voicesculptlanes
{
namespace
{
using namespace voicesculptavx2;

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

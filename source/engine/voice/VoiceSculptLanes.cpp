// The vector sculpt's scalar reference and its four-lane (SSE2) form, and the
// choice of form; the eight-lane form is in VoiceSculptLanesAvx2.cpp.

#include "engine/voice/VoiceSculptLanes.h"

#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceSculpt.h"

namespace kvane::voicesculptlanes
{
// Shapes each sample's unison copies in place through voicesculpt::shape, one copy at a time or
// four together. Both loops take the weights and amount per sample from the same Rows and
// overwrite the row they read, so a second run would shape it again. activeKernel picks the form
// by the kind the unison kernels use.
void sculptScalar (const Rows& rows) noexcept
{
    for (int t = 0; t < rows.count; ++t)
    {
        const float* w = rows.sampleWeights != nullptr ? rows.sampleWeights + 4 * t : rows.weights;
        float* row = rows.copies + t * maxCopies;
        const float a = rows.amounts[t * rows.amountStride];
        for (int c = 0; c < rows.n; ++c)
            row[c] = voicesculpt::shape (row[c], a, w[0], w[1], w[2], w[3]);
    }
}

void sculptSse2 (const Rows& rows) noexcept
{
    using voicemath::F4;
    // Lanes n..7 keep their value: each half's mask of the copies in use.
    const auto inUse = [n = rows.n] (int first)
    {
        // Lane i is set where n > first + i: with n = 6 the low mask is full and the high one
        // covers copies 4 and 5 only.
        return F4 (_mm_castsi128_ps (_mm_cmpgt_epi32 (_mm_set1_epi32 (n), _mm_setr_epi32 (first, first + 1, first + 2, first + 3))));
    };
    const F4 low = inUse (0), high = inUse (4);
    // With n of 4 or less the high mask is empty, so the row's second half is neither loaded nor
    // stored.
    const bool both = rows.n > 4;
    for (int t = 0; t < rows.count; ++t)
    {
        const float* ws = rows.sampleWeights != nullptr ? rows.sampleWeights + 4 * t : rows.weights;
        const F4 w1 (ws[0]), w2 (ws[1]), w3 (ws[2]), w4 (ws[3]);
        float* row = rows.copies + t * maxCopies;
        const F4 a (rows.amounts[t * rows.amountStride]);
        const F4 m0 = F4::load (row);
        voicemath::select (low, voicesculpt::shape (m0, a, w1, w2, w3, w4), m0).store (row);
        if (both)
        {
            const F4 m1 = F4::load (row + 4);
            voicemath::select (high, voicesculpt::shape (m1, a, w1, w2, w3, w4), m1).store (row + 4);
        }
    }
}

Kernel activeKernel() noexcept
{
    switch (unisonlanes::activeKernelKind())
    {
        case unisonlanes::KernelKind::avx2: return sculptAvx2;
        case unisonlanes::KernelKind::sse2: return sculptSse2;
        case unisonlanes::KernelKind::scalar: break;
    }
    // Reached by the scalar kind, and by a value matching none of the cases.
    return sculptScalar;
}
} // namespace kvane::voicesculptlanes

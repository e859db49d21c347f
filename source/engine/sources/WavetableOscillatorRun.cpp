// A run of one oscillator's plain table read at one position, without a
// phase offset or warp: the phase steps one sample after another, so its
// steps come first, and the reads and blends of four samples then go side by
// side, each lane with the operations renderSample takes. Where the AVX2
// kernels run, the unison lanes' run of one copy takes it instead.

#include "engine/sources/WavetableOscillator.h"

#include "engine/sources/UnisonLanes.h"
#include "engine/sources/WavetableBank.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvane
{
void WavetableOscillator::renderPlainRun (float position, int count, float* out) noexcept
{
    if (count <= 0)
        return;
    if (! wavetableFastPath)
    {
        for (int t = 0; t < count; ++t)
            out[t] = renderSample (position, 0.0, warpOff, 0.0f, 0.0f);
        return;
    }
    // One position for the run: the selection renderSample would move to on
    // its first sample holds for the others.
    if (position != keyPosition)
        moveFrameSelection (position);

    // Eight samples a register there: the phases guessed eight at a time and
    // checked against the steps, the pairs read by broadcasts, the same
    // arithmetic lane by lane (the sub oscillator of many sounds runs here).
    if (unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2)
    {
        // At blend 0 frame B changes no bit of the read in most banks (see
        // WavetableBank::readsOneFrameAtBlendZero), as at the sub's position
        // 0: the run then reads one table.
        const bool oneFrame = frameBlend == 0.0f && bank != nullptr && bank->readsOneFrameAtBlendZero();
        const unisonlanes::FramePair frames { tableA, 0, oneFrame ? 0 : static_cast<std::int32_t> (tableB - tableA), frameBlend };
        if (unisonlanes::renderOneRunAvx2 (phase, phaseIncrement, frames, count, out, wrapped))
        {
            lastOutput = out[count - 1];
            return;
        }
    }

    constexpr int stretch = 64;
    alignas (16) int index[stretch];
    alignas (16) float fraction[stretch];
    const __m128 blend = _mm_set1_ps (frameBlend);
    for (int start = 0; start < count; start += stretch)
    {
        const int n = std::min (stretch, count - start);
        for (int t = 0; t < n; ++t)
        {
            double p = phase + 0.0;
            if (! (p >= 0.0 && p < 1.0))
                p = std::isfinite (p) ? oscmath::wrapUnit (p) : phase;
            const double x = p * 2048.0;
            // Phase exactly 1.0 reads index 2047 at fraction 1 (the guard sample).
            const int i = std::min (static_cast<int> (x), 2047);
            index[t] = i;
            fraction[t] = static_cast<float> (x - i);
            phase += phaseIncrement;
            wrapped = phase >= 1.0;
            if (wrapped)
                phase = oscmath::wrapUnit (phase);
        }
        const auto gather = [] (const float* table, const int* at)
        { return _mm_setr_ps (table[at[0]], table[at[1]], table[at[2]], table[at[3]]); };
        const float* a1 = tableA + 1;
        const float* b1 = tableB + 1;
        int t = 0;
        for (; t + 4 <= n; t += 4)
        {
            const __m128 f = _mm_load_ps (fraction + t);
            const __m128 a0 = gather (tableA, index + t), b0 = gather (tableB, index + t);
            const __m128 a = _mm_add_ps (a0, _mm_mul_ps (_mm_sub_ps (gather (a1, index + t), a0), f));
            const __m128 b = _mm_add_ps (b0, _mm_mul_ps (_mm_sub_ps (gather (b1, index + t), b0), f));
            _mm_storeu_ps (out + start + t, _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), blend)));
        }
        for (; t < n; ++t)
        {
            const int i = index[t];
            const float f = fraction[t];
            const float a = tableA[i] + (tableA[i + 1] - tableA[i]) * f;
            const float b = tableB[i] + (tableB[i + 1] - tableB[i]) * f;
            out[start + t] = a + (b - a) * frameBlend;
        }
    }
    lastOutput = out[count - 1];
}
} // namespace kvane

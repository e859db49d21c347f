// A moving position's frame pairs eight to a register, for the ramps of the
// AVX2 kind: WavetableOscillator::framesAround's float operations lane by
// lane, as the bank's four-wide baseline fill does them.
//
// Built with -mavx2 for this file alone and called only where the AVX2 kind
// is in use; no FMA, and no inline function of external linkage shared with
// other files, as in the ramp kernel's file.

#include "engine/sources/UnisonRampLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>

namespace kvane::unisonlanes
{
int fillFramesAvx2 (FrameRamp& ramp, const float* positions, int length, int lastFrame, int floatsPerFrame,
                    bool oneFrameAtBlendZero) noexcept
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 last = _mm256_set1_ps (static_cast<float> (lastFrame));
    const __m256i lastIndex = _mm256_set1_epi32 (lastFrame);
    const __m256i stride = _mm256_set1_epi32 (floatsPerFrame);
    const __m256 sameFrame = _mm256_castsi256_ps (_mm256_set1_epi32 (oneFrameAtBlendZero ? -1 : 0));
    int s = 0;
    for (; s + 8 <= length; s += 8)
    {
        const __m256 position = _mm256_loadu_ps (positions + s);
        // std::clamp (position, 0, 1): max takes its second operand when the
        // comparison fails (NaN, or -0 against 0), as clamp keeps the value;
        // a NaN then reads as 0.
        __m256 clamped = _mm256_min_ps (one, _mm256_max_ps (zero, position));
        clamped = _mm256_and_ps (_mm256_cmp_ps (position, position, _CMP_ORD_Q), clamped);
        const __m256 at = _mm256_mul_ps (last, clamped);
        const __m256i frameA = _mm256_cvttps_epi32 (at); // at lies in [0, last]: no clamp needed
        const __m256 blend = _mm256_sub_ps (at, _mm256_cvtepi32_ps (frameA));
        const __m256i next = _mm256_add_epi32 (frameA, _mm256_set1_epi32 (1));
        const __m256i beyond = _mm256_cmpgt_epi32 (next, lastIndex);
        __m256i frameB = _mm256_blendv_epi8 (next, lastIndex, beyond);
        const __m256i onA = _mm256_castps_si256 (_mm256_and_ps (sameFrame, _mm256_cmp_ps (blend, zero, _CMP_EQ_OQ)));
        frameB = _mm256_blendv_epi8 (frameB, frameA, onA);
        // Products of 16-bit halves: frames and the stride lie below 32,768.
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (ramp.offsetA + s), _mm256_madd_epi16 (frameA, stride));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (ramp.offsetB + s), _mm256_madd_epi16 (frameB, stride));
        _mm256_storeu_ps (ramp.blend + s, blend);
    }
    return s;
}
} // namespace kvane::unisonlanes
#endif

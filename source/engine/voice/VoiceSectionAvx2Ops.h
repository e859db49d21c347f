#pragma once

// A state-variable section's four-lane operations on 128-bit registers, shared
// by the AVX2 kernels that run sections (the voice's own run,
// VoiceRunAvx2Kernel.h, and the gliding run, VoiceFilterGlideAvx2.cpp).
// Included only by files built for AVX2; internal linkage, so no AVX2 copy of
// these can stand in for a baseline one.

#include <immintrin.h>

#include <cstdint>

namespace kvane::voicefilterdrive
{
namespace
{
using Q = __m128;

Q qset (float x) noexcept { return _mm_set1_ps (x); }
Q qselect (Q mask, Q ifTrue, Q ifFalse) noexcept { return _mm_blendv_ps (ifFalse, ifTrue, mask); }
Q qmask (const std::uint32_t* m) noexcept { return _mm_castsi128_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (m))); }
Q qflush (Q x) noexcept
{
    const __m128i bits = _mm_castps_si128 (x);
    const __m128i exponent = _mm_and_si128 (bits, _mm_set1_epi32 (0x7f800000));
    const __m128i zero = _mm_cmpeq_epi32 (exponent, _mm_setzero_si128());
    const __m128i full = _mm_cmpeq_epi32 (exponent, _mm_set1_epi32 (0x7f800000));
    return _mm_andnot_ps (_mm_castsi128_ps (_mm_or_si128 (zero, full)), x);
}

// What a section gives of its input xs, band and low outputs in each lane's
// mode (the masks: a lane's one mode), flushed; the low-pass-only form has
// one mode.
template <bool lowPassOnly>
Q sectionResponse (Q xs, Q band, Q low, Q k, Q lowPass, Q highPass, Q bandPass, Q notch, Q peak) noexcept
{
    if constexpr (lowPassOnly)
    {
        (void) xs, (void) band, (void) k, (void) lowPass, (void) highPass, (void) bandPass, (void) notch, (void) peak;
        return qflush (low);
    }
    else
    {
        const Q notchOut = _mm_sub_ps (xs, _mm_mul_ps (k, band));
        const Q highOut = _mm_sub_ps (notchOut, low);
        const Q peakOut = _mm_add_ps (xs, _mm_mul_ps (_mm_mul_ps (qset (0.5f), _mm_sub_ps (qset (2.0f), k)), band));
        Q y = qselect (peak, peakOut, xs);
        y = qselect (notch, notchOut, y);
        y = qselect (bandPass, band, y);
        y = qselect (highPass, highOut, y);
        y = qselect (lowPass, low, y);
        return qflush (y);
    }
}
} // namespace
} // namespace kvane::voicefilterdrive

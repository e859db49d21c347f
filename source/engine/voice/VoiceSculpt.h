#pragma once

#include "engine/voice/VoiceMath.h"

#include <algorithm>

// The vector sculpt's waveshaper: a blend of four shapes of an oscillator
// sample m, each weighted by its smoothed mode weight, all scaled by the
// oscillator's sculpt amount a:
//   N = clamp (m, -1, 1), O = clamp (1.8 N, -1, 1),
//   m' = m + a [w1 (N^3 - m) + w2 (1.5 N - 0.5 N^3 - m) + w3 (1.5 O - 0.5 O^3 - m) + w4 (-N - m)]
// ("Sharpen" the cube, "Round" the soft clip, "Flatten" the soft clip of the
// driven signal, "Invert" the polarity flip). An amount that is not above 0
// leaves m as it is.
namespace kvane::voicesculpt
{
inline float shape (float m, float a, float w1, float w2, float w3, float w4) noexcept
{
    if (! (a > 0.0f))
        return m;
    const float n = std::clamp (m, -1.0f, 1.0f);
    const float o = std::clamp (1.8f * n, -1.0f, 1.0f);
    const float n3 = n * n * n;
    const float o3 = o * o * o;
    return m + a * (w1 * (n3 - m) + w2 * (1.5f * n - 0.5f * n3 - m) + w3 * (1.5f * o - 0.5f * o3 - m) + w4 * (-n - m));
}

// shape on four lanes, each with its own sample, amount and weights w1-w4,
// operation for operation: the clamps as a max then a min give std::clamp's
// result for every input (a NaN stays NaN), so a lane is bit for bit the
// scalar shape.
inline voicemath::F4 shape (voicemath::F4 m, voicemath::F4 a, voicemath::F4 w1, voicemath::F4 w2, voicemath::F4 w3,
                            voicemath::F4 w4) noexcept
{
    using voicemath::F4;
    const auto clampUnit = [] (__m128 x) { return _mm_min_ps (_mm_set1_ps (1.0f), _mm_max_ps (_mm_set1_ps (-1.0f), x)); };
    const F4 n = clampUnit (m.v);
    const F4 o = clampUnit ((F4 (1.8f) * n).v);
    const F4 n3 = n * n * n;
    const F4 o3 = o * o * o;
    const F4 minusN = _mm_xor_ps (n.v, _mm_set1_ps (-0.0f));
    const F4 shaped = m + a * (w1 * (n3 - m) + w2 * (F4 (1.5f) * n - F4 (0.5f) * n3 - m)
                               + w3 * (F4 (1.5f) * o - F4 (0.5f) * o3 - m) + w4 * (minusN - m));
    return voicemath::select (_mm_cmpgt_ps (a.v, _mm_setzero_ps()), shaped, m);
}

// The same with one set of weights for every lane.
inline voicemath::F4 shape (voicemath::F4 m, voicemath::F4 a, const float (&w)[4]) noexcept
{
    using voicemath::F4;
    return shape (m, a, F4 (w[0]), F4 (w[1]), F4 (w[2]), F4 (w[3]));
}
} // namespace kvane::voicesculpt

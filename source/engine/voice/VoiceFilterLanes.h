#pragma once

// The drive stage and a section's response of VoiceFilter::process on the
// four blocks' lanes, for the baseline loops of the vector path
// (VoiceFilterQuad and the gliding runs, VoiceFilterGlide): the same
// arithmetic lane by lane.

#include "engine/voice/VoiceMath.h"

namespace kvane::voicefilterdrive
{
// Drive styles other than 0..3 leave the input undriven.
constexpr int noDrive = 4;

// d0 is the gain times the input x; root the gain's square root.
// Inline in the per-sample loops, where a call spilled the vectors.
#if defined(__GNUC__) || defined(__clang__)
[[gnu::always_inline]]
#endif
inline voicemath::F4 driveLanes (int style, voicemath::F4 d0, voicemath::F4 root, voicemath::F4 x) noexcept
{
    using voicemath::F4;
    switch (style)
    {
        case 0:  return d0 / root;
        case 1:  return F4 (1.25f) * d0 / (voicemath::abs (d0) + F4 (1.0f)) / root;
        case 2:  return voicemath::tanh (d0) / root;
        case 3:
        {
            const F4 up = voicemath::tanh (F4 (1.35f) * d0);
            const F4 down = voicemath::tanh (F4 (0.72f) * d0);
            return voicemath::select (voicemath::greaterOrEqual (d0, F4 (0.0f)), up, down) / root;
        }
        default: return x;
    }
}

// One step of a state-variable section with the flushes on its feedback
// path: its band and low outputs for the flushed input xs. With passing
// lanes only the running ones step; the others keep their state.
template <bool withPassing>
#if defined(__GNUC__) || defined(__clang__)
[[gnu::always_inline]]
#endif
inline void stepLanes (voicemath::F4 xs, voicemath::F4 a1, voicemath::F4 a2, voicemath::F4 a3,
                       [[maybe_unused]] voicemath::F4 running, voicemath::F4& s1, voicemath::F4& s2, voicemath::F4& band,
                       voicemath::F4& low) noexcept
{
    using namespace voicemath;
    band = a1 * s1 + a2 * (xs - s2);
    low = s2 + a2 * s1 + a3 * (xs - s2);
    if constexpr (withPassing)
    {
        s1 = select (running, flushToZero (F4 (2.0f) * band - s1), s1);
        s2 = select (running, flushToZero (F4 (2.0f) * low - s2), s2);
    }
    else
    {
        s1 = flushToZero (F4 (2.0f) * band - s1);
        s2 = flushToZero (F4 (2.0f) * low - s2);
    }
}

// A state-variable section's output from its band and low outputs, chosen by
// the response masks (all ones or all zeros per lane), flushed; xs is the
// section's flushed input and k its damping.
#if defined(__GNUC__) || defined(__clang__)
[[gnu::always_inline]]
#endif
inline voicemath::F4 respondLanes (voicemath::F4 xs, voicemath::F4 band, voicemath::F4 low, voicemath::F4 k,
                                   voicemath::F4 lowPass, voicemath::F4 highPass, voicemath::F4 bandPass,
                                   voicemath::F4 notch, voicemath::F4 peak) noexcept
{
    using namespace voicemath;
    const F4 notchOut = xs - k * band;
    const F4 highOut = notchOut - low;
    const F4 peakOut = xs + F4 (0.5f) * (F4 (2.0f) - k) * band;
    F4 y = select (peak, peakOut, xs);
    y = select (notch, notchOut, y);
    y = select (bandPass, band, y);
    y = select (highPass, highOut, y);
    y = select (lowPass, low, y);
    return flushToZero (y);
}
} // namespace kvane::voicefilterdrive

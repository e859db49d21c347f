#pragma once

// The drive stage of VoiceFilter::process on the four blocks' lanes, for the
// baseline loops of the vector path (VoiceFilterQuad and the gliding runs,
// VoiceFilterGlide): the same arithmetic lane by lane.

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
} // namespace kvane::voicefilterdrive

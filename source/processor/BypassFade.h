#pragma once

#include "dsp/LinearSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kvane
{
// The host's bypass fades the output instead of cutting it: the gain goes to
// 0 (bypassed) or 1 over a few milliseconds, one smoother step per sample for
// channel the engine writes (the block clears any further ones). Fully
// bypassed, the block is cleared; fully on, it is left as it is.
inline constexpr float bypassFadeSeconds = 0.005f;

inline void applyBypassFade (LinearSmoother& gain, juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const float target = gain.getTargetValue();
    if (gain.getCurrentValue() == target)
    {
        if (target == 0.0f)
            buffer.clear();
        return;
    }

    const int numChannels = buffer.getNumChannels();
    float* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = gain.getNextValue();
        if (left != nullptr)
            left[i] *= g;
        if (right != nullptr)
            right[i] *= g;
    }
}
} // namespace kvane

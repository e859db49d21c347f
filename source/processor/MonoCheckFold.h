#pragma once

#include "dsp/LinearSmoother.h"

namespace kvane
{
// The output panel's mono check, a monitoring aid: folds the stereo output
// towards its mid signal by the smoother's amount, one smoother step per
// sample, so switching it fades in or out. At amount 1 both channels are
// exactly the mid signal.
inline void foldToMono (LinearSmoother& amount, float* left, float* right, int numSamples) noexcept
{
    if (amount.getCurrentValue() == 0.0f && amount.getTargetValue() == 0.0f)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const float a = amount.getNextValue();
        const float mid = (left[i] + right[i]) * 0.5f;
        if (a == 1.0f)
        {
            left[i] = right[i] = mid;
        }
        else
        {
            left[i] += (mid - left[i]) * a;
            right[i] += (mid - right[i]) * a;
        }
    }
}
} // namespace kvane

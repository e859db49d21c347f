#pragma once

#include "dsp/SampleSanitise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace kvane
{
// The last steps of every engine sample: the output gain ramp, the sample
// sanitising and the declick.
//
// The gain moves linearly over 10 ms to a new target and lands on it exactly.
// A declick request makes the next sample start where the last written one
// was: the difference is carried as an offset that decays with a 2 ms time
// constant. No sample leaves subnormal, infinite or not a number: such values
// become 0, after the gain and again after the declick.
class OutputStage
{
public:
    void setSampleRate (double rate) noexcept
    {
        sampleRate = rate >= 1.0 ? rate : 1.0;
        declickCoefficient = static_cast<float> (std::exp (-1.0 / (sampleRate * 0.002)));
    }

    // Starts a 10 ms ramp to the gain (0..4); a target within 1e-6 of the
    // present one leaves a running ramp alone.
    void setGain (float gain) noexcept
    {
        if (std::isnan (gain))
            return;
        gain = gain < 0.0f ? 0.0f : (gain > 4.0f ? 4.0f : gain);
        if (std::abs (gain - gainTarget) <= 1.0e-6f)
            return;

        gainTarget = gain;
        const auto samples = static_cast<std::int32_t> (sampleRate * 0.01);
        rampSamples = samples > 1 ? samples : 1;
        gainStep = (gainTarget - currentGain) / static_cast<float> (rampSamples);
    }

    void requestDeclick() noexcept { declickPending = true; }
    void cancelDeclick() noexcept { declickPending = false; }
    bool isDeclickPending() const noexcept { return declickPending; }

    // Silence: no offset, no memory of the last sample, the gain at its target.
    void reset() noexcept
    {
        lastOutput = {};
        declickOffset = {};
        declickPending = false;
        currentGain = gainTarget;
        gainStep = 0.0f;
        rampSamples = 0;
    }

    void process (float& left, float& right) noexcept
    {
        if (rampSamples > 0)
        {
            currentGain += gainStep;
            if (--rampSamples == 0)
                currentGain = gainTarget;
        }
        left = flushToZero (left * currentGain);
        right = flushToZero (right * currentGain);

        if (declickPending)
        {
            declickOffset = { lastOutput[0] - left, lastOutput[1] - right };
            declickPending = false;
        }
        left = flushToZero (left + declickOffset[0]);
        right = flushToZero (right + declickOffset[1]);
        for (auto& offset : declickOffset)
        {
            offset *= declickCoefficient;
            if (std::abs (offset) < 1.0e-12f)
                offset = 0.0f;
        }
        lastOutput = { left, right };
    }

    // Whether a +0 sample would leave as +0 and change nothing: the gain
    // settled, no declick pending or decaying, the last output silent.
    bool isAtRestForSilence() const noexcept
    {
        return rampSamples == 0 && ! declickPending && declickOffset[0] == 0.0f && declickOffset[1] == 0.0f
               && lastOutput[0] == 0.0f && lastOutput[1] == 0.0f && ! std::signbit (lastOutput[0])
               && ! std::signbit (lastOutput[1]) && currentGain >= 0.0f && std::isfinite (currentGain);
    }

    float getGain() const noexcept { return currentGain; }
    float getGainTarget() const noexcept { return gainTarget; }
    int getRampSamplesLeft() const noexcept { return rampSamples; }
    float getDeclickCoefficient() const noexcept { return declickCoefficient; }

private:
    double sampleRate = 44100.0;
    float declickCoefficient = static_cast<float> (std::exp (-1.0 / (44100.0 * 0.002)));
    float currentGain = 1.0f;
    float gainTarget = 1.0f;
    float gainStep = 0.0f;
    std::int32_t rampSamples = 0;
    std::array<float, 2> lastOutput {};
    std::array<float, 2> declickOffset {};
    bool declickPending = false;
};
} // namespace kvane

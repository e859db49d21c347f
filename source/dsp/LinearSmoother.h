#pragma once

#include <cmath>
#include <cstdint>

namespace kvane
{
// A linear ramp from the current value to a target over a fixed time, one step
// per sample. It is the one smoothing primitive of the audio path, embedded by
// value wherever a control value must change without zipper noise, so it stays
// a few plain words with everything inline.
class LinearSmoother
{
public:
    // A new sample rate or ramp time keeps a running ramp's remaining step
    // count and recomputes the step, so the ramp still ends on its target.
    void reset (double newSampleRate, float newRampSeconds) noexcept
    {
        sampleRate = newSampleRate >= 1.0 ? newSampleRate : 1.0; // NaN -> 1
        rampSeconds = newRampSeconds > 0.0f ? newRampSeconds : 0.0f; // NaN -> 0

        if (stepsLeft > 0)
            step = (target - current) / static_cast<float> (stepsLeft);
    }

    void setCurrentAndTargetValue (float value) noexcept
    {
        current = value;
        target = value;
        step = 0.0f;
        stepsLeft = 0;
    }

    // Targets within 1e-6 of the present one are ignored so that a block-rate
    // caller handing in the same value never restarts a running ramp.
    void setTargetValue (float value) noexcept
    {
        if (std::abs (value - target) < 1.0e-6f)
            return;

        target = value;

        if (rampSeconds <= 0.0f)
        {
            current = value;
            step = 0.0f;
            stepsLeft = 0;
            return;
        }

        // Truncated towards zero, at least one sample; absurdly long ramps are
        // held to the counter's range instead of overflowing it.
        const double samples = static_cast<double> (rampSeconds) * sampleRate;
        auto n = samples < 2147483647.0 ? static_cast<std::int32_t> (samples) : std::int32_t { 2147483647 };
        if (n < 1)
            n = 1;

        stepsLeft = n;
        step = (value - current) / static_cast<float> (n);
    }

    float getNextValue() noexcept
    {
        if (stepsLeft > 0)
        {
            current += step;
            if (--stepsLeft == 0)
                current = target; // land exactly, whatever the rounding of the steps
        }
        return current;
    }

    // For an owner that steps many ramps per sample: a step it knows is not
    // a ramp's last (the steps left stay above 1) moves the value only, and
    // the steps taken so are counted afterwards, together, before anything
    // else asks for the count or steps the ramp.
    std::int32_t getStepsLeft() const noexcept { return stepsLeft; }
    void stepShortOfEnd() noexcept { current += step; }
    void countStepsTaken (std::int32_t steps) noexcept { stepsLeft -= steps; }

    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }
    bool isSmoothing() const noexcept { return stepsLeft > 0; }

private:
    double sampleRate = 44100.0;
    float rampSeconds = 0.015f;
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    std::int32_t stepsLeft = 0;
};
} // namespace kvane

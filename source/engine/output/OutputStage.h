#pragma once

#include "dsp/SampleSanitise.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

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
        if (std::abs (gain - outputGainTarget) <= 1.0e-6f)
            return;

        outputGainTarget = gain;
        const auto samples = static_cast<std::int32_t> (sampleRate * 0.01);
        outputGainRampSamples = samples > 1 ? samples : 1;
        outputGainStep = (outputGainTarget - outputGain) / static_cast<float> (outputGainRampSamples);
    }

    // The gain at its target at once, without the ramp.
    void landGain() noexcept
    {
        outputGain = outputGainTarget;
        outputGainStep = 0.0f;
        outputGainRampSamples = 0;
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
        landGain();
    }

    void process (float& left, float& right) noexcept
    {
        if (outputGainRampSamples > 0)
        {
            outputGain += outputGainStep;
            if (--outputGainRampSamples == 0)
                outputGain = outputGainTarget;
        }
        left = flushToZero (left * outputGain);
        right = flushToZero (right * outputGain);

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

    // The engine's use of process over a run of samples: each sample in turn,
    // except that a +0 pair is left alone while the stage is at rest for
    // silence. Once the gain has settled with no declick pending or decaying,
    // a sample only takes the gain (the zero offset adds nothing to a flushed
    // value, and a +0 pair at rest leaves as +0 either way), four at a time.
    void processBlock (float* left, float* right, int numSamples) noexcept
    {
        int k = 0;
        for (; k < numSamples && ! isSettled(); ++k)
            if (! (isPositiveZero (left[k]) && isPositiveZero (right[k]) && isAtRestForSilence()))
                process (left[k], right[k]);
        if (k == numSamples)
            return;

        const float gain = outputGain;
        const __m128 g = _mm_set1_ps (gain);
        const auto gainAndFlush = [&g] (float* x) noexcept
        {
            const __m128 y = _mm_mul_ps (_mm_loadu_ps (x), g);
            const __m128i exponent = _mm_and_si128 (_mm_castps_si128 (y), _mm_set1_epi32 (0x7f800000));
            const __m128i flushed = _mm_or_si128 (_mm_cmpeq_epi32 (exponent, _mm_setzero_si128()),
                                                  _mm_cmpeq_epi32 (exponent, _mm_set1_epi32 (0x7f800000)));
            _mm_storeu_ps (x, _mm_andnot_ps (_mm_castsi128_ps (flushed), y));
        };
        for (; k + 4 <= numSamples; k += 4)
        {
            gainAndFlush (left + k);
            gainAndFlush (right + k);
        }
        for (; k < numSamples; ++k)
        {
            left[k] = flushToZero (left[k] * gain);
            right[k] = flushToZero (right[k] * gain);
        }
        lastOutput = { left[numSamples - 1], right[numSamples - 1] };
    }

    // Whether a +0 sample would leave as +0 and change nothing: the gain
    // settled, no declick pending or decaying, the last output silent.
    bool isAtRestForSilence() const noexcept
    {
        return outputGainRampSamples == 0 && ! declickPending && declickOffset[0] == 0.0f && declickOffset[1] == 0.0f
               && lastOutput[0] == 0.0f && lastOutput[1] == 0.0f && ! std::signbit (lastOutput[0])
               && ! std::signbit (lastOutput[1]) && outputGain >= 0.0f && std::isfinite (outputGain);
    }

    float getGain() const noexcept { return outputGain; }
    float getGainTarget() const noexcept { return outputGainTarget; }
    int getRampSamplesLeft() const noexcept { return outputGainRampSamples; }
    float getDeclickCoefficient() const noexcept { return declickCoefficient; }

private:
    static bool isPositiveZero (float v) noexcept { return v == 0.0f && ! std::signbit (v); }

    // The gain at its target, nothing to declick: a sample only takes the gain.
    bool isSettled() const noexcept
    {
        return outputGainRampSamples == 0 && ! declickPending && declickOffset[0] == 0.0f && declickOffset[1] == 0.0f
               && outputGain >= 0.0f && std::isfinite (outputGain);
    }

    double sampleRate = 44100.0;
    float declickCoefficient = static_cast<float> (std::exp (-1.0 / (44100.0 * 0.002)));
    float outputGain = 1.0f;
    float outputGainTarget = 1.0f;
    float outputGainStep = 0.0f;
    std::int32_t outputGainRampSamples = 0;
    std::array<float, 2> lastOutput {};
    std::array<float, 2> declickOffset {};
    bool declickPending = false;
};
} // namespace kvane

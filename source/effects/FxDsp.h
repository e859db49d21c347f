#pragma once

#include "dsp/SampleSanitise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvane
{
// Small pieces every effect of the rack shares.
inline constexpr double fxTwoPi = 6.283185307179586476925286766559;

// Linear gain of a level in dB.
inline float fxDbToGain (float decibels) noexcept
{
    return std::pow (10.0f, decibels * 0.05f);
}

// Larger of |left| and |right|; the peak candidate of a stereo pair.
inline float fxPairPeak (float left, float right) noexcept
{
    return std::max (std::abs (left), std::abs (right));
}

// Reads a circular line `delay` samples behind writePosition with linear
// interpolation towards the next (newer) sample. Called before the current
// sample is written, so a delay of 1 reads the previous input.
inline float fxReadInterpolated (const std::vector<float>& line, int writePosition, float delay) noexcept
{
    const int n = static_cast<int> (line.size());
    if (n == 0)
        return 0.0f;

    float p = static_cast<float> (writePosition) - delay;
    const auto length = static_cast<float> (n);
    while (p < 0.0f)
        p += length;
    while (p >= length)
        p -= length;

    auto i = static_cast<int> (p);
    if (i >= n) // p rounded up to the length
        i = n - 1;
    const float a = line[(std::size_t) i];
    const float b = line[(std::size_t) (i + 1 < n ? i + 1 : 0)];
    return a + (b - a) * (p - static_cast<float> (i));
}

// The LFO phase step of the modulation effects: a phase in cycles that wraps
// back below 1.
inline void fxAdvancePhase (double& phase, double rateHz, double sampleRate) noexcept
{
    phase += rateHz / sampleRate;
    if (phase >= 1.0)
        phase -= std::floor (phase);
}

inline double fxWrapUnit (double phase) noexcept
{
    return phase >= 1.0 ? phase - std::floor (phase) : phase;
}
} // namespace kvane

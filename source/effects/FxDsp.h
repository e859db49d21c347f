#pragma once

#include "dsp/SampleSanitise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kvane
{
// Small pieces every effect of the rack shares.
inline constexpr double fxTwoPi = 6.283185307179586476925286766559;

// Linear gain of a level in dB, through exp2, which costs a fraction of a
// general power: 10^(dB / 20) = 2^(dB x log2(10) / 20).
inline float fxDbToGain (float decibels) noexcept
{
    return std::exp2 (decibels * 0.16609640474436813f);
}

// 20 log10 x through log2, for the same reason.
inline float fxGainToDb (float gain) noexcept
{
    return 6.0205999132796239f * std::log2 (gain);
}

// The rack's input: a value beyond float range or not a number becomes 0, and
// everything else is held to +-fxRackInputBound (+60 dB), far above any real
// signal, so that no input, however broken, can drive an effect's state
// beyond float range. Branch-free, as it runs on every sample.
inline constexpr float fxRackInputBound = 1000.0f;

inline bool fxIsFinite (float v) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return (bits & 0x7f800000u) != 0x7f800000u;
}

inline float fxCleanInput (float v) noexcept
{
    return std::clamp (fxIsFinite (v) ? v : 0.0f, -fxRackInputBound, fxRackInputBound);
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

// sin(2 pi x) for a phase x in cycles, x >= 0. A Taylor series on the quarter
// cycle around 0 keeps the error below 1e-9, far below what the float results
// of the LFOs can show, at a fraction of the cost of the library sine.
inline double fxSinCycles (double x) noexcept
{
    x -= std::floor (x);
    if (x > 0.75)
        x -= 1.0;
    else if (x > 0.25)
        x = 0.5 - x;
    const double t = fxTwoPi * x; // -pi/2 .. pi/2
    const double t2 = t * t;
    return t * (1.0 + t2 * (-1.0 / 6.0 + t2 * (1.0 / 120.0 + t2 * (-1.0 / 5040.0 + t2 * (1.0 / 362880.0 + t2 * (-1.0 / 39916800.0 + t2 * (1.0 / 6227020800.0)))))));
}

// tanh for the shapers and the delay's line saturation: a short odd series
// near 0, 1 - 2 / (e^2|x| + 1) beyond, with the sign restored. It stays within
// a few float steps of the library tanh at well under its cost, which matters
// where it runs eight times per sample (the oversampled Distortion).
inline float fxTanh (float x) noexcept
{
    const float ax = std::abs (x);
    if (ax < 0.3f)
    {
        const float x2 = x * x;
        return x * (1.0f + x2 * (-1.0f / 3.0f + x2 * (2.0f / 15.0f + x2 * (-17.0f / 315.0f + x2 * (62.0f / 2835.0f + x2 * (-1382.0f / 155925.0f))))));
    }
    const float t = 1.0f - 2.0f / (std::exp (2.0f * ax) + 1.0f);
    return x < 0.0f ? -t : t;
}

inline double fxWrapUnit (double phase) noexcept
{
    return phase >= 1.0 ? phase - std::floor (phase) : phase;
}
} // namespace kvane

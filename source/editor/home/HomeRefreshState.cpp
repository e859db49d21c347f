/*
 * Supplies the refresh tick's arithmetic as plain functions that keep nothing between calls: the
 * timer interval, the band targets of a scope and one smoothing step, whose result the caller
 * feeds back in as the next level.
 */
#include "editor/home/HomeRefreshState.h"

#include <algorithm>
#include <cmath>

namespace kvane::home
{
int refreshIntervalMs (int visualQuality) noexcept
{
    static constexpr int intervals[5] { 125, 67, 33, 17, 8 };
    return intervals[std::clamp (visualQuality, 0, 4)];
}

std::array<float, 3> scopeBandTargets (const std::array<float, 128>& scope, double sampleRate) noexcept
{
    const double sr = std::max (sampleRate, 12000.0);
    // The divisor is whole and at least 1: 48000 Hz gives 4 and points at 12000 Hz, 44100 Hz gives
    // 3 and points at 14700 Hz.
    const double k = std::max (1.0, std::floor (sr / 12000.0));
    const double r = sr / k; // the spacing of the scope's points
    const double a1 = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 250.0 / r);
    const double a2 = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 2500.0 / r);
    double mean = 0.0;
    for (float v : scope)
        mean += v;
    mean *= 0.0078125;
    double lp1 = 0.0, lp2 = 0.0;
    std::array<double, 3> sums {};
    for (size_t i = 0; i < scope.size(); ++i)
    {
        const double v = scope[i] - mean;
        lp1 += (v - lp1) * a1;
        lp2 += (v - lp2) * a2;
        if (i > 31)
        {
            sums[0] += lp1 * lp1;
            sums[1] += (lp2 - lp1) * (lp2 - lp1);
            sums[2] += (v - lp2) * (v - lp2);
        }
    }
    std::array<float, 3> targets {};
    for (size_t b = 0; b < 3; ++b)
    {
        const double rms = std::sqrt (sums[b] / 96.0);
        const double db = rms > 0.0 ? std::max (20.0 * std::log10 (rms), -72.0) : -72.0;
        // An RMS of 0.01 is -40 dB and lands at 26 / 60, about 0.43.
        targets[b] = (float) std::clamp ((db + 66.0) / 60.0, 0.0, 1.0);
    }
    return targets;
}

float smoothTowards (float level, float target, float riseRate, float fallRate, float seconds) noexcept
{
    const float rate = target > level ? riseRate : fallRate;
    // The exponential share keeps the fade's speed independent of the tick length and stops short
    // of overshooting; 0 seconds leave the level unchanged.
    return level + (1.0f - std::exp (-rate * seconds)) * (target - level);
}
} // namespace kvane::home

/*
 * Designs and runs two second-order sections in series. prepare must come before processing: it
 * picks the factor, sets both sections' coefficients for the oversampled rate and clears their
 * history.
 */
#include "effects/AntiAliasFilter.h"

#include "dsp/SampleSanitise.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
void AntiAliasFilter::Section::designLowPass (double sampleRate, double cutoffHz, double q) noexcept
{
    const double rate = std::max (sampleRate, 1.0);
    // The inner max keeps the upper bound from falling below 10 Hz, which std::clamp requires.
    const double f = std::clamp (cutoffHz, 10.0, std::max (10.0, 0.45 * rate));
    const double w = 2.0 * 3.14159265358979323846 * f / rate;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * std::max (q, 0.05));
    const double a0 = 1.0 + alpha;

    b0 = static_cast<float> ((1.0 - cosW) / 2.0 / a0);
    b1 = static_cast<float> ((1.0 - cosW) / a0);
    b2 = b0;
    a1 = static_cast<float> (-2.0 * cosW / a0);
    a2 = static_cast<float> ((1.0 - alpha) / a0);
}

float AntiAliasFilter::Section::process (float x) noexcept
{
    x = flushToZero (x);
    // Transposed direct form II: s1 must be updated before s2, as it needs the previous s2.
    const float y = flushToZero (b0 * x + s1);
    s1 = flushToZero (b1 * x - a1 * y + s2);
    s2 = flushToZero (b2 * x - a2 * y);
    return y;
}

void AntiAliasFilter::prepare (double sampleRate, int quality) noexcept
{
    factor = quality >= 4 ? 4 : (quality >= 2 ? 2 : 1);

    if (factor > 1)
    {
        const double oversampledRate = std::max (sampleRate, 1.0) * factor;
        const double cutoff = std::max (0.45 * sampleRate, 10.0);
        // These two Q values together give the flat fourth-order Butterworth response.
        section1.designLowPass (oversampledRate, cutoff, 0.541196100146197);
        section2.designLowPass (oversampledRate, cutoff, 1.306562964876377);
    }

    reset();
}

void AntiAliasFilter::reset() noexcept
{
    section1.clear();
    section2.clear();
}
} // namespace kvane

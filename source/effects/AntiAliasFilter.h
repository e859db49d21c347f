#pragma once

#include <cstdint>

namespace kvane
{
// Fourth-order Butterworth-type low-pass run at an oversampled rate after a
// nonlinearity; cut-off 0.45 x the base rate. Factor 1 makes it a pass-through.
// The caller produces the sub-samples and keeps every factor-th output.
struct AntiAliasFilter
{
    struct Section
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;

        void designLowPass (double sampleRate, double cutoffHz, double q) noexcept;
        float process (float x) noexcept;
        void clear() noexcept { s1 = s2 = 0.0f; }
    };

    std::int32_t factor = 1;
    Section section1, section2;

    // quality: 4 and above gives factor 4, 2-3 factor 2, anything else 1.
    void prepare (double sampleRate, int quality) noexcept;
    void reset() noexcept;

    float processSample (float x) noexcept
    {
        if (factor == 1)
            return x;
        return section2.process (section1.process (x));
    }
};
} // namespace kvane

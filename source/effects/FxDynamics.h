#pragma once

#include "dsp/LinearSmoother.h"
#include "effects/FxRackSettings.h"

#include <array>

namespace kvane
{
// Kinds 9 and 10: feed-forward, stereo-linked dynamics working in dB. One gain
// for both channels comes from the louder channel's instantaneous peak; the
// gain reduction (0 dB or below) is smoothed in the dB domain and read by the
// slot's meter after every sample.
class FxCompressor
{
public:
    void prepare (double sampleRate) noexcept;
    void applySettings (const FxCompressorSettings& newSettings) noexcept;
    void reset() noexcept;
    void process (float& left, float& right) noexcept;

    float getGainReductionDb() const noexcept { return gainReductionDb; }

private:
    FxCompressorSettings settings;
    double sampleRate = 44100.0;
    float gainReductionDb = 0.0f;
    std::array<LinearSmoother, 6> ramps; // threshold, ratio, attack, release, knee, makeup
    // The ballistic coefficients depend on the ramped times only; they are
    // recomputed when a time changes.
    float cachedAttackMs = -1.0f, cachedReleaseMs = -1.0f;
    double attackCoefficient = 0.0, releaseCoefficient = 0.0;
};

class FxLimiter
{
public:
    void prepare (double sampleRate) noexcept;
    void applySettings (const FxLimiterSettings& newSettings) noexcept;
    void reset() noexcept;
    void process (float& left, float& right) noexcept;

    float getGainReductionDb() const noexcept { return gainReductionDb; }

private:
    FxLimiterSettings settings;
    double sampleRate = 44100.0;
    float gainReductionDb = 0.0f;
    std::array<LinearSmoother, 4> ramps; // threshold, ceiling, release, knee
    float cachedReleaseMs = -1.0f;
    double releaseCoefficient = 0.0;
};
} // namespace kvane

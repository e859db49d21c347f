#pragma once

#include "dsp/LinearSmoother.h"
#include "effects/FxRackSettings.h"

#include <array>
#include <limits>
#include <vector>

namespace kvane
{
// The LFO-driven kinds: Chorus (2), Dimension (6) and Flanger (7) are modulated
// stereo delay lines read with linear interpolation; the Phaser (3) is four
// first-order all-passes swept by its LFO. Each LFO is a free-running phase in
// cycles that restarts at 0 on reset.

// Common body of Chorus and Dimension: two lines, one LFO, five ramps (rate,
// depth, delay, a fourth setting and mix).
template <typename Settings>
class FxStereoModDelay
{
public:
    void applySettings (const Settings& newSettings) noexcept;
    void reset() noexcept;

    float readInterpolated (const std::vector<float>& line, float delaySamples) const noexcept;

protected:
    void prepareLines (double newSampleRate, double maxSeconds, float rampSeconds) noexcept;
    static Settings clamped (Settings s) noexcept;
    static std::array<float, 5> targetsOf (const Settings& s) noexcept;

    double sampleRate = 44100.0;
    double lfoPhase = 0.0;
    Settings settings;
    std::array<LinearSmoother, 5> ramps;
    std::vector<float> leftLine, rightLine;
    std::int32_t writePosition = 0;
};

class FxChorus final : public FxStereoModDelay<FxChorusSettings>
{
public:
    void prepare (double sampleRate) noexcept;
    void process (float& left, float& right) noexcept;
};

class FxDimension final : public FxStereoModDelay<FxDimensionSettings>
{
public:
    void prepare (double sampleRate) noexcept;
    void process (float& left, float& right) noexcept;
};

class FxFlanger
{
public:
    void prepare (double sampleRate) noexcept;
    void applySettings (const FxFlangerSettings& newSettings) noexcept;
    void reset() noexcept;
    void process (float& left, float& right) noexcept;

    float readInterpolated (const std::vector<float>& line, float delaySamples) const noexcept;

private:
    double sampleRate = 44100.0;
    double lfoPhase = 0.0;
    FxFlangerSettings settings;
    std::array<LinearSmoother, 6> ramps; // rate, depth, delay, feedback, stereoPhase, mix
    std::vector<float> leftLine, rightLine;
    std::int32_t writePosition = 0;
};

class FxPhaser
{
public:
    void prepare (double sampleRate) noexcept;
    void applySettings (const FxPhaserSettings& newSettings) noexcept;
    void reset() noexcept;
    void process (float& left, float& right) noexcept;

private:
    double sampleRate = 44100.0;
    double lfoPhase = 0.0;
    FxPhaserSettings settings;
    // The stage states, one row per stage with the lanes left, right and two
    // unused, so a stage steps both channels at once.
    alignas (16) float stages[4][4] {};
    std::array<LinearSmoother, 4> ramps; // rate, depth, feedback, mix
    float lastLeft = 0.0f, lastRight = 0.0f;
    // log of the sweep's top over its bottom, by depth.
    float logRatioDepth = std::numeric_limits<float>::quiet_NaN();
    double logRatio = 0.0;
};
} // namespace kvane

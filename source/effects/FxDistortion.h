#pragma once

#include "dsp/LinearSmoother.h"
#include "effects/AntiAliasFilter.h"
#include "effects/FxRackSettings.h"

#include <array>

namespace kvane
{
// Kind 1: a driven waveshaper with four curves and optional 4x oversampling.
// The oversampled path interpolates between driven samples and filters the
// shaped sub-samples, so the harmonics the curve adds above the base Nyquist
// frequency do not fold back.
class FxDistortion
{
public:
    void prepare (double sampleRate) noexcept;
    void applySettings (const FxDistortionSettings& newSettings) noexcept;
    void reset() noexcept;
    void process (float& left, float& right) noexcept;

    float shape (float x) const noexcept;

private:
    void jumpRamps() noexcept;

    FxDistortionSettings settings;
    LinearSmoother driveRamp, mixRamp, outputRamp;
    std::array<AntiAliasFilter, 2> antiAlias;
    std::array<float, 2> previousDriven {};
};

// Kind 8: low shelf, peaking band and high shelf in series.
class FxThreeBandEq
{
public:
    void prepare (double sampleRate) noexcept;
    void applySettings (const FxThreeBandEqSettings& newSettings) noexcept;
    void reset() noexcept;
    void process (float& left, float& right) noexcept;

    struct Section
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        std::array<float, 2> s1 {}, s2 {};

        float process (int channel, float x) noexcept;
    };

    void updateCoefficients (float lowHz, float lowDb, float midHz, float midDb, float q, float highHz, float highDb) noexcept;
    const std::array<Section, 3>& getSections() const noexcept { return sections; }

private:
    void clearAndJump() noexcept;
    bool anyRampMoving() const noexcept;

    FxThreeBandEqSettings settings;
    double sampleRate = 44100.0;
    std::int32_t refreshCountdown = 0;
    bool coefficientsFollowRamps = false; // the sections hold the design of the ramps' present values
    std::array<Section, 3> sections;
    std::array<LinearSmoother, 7> ramps;
};
} // namespace kvane

#pragma once

#include "dsp/LinearSmoother.h"
#include "effects/CharacterFxFrame.h"
#include "effects/FxRackSettings.h"

#include <array>
#include <cstdint>

namespace kvane
{

// Effect kind 11, "Vadev Azedaza": 8 or 16 first-order all-pass stages spread
// around a body frequency, with feedback around the cascade, then a drive
// into a soft, hard or sine shaper (anti-aliased by its antiderivative).
// Twist blends the stages from transparent to full phase shift; Keep Low
// holds the band below 180 Hz out of all of it.
class FxPhaseReactor
{
public:
    static constexpr int maxStages = 16;
    static constexpr int ecoStages = 8;

    void prepare (double newSampleRate) noexcept;
    void applySettings (const FxPhaseReactorSettings& newSettings) noexcept;
    void reset() noexcept;

    // Offsets of Twist (amount), Body (octaves), Bite (amount) and Coupling (amount).
    void setModulation (float twist, float body, float bite, float coupling) noexcept;
    void process (float& left, float& right) noexcept;
    // n calls of process in one: while the settings ramps and the modulation
    // offsets hold, the cascade runs over the samples with the controls held
    // and the shaper after it across the samples. No gain reduction to report:
    // the peak takes the 0 the slot reads after each sample.
    void processBlock (float* left, float* right, int n, float& gainReductionPeak) noexcept;
    // Called instead of process while the slot is disabled and faded out.
    void bypassReset() noexcept;

    const FxPhaseReactorSettings& getSettings() const noexcept { return settings; }

private:
    struct Channel
    {
        float low = 0.0f;
        float feedback = 0.0f;
        double previousDriven = 0.0;
        FxAntiderivativeMemo shaperMemo;
    };

    // Per-sample values both channels share.
    struct SampleControls
    {
        float coupling, bite, keepLow, character, quality, drive, driveRoot;
    };

    // The longest stretch a held run takes at once.
    static constexpr int maxHeld = 64;

    void updateCoefficients (float twist, float logBody) noexcept;
    bool heldControls (SampleControls& c) noexcept;
    void runHeld (float* left, float* right, int n, const SampleControls& c) noexcept;
    void shapeHeld (float* left, float* right, int n, const float* const w[2], const float* const low[2],
                    const SampleControls& c) noexcept;
    void processChannels (float& left, float& right, const SampleControls& c) noexcept;
    void runStages (float& left, float& right, int stages, float& tapLeft, float& tapRight) noexcept;
    float shapeChannel (Channel& ch, float w, float low, const SampleControls& c) const noexcept;
    void clearChannels() noexcept;
    void restart() noexcept;

    FxPhaseReactorSettings settings;
    std::array<Channel, 2> channels {};
    // The all-pass states of both channels, one row per stage with the lanes
    // left, right and two unused, and the stage coefficients a and b repeated
    // across the lanes, so a stage updates both channels in one vector step.
    alignas (16) float stageStates[maxStages][4] {};
    alignas (16) float a[maxStages][4] {};
    alignas (16) float b[maxStages][4] {};
    CharacterFxModulation modulation;
    LinearSmoother twistRamp, logBodyRamp, biteRamp, couplingRamp, keepLowRamp, characterRamp, qualityRamp;
    double sampleRate = 48000.0;
    float lowCoef = 0.0f;
    // The arguments of the last coefficient computation: while twist and body
    // stand still the refresh has nothing to recompute.
    float coefficientTwist = std::numeric_limits<float>::quiet_NaN();
    float coefficientLogBody = std::numeric_limits<float>::quiet_NaN();
    FxLastValue<float> driveRoot; // sqrt of the drive, by bite
    std::int32_t refreshCountdown = 0;
    bool bypassed = false;
    bool idle = false;
    bool highQualityActive = false;
};
} // namespace kvane

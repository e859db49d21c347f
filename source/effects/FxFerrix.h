#pragma once

#include "dsp/LinearSmoother.h"
#include "effects/CharacterFxFrame.h"
#include "effects/FxRackSettings.h"

#include <array>
#include <cstdint>

namespace kvane
{

// Effect kind 12, "FERRIX": a metallic resonator. The input is driven into an
// anti-aliased soft saturator (Raw) with extra drive on transients (Attack),
// smoothed and fed to 4 or 8 damped modes at inharmonic ratios of the Tone
// frequency; a ring modulation by two sines at the tone and sqrt(2) times it
// is added, and Metal blends from the saturated signal to this metallic part.
class FxFerrix
{
public:
    static constexpr int maxModes = 8;
    static constexpr int ecoModes = 4;

    void prepare (double newSampleRate) noexcept;
    void applySettings (const FxFerrixSettings& newSettings) noexcept;
    void reset() noexcept;

    // Offsets of Metal (amount), Tone (octaves), Attack (amount) and Raw (amount).
    void setModulation (float metal, float tone, float attack, float raw) noexcept;
    void process (float& left, float& right) noexcept;
    // process on each of n samples in turn, bit for bit, with the modulation
    // set last; gainReductionPeak takes what the slot captures after each
    // sample (FERRIX reports no gain reduction: 0).
    void processBlock (float* left, float* right, int n, float& gainReductionPeak) noexcept;
    // Called instead of process while the slot is disabled and faded out.
    void bypassReset() noexcept;

    const FxFerrixSettings& getSettings() const noexcept { return settings; }

private:
    struct Channel
    {
        float low = 0.0f;
        float smooth = 0.0f;
        double previousDriven = 0.0;
        FxAntiderivativeMemo shaperMemo;
    };

    // Per-sample values both channels share.
    struct SampleControls
    {
        float metal, raw, keepLow, quality, drive, ring;
        double base, shaperNorm;
    };

    // One sample's controls: the ramps and the settled modulation, stepped on.
    struct RampedControls
    {
        float metal, tone, attack, raw, keepLow, quality;
    };
    RampedControls nextControls() noexcept;

    void clearState() noexcept;
    void restart() noexcept;
    void updateModes (float tone, float quality) noexcept;
    void processChannels (float& left, float& right, const SampleControls& c) noexcept;
    void saturatePair (float left, float right, const SampleControls& c, float& outLeft, float& outRight) noexcept;
    // The controls of a block's samples, and a stretch of them in which the
    // mode coefficients and the mode count hold run stage by stage.
    struct BlockControls;
    void runStretch (float* left, float* right, const BlockControls& c, int from, int to, int modes) noexcept;
    bool controlsHold (float tone, int modes) const noexcept;
    void runModes (const float (*feed)[2], float (*smooths)[2], double (*sums)[2][2], int from, int to, int modes) noexcept;

    // One resonant mode of both channels (left, right), laid out so that the
    // two channels update as one pair of doubles.
    struct Mode
    {
        alignas (16) double re[2];
        alignas (16) double im[2];
    };

    std::array<Channel, 2> channels {};
    std::array<Mode, maxModes> modeStates {};
    std::array<double, maxModes> cosine {};
    std::array<double, maxModes> sine {};
    std::array<double, maxModes> decay {};
    // The same per mode, each repeated for the two channels: cosine, sine,
    // decay and 1 - decay, ready to load as pairs of doubles.
    alignas (16) double modePairs[maxModes][8] {};
    CharacterFxModulation modulation;
    FxFerrixSettings settings;
    LinearSmoother metalRamp, logToneRamp, attackRamp, rawRamp, keepLowRamp, qualityRamp;
    double sampleRate = 48000.0;
    double phaseA = 0.0;
    double phaseB = 0.0;
    float lowCoef = 0.0f;
    float smoothCoef = 0.0f;
    float envFastCoef = 0.0f;
    float envSlowCoef = 0.0f;
    float envFast = 0.0f;
    float envSlow = 0.0f;
    // Per-sample formulas that only change while their control moves, and the
    // tone and mode count the mode coefficients were last computed for.
    FxLastValue<float> toneHz;
    FxLastValue<double> shaperNorm;
    float modesToneHz = 0.0f;
    int modesComputed = 0;
    std::int32_t refreshCountdown = 0;
    bool bypassed = false;
    bool idle = false;
    bool highQualityActive = false;
};
} // namespace kvane

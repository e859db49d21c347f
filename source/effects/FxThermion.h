#pragma once

#include "dsp/LinearSmoother.h"
#include "effects/CharacterFxFrame.h"
#include "effects/FxRackSettings.h"

#include <array>
#include <cstdint>
#include <utility>

namespace kvane
{

// Effect kind 13, "THERMION": a warm saturator behind a built-in compressor,
// closed by a two-pole tone filter. Pressure compresses (threshold, ratio and
// pre-gain grow together), Heat drives a biased soft ("Velvet") or hard
// ("Furnace") shape, Body adds low-band drive and makes the detector react
// harder, Tone low-passes from 400 Hz to 18 kHz and fades out above 16 kHz.
class FxThermion
{
public:
    void prepare (double newSampleRate) noexcept;
    void applySettings (const FxThermionSettings& newSettings) noexcept;
    void reset() noexcept;

    // Offsets of Heat, Body and Pressure (amounts) and Tone (octaves).
    void setModulation (float heat, float body, float pressure, float tone) noexcept;
    void process (float& left, float& right) noexcept;
    // n calls of process in one: while the settings ramps and the modulation
    // offsets hold, the compressor's gains run first over the samples, then
    // the channels with the controls held. The peak takes the gain reduction
    // after each sample.
    void processBlock (float* left, float* right, int n, float& gainReductionPeak) noexcept;
    // Called instead of process while the slot is disabled and faded out.
    void bypassReset() noexcept;

    // The compressor's gain reduction after the last processed sample, in dB
    // (0 or more); 0 after an idle or bypass clear until audio runs again.
    float getGainReductionDb() const noexcept { return gainReductionDb; }

    const FxThermionSettings& getSettings() const noexcept { return settings; }

private:
    struct Channel
    {
        float low = 0.0f;
        float tone1 = 0.0f;
        float tone2 = 0.0f;
        float dc = 0.0f;
        double previousDriven = 0.0;
        FxAntiderivativeMemo softMemo;
    };

    // Per-sample values both channels share.
    struct SampleControls
    {
        float heat, body, gain, toneAmount, keepLow, mode;
        double base, softNorm, hardNorm;
    };

    struct CompressorLaw
    {
        float threshold, exponent, preGain;
    };

    // The longest stretch a held run takes at once.
    static constexpr int maxHeld = 64;

    void clearState() noexcept;
    bool heldControls (SampleControls& c, CompressorLaw& law) noexcept;
    void runHeld (float* left, float* right, int n, SampleControls c, const CompressorLaw& law, float& gainReductionPeak) noexcept;
    void runHeldVelvet (float* left, float* right, int n, const float* gains, const SampleControls& c) noexcept;
    void restart() noexcept;
    void processChannels (float& left, float& right, const SampleControls& c) noexcept;
    float processChannel (Channel& ch, float x, const SampleControls& c) noexcept;
    float finishChannel (Channel& ch, float a, float u, float low, const SampleControls& c) noexcept;

    std::array<Channel, 2> channels {};
    CharacterFxModulation modulation;
    FxThermionSettings settings;
    LinearSmoother heatRamp, bodyRamp, pressureRamp, logToneRamp, keepLowRamp, modeRamp;
    double sampleRate = 48000.0;
    float lowCoef = 0.0f;
    float toneCoef = 1.0f;
    float dcCoef = 0.0f;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float envelope = 0.0f;
    float gainReductionDb = 0.0f;
    // Per-sample formulas that only change while their control moves.
    FxLastValue<float> toneHz;
    FxLastValue<float> toneCoefficient;
    FxLastValue<CompressorLaw> compressorLaw;
    FxLastValue<std::pair<double, double>> shaperNorms;
    std::int32_t refreshCountdown = 0;
    bool bypassed = false;
    bool idle = false;
};
} // namespace kvane

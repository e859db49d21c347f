#pragma once

#include "engine/snapshot/EngineParametersModulation.h"
#include "dsp/LinearSmoother.h"

#include <array>
#include <cstdint>

namespace kvane
{
// The master finish processor after the FX racks: a low shelf ("Body",
// 180 Hz), a high shelf ("Air", 6 kHz), a soft-clipping drive ("Density"),
// stereo width with a mono low end, an automatic loudness match, a trim and a
// dry/wet mix. Every continuous setting reaches the audio through a 25 ms ramp.
//
// Switched off and faded out it costs one test per sample and leaves the
// signal bit-identical; the first sample at mix 0 after it was on clears its
// memory, so switching it on again starts clean.
class FinishStage
{
public:
    void prepare (double newSampleRate) noexcept;
    // Back to unity gain match and empty filters; every ramp lands on its target.
    void reset() noexcept;
    // Copies and clamps the finish fields; the ramps head for the new values.
    void setSettings (const FinishSettings& newSettings) noexcept;

    // One stereo sample, in place.
    void process (float& left, float& right) noexcept;

    // Switched off with its mix at 0 to stay: process leaves every sample and
    // all state as it is, until the settings change.
    bool isBypassed() const noexcept
    {
        return ! settings.finishEnabled && smoothers[mix].getCurrentValue() == 0.0f
               && smoothers[mix].getTargetValue() == 0.0f;
    }

    float getGainMatchDb() const noexcept;
    float getGainMatchGain() const noexcept { return gainMatchGain; }
    const FinishSettings& getSettings() const noexcept { return settings; }
    bool isActive() const noexcept { return active; }

private:
    enum Smoother : std::size_t
    {
        bodyGain,
        airGain,
        density,
        width,
        monoBassFrequency,
        monoBassSwitch,
        trimGain,
        mix,
        numSmoothers
    };

    std::array<float, numSmoothers> computeTargets() const noexcept;
    void clearMemory() noexcept;

    FinishSettings settings;
    std::array<LinearSmoother, numSmoothers> smoothers {};
    float lowLeft = 0.0f, lowRight = 0.0f;   // one-pole low-passes at 180 Hz
    float highLeft = 0.0f, highRight = 0.0f; // one-pole low-passes at 6 kHz
    float previousDrivenLeft = 0.0f, previousDrivenRight = 0.0f;
    float sideLowPass = 0.0f;
    float c180 = 0.0f, c6k = 0.0f, powerCoefficient = 0.0f, gainCoefficient = 0.0f;
    double sampleRate = 44100.0;
    double inputPower = 0.0, outputPower = 0.0;
    float gainMatchGain = 1.0f, gainMatchTarget = 1.0f;
    std::int32_t counter = 0;
    bool active = false;
};
} // namespace kvane

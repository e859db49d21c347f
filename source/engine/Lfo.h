#pragma once

#include "engine/OscillatorMath.h"

#include <algorithm>
#include <cstdint>

namespace kvane
{
// The low-frequency oscillator: six waveforms, free or tempo-synced rate,
// start phase, delay, fade-in and slew. Every setter ignores non-finite input,
// clamps, and skips all work when the value does not change, so the engine
// can hand the settings in every block.
class Lfo
{
public:
    enum Waveform
    {
        sine = 0,
        triangle = 1,
        sawUp = 2,
        square = 3,
        sawDown = 4,
        sampleAndHold = 5
    };

    enum RetriggerMode
    {
        freeRunning = 0,
        onNote = 1,
        onTransport = 2
    };

    // Seeds of the sample-and-hold generator: one at construction, another
    // that every restart returns to so the random sequence repeats.
    static constexpr std::uint32_t constructionSeed = 0xA341316Cu;
    static constexpr std::uint32_t restartSeed = 0x28F2889Au;

    void prepare (double newSampleRate) noexcept;

    void setWaveform (int waveform) noexcept;
    void setRateHz (float hz) noexcept;
    void setTempoSync (bool enabled) noexcept;
    void setSyncBeats (float beats) noexcept;
    void setTempo (double bpm) noexcept;
    void setPhaseOffset (float cycles) noexcept;
    void setRetriggerMode (int mode) noexcept;
    void setPolarity (int polarity) noexcept;
    void setDelaySeconds (float seconds) noexcept;
    void setFadeInSeconds (float seconds) noexcept;
    void setSlewSeconds (float seconds) noexcept;

    void reset() noexcept { restart(); }
    void retriggerFromNote() noexcept;
    void retriggerFromTransport() noexcept;

    float getNextValue() noexcept;

    double getPhase() const noexcept { return phase; }
    double getPhaseIncrement() const noexcept { return phaseIncrement; }
    float getHeldValue() const noexcept { return heldValue; }

    // The sample-and-hold value a generator state maps to: the low 24 bits
    // scaled to -1..1.
    static float heldValueFor (std::uint32_t state) noexcept
    {
        return static_cast<float> (state & 0xFFFFFFu) / 16777215.0f * 2.0f - 1.0f;
    }

private:
    void restart() noexcept;
    float delayStep() noexcept;
    void drawHeldValue() noexcept;
    void updateIncrement() noexcept;
    void updateSlewCoefficient() noexcept;
    void updateDelayAndFadeLengths() noexcept;

    double sampleRate = 44100.0;
    double tempo = 120.0;
    double phase = 0.0;
    double startPhase = 0.0;
    double phaseIncrement = 1.0 / 44100.0;
    float rateHz = 1.0f;
    float syncBeats = 1.0f;
    float delaySeconds = 0.0f;
    float fadeInSeconds = 0.0f;
    float slewSeconds = 0.0f;
    float lastOutput = 0.0f;
    float slewCoefficient = 1.0f;
    float heldValue = 0.0f;
    std::uint32_t randomState = constructionSeed;
    std::uint64_t sampleCounter = 0;
    std::int64_t delayLength = 0;
    std::int64_t fadeLength = 0;
    bool tempoSync = false;
    int retriggerMode = onNote;
    int polarity = 0;
    int waveform = sine;
};

// Inline so the owner's sample loop carries the LFO in registers; the delay
// and the sample-and-hold draw are out of line.
inline float Lfo::getNextValue() noexcept
{
    if (static_cast<std::int64_t> (sampleCounter) < delayLength)
        return delayStep();

    float value;
    switch (waveform)
    {
        case sine:     value = static_cast<float> (oscmath::sinTwoPi (phase)); break;
        case triangle: value = static_cast<float> (1.0 - 4.0 * std::abs (phase - 0.5)); break;
        case sawUp:    value = static_cast<float> (2.0 * phase - 1.0); break;
        case square:   value = phase < 0.5 ? 1.0f : -1.0f; break;
        case sawDown:  value = static_cast<float> (1.0 - 2.0 * phase); break;
        default:       value = heldValue; break;
    }

    if (polarity == 1)
        value = (value + 1.0f) * 0.5f;

    if (fadeLength > 0)
    {
        const double sinceDelay = static_cast<double> (static_cast<std::int64_t> (sampleCounter) - delayLength);
        value *= static_cast<float> (std::clamp (sinceDelay / static_cast<double> (fadeLength), 0.0, 1.0));
    }

    phase += phaseIncrement;
    if (phase >= 1.0)
    {
        phase = oscmath::wrapUnit (phase);
        // A new random value is drawn at the wrap and heard from the next sample.
        if (waveform == sampleAndHold)
            drawHeldValue();
    }

    ++sampleCounter;

    if (slewSeconds > 1.0e-6f)
        value = lastOutput + (value - lastOutput) * slewCoefficient;

    lastOutput = value;
    return value;
}

// During the delay the phase stands still; the output is 0, or glides there
// when a slew is set.
inline float Lfo::delayStep() noexcept
{
    ++sampleCounter;
    const float held = slewSeconds > 1.0e-6f ? lastOutput + (0.0f - lastOutput) * slewCoefficient : 0.0f;
    lastOutput = held;
    return held;
}

inline void Lfo::drawHeldValue() noexcept
{
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    heldValue = heldValueFor (randomState);
}
} // namespace kvane

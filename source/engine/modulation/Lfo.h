#pragma once

#include "engine/modulation/ModulatorTempo.h"
#include "engine/sources/OscillatorMath.h"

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
    // Inline: the host hands the tempo on every block, nearly always the same.
    void setTempo (double bpm) noexcept
    {
        if (takeModulatorTempo (tempo, bpm))
            updateIncrement();
    }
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
    // count steps in one call: values[i] is what the (i + 1)-th getNextValue()
    // call would give. Without slew or a delay still running the phases are
    // stepped first and the waveform is then worked out over all of them.
    void getNextValues (float* values, int count) noexcept;

    // Moves on one sample exactly as getNextValue does, for a sample nobody
    // reads. Without slew the output itself carries no state, so its working
    // out is put off: only the slew ever reads the last output back, and it
    // is made from the remembered phase if that happens.
    void advance() noexcept;

    // Moves on as many samples as that many advance() calls.
    void advanceBy (int samples) noexcept;
    // The same for several LFOs at once. Without slew the phase additions
    // between wraps are taken in whole runs (RepeatedAddition.h), so a run
    // costs about as much as the wraps in it.
    static void advanceBy (Lfo* const* lfos, int count, int samples) noexcept;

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
    float shapeValue (double atPhase, float held, std::uint64_t atSample) const noexcept;
    void settlePendingOutput() noexcept;
    void stepPhase() noexcept;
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
    // A sample passed by advance(): its phase, held value and sample number,
    // from which lastOutput is made when next needed.
    bool outputPending = false;
    double pendingPhase = 0.0;
    float pendingHeld = 0.0f;
    std::uint64_t pendingSample = 0;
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

// The output of one sample before slew, from the waveform at a phase.
inline float Lfo::shapeValue (double atPhase, float held, std::uint64_t atSample) const noexcept
{
    float value;
    switch (waveform)
    {
        case sine:     value = static_cast<float> (oscmath::sinTwoPi (atPhase)); break;
        case triangle: value = static_cast<float> (1.0 - 4.0 * std::abs (atPhase - 0.5)); break;
        case sawUp:    value = static_cast<float> (2.0 * atPhase - 1.0); break;
        case square:   value = atPhase < 0.5 ? 1.0f : -1.0f; break;
        case sawDown:  value = static_cast<float> (1.0 - 2.0 * atPhase); break;
        default:       value = held; break;
    }

    if (polarity == 1)
        value = (value + 1.0f) * 0.5f;

    if (fadeLength > 0)
    {
        const double sinceDelay = static_cast<double> (static_cast<std::int64_t> (atSample) - delayLength);
        value *= static_cast<float> (std::clamp (sinceDelay / static_cast<double> (fadeLength), 0.0, 1.0));
    }

    return value;
}

// The last output of a sample passed by advance(); called before anything
// that reads it and before any setting the value depends on changes.
inline void Lfo::settlePendingOutput() noexcept
{
    if (outputPending)
    {
        lastOutput = shapeValue (pendingPhase, pendingHeld, pendingSample);
        outputPending = false;
    }
}

// Inline so the owner's sample loop carries the LFO in registers; the delay
// and the sample-and-hold draw are out of line.
inline float Lfo::getNextValue() noexcept
{
    if (static_cast<std::int64_t> (sampleCounter) < delayLength)
        return delayStep();

    float value = shapeValue (phase, heldValue, sampleCounter);
    stepPhase();

    if (slewSeconds > 1.0e-6f)
    {
        settlePendingOutput();
        value = lastOutput + (value - lastOutput) * slewCoefficient;
    }

    lastOutput = value;
    outputPending = false;
    return value;
}

inline void Lfo::advance() noexcept
{
    if (slewSeconds > 1.0e-6f || static_cast<std::int64_t> (sampleCounter) < delayLength)
    {
        getNextValue();
        return;
    }

    outputPending = true;
    pendingPhase = phase;
    pendingHeld = heldValue;
    pendingSample = sampleCounter;
    stepPhase();
}

inline void Lfo::stepPhase() noexcept
{
    phase += phaseIncrement;
    if (phase >= 1.0)
    {
        phase = oscmath::wrapUnit (phase);
        // A new random value is drawn at the wrap and heard from the next sample.
        if (waveform == sampleAndHold)
            drawHeldValue();
    }

    ++sampleCounter;
}

// During the delay the phase stands still; the output is 0, or glides there
// when a slew is set.
inline float Lfo::delayStep() noexcept
{
    ++sampleCounter;
    float held = 0.0f;
    if (slewSeconds > 1.0e-6f)
    {
        settlePendingOutput();
        held = lastOutput + (0.0f - lastOutput) * slewCoefficient;
    }
    lastOutput = held;
    outputPending = false;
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

#include "engine/modulation/Lfo.h"
#include "engine/modulation/LfoSineLanes.h"
#include "engine/modulation/RepeatedAddition.h"
#include "engine/modulation/ModulatorTempo.h"

#include "engine/SampleRates.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace kvane
{
namespace
{
constexpr float minSyncBeats = 0.0416667f;

bool cpuHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}
const bool hasAvx2 = cpuHasAvx2();
std::atomic<bool> avx2Allowed { true };

// The sine waveform over a run of phases: four to a register with AVX2, and
// what is left (all of them without AVX2) one by one.
void sineRun (const double* phases, float* out, int count) noexcept
{
    int j = 0;
    if (hasAvx2 && avx2Allowed.load (std::memory_order_relaxed))
    {
        j = count & ~3;
        lfosine::runAvx2 (phases, out, j);
    }
    for (; j < count; ++j)
        out[j] = static_cast<float> (oscmath::sinTwoPi (phases[j]));
}
} // namespace

void lfosine::allowAvx2 (bool allowed) noexcept
{
    avx2Allowed.store (allowed, std::memory_order_relaxed);
}

void Lfo::prepare (double newSampleRate) noexcept
{
    settlePendingOutput();
    sampleRate = std::isfinite (newSampleRate) ? std::clamp (newSampleRate, 1.0, maxInternalSampleRate) : 44100.0;
    updateIncrement();
    updateSlewCoefficient();
    updateDelayAndFadeLengths();
}

void Lfo::setWaveform (int newWaveform) noexcept
{
    settlePendingOutput();
    waveform = std::clamp (newWaveform, 0, 5);
}

void Lfo::setRateHz (float hz) noexcept
{
    if (! std::isfinite (hz))
        return;

    hz = std::clamp (hz, 0.01f, 40.0f);
    if (hz == rateHz)
        return;

    rateHz = hz;
    updateIncrement();
}

void Lfo::setTempoSync (bool enabled) noexcept
{
    if (enabled == tempoSync)
        return;

    tempoSync = enabled;
    updateIncrement();
}

void Lfo::setSyncBeats (float beats) noexcept
{
    if (! std::isfinite (beats))
        return;

    beats = std::clamp (beats, minSyncBeats, 96.0f);
    if (beats == syncBeats)
        return;

    syncBeats = beats;
    updateIncrement();
}

void Lfo::setPhaseOffset (float cycles) noexcept
{
    if (! std::isfinite (cycles))
        return;

    double fraction = static_cast<double> (cycles) - std::floor (static_cast<double> (cycles));
    if (fraction >= 1.0)
        fraction = 0.0;

    // Only the start phase moves; a running LFO picks it up at its next restart.
    startPhase = fraction;
}

void Lfo::setRetriggerMode (int mode) noexcept
{
    retriggerMode = std::clamp (mode, 0, 2);
}

void Lfo::setPolarity (int newPolarity) noexcept
{
    settlePendingOutput();
    polarity = std::clamp (newPolarity, 0, 1);
}

void Lfo::setDelaySeconds (float seconds) noexcept
{
    if (! std::isfinite (seconds))
        return;

    seconds = std::clamp (seconds, 0.0f, 10.0f);
    if (seconds == delaySeconds)
        return;

    settlePendingOutput();
    delaySeconds = seconds;
    updateDelayAndFadeLengths();
}

void Lfo::setFadeInSeconds (float seconds) noexcept
{
    if (! std::isfinite (seconds))
        return;

    seconds = std::clamp (seconds, 0.0f, 10.0f);
    if (seconds == fadeInSeconds)
        return;

    settlePendingOutput();
    fadeInSeconds = seconds;
    updateDelayAndFadeLengths();
}

void Lfo::setSlewSeconds (float seconds) noexcept
{
    if (! std::isfinite (seconds))
        return;

    seconds = std::clamp (seconds, 0.0f, 0.1f);
    if (seconds == slewSeconds)
        return;

    slewSeconds = seconds;
    updateSlewCoefficient();
}

void Lfo::retriggerFromNote() noexcept
{
    if (retriggerMode == onNote)
        restart();
}

void Lfo::retriggerFromTransport() noexcept
{
    if (retriggerMode == onTransport)
        restart();
}

void Lfo::restart() noexcept
{
    phase = startPhase;
    sampleCounter = 0;
    lastOutput = 0.0f;
    outputPending = false;
    randomState = restartSeed;
    heldValue = heldValueFor (restartSeed);
}

void Lfo::getNextValues (float* values, int count) noexcept
{
    if (count <= 0)
        return;

    // The slew carries every output into the next one, and the delay holds
    // the phase still: step by step.
    if (slewSeconds > 1.0e-6f || static_cast<std::int64_t> (sampleCounter) < delayLength)
    {
        for (int j = 0; j < count; ++j)
            values[j] = getNextValue();
        return;
    }

    // Each sample's value is shapeValue's at the phase, held value and sample
    // number it starts from, taken here stage by stage over the whole chunk:
    // the waveform's choice leaves the loop, and the sine's polynomial runs
    // over the lanes.
    constexpr int chunk = 32;
    float* out = values;
    for (int left = count; left > 0;)
    {
        const int n = std::min (left, chunk);
        std::array<double, chunk> phases;
        std::array<float, chunk> helds;
        const auto first = static_cast<std::int64_t> (sampleCounter);
        for (int j = 0; j < n; ++j)
        {
            phases[(std::size_t) j] = phase;
            helds[(std::size_t) j] = heldValue;
            stepPhase();
        }

        switch (waveform)
        {
            case sine:
                sineRun (phases.data(), out, n);
                break;
            case triangle:
                for (int j = 0; j < n; ++j)
                    out[j] = static_cast<float> (1.0 - 4.0 * std::abs (phases[(std::size_t) j] - 0.5));
                break;
            case sawUp:
                for (int j = 0; j < n; ++j)
                    out[j] = static_cast<float> (2.0 * phases[(std::size_t) j] - 1.0);
                break;
            case square:
                for (int j = 0; j < n; ++j)
                    out[j] = phases[(std::size_t) j] < 0.5 ? 1.0f : -1.0f;
                break;
            case sawDown:
                for (int j = 0; j < n; ++j)
                    out[j] = static_cast<float> (1.0 - 2.0 * phases[(std::size_t) j]);
                break;
            default:
                for (int j = 0; j < n; ++j)
                    out[j] = helds[(std::size_t) j];
                break;
        }

        if (polarity == 1)
            for (int j = 0; j < n; ++j)
                out[j] = (out[j] + 1.0f) * 0.5f;

        // Past the fade the factor is 1: the product would change nothing.
        if (fadeLength > 0 && first - delayLength < fadeLength)
        {
            const auto fade = static_cast<double> (fadeLength);
            for (int j = 0; j < n; ++j)
            {
                const double sinceDelay = static_cast<double> (first + j - delayLength);
                out[j] *= static_cast<float> (std::clamp (sinceDelay / fade, 0.0, 1.0));
            }
        }

        out += n;
        left -= n;
    }

    lastOutput = values[count - 1];
    outputPending = false;
}

void Lfo::advanceBy (int samples) noexcept
{
    Lfo* self = this;
    advanceBy (&self, 1, samples);
}

void Lfo::advanceBy (Lfo* const* lfos, int count, int samples) noexcept
{
    if (samples <= 0)
        return;

    for (int i = 0; i < count; ++i)
    {
        auto& lfo = *lfos[i];
        int left = samples;

        // The slew carries every output into the next one: step by step.
        if (lfo.slewSeconds > 1.0e-6f)
        {
            for (; left > 0; --left)
                lfo.getNextValue();
            continue;
        }

        // Without slew a delay step only counts and outputs 0.
        const auto delayLeft = lfo.delayLength - static_cast<std::int64_t> (lfo.sampleCounter);
        if (delayLeft > 0)
        {
            const int steps = static_cast<int> (std::min<std::int64_t> (delayLeft, left));
            lfo.sampleCounter += static_cast<std::uint64_t> (steps);
            lfo.lastOutput = 0.0f;
            lfo.outputPending = false;
            left -= steps;
        }
        if (left == 0)
            continue;

        // All steps but the last as stepPhase takes them: the additions that
        // stay below 1 in one go, each wrap (and its sample-and-hold draw) on
        // its own.
        while (left > 1)
        {
            const int plain = addRepeatedly (lfo.phase, lfo.phaseIncrement, left - 1, 1.0);
            lfo.sampleCounter += static_cast<std::uint64_t> (plain);
            left -= plain;
            if (left > 1)
            {
                lfo.stepPhase();
                --left;
            }
        }

        // The last step through advance(), which remembers the sample it passed.
        lfo.advance();
    }
}

void Lfo::updateIncrement() noexcept
{
    if (tempoSync)
        phaseIncrement = (tempo / 60.0) / static_cast<double> (std::max (syncBeats, minSyncBeats)) / sampleRate;
    else
        phaseIncrement = static_cast<double> (rateHz) / sampleRate;
}

void Lfo::updateSlewCoefficient() noexcept
{
    const double samples = std::max (static_cast<double> (slewSeconds) * sampleRate, 1.0);
    slewCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / samples));
}

void Lfo::updateDelayAndFadeLengths() noexcept
{
    delayLength = std::llround (static_cast<double> (delaySeconds) * sampleRate);
    fadeLength = std::llround (static_cast<double> (fadeInSeconds) * sampleRate);
}
} // namespace kvane

#include "engine/sources/WavetableOscillator.h"

#include "engine/sources/OscillatorMath.h"
#include "engine/sources/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
using oscmath::polyBlep;
using oscmath::sinePositive;
using oscmath::wrapUnit;

namespace
{
constexpr double centsToLog = 0.00057762265; // ln 2 / 1200: drift is in cents
constexpr double maxShapedIncrement = 0.49;

// Band-limited triangle from its first four odd harmonics (8 / pi^2 scaling),
// each only while it stays below 0.45 of the sample rate.
KVANE_FORCE_INLINE float triangleSeries (double p, double d) noexcept
{
    // Phases here are non-negative, so the direct table read applies.
    float sum = 0.0f;
    if (d < 0.45)
        sum += sinePositive (p + 0.25);
    if (3.0 * d < 0.45)
        sum += sinePositive (3.0 * p + 0.25) * (1.0f / 9.0f);
    if (5.0 * d < 0.45)
        sum += sinePositive (5.0 * p + 0.25) * (1.0f / 25.0f);
    if (7.0 * d < 0.45)
        sum += sinePositive (7.0 * p + 0.25) * (1.0f / 49.0f);
    return sum * 0.81056947f;
}

KVANE_FORCE_INLINE float basicShape (int shape, double p, double d, float t) noexcept
{
    switch (shape)
    {
        case WavetableOscillator::saw:
        {
            const double x = wrapUnit (p);
            return static_cast<float> (2.0 * x - 1.0 - polyBlep (x, d));
        }
        case WavetableOscillator::pulse:
        {
            const double w = 0.8 * static_cast<double> (t) + 0.1;
            const double edge = p < w ? 1.0 : -1.0;
            return static_cast<float> (edge + polyBlep (p, d) - polyBlep (wrapUnit (p - w), d) - (2.0 * w - 1.0));
        }
        case WavetableOscillator::triangleShape:
            return triangleSeries (p, d);
        default:
            return sinePositive (p);
    }
}
} // namespace

double WavetableOscillator::warpPhase (double p, int warpMode, float warpAmount) noexcept
{
    const float a = std::clamp (warpAmount, 0.0f, 1.0f);
    if (warpMode < bendPlus || warpMode > fold || ! (a > 1.0e-6f))
        return p;

    const double amount = a;
    switch (warpMode)
    {
        case bendPlus:
            return std::pow (p, 4.0 * amount + 1.0);
        case bendMinus:
            return 1.0 - std::pow (1.0 - p, 4.0 * amount + 1.0);
        case asym:
        case pwm:
        {
            const double k = 0.45 * amount + 0.5;
            return p < k ? p * 0.5 / k : (p - k) * 0.5 / (1.0 - k) + 0.5;
        }
        default:
        {
            double q = std::fmod ((3.0 * amount + 1.0) * p, 2.0);
            if (q < 0.0)
                q += 2.0;
            return q > 1.0 ? 2.0 - q : q;
        }
    }
}

void WavetableOscillator::prepare (double newSampleRate, const WavetableBank* newBank) noexcept
{
    sampleRate = newSampleRate >= 1.0 ? newSampleRate : 1.0;
    smoothing = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.015)));
    fm.prepare (sampleRate);

    driftIncrement1 = 0.137 / sampleRate;
    driftIncrement2 = 0.100147 / sampleRate;

    bank = newBank;
    frameCount = bank != nullptr ? bank->getNumFrames() : 0;
    selectionStale = true; // a new bank always forces a new frame selection
    wavetableFastPath = false;

    phaseIncrement = frequency / sampleRate;
    if (bank != nullptr)
        mipLevel = WavetableBank::getMipLevel (frequency, sampleRate);
}

void WavetableOscillator::setFrequency (double hz) noexcept
{
    frequency = hz > 0.0 ? hz : 0.0;
    phaseIncrement = frequency / sampleRate;
    if (bank != nullptr)
    {
        mipLevel = WavetableBank::getMipLevel (frequency, sampleRate);
        if (mipLevel != keyMipLevel)
        {
            selectionStale = true;
            wavetableFastPath = false;
        }
    }
}

void WavetableOscillator::resetPhase (double startPhase) noexcept
{
    phase = std::isfinite (startPhase) ? wrapUnit (startPhase) : 0.0;
    if (phase >= 1.0)
        phase = 0.0;

    wrapped = false;
    // Off FM nothing reads the operators' phases and outputs, and taking FM
    // up (setEngineSettings) sets both from the phase of that moment, so a
    // note start leaves them alone: a chord's note starts touch 32 copies a
    // voice, most never under FM.
    if (engine == fmOperators)
    {
        fm.setPhases (phase);
        fm.clearPreviousOutputs();
    }
    lastOutput = 0.0f;
    driftPhase1 = phase;
    driftPhase2 = phase * 0.731 + 0.217;
}

void WavetableOscillator::setEngineSettings (const OscillatorEngineSettings& settings, const FmSettings& fmSettings) noexcept
{
    const int previousEngine = engine;

    engine = std::clamp (settings.engine, 0, 4);
    sourceShape = std::clamp (settings.sourceShape, 0, 3);
    character = std::isfinite (settings.character) ? std::clamp (settings.character, 0.0f, 1.0f) : 0.35f;
    drift = std::isfinite (settings.drift) ? std::clamp (settings.drift, 0.0f, 12.0f) : 0.0f;

    if (engine == fmOperators)
    {
        fm.applySettings (fmSettings);

        if (previousEngine != fmOperators)
        {
            // Entering FM mid-note: the operators pick up the oscillator's phase
            // and start; with no note held their envelopes go straight to release.
            fm.setPhases (phase);
            fm.clearPreviousOutputs();
            fm.start();
            if (! noteActive)
                fm.releaseEnvelopes();
        }
    }

    if (engine != previousEngine)
        declickPending = true;

    updateFastPath();
}

void WavetableOscillator::startNote (bool retrigger) noexcept
{
    smoothedCharacter = character;
    smoothedDrift = drift;
    noteActive = true;

    if (retrigger && engine == fmOperators)
        fm.start();
}

void WavetableOscillator::releaseNote() noexcept
{
    noteActive = false;
    if (engine == fmOperators)
        fm.releaseEnvelopes();
}

void WavetableOscillator::reset() noexcept
{
    noteActive = false;
    fm.reset();
    declickPending = false;
    lastOutput = 0.0f;
    declickOffset = 0.0f;
    updateFastPath();
}

void WavetableOscillator::selectFrames (float position) noexcept
{
    static_assert (framesStride == WavetableBank::floatsPerFrame);
    levelInUse = std::clamp (mipLevel, 0, WavetableBank::numMipLevels - 1);

    placeFrames (position);

    keyMipLevel = mipLevel;
    keyPosition = position;
    selectionStale = false;
    updateFastPath();

    if (frameCount > 0)
    {
        levelBase = bank->getTable (0, levelInUse);
        tableA = bank->getTable (frameA, levelInUse);
        tableB = bank->getTable (frameB, levelInUse);
    }
}

float WavetableOscillator::renderShapedEngine (double p, double& increment, double phaseOffset, float fmIndexOffset) noexcept
{
    smoothedCharacter += (character - smoothedCharacter) * smoothing;
    smoothedDrift += (drift - smoothedDrift) * smoothing;

    driftPhase1 += driftIncrement1;
    if (driftPhase1 >= 1.0)
        driftPhase1 -= 1.0;
    driftPhase2 += driftIncrement2;
    if (driftPhase2 >= 1.0)
        driftPhase2 -= 1.0;

    double d = phaseIncrement;
    if (smoothedDrift > 0.0f)
    {
        const float wobble = 0.35f * sinePositive (driftPhase2) + 0.65f * sinePositive (driftPhase1);
        d *= 1.0 + static_cast<double> (wobble * smoothedDrift) * centsToLog;
    }
    d = std::clamp (d, 1.0e-10, maxShapedIncrement);
    increment = d;

    const float t = smoothedCharacter;

    switch (engine)
    {
        case vintage:
        {
            const bool needTriangle = sourceShape == triangleShape || t != 0.0f;
            const float tri = needTriangle ? triangleSeries (p, d) : 0.0f;
            const float h = sourceShape == triangleShape ? tri : basicShape (sourceShape, p, d, t);
            return tri * (0.08f * t) + h * 0.92f;
        }
        case hardDigital:
        {
            const float h = basicShape (sourceShape, p, d, t);
            const double q = wrapUnit (p + 0.18 + 0.29 * static_cast<double> (t));
            const auto s = static_cast<float> (2.0 * q - 1.0 - polyBlep (q, d));
            const float k = 0.45f * t;
            return (s * k + h) / (k + 1.0f);
        }
        case electric:
        {
            const float h = basicShape (sourceShape, p, d, t);
            const float s1 = d < 0.45 ? sinePositive (p) : 0.0f;
            const float s3 = 3.0 * d < 0.45 ? sinePositive (3.0 * p + 0.11) : 0.0f;
            const float s7 = 7.0 * d < 0.45 ? sinePositive (7.0 * p + 0.23) : 0.0f;
            const float s2 = 2.0 * d < 0.45 ? sinePositive (2.0 * p) : 0.0f;
            return (0.3f * s3 + 0.2f * s7) * t + 0.3f * s1 + 0.55f * h + 0.15f * (1.0f - t) * s2;
        }
        default:
            // FM runs on its own operator phases; only the caller's offset is shared.
            return fm.render (d * sampleRate, phaseOffset, fmIndexOffset);
    }
}

void WavetableOscillator::updateFastPath() noexcept
{
    wavetableFastPath = engine == wavetable && bank != nullptr && frameCount > 0 && ! selectionStale
                     && ! declickPending && declickOffset == 0.0f;
}

float WavetableOscillator::readWavetable (double p, float position) noexcept
{
    if (selectionStale || keyPosition != position)
        selectFrames (position);

    if (frameCount == 0)
        return 0.0f;

    const double x = p * 2048.0;
    // Phase exactly 1.0 (a wrap of a tiny negative value, or the fold warp)
    // reads index 2047 at fraction 1: the guard sample, equal to phase 0.
    const int i = std::min (static_cast<int> (x), 2047);
    const float f = static_cast<float> (x - i);

    const float a = tableA[i] + (tableA[i + 1] - tableA[i]) * f;
    const float b = tableB[i] + (tableB[i + 1] - tableB[i]) * f;
    return a + (b - a) * frameBlend;
}

float WavetableOscillator::renderSampleGeneral (float position, double phaseOffset, int warpMode, float warpAmount,
                                                float fmIndexOffset) noexcept
{
    double increment = phaseIncrement;
    float sample;

    if (engine == wavetable)
    {
        if (bank == nullptr)
            return 0.0f; // nothing advances

        double p = phase + phaseOffset;
        if (! (p >= 0.0 && p < 1.0))
            p = std::isfinite (p) ? wrapUnit (p) : phase; // a non-finite offset counts as none

        if (warpMode != warpOff)
        {
            p = warpPhase (p, warpMode, warpAmount);
            if (! (p >= 0.0 && p < 1.0))
                p = wrapUnit (p);
        }

        sample = readWavetable (p, position);
    }
    else
    {
        return renderShapedSample (phaseOffset, warpMode, warpAmount, fmIndexOffset);
    }

    return finishSample (sample, increment);
}

// What ends every sample of the general paths, whatever engine made it: the
// declick after an engine switch, the output kept for the next switch, and
// the phase's step by the increment the sample used, wrapped into [0, 1).
KVANE_FORCE_INLINE float WavetableOscillator::finishSample (float sample, double increment) noexcept
{
    if (declickPending || declickOffset != 0.0f)
        sample = applyDeclick (sample);

    lastOutput = sample;
    phase += increment;
    wrapped = phase >= 1.0;
    if (wrapped)
        phase = wrapUnit (phase);

    return sample;
}

// renderSampleGeneral for the engines other than the Wavetable one.
float WavetableOscillator::renderShapedSample (double phaseOffset, int warpMode, float warpAmount, float fmIndexOffset) noexcept
{
    double p = phase + phaseOffset;
    if (! (p >= 0.0 && p < 1.0))
        p = std::isfinite (p) ? wrapUnit (p) : phase;

    if (warpMode != warpOff && engine != fmOperators)
        p = warpPhase (p, warpMode, warpAmount);

    double increment = phaseIncrement;
    float sample = renderShapedEngine (p, increment, std::isfinite (phaseOffset) ? phaseOffset : 0.0, fmIndexOffset);

    return finishSample (sample, increment);
}

void WavetableOscillator::renderShapedRun (const float* phaseOffsets, int offsetStride, int warpMode, float warpAmount,
                                           const float* warpAmounts, float fmIndexOffset, int count, float* out,
                                           int outStride) noexcept
{
    if (count <= 0)
        return;
    // Without drift (and none left to glide away) the FM engine's frequency
    // holds for the whole run; the warp does not reach the operators.
    if (engine == fmOperators && ! (drift > 0.0f) && ! (smoothedDrift > 0.0f))
    {
        renderSteadyFmRun (phaseOffsets, offsetStride, fmIndexOffset, count, out, outStride);
        return;
    }
    for (int t = renderShapedSpans (phaseOffsets, offsetStride, warpMode, warpAmount, warpAmounts, count, out, outStride);
         t < count; ++t)
        out[t * outStride] = renderShapedSample (phaseOffsets != nullptr ? static_cast<double> (phaseOffsets[t * offsetStride]) : 0.0,
                                                 warpMode, warpAmounts != nullptr ? warpAmounts[t] : warpAmount, fmIndexOffset);
}

// renderShapedSample's steps for the FM engine over a run with no drift: the
// smoothing and drift phases step as they would (nothing reads them while the
// drift is 0), the increment is the same on every sample, the operators
// render the run in one call, and a declick running goes over their samples.
void WavetableOscillator::renderSteadyFmRun (const float* phaseOffsets, int offsetStride, float fmIndexOffset, int count,
                                             float* out, int outStride) noexcept
{
    constexpr int chunk = 64;
    const double d = std::clamp (phaseIncrement, 1.0e-10, maxShapedIncrement);
    const double noteFrequency = d * sampleRate;
    alignas (16) double offsets[chunk];
    for (int start = 0; start < count; start += chunk)
    {
        const int length = std::min (count - start, chunk);
        for (int t = 0; t < length; ++t)
        {
            smoothedCharacter += (character - smoothedCharacter) * smoothing;
            smoothedDrift += (drift - smoothedDrift) * smoothing;
            driftPhase1 += driftIncrement1;
            if (driftPhase1 >= 1.0)
                driftPhase1 -= 1.0;
            driftPhase2 += driftIncrement2;
            if (driftPhase2 >= 1.0)
                driftPhase2 -= 1.0;

            if (phaseOffsets != nullptr)
            {
                const auto offset = static_cast<double> (phaseOffsets[(start + t) * offsetStride]);
                offsets[t] = std::isfinite (offset) ? offset : 0.0;
            }
            phase += d;
            wrapped = phase >= 1.0;
            if (wrapped)
                phase = wrapUnit (phase);
        }
        fm.renderRun (noteFrequency, phaseOffsets != nullptr ? offsets : nullptr, fmIndexOffset, length,
                      out + start * outStride, outStride);
    }
    finishRun (out, count, outStride);
}

// What finishSample does to each sample of a run past its phase step: the
// declick after an engine switch (only its first sample reads the output kept
// from before the run) and the output kept for the next switch.
void WavetableOscillator::finishRun (float* out, int count, int outStride) noexcept
{
    if (declickPending || declickOffset != 0.0f)
        for (int t = 0; t < count; ++t)
            out[t * outStride] = applyDeclick (out[t * outStride]);
    lastOutput = out[(count - 1) * outStride];
}

// An engine switch would step the output; the step is carried as an offset
// that decays with the 15 ms smoothing time.
float WavetableOscillator::applyDeclick (float sample) noexcept
{
    if (declickPending)
    {
        declickPending = false;
        declickOffset = lastOutput - sample;
    }

    if (declickOffset != 0.0f)
    {
        sample += declickOffset;
        declickOffset *= 1.0f - smoothing;
        if (std::abs (declickOffset) < 1.0e-8f)
            declickOffset = 0.0f;
    }

    updateFastPath(); // the inline path resumes once the offset has died away
    return sample;
}
} // namespace kvane

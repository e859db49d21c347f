/*
 * Measures the louder of the two channels in dB, derives a gain reduction from it and applies the
 * same gain to both, which keeps the stereo balance. The compressor and the limiter each carry
 * gainReductionDb, zero or negative, from sample to sample and move it towards the target of a
 * hard or soft knee. prepare has to run before process, because ramp lengths and time coefficients
 * depend on the sample rate.
 */
#include "effects/FxDynamics.h"

#include "effects/FxDsp.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
FxCompressorSettings clamped (FxCompressorSettings s) noexcept
{
    s.thresholdDb = std::clamp (s.thresholdDb, -60.0f, 0.0f);
    s.ratio = std::clamp (s.ratio, 1.0f, 20.0f);
    s.attackMs = std::clamp (s.attackMs, 0.1f, 200.0f);
    s.releaseMs = std::clamp (s.releaseMs, 10.0f, 2000.0f);
    s.kneeDb = std::clamp (s.kneeDb, 0.0f, 24.0f);
    s.makeupDb = std::clamp (s.makeupDb, -12.0f, 24.0f);
    return s;
}

std::array<float, 6> targetsOf (const FxCompressorSettings& s) noexcept
{
    return { s.thresholdDb, s.ratio, s.attackMs, s.releaseMs, s.kneeDb, s.makeupDb };
}

FxLimiterSettings clamped (FxLimiterSettings s) noexcept
{
    s.ceilingDb = std::clamp (s.ceilingDb, -12.0f, 0.0f);
    // Needs the ceiling already clamped, as it is the upper bound: a threshold of -3 dB under a
    // ceiling of -6 dB becomes -6. The negated test below also turns a NaN into -36.
    if (s.thresholdDb > s.ceilingDb)
        s.thresholdDb = s.ceilingDb;
    else if (! (s.thresholdDb >= -36.0f))
        s.thresholdDb = -36.0f;
    s.releaseMs = std::clamp (s.releaseMs, 10.0f, 2000.0f);
    s.kneeDb = std::clamp (s.kneeDb, 0.0f, 6.0f);
    return s;
}

std::array<float, 4> targetsOf (const FxLimiterSettings& s) noexcept
{
    return { s.thresholdDb, s.ceilingDb, s.releaseMs, s.kneeDb };
}

// One-pole factor that covers about 63 % of a step within timeMs: 10 ms at 48 kHz is 480 samples
// and gives about 0.9979. The floor prevents a division by zero.
double ballisticCoefficient (float timeMs, double sampleRate) noexcept
{
    return std::exp (-1.0 / (std::max (static_cast<double> (timeMs) * 0.001, 1.0e-6) * sampleRate));
}

float peakLevelDb (float left, float right) noexcept
{
    // The floor makes silence read as -180 dB instead of minus infinity.
    return fxGainToDb (std::max (1.0e-9f, fxPairPeak (left, right)));
}

template <std::size_t N>
void jump (std::array<LinearSmoother, N>& ramps, const std::array<float, N>& targets) noexcept
{
    for (std::size_t i = 0; i < N; ++i)
        ramps[i].setCurrentAndTargetValue (targets[i]);
}

template <std::size_t N>
void aim (std::array<LinearSmoother, N>& ramps, const std::array<float, N>& targets) noexcept
{
    for (std::size_t i = 0; i < N; ++i)
        ramps[i].setTargetValue (targets[i]);
}
} // namespace

void FxCompressor::prepare (double newSampleRate) noexcept
{
    sampleRate = std::max (1.0, newSampleRate);
    constexpr float times[6] { 0.020f, 0.020f, 0.030f, 0.030f, 0.020f, 0.020f };
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].reset (sampleRate, times[i]);
    // Clamped times are positive, so -1 forces new coefficients for the new rate.
    cachedAttackMs = cachedReleaseMs = -1.0f;
    reset();
}

void FxCompressor::applySettings (const FxCompressorSettings& newSettings) noexcept
{
    settings = clamped (newSettings);
    aim (ramps, targetsOf (settings));
}

void FxCompressor::reset() noexcept
{
    gainReductionDb = 0.0f;
    jump (ramps, targetsOf (settings));
}

void FxCompressor::process (float& left, float& right) noexcept
{
    if (! settings.enabled)
        return;

    const float threshold = ramps[0].getNextValue();
    const float ratio = ramps[1].getNextValue();
    const float attack = ramps[2].getNextValue();
    const float release = ramps[3].getNextValue();
    const float knee = ramps[4].getNextValue();
    const float makeup = ramps[5].getNextValue();

    const float level = peakLevelDb (left, right);
    // A ratio of 4 gives -0.75: a level 12 dB over the threshold asks for -9 dB, leaving 3 dB
    // over.
    const float slope = 1.0f / std::max (ratio, 1.0f) - 1.0f;

    float target = 0.0f;
    if (knee <= 1.0e-4f)
    {
        if (level > threshold)
            target = (level - threshold) * slope;
    }
    else
    {
        // The parabola meets the straight line at the knee's upper edge. With threshold -20, knee
        // 6 and ratio 4, a level of -17 gives 36 x -0.75 / 12 = -2.25 dB, the same as 3 x -0.75.
        const float lo = threshold - knee * 0.5f;
        if (level >= threshold + knee * 0.5f)
            target = (level - threshold) * slope;
        else if (level > lo)
            target = (level - lo) * (level - lo) * slope / (2.0f * knee);
    }

    if (attack != cachedAttackMs)
    {
        cachedAttackMs = attack;
        attackCoefficient = ballisticCoefficient (attack, sampleRate);
    }
    if (release != cachedReleaseMs)
    {
        cachedReleaseMs = release;
        releaseCoefficient = ballisticCoefficient (release, sampleRate);
    }
    // A target below the present value means more reduction is needed, so the attack applies;
    // otherwise the release does.
    const double c = target < gainReductionDb ? attackCoefficient : releaseCoefficient;
    const auto next = static_cast<float> ((1.0 - c) * target + c * gainReductionDb);
    gainReductionDb = std::isfinite (next) ? next : 0.0f;

    const float gain = fxDbToGain (gainReductionDb + makeup);
    left = flushToZero (left * gain);
    right = flushToZero (right * gain);
}

void FxLimiter::prepare (double newSampleRate) noexcept
{
    sampleRate = std::max (1.0, newSampleRate);
    constexpr float times[4] { 0.020f, 0.020f, 0.030f, 0.020f };
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].reset (sampleRate, times[i]);
    cachedReleaseMs = -1.0f;
    reset();
}

void FxLimiter::applySettings (const FxLimiterSettings& newSettings) noexcept
{
    settings = clamped (newSettings);
    aim (ramps, targetsOf (settings));
}

void FxLimiter::reset() noexcept
{
    gainReductionDb = 0.0f;
    jump (ramps, targetsOf (settings));
}

void FxLimiter::process (float& left, float& right) noexcept
{
    if (! settings.enabled)
        return;

    // A lowered ceiling acts at once; a raised one glides.
    const float ceilingNow = ramps[1].getNextValue();
    const float c = std::clamp (std::min (settings.ceilingDb, ceilingNow), -12.0f, 0.0f);
    const float threshold = ramps[0].getNextValue();
    const float release = ramps[2].getNextValue();
    const float knee = ramps[3].getNextValue();

    // Lifts a signal at the threshold up to the ceiling: -10 dB under a ceiling of -1 dB gives 9
    // dB of drive. The inner min keeps the drive from turning into a cut while the threshold still
    // glides above a ceiling that dropped at once.
    const float drive = fxDbToGain (c - std::min (c, threshold));
    float yL = drive * left;
    float yR = drive * right;

    const float level = peakLevelDb (yL, yR);
    float target = 0.0f;
    if (knee <= 1.0e-4f)
    {
        if (level > c)
            target = c - level;
    }
    else
    {
        const float lo = c - knee * 0.5f;
        if (level >= c + knee * 0.5f)
            target = c - level;
        else if (level > lo)
            target = -(level - lo) * (level - lo) / (2.0f * knee);
    }

    // More reduction is taken over without smoothing, so a peak is caught on its own sample. Only
    // the way back up follows the release time.
    if (gainReductionDb > target)
    {
        gainReductionDb = target;
    }
    else
    {
        if (release != cachedReleaseMs)
        {
            cachedReleaseMs = release;
            releaseCoefficient = ballisticCoefficient (release, sampleRate);
        }
        gainReductionDb = static_cast<float> ((1.0 - releaseCoefficient) * target + releaseCoefficient * gainReductionDb);
    }
    if (! std::isfinite (gainReductionDb))
        gainReductionDb = 0.0f;

    const float g = fxDbToGain (gainReductionDb);
    const float limit = fxDbToGain (c);
    // The reduction already aims at the ceiling; the clamp catches rounding and a sample whose
    // reduction was just set back to 0.
    left = flushToZero (std::clamp (yL * g, -limit, limit));
    right = flushToZero (std::clamp (yR * g, -limit, limit));
}
} // namespace kvane

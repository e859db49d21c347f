/*
 * Shapes a stereo signal sample by sample: two shelves, a soft clip, stereo width with a mono
 * bass, then a loudness match and trim, blended with the dry input. setSettings limits the
 * settings and turns them into smoother targets, and process takes one value from each smoother
 * per sample. prepare derives the filter and averaging coefficients from the sample rate, so it
 * has to come before process. The filters, the clip's previous samples and the power averages
 * carry over between samples until clearMemory drops them.
 */
#include "engine/output/FinishStage.h"

#include "dsp/SampleSanitise.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float minimumMatchGain = 0.251188643f; // -12 dB
constexpr float maximumMatchGain = 3.981071706f; // +12 dB

// Unlike a plain clamp, this sends infinities to the fallback too, not to the end of the range.
float clampedOr (float value, float low, float high, float fallback) noexcept
{
    return std::isfinite (value) ? std::clamp (value, low, high) : fallback;
}

float decibelsToLinear (float decibels) noexcept
{
    return std::pow (10.0f, decibels / 20.0f);
}

// Antiderivative of the soft clip below: 0.75 v^2 - 0.125 v^4 inside, |v| - 0.375 outside.
double clipAntiderivative (double v) noexcept
{
    const double a = std::abs (v);
    // The 0.375 makes the two pieces meet at 1: 0.75 - 0.125 = 0.625 = 1 - 0.375.
    if (a >= 1.0)
        return a - 0.375;
    const double v2 = v * v;
    return 0.75 * v2 - 0.125 * v2 * v2;
}

// The cubic soft clip: 1.5 v - 0.5 v^3, flat at +-1 beyond.
double softClip (double v) noexcept
{
    if (std::abs (v) >= 1.0)
        return v > 0.0 ? 1.0 : -1.0;
    return 1.5 * v - 0.5 * v * v * v;
}

// The soft clip of u, anti-aliased against the previous driven sample p: the
// mean of the clip over the step from p to u, from its antiderivative.
float antiAliasedClip (float u, float p) noexcept
{
    const double ud = u, pd = p;
    // The quotient loses its precision as the step shrinks, so a tiny step takes the clip at the
    // midpoint instead. From p = 0 to u = 1 the mean is 0.625 / 1 = 0.625.
    if (std::abs (ud - pd) > 1.0e-4)
        return static_cast<float> ((clipAntiderivative (ud) - clipAntiderivative (pd)) / (ud - pd));
    return static_cast<float> (softClip ((ud + pd) * 0.5));
}
} // namespace

void FinishStage::prepare (double newSampleRate) noexcept
{
    sampleRate = std::isnan (newSampleRate) ? 8000.0 : std::clamp (newSampleRate, 8000.0, 768000.0);
    // One-pole coefficients, 1 - exp(-2 pi f / rate): 180 Hz at 48000 gives about 0.0233.
    c180 = static_cast<float> (1.0 - std::exp (-twoPi * 180.0 / sampleRate));
    c6k = static_cast<float> (1.0 - std::exp (-twoPi * 6000.0 / sampleRate));
    // Time constants of 0.4 s for the power averages and 0.35 s for the match gain: each covers
    // about 63% of a step in that time.
    powerCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (0.4 * sampleRate)));
    gainCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (0.35 * sampleRate)));
    for (auto& s : smoothers)
        s.reset (sampleRate, 0.025f);
    reset();
}

void FinishStage::clearMemory() noexcept
{
    gainMatchGain = gainMatchTarget = 1.0f;
    lowLeft = lowRight = highLeft = highRight = 0.0f;
    previousDrivenLeft = previousDrivenRight = 0.0f;
    sideLowPass = 0.0f;
    inputPower = outputPower = 0.0;
    counter = 0;
    active = false;
}

void FinishStage::reset() noexcept
{
    clearMemory();
    // The smoothers jump to the current settings here, whereas setSettings moves just their
    // targets and lets process glide there.
    const auto targets = computeTargets();
    for (std::size_t i = 0; i < numSmoothers; ++i)
        smoothers[i].setCurrentAndTargetValue (targets[i]);
}

void FinishStage::setSettings (const FinishSettings& s) noexcept
{
    settings.finishEnabled = s.finishEnabled;
    settings.finishBody = clampedOr (s.finishBody, -6.0f, 6.0f, 0.0f);
    settings.finishAir = clampedOr (s.finishAir, -6.0f, 6.0f, 0.0f);
    settings.finishDensity = clampedOr (s.finishDensity, 0.0f, 1.0f, 0.0f);
    settings.finishWidth = clampedOr (s.finishWidth, 0.0f, 2.0f, 1.0f);
    settings.finishMonoBass = clampedOr (s.finishMonoBass, 0.0f, 300.0f, 0.0f);
    settings.finishGainMatch = s.finishGainMatch;
    settings.finishMix = clampedOr (s.finishMix, 0.0f, 1.0f, 1.0f);
    settings.finishTrim = clampedOr (s.finishTrim, -12.0f, 12.0f, 0.0f);

    const auto targets = computeTargets();
    for (std::size_t i = 0; i < numSmoothers; ++i)
        smoothers[i].setTargetValue (targets[i]);
}

std::array<float, FinishStage::numSmoothers> FinishStage::computeTargets() const noexcept
{
    std::array<float, numSmoothers> t {};
    // Less 1, because the shelf adds its band on top of the signal: 0 dB adds nothing, +6 dB adds
    // about 0.995 of the band, -6 dB takes away about half.
    t[bodyGain] = decibelsToLinear (settings.finishBody) - 1.0f;
    t[airGain] = decibelsToLinear (settings.finishAir) - 1.0f;
    t[density] = settings.finishDensity;
    t[width] = settings.finishWidth;
    t[monoBassFrequency] = settings.finishMonoBass;
    // A switch of its own lets the mono bass fade in and out instead of following the frequency
    // down to 0.
    t[monoBassSwitch] = settings.finishMonoBass > 0.0f ? 1.0f : 0.0f;
    t[trimGain] = decibelsToLinear (settings.finishTrim);
    // Switching the stage off fades the wet part out over the ramp.
    t[mix] = settings.finishEnabled ? settings.finishMix : 0.0f;
    return t;
}

float FinishStage::getGainMatchDb() const noexcept
{
    return 20.0f * std::log10 (std::max (gainMatchGain, 1.0e-6f));
}

void FinishStage::process (float& left, float& right) noexcept
{
    auto& mixSmoother = smoothers[mix];
    if (isBypassed())
        return;

    // The smoothers are all read before the mix is tested, so the other ramps keep moving while
    // the mix is 0.
    const float b = smoothers[bodyGain].getNextValue();
    const float a = smoothers[airGain].getNextValue();
    const float d = smoothers[density].getNextValue();
    const float w = smoothers[width].getNextValue();
    const float f = smoothers[monoBassFrequency].getNextValue();
    const float s = smoothers[monoBassSwitch].getNextValue();
    const float t = smoothers[trimGain].getNextValue();
    const float m = mixSmoother.getNextValue();

    if (m == 0.0f)
    {
        // Cleared once on reaching 0, so that fading in again does not start from old filter
        // states and averages.
        if (active)
            clearMemory();
        return;
    }
    active = true;

    const float inL = left, inR = right;

    // Shelves: the low shelf adds the 180 Hz low-pass, the high shelf the part
    // above the 6 kHz low-pass.
    const auto shelve = [&] (float x, float& low, float& high) {
        low = flushToZero (low + c180 * (x - low));
        high = flushToZero (high + c6k * (x - high));
        return x + b * low + a * (x - high);
    };
    float yL = shelve (inL, lowLeft, highLeft);
    float yR = shelve (inR, lowRight, highRight);

    // Drive into the soft clip, blended in by the density itself.
    const auto drive = [&] (float y, float& previous) {
        // Density sets both drive and blend: 0.5 drives by 3 and mixes in half of the clipped
        // signal.
        const float u = (1.0f + 4.0f * d) * y;
        if (d > 0.0f)
        {
            const float z = antiAliasedClip (u, previous);
            y = y + (z - y) * d;
        }
        // Kept up at density 0 as well, so the clip has a true predecessor when density rises.
        previous = flushToZero (u);
        return y;
    };
    yL = drive (yL, previousDrivenLeft);
    yR = drive (yR, previousDrivenRight);

    if (w != 1.0f || s > 0.0f)
    {
        const float side = (yL - yR) * 0.5f;
        const float mid = (yL + yR) * 0.5f;
        // The small-angle form of the one-pole coefficient, cheap enough for a gliding frequency.
        // At the extremes, 300 Hz at 8000, it is about 0.24, well below 1, so the filter stays
        // stable.
        const float k = std::max (f, 1.0f) * static_cast<float> (twoPi / sampleRate);
        sideLowPass = flushToZero (sideLowPass + k * (side - sideLowPass));
        // With s at 1 the side loses its lows, which leaves them mono; width 0 then removes the
        // whole side and 2 doubles it.
        const float widened = (side - s * sideLowPass) * w;
        yL = mid + widened;
        yR = mid - widened;
    }

    // Loudness match: compare the average power going in and coming out.
    const double cp = powerCoefficient;
    // The output is measured before match gain and trim, so neither feeds back into the
    // comparison.
    inputPower += cp * ((static_cast<double> (inL) * inL + static_cast<double> (inR) * inR) * 0.5 - inputPower);
    outputPower += cp * ((static_cast<double> (yL) * yL + static_cast<double> (yR) * yR) * 0.5 - outputPower);
    if (! std::isfinite (inputPower) || ! std::isfinite (outputPower))
        inputPower = outputPower = 0.0; // a bad sample must not stick in the averages
    if (++counter >= 32)
    {
        counter = 0;
        gainMatchTarget = 1.0f;
        // Near silence the ratio means little, so the target stays 1. The root turns power into
        // amplitude: four times the input power gives a gain of 0.5.
        if (settings.finishGainMatch && inputPower > 1.0e-10 && outputPower > 1.0e-10)
            gainMatchTarget = std::clamp (static_cast<float> (std::sqrt (inputPower / outputPower)), minimumMatchGain,
                                          maximumMatchGain);
    }
    // Runs with matching off too, which brings the gain back to 1 gradually.
    gainMatchGain += gainCoefficient * (gainMatchTarget - gainMatchGain);

    left = flushToZero (inL + (yL * gainMatchGain * t - inL) * m);
    right = flushToZero (inR + (yR * gainMatchGain * t - inR) * m);
}
} // namespace kvane

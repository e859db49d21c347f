/*
 * Processes one stereo sample pair per call, either through a waveshaping distortion or through a
 * three-band equaliser. In both, applySettings clamps the values and only moves ramp targets,
 * process steps each ramp once per pair so that left and right share the same values, and reset
 * jumps the ramps and clears the filter memory. prepare has to come before process, since the ramp
 * lengths depend on the sample rate. A disabled effect returns before its ramps step, so they hold
 * still until it is enabled again.
 */
#include "effects/FxDistortion.h"

#include "effects/FxDsp.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
// The mode is not limited here, because shape returns its input unchanged for a mode it does not
// list.
FxDistortionSettings clamped (FxDistortionSettings s) noexcept
{
    s.driveDb = std::clamp (s.driveDb, 0.0f, 30.0f);
    s.mix = std::clamp (s.mix, 0.0f, 1.0f);
    s.outputDb = std::clamp (s.outputDb, -24.0f, 12.0f);
    return s;
}
} // namespace

void FxDistortion::prepare (double sampleRate) noexcept
{
    for (auto& filter : antiAlias)
        filter.prepare (sampleRate, 4);
    driveRamp.reset (sampleRate, 0.010f);
    mixRamp.reset (sampleRate, 0.015f);
    outputRamp.reset (sampleRate, 0.010f);
    reset();
}

void FxDistortion::applySettings (const FxDistortionSettings& newSettings) noexcept
{
    // Compared before settings is overwritten, while the old flag is still known. The filters run
    // only on the oversampled path, so without the clear they would resume with the memory they
    // had at the last switch.
    if (newSettings.highQuality != settings.highQuality)
    {
        previousDriven = {};
        for (auto& filter : antiAlias)
            filter.reset();
    }

    settings = clamped (newSettings);
    driveRamp.setTargetValue (fxDbToGain (settings.driveDb));
    mixRamp.setTargetValue (settings.mix);
    outputRamp.setTargetValue (fxDbToGain (settings.outputDb));
}

void FxDistortion::reset() noexcept
{
    previousDriven = {};
    for (auto& filter : antiAlias)
        filter.reset();
    jumpRamps();
}

void FxDistortion::jumpRamps() noexcept
{
    driveRamp.setCurrentAndTargetValue (fxDbToGain (settings.driveDb));
    mixRamp.setCurrentAndTargetValue (std::clamp (settings.mix, 0.0f, 1.0f));
    outputRamp.setCurrentAndTargetValue (fxDbToGain (settings.outputDb));
}

float FxDistortion::shape (float x) const noexcept
{
    switch (settings.mode)
    {
        case 0: return x / (std::abs (x) + 1.0f);
        case 1: return fxTanh (x);
        // Unequal slopes for the two halves add even harmonics: 1 gives about 0.87, -1 about
        // -0.59.
        case 2: return x >= 0.0f ? fxTanh (1.35f * x) : fxTanh (0.68f * x);
        case 3:
            // Reflects the value at the bound it exceeds: 2.5 becomes -0.5, and 3.5 goes through
            // -1.5 to -0.5. Four passes bring in magnitudes up to 9; the clamp holds the rest, so
            // 11 ends at 3 and returns 1.
            for (int i = 0; i < 4 && (x > 1.0f || x < -1.0f); ++i)
                x = x > 1.0f ? 2.0f - x : -2.0f - x;
            return std::clamp (x, -1.0f, 1.0f);
        default: return x;
    }
}

void FxDistortion::process (float& left, float& right) noexcept
{
    if (! settings.enabled)
        return;

    const float g = driveRamp.getNextValue();
    const float m = mixRamp.getNextValue();
    const float o = outputRamp.getNextValue();

    float* channels[2] { &left, &right };
    for (std::size_t c = 0; c < 2; ++c)
    {
        float& x = *channels[c];
        const float d = g * x;
        float y;
        if (settings.highQuality)
        {
            // Only the fourth sub-sample is kept; the plain shape(d) would be
            // overwritten, so it is not computed on this path.
            const float from = previousDriven[c];
            y = 0.0f;
            for (int j = 1; j <= 4; ++j)
            {
                // Going from 0 to 1, the curve sees 0.25, 0.5, 0.75 and 1. The last step takes d
                // itself, so rounding in the interpolation cannot shift it.
                const float u = j == 4 ? d : from + (d - from) * (static_cast<float> (j) * 0.25f);
                y = antiAlias[c].processSample (shape (u));
            }
        }
        else
        {
            y = shape (d);
        }
        previousDriven[c] = d;
        // The output gain acts on the shaped part alone, so at mix 0 the dry sample keeps its
        // level.
        x = (1.0f - m) * x + m * o * y;
    }
}

// A transposed direct form II biquad with two stored values per channel. z1 has to be updated
// before z2, because it needs the z2 of the previous sample.
float FxThreeBandEq::Section::process (int channel, float x) noexcept
{
    auto& z1 = s1[(std::size_t) channel];
    auto& z2 = s2[(std::size_t) channel];
    const float y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return flushToZero (y);
}

namespace
{
FxThreeBandEqSettings clamped (FxThreeBandEqSettings s) noexcept
{
    s.lowFrequencyHz = std::clamp (s.lowFrequencyHz, 30.0f, 600.0f);
    s.lowGainDb = std::clamp (s.lowGainDb, -18.0f, 18.0f);
    s.midFrequencyHz = std::clamp (s.midFrequencyHz, 120.0f, 8000.0f);
    s.midGainDb = std::clamp (s.midGainDb, -18.0f, 18.0f);
    s.midQ = std::clamp (s.midQ, 0.2f, 8.0f);
    s.highFrequencyHz = std::clamp (s.highFrequencyHz, 1500.0f, 18000.0f);
    s.highGainDb = std::clamp (s.highGainDb, -18.0f, 18.0f);
    return s;
}

// This order fixes the ramp indices. The time table in prepare and the arguments of
// updateCoefficients follow it, so they have to change together.
std::array<float, 7> valuesOf (const FxThreeBandEqSettings& s) noexcept
{
    return { s.lowFrequencyHz, s.lowGainDb, s.midFrequencyHz, s.midGainDb, s.midQ, s.highFrequencyHz, s.highGainDb };
}
} // namespace

void FxThreeBandEq::prepare (double newSampleRate) noexcept
{
    sampleRate = std::max (1.0, newSampleRate);
    constexpr float times[7] { 0.025f, 0.020f, 0.025f, 0.020f, 0.025f, 0.025f, 0.020f };
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].reset (sampleRate, times[i]);
    clearAndJump();
}

void FxThreeBandEq::applySettings (const FxThreeBandEqSettings& newSettings) noexcept
{
    settings = clamped (newSettings);
    const auto values = valuesOf (settings);
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].setTargetValue (values[i]);
}

void FxThreeBandEq::reset() noexcept
{
    clearAndJump();
}

void FxThreeBandEq::clearAndJump() noexcept
{
    for (auto& section : sections)
        section.s1 = section.s2 = {};
    const auto values = valuesOf (settings);
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].setCurrentAndTargetValue (values[i]);
    refreshCountdown = 0;
    // Designed at once, so that getSections matches the settings even before the first sample.
    updateCoefficients (values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
    coefficientsFollowRamps = false; // the first sample designs again, from the ramps
}

bool FxThreeBandEq::anyRampMoving() const noexcept
{
    for (const auto& ramp : ramps)
        if (ramp.isSmoothing())
            return true;
    return false;
}

void FxThreeBandEq::process (float& left, float& right) noexcept
{
    if (! settings.enabled)
        return;

    std::array<float, 7> v;
    const bool moving = anyRampMoving();
    // The ramps step on every sample although a design is due only on every eighth, so the glides
    // keep their set times.
    for (std::size_t i = 0; i < ramps.size(); ++i)
        v[i] = ramps[i].getNextValue();

    if (refreshCountdown <= 0)
    {
        // While every ramp stands still a new design would equal the last one.
        if (moving || ! coefficientsFollowRamps)
            updateCoefficients (v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        // Stays false during a glide, so the first refresh after the ramps stop designs once more
        // with the final values. Later refreshes then skip the work.
        coefficientsFollowRamps = ! moving;
        refreshCountdown = 8;
    }
    --refreshCountdown;

    for (auto& section : sections)
    {
        left = section.process (0, left);
        right = section.process (1, right);
    }
    // Each section flushes its output, so the slot would never see that the
    // sections' state went non-finite (a NaN stays in it for good): they
    // start clean here instead. A NaN or infinity anywhere makes the sum so.
    float states = 0.0f;
    // Summing s1 is enough: z2 is added into z1, so a bad value in s2 shows up here one sample
    // later.
    for (const auto& section : sections)
        states += section.s1[0] + section.s1[1];
    if (! fxIsFinite (states)) [[unlikely]]
        for (auto& section : sections)
            section.s1 = section.s2 = {};
    left = flushToZero (left);
    right = flushToZero (right);
}

void FxThreeBandEq::updateCoefficients (float lowHz, float lowDb, float midHz, float midDb, float q, float highHz, float highDb) noexcept
{
    const auto rate = static_cast<float> (sampleRate);
    const float nyquistLimit = 0.45f * rate;
    // Keeps the angle below pi. At 32 kHz the limit is 14.4 kHz, so a band set to 18 kHz is
    // designed there; at 44.1 kHz it is 19845 Hz and 18 kHz passes.
    const auto omega = [&] (float f) {
        f = f > nyquistLimit ? nyquistLimit : std::max (f, 20.0f);
        return 6.2831853f * f / rate;
    };
    const auto store = [] (Section& s, float b0, float b1, float b2, float a1, float a2, float a0) {
        a0 = std::max (a0, 1.0e-12f);
        s.b0 = b0 / a0;
        s.b1 = b1 / a0;
        s.b2 = b2 / a0;
        s.a1 = a1 / a0;
        s.a2 = a2 / a0;
    };

    {
        // A is the square root of the linear gain, because the shelf reaches A squared at 0 Hz:
        // +12 dB gives A of about 2 and a gain of about 4. At 0 dB numerator and denominator are
        // equal and the signal passes unchanged.
        const float A = std::pow (10.0f, lowDb / 40.0f);
        const float w = omega (lowHz);
        const float cw = std::cos (w);
        const float beta = std::sin (w) * std::sqrt (2.0f) * std::sqrt (A);
        store (sections[0],
               A * ((A + 1) - (A - 1) * cw + beta),
               2 * A * ((A - 1) - (A + 1) * cw),
               A * ((A + 1) - (A - 1) * cw - beta),
               -2 * ((A - 1) + (A + 1) * cw),
               (A + 1) + (A - 1) * cw - beta,
               (A + 1) + (A - 1) * cw + beta);
    }
    {
        q = std::clamp (q, 0.2f, 8.0f);
        const float A = std::pow (10.0f, midDb / 40.0f);
        const float w = omega (midHz);
        // A larger q narrows the bell. A multiplies alpha in the numerator and divides it in the
        // denominator, so a boost and an equal cut cancel each other.
        const float alpha = std::sin (w) / (2.0f * q);
        const float cw = std::cos (w);
        store (sections[1], 1 + alpha * A, -2 * cw, 1 - alpha * A, -2 * cw, 1 - alpha / A, 1 + alpha / A);
    }
    {
        const float A = std::pow (10.0f, highDb / 40.0f);
        const float w = omega (highHz);
        const float cw = std::cos (w);
        const float beta = std::sin (w) * std::sqrt (2.0f) * std::sqrt (A);
        // The low shelf with the sign of cw turned and b1 and a1 negated, which moves the gain of
        // A squared from 0 Hz to Nyquist.
        store (sections[2],
               A * ((A + 1) + (A - 1) * cw + beta),
               -2 * A * ((A - 1) + (A + 1) * cw),
               A * ((A + 1) + (A - 1) * cw - beta),
               2 * ((A - 1) - (A + 1) * cw),
               (A + 1) - (A - 1) * cw - beta,
               (A + 1) - (A - 1) * cw + beta);
    }
}
} // namespace kvane

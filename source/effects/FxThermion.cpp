#include "effects/FxThermion.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;
// The two shapes lean to one side, so they make even harmonics.
constexpr double softBias = 0.16;
constexpr double hardBias = 0.28;
} // namespace

void FxThermion::prepare (double newSampleRate) noexcept
{
    sampleRate = fxClampSampleRate (newSampleRate);
    toneCoefficient.forget(); // new rate: recompute
    lowCoef = static_cast<float> (fxOnePoleCoefficient (characterFxKeepLowHz, sampleRate));
    modulation.prepare (sampleRate);
    dcCoef = static_cast<float> (fxOnePoleCoefficient (10.0, sampleRate));
    attackCoef = static_cast<float> (fxTimeCoefficient (0.004, sampleRate));
    releaseCoef = static_cast<float> (fxTimeCoefficient (0.12, sampleRate));
    for (auto* ramp : { &heatRamp, &bodyRamp, &pressureRamp, &logToneRamp, &keepLowRamp, &modeRamp })
        ramp->reset (sampleRate, characterFxRampSeconds);
    applySettings (settings);
    restart();
}

void FxThermion::applySettings (const FxThermionSettings& newSettings) noexcept
{
    settings = newSettings;
    settings.heat = std::clamp (fxFiniteOr (settings.heat, 0.6f), 0.0f, 1.0f);
    settings.body = std::clamp (fxFiniteOr (settings.body, 0.5f), 0.0f, 1.0f);
    settings.pressure = std::clamp (fxFiniteOr (settings.pressure, 0.35f), 0.0f, 1.0f);
    settings.toneHz = std::clamp (fxFiniteOr (settings.toneHz, 7500.0f), 400.0f, 18000.0f);

    heatRamp.setTargetValue (settings.heat);
    bodyRamp.setTargetValue (settings.body);
    pressureRamp.setTargetValue (settings.pressure);
    logToneRamp.setTargetValue (std::log2 (settings.toneHz));
    keepLowRamp.setTargetValue (settings.keepLow ? 1.0f : 0.0f);
    modeRamp.setTargetValue (settings.mode ? 1.0f : 0.0f);
}

void FxThermion::reset() noexcept
{
    restart();
}

// The tone coefficient follows on the first processed sample: the cleared
// countdown makes it due.
void FxThermion::restart() noexcept
{
    clearState();
    bypassed = false;
    idle = false;
    modulation.clear();
    for (auto* ramp : { &heatRamp, &bodyRamp, &pressureRamp, &logToneRamp, &keepLowRamp, &modeRamp })
        ramp->setCurrentAndTargetValue (ramp->getTargetValue());
}

void FxThermion::setModulation (float heat, float body, float pressure, float tone) noexcept
{
    modulation.setTargets (heat, body, pressure, tone, 3);
}

void FxThermion::bypassReset() noexcept
{
    if (bypassed)
        return;
    clearState();
    bypassed = true;
}

void FxThermion::clearState() noexcept
{
    channels = {};
    envelope = 0.0f;
    gainReductionDb = 0.0f;
    refreshCountdown = 0;
}

// From the shaped sample u on: the DC blocker, the Heat blend and the tone filter.
[[gnu::always_inline]] inline float FxThermion::finishChannel (Channel& ch, float a, float u, float low, const SampleControls& c) noexcept
{
    ch.dc = flushToZero (ch.dc + (u - ch.dc) * dcCoef);
    u -= ch.dc;

    const float h = std::lerp (a, u, c.heat);
    ch.tone1 = flushToZero (ch.tone1 + (h - ch.tone1) * toneCoef);
    ch.tone2 = flushToZero (ch.tone2 + (ch.tone1 - ch.tone2) * toneCoef);

    return flushToZero (std::lerp (h, ch.tone2, c.toneAmount) + c.keepLow * low);
}

void FxThermion::process (float& left, float& right) noexcept
{
    bypassed = false;
    modulation.advance();

    const auto& offset = modulation.smoothed;
    const float heat = fxAmount (heatRamp.getNextValue(), offset[0]);
    const float body = fxAmount (bodyRamp.getNextValue(), offset[1]);
    const float pressure = fxAmount (pressureRamp.getNextValue(), offset[2]);
    const float tone = toneHz.get (logToneRamp.getNextValue() + offset[3],
                                   [] (float logTone) { return std::clamp (std::exp2 (logTone), 400.0f, 18000.0f); });
    const float keepLow = keepLowRamp.getNextValue();
    const float mode = modeRamp.getNextValue();

    // 17999 rather than 18000: the tone travels as log2 and may come back a
    // hair below the top of its range.
    if (heat == 0.0f && body == 0.0f && pressure == 0.0f && tone >= 17999.0f)
    {
        if (! idle)
        {
            clearState();
            idle = true;
        }
        return;
    }
    idle = false;

    if (fxRefreshDue (refreshCountdown))
        toneCoef = toneCoefficient.get (tone, [rate = sampleRate] (float hz) {
            return static_cast<float> (1.0 - std::exp (-twoPi * std::min (0.42 * rate, static_cast<double> (hz)) / rate));
        });

    left = std::clamp (flushToZero (left), -8.0f, 8.0f);
    right = std::clamp (flushToZero (right), -8.0f, 8.0f);

    // Peak detector, weighted up by Body so a fuller setting compresses harder.
    const float detected = (1.0f + 2.0f * body) * std::max (std::abs (left), std::abs (right));
    envelope = flushToZero (envelope + (detected - envelope) * (detected > envelope ? attackCoef : releaseCoef));

    // Threshold -12 dB (pressure 0) to -30 dB (pressure 1), ratio 1:1 to 12:1.
    // Below the threshold the gain is exactly 1 (1 to any power).
    const auto& law = compressorLaw.get (pressure, [] (float p) {
        return CompressorLaw { std::pow (10.0f, (-12.0f - 18.0f * p) / 20.0f), 1.0f / (1.0f + 11.0f * p) - 1.0f, std::exp2 (p) };
    });
    const float over = envelope / law.threshold;
    float g = 1.0f;
    gainReductionDb = 0.0f;
    if (over > 1.0f)
    {
        g = std::pow (over, law.exponent);
        // The meter's dB of g without a second logarithm of g: 20 log10 of
        // over^exponent is exponent x 20 log10 over, and log2 costs less than
        // log10. g stays far above 1e-9 (over is below 1e3 and exponent above -1).
        gainReductionDb = -6.0205999132796239f * law.exponent * std::log2 (over);
    }

    SampleControls c;
    c.heat = heat;
    c.body = body;
    c.gain = law.preGain * g;
    c.toneAmount = std::clamp ((18000.0f - tone) / 2000.0f, 0.0f, 1.0f);
    c.keepLow = keepLow;
    c.mode = mode;
    c.base = 1.0 + 63.0 * static_cast<double> (heat) * heat;
    const auto& norms = shaperNorms.get (heat, [base = c.base] (float) {
        return std::pair { 1.0 / std::pow (base, 0.28), 1.0 / std::pow (base, 0.22) };
    });
    c.softNorm = norms.first;
    c.hardNorm = norms.second;

    processChannels (left, right, c);
}

// Both channels side by side: the soft shaper's square roots and divisions
// run as pairs; everything else is processChannel's own arithmetic.
void FxThermion::processChannels (float& left, float& right, const SampleControls& c) noexcept
{
    if (c.mode != 0.0f)
    {
        left = processChannel (channels[0], left, c);
        right = processChannel (channels[1], right, c);
        return;
    }

    auto& l = channels[0];
    auto& r = channels[1];
    const float lowL = fxKeepLowStep (l.low, left, lowCoef);
    const float lowR = fxKeepLowStep (r.low, right, lowCoef);
    const float aL = ((left - c.keepLow * lowL) + 2.0f * c.body * (1.0f - c.keepLow) * lowL) * c.gain;
    const float aR = ((right - c.keepLow * lowR) + 2.0f * c.body * (1.0f - c.keepLow) * lowR) * c.gain;
    const double drivenL = c.base * aL, drivenR = c.base * aR;
    float softL, softR;
    fxSoftShapeAdaaCarriedPair (drivenL, drivenR, l.previousDriven, r.previousDriven, softBias, l.softMemo, r.softMemo, softL, softR);
    l.previousDriven = std::clamp (drivenL, -4096.0, 4096.0);
    r.previousDriven = std::clamp (drivenR, -4096.0, 4096.0);
    // The blend with the silent hard side as processChannel takes it (its
    // zero keeps the sign of a zero the way it does there).
    left = finishChannel (l, aL, std::lerp (static_cast<float> (softL * c.softNorm), 0.0f, c.mode), lowL, c);
    right = finishChannel (r, aR, std::lerp (static_cast<float> (softR * c.softNorm), 0.0f, c.mode), lowR, c);
}

float FxThermion::processChannel (Channel& ch, float x, const SampleControls& c) noexcept
{
    const float low = fxKeepLowStep (ch.low, x, lowCoef);

    const float a = ((x - c.keepLow * low) + 2.0f * c.body * (1.0f - c.keepLow) * low) * c.gain;
    const double driven = c.base * a;

    // Each shape only matters while the mode blend gives it weight; the blend
    // returns the other side exactly at 0 and 1.
    float soft = 0.0f;
    if (c.mode < 1.0f)
        soft = static_cast<float> (fxBiasedShapeAdaaCarried (driven, ch.previousDriven, softBias, fxShapeSoft, ch.softMemo) * c.softNorm);
    else
        ch.softMemo.shape = -1; // the carried value would be stale
    const float hard = c.mode > 0.0f ? static_cast<float> (fxBiasedShapeAdaa (driven, ch.previousDriven, hardBias, fxShapeClip) * c.hardNorm) : 0.0f;
    ch.previousDriven = std::clamp (driven, -4096.0, 4096.0);
    return finishChannel (ch, a, std::lerp (soft, hard, c.mode), low, c);
}
} // namespace kvane

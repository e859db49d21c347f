#include "effects/FxPhaseReactor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvane
{
void FxPhaseReactor::prepare (double newSampleRate) noexcept
{
    sampleRate = fxClampSampleRate (newSampleRate);
    coefficientTwist = std::numeric_limits<float>::quiet_NaN(); // new rate: recompute
    lowCoef = static_cast<float> (fxOnePoleCoefficient (characterFxKeepLowHz, sampleRate));
    modulation.prepare (sampleRate);
    for (auto* ramp : { &twistRamp, &logBodyRamp, &biteRamp, &couplingRamp, &keepLowRamp, &characterRamp, &qualityRamp })
        ramp->reset (sampleRate, characterFxRampSeconds);
    applySettings (settings);
    restart();
}

void FxPhaseReactor::applySettings (const FxPhaseReactorSettings& newSettings) noexcept
{
    settings = newSettings;
    settings.twist = std::clamp (fxFiniteOr (settings.twist, 0.5f), 0.0f, 1.0f);
    settings.bodyHz = std::clamp (fxFiniteOr (settings.bodyHz, 600.0f), 40.0f, 8000.0f);
    settings.bite = std::clamp (fxFiniteOr (settings.bite, 0.3f), 0.0f, 1.0f);
    settings.coupling = std::clamp (fxFiniteOr (settings.coupling, 0.15f), 0.0f, 1.0f);
    settings.character = std::clamp (settings.character, 0, 2);

    twistRamp.setTargetValue (settings.twist);
    logBodyRamp.setTargetValue (std::log2 (settings.bodyHz));
    biteRamp.setTargetValue (settings.bite);
    couplingRamp.setTargetValue (settings.coupling);
    keepLowRamp.setTargetValue (settings.keepLow ? 1.0f : 0.0f);
    characterRamp.setTargetValue (static_cast<float> (settings.character));
    qualityRamp.setTargetValue (settings.quality ? 1.0f : 0.0f);
}

void FxPhaseReactor::reset() noexcept
{
    restart();
}

// Everything prepare and reset share once the rate is known: clean states,
// no modulation, ramps on their targets and coefficients for the settings.
void FxPhaseReactor::restart() noexcept
{
    clearChannels();
    refreshCountdown = 0;
    modulation.clear();
    bypassed = false;
    idle = false;
    highQualityActive = settings.quality;
    for (auto* ramp : { &twistRamp, &logBodyRamp, &biteRamp, &couplingRamp, &keepLowRamp, &characterRamp, &qualityRamp })
        ramp->setCurrentAndTargetValue (ramp->getTargetValue());
    updateCoefficients (settings.twist, std::log2 (settings.bodyHz));
}

void FxPhaseReactor::setModulation (float twist, float body, float bite, float coupling) noexcept
{
    modulation.setTargets (twist, body, bite, coupling, 1);
}

void FxPhaseReactor::bypassReset() noexcept
{
    if (bypassed)
        return;
    clearChannels();
    refreshCountdown = 0;
    bypassed = true;
}

void FxPhaseReactor::clearChannels() noexcept
{
    channels = {};
}

void FxPhaseReactor::updateCoefficients (float twist, float logBody) noexcept
{
    if (twist == coefficientTwist && logBody == coefficientLogBody)
        return;
    coefficientTwist = twist;
    coefficientLogBody = logBody;

    const double body = std::clamp (std::exp2 (static_cast<double> (logBody)), 40.0, 8000.0);
    const double top = 0.4 * sampleRate;
    const double amount = twist;

    for (int i = 0; i < maxStages; ++i)
    {
        const double f = std::clamp ((0.7 + 0.075 * i) * body, 20.0, top);
        const double t = std::tan (3.14159265358979323846 * f / sampleRate);
        const double k = (t - 1.0) / (t + 1.0);
        const double coefficient = std::clamp (1.0 + (k - 1.0) * amount, -0.99999, 1.0);
        a[(size_t) i] = static_cast<float> (coefficient);
        b[(size_t) i] = static_cast<float> (std::sqrt (std::max (0.0, 1.0 - coefficient * coefficient)));
    }
}

void FxPhaseReactor::process (float& left, float& right) noexcept
{
    if (! settings.enabled)
    {
        bypassReset();
        return;
    }

    bypassed = false;
    modulation.advance();

    const auto& offset = modulation.smoothed;
    const float twist = fxAmount (twistRamp.getNextValue(), offset[0]);
    const float logBody = logBodyRamp.getNextValue() + offset[1];
    const float bite = fxAmount (biteRamp.getNextValue(), offset[2]);
    const float coupling = fxAmount (couplingRamp.getNextValue(), offset[3]);
    const float keepLow = keepLowRamp.getNextValue();
    const float character = characterRamp.getNextValue();
    const float quality = qualityRamp.getNextValue();

    if (twist == 0.0f && bite == 0.0f && coupling == 0.0f)
    {
        if (! idle)
        {
            clearChannels();
            refreshCountdown = 0;
            idle = true;
        }
        return;
    }
    idle = false;

    // Leaving HIGH: once the crossfade is over the upper stages are silent, so
    // a later switch back starts them from rest.
    if (quality == 0.0f && highQualityActive)
        for (auto& ch : channels)
            std::fill (ch.state.begin() + ecoStages, ch.state.end(), 0.0f);
    highQualityActive = quality > 0.0f;

    if (fxRefreshDue (refreshCountdown))
        updateCoefficients (twist, logBody);

    const float drive = 1.0f + 15.0f * bite * bite;
    const float root = driveRoot.get (bite, [drive] (float) { return std::sqrt (drive); });
    processChannels (left, right, { coupling, bite, keepLow, character, quality, drive, root });
}

// Both channels run through the stages side by side: each channel's cascade is
// one long chain of dependent steps, and two independent chains overlap.
void FxPhaseReactor::processChannels (float& left, float& right, const SampleControls& c) noexcept
{
    auto& l = channels[0];
    auto& r = channels[1];
    const float xl = flushToZero (left), xr = flushToZero (right);
    const float lowL = fxKeepLowStep (l.low, xl, lowCoef);
    const float lowR = fxKeepLowStep (r.low, xr, lowCoef);

    const float o = 0.65f * c.coupling;
    float vl = (1.0f - o) * ((xl - c.keepLow * lowL) + o * l.feedback);
    float vr = (1.0f - o) * ((xr - c.keepLow * lowR) + o * r.feedback);

    const int stages = c.quality > 0.0f ? maxStages : ecoStages;
    float tapL = 0.0f, tapR = 0.0f;
    for (int i = 0; i < stages; ++i)
    {
        // Normalised lattice form of (a + z^-1) / (1 + a z^-1): with a = 1 and
        // b = 0 the stage passes v unchanged.
        const auto k = (size_t) i;
        const float ai = a[k], bi = b[k];
        const float zl = l.state[k], zr = r.state[k];
        l.state[k] = flushToZero (bi * vl - ai * zl);
        r.state[k] = flushToZero (bi * vr - ai * zr);
        vl = flushToZero (ai * vl + bi * zl);
        vr = flushToZero (ai * vr + bi * zr);
        if (i == ecoStages - 1)
        {
            tapL = vl;
            tapR = vr;
        }
    }

    const float wl = std::lerp (tapL, vl, c.quality);
    const float wr = std::lerp (tapR, vr, c.quality);
    l.feedback = std::clamp (wl, -16.0f, 16.0f);
    r.feedback = std::clamp (wr, -16.0f, 16.0f);

    left = shapeChannel (l, wl, lowL, c);
    right = shapeChannel (r, wr, lowR, c);
}

float FxPhaseReactor::shapeChannel (Channel& ch, float w, float low, const SampleControls& c) const noexcept
{
    const double driven = std::clamp (static_cast<double> (w) * c.drive, -256.0, 256.0);
    const float shaped = fxMorphShapesCarried (driven, ch.previousDriven, c.character, ch.shaperMemo);
    ch.previousDriven = driven;

    return flushToZero (std::lerp (w, shaped / c.driveRoot, c.bite) + c.keepLow * low);
}
} // namespace kvane

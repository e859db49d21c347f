#include "effects/FxPhaseReactor.h"

#include "effects/CharacterFxLanes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <emmintrin.h>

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
    for (auto& row : stageStates)
        std::fill_n (row, 4, 0.0f);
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
        std::fill_n (a[i], 4, static_cast<float> (coefficient));
        std::fill_n (b[i], 4, static_cast<float> (std::sqrt (std::max (0.0, 1.0 - coefficient * coefficient))));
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
        for (int i = ecoStages; i < maxStages; ++i)
            std::fill_n (stageStates[i], 4, 0.0f);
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

    float tapL = 0.0f, tapR = 0.0f;
    runStages (vl, vr, c.quality > 0.0f ? maxStages : ecoStages, tapL, tapR);

    using namespace characterlanes;
    const __m128 w = lerp4 (pair (tapL, tapR), pair (vl, vr), _mm_set1_ps (c.quality));
    float wl, wr;
    split (w, wl, wr);
    l.feedback = std::clamp (wl, -16.0f, 16.0f);
    r.feedback = std::clamp (wr, -16.0f, 16.0f);

    if (c.character != 0.0f)
    {
        left = shapeChannel (l, wl, lowL, c);
        right = shapeChannel (r, wr, lowR, c);
        return;
    }

    // Resting on the soft shape (fxMorphShapesCarried at morph 0): both
    // channels' shapers in one step, as shapeChannel computes them.
    const double drivenL = std::clamp (static_cast<double> (wl) * c.drive, -256.0, 256.0);
    const double drivenR = std::clamp (static_cast<double> (wr) * c.drive, -256.0, 256.0);
    float shapedL, shapedR;
    fxSoftShapeAdaaCarriedPair (drivenL, drivenR, l.previousDriven, r.previousDriven, 0.0, l.shaperMemo, r.shaperMemo, shapedL, shapedR);
    l.previousDriven = drivenL;
    r.previousDriven = drivenR;
    const __m128 shaped = _mm_div_ps (pair (shapedL, shapedR), _mm_set1_ps (c.driveRoot));
    const __m128 low = _mm_mul_ps (_mm_set1_ps (c.keepLow), pair (lowL, lowR));
    split (flushToZero4 (_mm_add_ps (lerp4 (w, shaped, _mm_set1_ps (c.bite)), low)), left, right);
}

// The cascade, both channels at once. Each stage is the normalised lattice
// form of the first-order all-pass (a + z^-1) / (1 + a z^-1); with a = 1 and
// b = 0 it passes v unchanged. Every new state and every stage output is
// flushed. The flush of the stage outputs would sit on the cascade's chain of
// dependent steps, so the vector pass only watches whether any output needs
// it (a subnormal, infinite or NaN value: silence is exact zero and does not)
// and, in that rare case, the sample is run again stage by stage with every
// flush in place. Both ways give the same result.
void FxPhaseReactor::runStages (float& left, float& right, int stages, float& tapLeft, float& tapRight) noexcept
{
    const __m128i exponentBits = _mm_set1_epi32 (0x7f800000);
    const auto flushLanes = [exponentBits] (__m128 x) noexcept {
        const __m128i exponent = _mm_and_si128 (_mm_castps_si128 (x), exponentBits);
        const __m128i bad = _mm_or_si128 (_mm_cmpeq_epi32 (exponent, _mm_setzero_si128()), _mm_cmpeq_epi32 (exponent, exponentBits));
        return _mm_andnot_ps (_mm_castsi128_ps (bad), x);
    };
    const auto flushWouldChange = [] (__m128 x) noexcept {
        const __m128i magnitude = _mm_and_si128 (_mm_castps_si128 (x), _mm_set1_epi32 (0x7fffffff));
        const __m128i subnormal = _mm_and_si128 (_mm_cmpgt_epi32 (magnitude, _mm_setzero_si128()),
                                                 _mm_cmplt_epi32 (magnitude, _mm_set1_epi32 (0x00800000)));
        return _mm_or_si128 (subnormal, _mm_cmpgt_epi32 (magnitude, _mm_set1_epi32 (0x7f7fffff)));
    };

    __m128 previous[maxStages];
    __m128 v = _mm_setr_ps (left, right, 0.0f, 0.0f);
    __m128 tap = v;
    __m128i needsFlush = _mm_setzero_si128();
    for (int i = 0; i < stages; ++i)
    {
        const __m128 ai = _mm_load_ps (a[i]), bi = _mm_load_ps (b[i]);
        const __m128 z = _mm_load_ps (stageStates[i]);
        previous[i] = z;
        _mm_store_ps (stageStates[i], flushLanes (_mm_sub_ps (_mm_mul_ps (bi, v), _mm_mul_ps (ai, z))));
        v = _mm_add_ps (_mm_mul_ps (ai, v), _mm_mul_ps (bi, z));
        needsFlush = _mm_or_si128 (needsFlush, flushWouldChange (v));
        if (i == ecoStages - 1)
            tap = v;
    }

    if (_mm_movemask_epi8 (needsFlush) == 0)
    {
        alignas (16) float out[4], taps[4];
        _mm_store_ps (out, v);
        _mm_store_ps (taps, tap);
        left = out[0];
        right = out[1];
        tapLeft = taps[0];
        tapRight = taps[1];
        return;
    }

    float* const outputs[2] = { &left, &right };
    float* const tapOutputs[2] = { &tapLeft, &tapRight };
    for (int lane = 0; lane < 2; ++lane)
    {
        float x = *outputs[lane];
        for (int i = 0; i < stages; ++i)
        {
            alignas (16) float z[4];
            _mm_store_ps (z, previous[i]);
            stageStates[i][lane] = flushToZero (b[i][lane] * x - a[i][lane] * z[lane]);
            x = flushToZero (a[i][lane] * x + b[i][lane] * z[lane]);
            if (i == ecoStages - 1)
                *tapOutputs[lane] = x;
        }
        *outputs[lane] = x;
    }
}

float FxPhaseReactor::shapeChannel (Channel& ch, float w, float low, const SampleControls& c) const noexcept
{
    const double driven = std::clamp (static_cast<double> (w) * c.drive, -256.0, 256.0);
    const float shaped = fxMorphShapesCarried (driven, ch.previousDriven, c.character, ch.shaperMemo);
    ch.previousDriven = driven;

    return flushToZero (std::lerp (w, shaped / c.driveRoot, c.bite) + c.keepLow * low);
}
} // namespace kvane

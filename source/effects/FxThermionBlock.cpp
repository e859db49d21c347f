#include "effects/FxThermion.h"

#include "dsp/FloatPairs.h"
#include "effects/CharacterFxLanes.h"
#include "effects/FxMeters.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace kvane
{
namespace
{
// As in FxThermion.cpp.
constexpr double softBias = 0.16;
} // namespace

void FxThermion::processBlock (float* left, float* right, int n, float& gainReductionPeak) noexcept
{
    int k = 0;
    while (k < n)
    {
        SampleControls c;
        CompressorLaw law;
        if (! heldControls (c, law))
        {
            process (left[k], right[k]);
            FxRackMeters::capture (gainReductionPeak, gainReductionDb);
            ++k;
            continue;
        }
        const int m = std::min (n - k, maxHeld);
        runHeld (left + k, right + k, m, c, law, gainReductionPeak);
        k += m;
    }
}

// The controls process would compute for every coming sample, when they hold:
// no ramp moves, the modulation offsets have settled, the effect is not idle
// and the tone coefficient is the one of the tone (so each refresh would find
// nothing to do). The compressor's gain is left to the run.
bool FxThermion::heldControls (SampleControls& c, CompressorLaw& law) noexcept
{
    for (const auto* ramp : { &heatRamp, &bodyRamp, &pressureRamp, &logToneRamp, &keepLowRamp, &modeRamp })
        if (ramp->isSmoothing())
            return false;
    if (! modulation.settled())
        return false;

    const auto& offset = modulation.smoothed;
    const float heat = fxAmount (heatRamp.getCurrentValue(), offset[0]);
    const float body = fxAmount (bodyRamp.getCurrentValue(), offset[1]);
    const float pressure = fxAmount (pressureRamp.getCurrentValue(), offset[2]);
    const float tone = toneHz.get (logToneRamp.getCurrentValue() + offset[3],
                                   [] (float logTone) { return std::clamp (std::exp2 (logTone), 400.0f, 18000.0f); });
    if (heat == 0.0f && body == 0.0f && pressure == 0.0f && tone >= 17999.0f)
        return false;
    if (! (toneCoefficient.input == tone))
        return false;

    law = compressorLaw.get (pressure, [] (float p) {
        return CompressorLaw { std::pow (10.0f, (-12.0f - 18.0f * p) / 20.0f), 1.0f / (1.0f + 11.0f * p) - 1.0f, std::exp2 (p) };
    });
    c.heat = heat;
    c.body = body;
    c.gain = 1.0f;
    c.toneAmount = std::clamp ((18000.0f - tone) / 2000.0f, 0.0f, 1.0f);
    c.keepLow = keepLowRamp.getCurrentValue();
    c.mode = modeRamp.getCurrentValue();
    c.base = 1.0 + 63.0 * static_cast<double> (heat) * heat;
    const auto& norms = shaperNorms.get (heat, [base = c.base] (float) {
        return std::pair { 1.0 / std::pow (base, 0.28), 1.0 / std::pow (base, 0.22) };
    });
    c.softNorm = norms.first;
    c.hardNorm = norms.second;
    return true;
}

// process's steps over n samples with the controls held. The detector and the
// compressor's gain depend on the input alone, so they run first, sample after
// sample, with the costly power and logarithm of one sample free to overlap
// the next; the channels follow with each sample's gain.
void FxThermion::runHeld (float* left, float* right, int n, SampleControls c, const CompressorLaw& law, float& gainReductionPeak) noexcept
{
    bypassed = false;
    idle = false;
    refreshCountdown = fxRefreshAfter (refreshCountdown, n);

    alignas (16) float gains[maxHeld];
    const float weight = 1.0f + 2.0f * c.body;
    float env = envelope, reduction = gainReductionDb;
    for (int t = 0; t < n; ++t)
    {
        left[t] = std::clamp (flushToZero (left[t]), -8.0f, 8.0f);
        right[t] = std::clamp (flushToZero (right[t]), -8.0f, 8.0f);
        const float detected = weight * std::max (std::abs (left[t]), std::abs (right[t]));
        env = flushToZero (env + (detected - env) * (detected > env ? attackCoef : releaseCoef));

        const float over = env / law.threshold;
        float g = 1.0f;
        reduction = 0.0f;
        if (over > 1.0f)
        {
            g = std::pow (over, law.exponent);
            reduction = -6.0205999132796239f * law.exponent * std::log2 (over);
        }
        FxRackMeters::capture (gainReductionPeak, reduction);
        gains[t] = law.preGain * g;
    }
    envelope = env;
    gainReductionDb = reduction;

    if (c.mode == 0.0f)
        return runHeldVelvet (left, right, n, gains, c);
    for (int t = 0; t < n; ++t)
    {
        c.gain = gains[t];
        processChannels (left[t], right[t], c);
    }
}

// processChannels on the soft shape in passes over the samples, left and right
// interleaved: the steps with a recurrence (the keep-low tracker, the DC
// blocker, the tone filter) run sample after sample on both channels at once,
// the rest two samples a vector, with the blends of finishChannel as lane
// steps (std::lerp's branches follow the audio and are often mispredicted).
// The mode blend at 0 with the silent hard side is 0 + soft for a finite soft.
void FxThermion::runHeldVelvet (float* left, float* right, int n, const float* gains, const SampleControls& c) noexcept
{
    using namespace characterlanes;
    auto& l = channels[0];
    auto& r = channels[1];

    // Interleaved pairs, with room for the partner of an odd last sample.
    alignas (16) float lowOf[2 * maxHeld + 2], aOf[2 * maxHeld + 2], uOf[2 * maxHeld + 2], hOf[2 * maxHeld + 2], toneOf[2 * maxHeld + 2];
    const int padded = (n + 1) & ~1;

    const __m128 keepLow = _mm_set1_ps (c.keepLow);
    {
        const __m128 lowCoefs = _mm_set1_ps (lowCoef);
        __m128 lows = pair (l.low, r.low);
        for (int t = 0; t < n; ++t)
        {
            lows = flushToZeroRarely4 (_mm_add_ps (lows, _mm_mul_ps (_mm_sub_ps (pair (left[t], right[t]), lows), lowCoefs)));
            _mm_storel_pi (reinterpret_cast<__m64*> (lowOf + 2 * t), lows);
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, lows);
        l.low = lanes[0];
        r.low = lanes[1];
        if (n & 1)
            lowOf[2 * n] = lowOf[2 * n + 1] = 0.0f;
    }
    {
        const __m128 lowShare = _mm_set1_ps (2.0f * c.body * (1.0f - c.keepLow));
        for (int t = 0; t < padded; t += 2)
        {
            const bool both = t + 1 < n;
            const __m128 x = _mm_setr_ps (left[t], right[t], both ? left[t + 1] : 0.0f, both ? right[t + 1] : 0.0f);
            const __m128 g = _mm_setr_ps (gains[t], gains[t], both ? gains[t + 1] : 0.0f, both ? gains[t + 1] : 0.0f);
            const __m128 low = _mm_load_ps (lowOf + 2 * t);
            _mm_store_ps (aOf + 2 * t, _mm_mul_ps (_mm_add_ps (_mm_sub_ps (x, _mm_mul_ps (keepLow, low)), _mm_mul_ps (lowShare, low)), g));
        }
    }
    {
        // The soft shape's antiderivative quotient, both channels a pair, as
        // fxSoftShapeAdaaCarriedPair computes it; a segment too short for the
        // quotient takes the scalar way. An empty memo is the antiderivative
        // at the previous input all the same.
        const __m128d base = _mm_set1_pd (c.base), softNorm = _mm_set1_pd (c.softNorm);
        const __m128d lowest = _mm_set1_pd (-4096.0), highest = _mm_set1_pd (4096.0), one = _mm_set1_pd (1.0);
        const __m128d sign = _mm_set1_pd (-0.0), tolerance = _mm_set1_pd (1.0e-7), bias = _mm_set1_pd (softBias);
        const __m128d atBias = _mm_set1_pd (detail::fxShapeValue (softBias, fxShapeSoft));
        const __m128 zero = _mm_setzero_ps();
        __m128d previous = _mm_min_pd (highest, _mm_max_pd (lowest, _mm_setr_pd (l.previousDriven, r.previousDriven)));
        alignas (16) double previousLanes[2];
        _mm_store_pd (previousLanes, previous);
        const auto carried = [] (const Channel& ch, double x) {
            return ch.softMemo.shape == fxShapeSoft ? ch.softMemo.value : detail::fxShapeAntiderivative (x + softBias, fxShapeSoft);
        };
        __m128d atPrevious = _mm_setr_pd (carried (l, previousLanes[0]), carried (r, previousLanes[1]));
        for (int t = 0; t < n; ++t)
        {
            const __m128 a = kvane::dsp::loadFloatPair (aOf + 2 * t);
            const __m128d xd = _mm_min_pd (highest, _mm_max_pd (lowest, _mm_mul_pd (base, _mm_cvtps_pd (a))));
            const __m128d step = _mm_sub_pd (xd, previous);
            const __m128d span = _mm_add_pd (_mm_add_pd (_mm_andnot_pd (sign, xd), one), _mm_andnot_pd (sign, previous));
            const __m128d shifted = _mm_add_pd (xd, bias);
            const __m128d atX = _mm_sqrt_pd (_mm_add_pd (_mm_mul_pd (shifted, shifted), one));
            __m128 soft = _mm_cvtpd_ps (_mm_sub_pd (_mm_div_pd (_mm_sub_pd (atX, atPrevious), step), atBias));
            const int tooShort = _mm_movemask_pd (_mm_cmple_pd (_mm_andnot_pd (sign, step), _mm_mul_pd (tolerance, span)));
            if (tooShort != 0) [[unlikely]]
            {
                alignas (16) double xs[2], ps[2];
                alignas (16) float values[4];
                _mm_store_pd (xs, xd);
                _mm_store_pd (ps, previous);
                _mm_store_ps (values, soft);
                for (int lane = 0; lane < 2; ++lane)
                    if ((tooShort >> lane) & 1)
                    {
                        FxAntiderivativeMemo scratch; // the quotient is not taken: nothing to carry
                        values[lane] = fxBiasedShapeAdaaCarried (xs[lane], ps[lane], softBias, fxShapeSoft, scratch);
                    }
                soft = _mm_load_ps (values);
            }
            previous = xd;
            atPrevious = atX;
            // static_cast<float> (soft * norm), then the mode blend.
            _mm_storel_pi (reinterpret_cast<__m64*> (uOf + 2 * t), _mm_add_ps (zero, _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (soft), softNorm))));
        }
        alignas (16) double ends[2];
        _mm_store_pd (ends, previous);
        l.previousDriven = ends[0];
        r.previousDriven = ends[1];
        _mm_store_pd (ends, atPrevious);
        l.softMemo = { ends[0], fxShapeSoft };
        r.softMemo = { ends[1], fxShapeSoft };
        if (n & 1)
            uOf[2 * n] = uOf[2 * n + 1] = 0.0f;
    }
    {
        // The DC blocker; uOf then holds the shaped sample less its DC.
        const __m128 dcCoefs = _mm_set1_ps (dcCoef);
        __m128 dc = pair (l.dc, r.dc);
        for (int t = 0; t < n; ++t)
        {
            const __m128 u = kvane::dsp::loadFloatPair (uOf + 2 * t);
            dc = flushToZeroRarely4 (_mm_add_ps (dc, _mm_mul_ps (_mm_sub_ps (u, dc), dcCoefs)));
            _mm_storel_pi (reinterpret_cast<__m64*> (uOf + 2 * t), _mm_sub_ps (u, dc));
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, dc);
        l.dc = lanes[0];
        r.dc = lanes[1];
    }
    {
        const __m128 heat = _mm_set1_ps (c.heat);
        for (int t = 0; t < padded; t += 2)
            _mm_store_ps (hOf + 2 * t, lerp4 (_mm_load_ps (aOf + 2 * t), _mm_load_ps (uOf + 2 * t), heat));
    }
    {
        const __m128 toneCoefs = _mm_set1_ps (toneCoef);
        __m128 tone1 = pair (l.tone1, r.tone1), tone2 = pair (l.tone2, r.tone2);
        for (int t = 0; t < n; ++t)
        {
            const __m128 h = kvane::dsp::loadFloatPair (hOf + 2 * t);
            tone1 = flushToZeroRarely4 (_mm_add_ps (tone1, _mm_mul_ps (_mm_sub_ps (h, tone1), toneCoefs)));
            tone2 = flushToZeroRarely4 (_mm_add_ps (tone2, _mm_mul_ps (_mm_sub_ps (tone1, tone2), toneCoefs)));
            _mm_storel_pi (reinterpret_cast<__m64*> (toneOf + 2 * t), tone2);
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, tone1);
        l.tone1 = lanes[0];
        r.tone1 = lanes[1];
        _mm_store_ps (lanes, tone2);
        l.tone2 = lanes[0];
        r.tone2 = lanes[1];
        if (n & 1)
            toneOf[2 * n] = toneOf[2 * n + 1] = 0.0f;
    }
    const __m128 toneAmount = _mm_set1_ps (c.toneAmount);
    for (int t = 0; t < padded; t += 2)
    {
        const __m128 out = flushToZero4 (_mm_add_ps (lerp4 (_mm_load_ps (hOf + 2 * t), _mm_load_ps (toneOf + 2 * t), toneAmount),
                                                     _mm_mul_ps (keepLow, _mm_load_ps (lowOf + 2 * t))));
        splitTwo (out, left, right, t, n);
    }
}
} // namespace kvane

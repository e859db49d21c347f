#include "effects/FxPhaseReactor.h"

#include "dsp/FloatPairs.h"
#include "effects/CharacterFxLanes.h"
#include "effects/FxMeters.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

namespace kvane
{
void FxPhaseReactor::processBlock (float* left, float* right, int n, float& gainReductionPeak) noexcept
{
    FxRackMeters::capture (gainReductionPeak, 0.0f);
    int k = 0;
    while (k < n)
    {
        SampleControls c;
        if (! heldControls (c))
        {
            process (left[k], right[k]);
            ++k;
            continue;
        }
        const int m = std::min (n - k, maxHeld);
        runHeld (left + k, right + k, m, c);
        k += m;
    }
}

// The controls process would compute for every coming sample, when they hold:
// no ramp moves, the modulation offsets have settled, the effect is not idle,
// the quality crossfade rests on a side the stages already follow and the
// stage coefficients are those of twist and body (so each refresh would find
// nothing to do).
bool FxPhaseReactor::heldControls (SampleControls& c) noexcept
{
    if (! settings.enabled)
        return false;
    for (const auto* ramp : { &twistRamp, &logBodyRamp, &biteRamp, &couplingRamp, &keepLowRamp, &characterRamp, &qualityRamp })
        if (ramp->isSmoothing())
            return false;
    if (! modulation.settled())
        return false;

    const auto& offset = modulation.smoothed;
    const float twist = fxAmount (twistRamp.getCurrentValue(), offset[0]);
    const float logBody = logBodyRamp.getCurrentValue() + offset[1];
    const float bite = fxAmount (biteRamp.getCurrentValue(), offset[2]);
    const float coupling = fxAmount (couplingRamp.getCurrentValue(), offset[3]);
    const float quality = qualityRamp.getCurrentValue();
    if (twist == 0.0f && bite == 0.0f && coupling == 0.0f)
        return false;
    if (! (quality == 0.0f || quality == 1.0f) || highQualityActive != (quality > 0.0f))
        return false;
    if (! (twist == coefficientTwist && logBody == coefficientLogBody))
        return false;

    const float drive = 1.0f + 15.0f * bite * bite;
    const float root = driveRoot.get (bite, [drive] (float) { return std::sqrt (drive); });
    c = { coupling, bite, keepLowRamp.getCurrentValue(), characterRamp.getCurrentValue(), quality, drive, root };
    return true;
}

// process's steps over n samples with the controls held, in two passes: the
// cascade with its feedback, sample after sample, then the shaper and the
// blends over the samples (no feedback there).
//
// The cascade writes each sample's states into the other of two state
// buffers, so the sample can still be run again from the states before it;
// two stages' states are computed, flushed and stored as one vector, which
// leaves the vector units more room for the chain of stage outputs. It
// watches its stage outputs in one running minimum: a stage output's
// magnitude bits less one, taken as a float, are below 0x7fffff exactly for a
// subnormal output and a NaN for an exact zero, which the minimum passes over.
// A value beyond float range needs no watching: it carries down the cascade
// to the last stage's output. Where a flush is needed, the sample runs again
// lane by lane with every flush in place, as process does.
//
// The quality crossfade rests on 0 or 1, where its blend of tap and output is
// one addition: std::lerp at t = 1 gives b + 0 a for finite ends (b + 0 a is b
// but for the sign of a zero b), at t = 0 it gives 0 b + a.
void FxPhaseReactor::runHeld (float* left, float* right, int n, const SampleControls& c) noexcept
{
    using namespace characterlanes;
    bypassed = false;
    idle = false;
    refreshCountdown = fxRefreshAfter (refreshCountdown, n);

    const int stages = c.quality > 0.0f ? maxStages : ecoStages;
    // The states both ways, left and right of a stage side by side, so two
    // stages' states are one vector; the coefficients of two stages to match.
    alignas (16) float states[2][maxStages][2];
    alignas (16) float pairA[maxStages / 2][4], pairB[maxStages / 2][4];
    for (int i = 0; i < maxStages; ++i)
    {
        states[0][i][0] = stageStates[i][0];
        states[0][i][1] = stageStates[i][1];
        pairA[i / 2][2 * (i & 1)] = pairA[i / 2][2 * (i & 1) + 1] = a[i][0];
        pairB[i / 2][2 * (i & 1)] = pairB[i / 2][2 * (i & 1) + 1] = b[i][0];
    }
    alignas (16) float w[2 * maxHeld + 2], low[2 * maxHeld + 2];

    auto& l = channels[0];
    auto& r = channels[1];
    const __m128 lowCoefs = _mm_set1_ps (lowCoef), keepLow = _mm_set1_ps (c.keepLow);
    const float o = 0.65f * c.coupling;
    const __m128 feedbackShare = _mm_set1_ps (o), inputShare = _mm_set1_ps (1.0f - o);
    const __m128 lowest = _mm_set1_ps (-16.0f), highest = _mm_set1_ps (16.0f), zero = _mm_setzero_ps(), signBit = _mm_set1_ps (-0.0f);
    const __m128i magnitudeBits = _mm_set1_epi32 (0x7fffffff), exponentBits = _mm_set1_epi32 (0x7f800000);
    const __m128i oneBit = _mm_set1_epi32 (1), subnormalLimit = _mm_set1_epi32 (0x007fffff);
    const __m128 noneSeen = _mm_castsi128_ps (_mm_set1_epi32 (0x7f7fffff));
    const bool high = stages == maxStages;

    const auto watch = [=] (__m128 values, __m128 smallest) noexcept {
        const __m128i less = _mm_sub_epi32 (_mm_and_si128 (_mm_castps_si128 (values), magnitudeBits), oneBit);
        return _mm_min_ps (_mm_castsi128_ps (less), smallest);
    };
    // One sample's cascade, two stages a step: the outputs on the chain stage
    // by stage, the states and the watch of two stages as one vector (the
    // inputs of the two stages: every output but the last is the input of the
    // stage after it, and the cascade's own input watched too can only ask
    // for a run that was not needed).
    const auto cascade = [&]<int count> (const float (*z)[2], float (*next)[2], __m128 v, __m128& tap, __m128& smallest) noexcept {
        for (int k = 0; k < count / 2; ++k)
        {
            const int i = 2 * k;
            const __m128 zi = kvane::dsp::loadFloatPair (z[i]);
            const __m128 zj = kvane::dsp::loadFloatPair (z[i + 1]);
            const __m128 vi = v;
            v = _mm_add_ps (_mm_mul_ps (_mm_load_ps (a[i]), v), _mm_mul_ps (_mm_load_ps (b[i]), zi));
            const __m128 vj = v;
            v = _mm_add_ps (_mm_mul_ps (_mm_load_ps (a[i + 1]), v), _mm_mul_ps (_mm_load_ps (b[i + 1]), zj));
            if (i + 1 == ecoStages - 1)
                tap = v;
            const __m128 inputs = _mm_movelh_ps (vi, vj);
            const __m128 both = _mm_load_ps (z[i]);
            _mm_store_ps (next[i], flushToZeroQuick4 (_mm_sub_ps (_mm_mul_ps (_mm_load_ps (pairB[k]), inputs), _mm_mul_ps (_mm_load_ps (pairA[k]), both))));
            smallest = watch (inputs, smallest);
        }
        smallest = watch (v, smallest);
        return v;
    };

    __m128 lows = pair (l.low, r.low), feedback = pair (l.feedback, r.feedback);
    int from = 0;
    for (int t = 0; t < n; ++t)
    {
        const __m128 x = flushToZero4 (pair (left[t], right[t]));
        lows = flushToZero4 (_mm_add_ps (lows, _mm_mul_ps (_mm_sub_ps (x, lows), lowCoefs)));
        const __m128 input = _mm_mul_ps (inputShare, _mm_add_ps (_mm_sub_ps (x, _mm_mul_ps (keepLow, lows)), _mm_mul_ps (feedbackShare, feedback)));

        const float (*z)[2] = states[from];
        float (*next)[2] = states[from ^ 1];
        __m128 tap = input, smallest = noneSeen;
        __m128 v = high ? cascade.template operator()<maxStages> (z, next, input, tap, smallest)
                        : cascade.template operator()<ecoStages> (z, next, input, tap, smallest);
        const __m128i flagged = _mm_or_si128 (_mm_cmplt_epi32 (_mm_castps_si128 (smallest), subnormalLimit),
                                              _mm_cmpeq_epi32 (_mm_and_si128 (_mm_castps_si128 (v), exponentBits), exponentBits));
        if (_mm_movemask_epi8 (flagged) != 0) [[unlikely]]
        {
            alignas (16) float in[4], outs[4], taps[4];
            _mm_store_ps (in, input);
            for (int lane = 0; lane < 2; ++lane)
            {
                float y = in[lane];
                for (int i = 0; i < stages; ++i)
                {
                    next[i][lane] = flushToZero (b[i][lane] * y - a[i][lane] * z[i][lane]);
                    y = flushToZero (a[i][lane] * y + b[i][lane] * z[i][lane]);
                    if (i == ecoStages - 1)
                        taps[lane] = y;
                }
                outs[lane] = y;
            }
            outs[2] = outs[3] = taps[2] = taps[3] = 0.0f;
            v = _mm_load_ps (outs);
            tap = _mm_load_ps (taps);
        }

        // The blend is its end unless that is a zero, and the clamp passes
        // anything within +-16: a branch, so the usual case costs the feedback
        // path no step while the test runs beside it.
        const __m128 end = high ? v : tap;
        const __m128 magnitude = _mm_andnot_ps (signBit, end);
        __m128 blended = end;
        feedback = end;
        if ((_mm_movemask_ps (_mm_and_ps (_mm_cmpgt_ps (magnitude, zero), _mm_cmple_ps (magnitude, highest))) & 3) != 3) [[unlikely]]
        {
            blended = high ? _mm_add_ps (v, _mm_mul_ps (zero, tap)) : _mm_add_ps (tap, _mm_mul_ps (zero, v));
            feedback = _mm_min_ps (_mm_max_ps (blended, lowest), highest);
        }
        _mm_storel_pi (reinterpret_cast<__m64*> (w + 2 * t), blended);
        _mm_storel_pi (reinterpret_cast<__m64*> (low + 2 * t), lows);
        from ^= 1;
    }

    w[2 * n] = w[2 * n + 1] = low[2 * n] = low[2 * n + 1] = 0.0f; // the odd sample's partner in the blends

    for (int i = 0; i < stages; ++i)
    {
        stageStates[i][0] = states[from][i][0];
        stageStates[i][1] = states[from][i][1];
    }
    alignas (16) float last[4];
    _mm_store_ps (last, lows);
    l.low = last[0];
    r.low = last[1];
    _mm_store_ps (last, feedback);
    l.feedback = last[0];
    r.feedback = last[1];

    const float* const wOf[2] = { w, w + 1 };
    const float* const lowOf[2] = { low, low + 1 };
    shapeHeld (left, right, n, wOf, lowOf, c);
}

// The shaper and the final blends of runHeld's samples; w and low hold the
// samples' left and right values interleaved. On the soft shape (character 0)
// both channels' antiderivatives run as pairs, as processChannels computes
// them, with the antiderivative at each sample's start the one of the sample
// before (the carried value, bit for bit the same); a segment too short for
// the difference quotient takes the scalar way.
void FxPhaseReactor::shapeHeld (float* left, float* right, int n, const float* const w[2], const float* const low[2],
                                const SampleControls& c) noexcept
{
    using namespace characterlanes;
    auto& l = channels[0];
    auto& r = channels[1];
    const float* const wl = w[0];
    const float* const lows = low[0];

    if (c.character != 0.0f)
    {
        for (int t = 0; t < n; ++t)
        {
            left[t] = shapeChannel (l, wl[2 * t], lows[2 * t], c);
            right[t] = shapeChannel (r, wl[2 * t + 1], lows[2 * t + 1], c);
        }
        return;
    }

    alignas (16) float shaped[2 * maxHeld + 2];
    const __m128d drive = _mm_set1_pd (static_cast<double> (c.drive));
    const __m128d lowestDriven = _mm_set1_pd (-256.0), highestDriven = _mm_set1_pd (256.0);
    const __m128d one = _mm_set1_pd (1.0), sign = _mm_set1_pd (-0.0), tolerance = _mm_set1_pd (1.0e-7);
    __m128d previous = _mm_setr_pd (l.previousDriven, r.previousDriven);
    // An empty memo is the antiderivative at the previous input all the same.
    const auto carried = [] (const Channel& ch) {
        return ch.shaperMemo.shape == fxShapeSoft ? ch.shaperMemo.value : std::sqrt (ch.previousDriven * ch.previousDriven + 1.0);
    };
    __m128d atPrevious = _mm_setr_pd (carried (l), carried (r));
    for (int t = 0; t < n; ++t)
    {
        const __m128d x = _mm_min_pd (_mm_max_pd (_mm_mul_pd (_mm_cvtps_pd (kvane::dsp::loadFloatPair (wl + 2 * t)), drive),
                                                  lowestDriven),
                                      highestDriven);
        const __m128d step = _mm_sub_pd (x, previous);
        const __m128d span = _mm_add_pd (_mm_add_pd (_mm_andnot_pd (sign, x), one), _mm_andnot_pd (sign, previous));
        const __m128d atX = _mm_sqrt_pd (_mm_add_pd (_mm_mul_pd (x, x), one));
        const __m128d quotient = _mm_div_pd (_mm_sub_pd (atX, atPrevious), step);
        const __m128 values = _mm_cvtpd_ps (quotient);
        _mm_storel_pi (reinterpret_cast<__m64*> (shaped + 2 * t), values);
        const int tooShort = _mm_movemask_pd (_mm_cmple_pd (_mm_andnot_pd (sign, step), _mm_mul_pd (tolerance, span)));
        if (tooShort != 0) [[unlikely]]
        {
            alignas (16) double xs[2], ps[2];
            _mm_store_pd (xs, x);
            _mm_store_pd (ps, previous);
            for (int lane = 0; lane < 2; ++lane)
                if ((tooShort >> lane) & 1)
                {
                    FxAntiderivativeMemo scratch; // the quotient is not taken: nothing to carry
                    shaped[2 * t + lane] = fxBiasedShapeAdaaCarried (xs[lane], ps[lane], 0.0, fxShapeSoft, scratch);
                }
        }
        previous = x;
        atPrevious = atX;
    }
    alignas (16) double ends[2];
    _mm_store_pd (ends, previous);
    l.previousDriven = ends[0];
    r.previousDriven = ends[1];
    _mm_store_pd (ends, atPrevious);
    l.shaperMemo = { ends[0], fxShapeSoft };
    r.shaperMemo = { ends[1], fxShapeSoft };

    // Two samples of both channels a vector: lerp to the shaped value by bite,
    // the held low band added back.
    shaped[2 * n] = shaped[2 * n + 1] = 0.0f;
    const __m128 root = _mm_set1_ps (c.driveRoot), bite = _mm_set1_ps (c.bite), keepLow = _mm_set1_ps (c.keepLow);
    for (int t = 0; t < n; t += 2)
    {
        const __m128 wv = _mm_loadu_ps (wl + 2 * t), lowv = _mm_loadu_ps (lows + 2 * t);
        const __m128 sv = _mm_div_ps (_mm_load_ps (shaped + 2 * t), root);
        const __m128 out = flushToZero4 (_mm_add_ps (lerp4 (wv, sv, bite), _mm_mul_ps (keepLow, lowv)));
        splitTwo (out, left, right, t, n);
    }
}
} // namespace kvane

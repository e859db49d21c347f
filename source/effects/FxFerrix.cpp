#include "effects/FxFerrix.h"

#include "effects/CharacterFxLanes.h"
#include "effects/FerrixRing.h"
#include "effects/FerrixModesAvx2.h"
#include "effects/FxMeters.h"
#include "effects/extended/Fft1024.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include <emmintrin.h>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;
constexpr double sqrtTwo = 1.414213562;
// Inharmonic ratios of the modes to the tone frequency; ECO uses the first four.
constexpr std::array<double, FxFerrix::maxModes> modeRatios { 1.0, 1.414213562, 1.932, 2.618,
                                                               3.743, 4.311, 5.273, 6.791 };

// fmod (phase, 2 pi) for a phase in [0, 4 pi): a step is below 2 pi (at most
// 0.07 x sqrt 2 of a turn), and for such values the subtraction is exact, so
// this is the same result without the division.
double wrapPhase (double phase) noexcept
{
    return phase >= twoPi ? phase - twoPi : phase;
}

// Two samples' control, each for both channels: v[0], v[0], v[1], v[1].
__m128 twice (const float* v) noexcept
{
    const __m128 two = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (v));
    return _mm_unpacklo_ps (two, two);
}

// flushStateToZero on both lanes.
__m128d flushPairToZero (__m128d v) noexcept
{
    const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), v);
    const __m128d normal = _mm_and_pd (_mm_cmpge_pd (magnitude, _mm_set1_pd (1.17549435e-38)),
                                       _mm_cmple_pd (magnitude, _mm_set1_pd (std::numeric_limits<double>::max())));
    return _mm_and_pd (v, normal);
}
} // namespace

void FxFerrix::prepare (double newSampleRate) noexcept
{
    sampleRate = fxClampSampleRate (newSampleRate);
    modesComputed = 0; // new rate: recompute
    lowCoef = static_cast<float> (fxOnePoleCoefficient (characterFxKeepLowHz, sampleRate));
    modulation.prepare (sampleRate);
    // A cut-off at 0.26 x the rate whatever the rate.
    smoothCoef = static_cast<float> (1.0 - std::exp (-twoPi * 0.26));
    envFastCoef = static_cast<float> (fxTimeCoefficient (0.0008, sampleRate));
    envSlowCoef = static_cast<float> (fxTimeCoefficient (0.025, sampleRate));
    for (auto* ramp : { &metalRamp, &logToneRamp, &attackRamp, &rawRamp, &keepLowRamp, &qualityRamp })
        ramp->reset (sampleRate, characterFxRampSeconds);
    applySettings (settings);
    restart();
}

void FxFerrix::applySettings (const FxFerrixSettings& newSettings) noexcept
{
    settings = newSettings;
    settings.metal = std::clamp (fxFiniteOr (settings.metal, 0.65f), 0.0f, 1.0f);
    settings.toneHz = std::clamp (fxFiniteOr (settings.toneHz, 1100.0f), 80.0f, 5000.0f);
    settings.attack = std::clamp (fxFiniteOr (settings.attack, 0.5f), 0.0f, 1.0f);
    settings.raw = std::clamp (fxFiniteOr (settings.raw, 0.5f), 0.0f, 1.0f);

    metalRamp.setTargetValue (settings.metal);
    logToneRamp.setTargetValue (std::log2 (settings.toneHz));
    attackRamp.setTargetValue (settings.attack);
    rawRamp.setTargetValue (settings.raw);
    keepLowRamp.setTargetValue (settings.keepLow ? 1.0f : 0.0f);
    qualityRamp.setTargetValue (settings.quality ? 1.0f : 0.0f);
}

void FxFerrix::reset() noexcept
{
    restart();
}

void FxFerrix::restart() noexcept
{
    clearState();
    bypassed = false;
    idle = false;
    modulation.clear();
    for (auto* ramp : { &metalRamp, &logToneRamp, &attackRamp, &rawRamp, &keepLowRamp, &qualityRamp })
        ramp->setCurrentAndTargetValue (ramp->getTargetValue());
    highQualityActive = settings.quality;
    updateModes (settings.toneHz, settings.quality ? 1.0f : 0.0f);
}

void FxFerrix::setModulation (float metal, float tone, float attack, float raw) noexcept
{
    modulation.setTargets (metal, tone, attack, raw, 1);
}

void FxFerrix::bypassReset() noexcept
{
    if (bypassed)
        return;
    clearState();
    bypassed = true;
}

void FxFerrix::clearState() noexcept
{
    channels = {};
    modeStates = {};
    envFast = envSlow = 0.0f;
    phaseA = phaseB = 0.0;
    refreshCountdown = 0;
}

void FxFerrix::updateModes (float tone, float quality) noexcept
{
    const int modes = quality > 0.0f ? maxModes : ecoModes;
    if (tone == modesToneHz && modes <= modesComputed)
        return;
    modesToneHz = tone;
    modesComputed = modes;

    const double top = 0.4 * sampleRate;
    for (int i = 0; i < modes; ++i)
    {
        const double f = std::clamp (tone * modeRatios[(size_t) i], 20.0, top);
        const double w = twoPi * f / sampleRate;
        cosine[(size_t) i] = std::cos (w);
        sine[(size_t) i] = std::sin (w);
        decay[(size_t) i] = std::exp (-0.5 * w / 18.0); // bandwidth f / 18
        const double values[4] = { cosine[(size_t) i], sine[(size_t) i], decay[(size_t) i], 1.0 - decay[(size_t) i] };
        for (int k = 0; k < 4; ++k)
            modePairs[i][2 * k] = modePairs[i][2 * k + 1] = values[k];
    }
}

FxFerrix::RampedControls FxFerrix::nextControls() noexcept
{
    modulation.advance();
    const auto& offset = modulation.smoothed;
    RampedControls c;
    c.metal = fxAmount (metalRamp.getNextValue(), offset[0]);
    c.tone = toneHz.get (logToneRamp.getNextValue() + offset[1],
                         [] (float logTone) { return std::clamp (std::exp2 (logTone), 80.0f, 5000.0f); });
    c.attack = fxAmount (attackRamp.getNextValue(), offset[2]);
    c.raw = fxAmount (rawRamp.getNextValue(), offset[3]);
    c.keepLow = keepLowRamp.getNextValue();
    c.quality = qualityRamp.getNextValue();
    return c;
}

void FxFerrix::process (float& left, float& right) noexcept
{
    bypassed = false;
    const auto [metal, tone, attack, raw, keepLow, quality] = nextControls();

    if (metal == 0.0f && attack == 0.0f && raw == 0.0f)
    {
        if (! idle)
        {
            clearState();
            idle = true;
        }
        return;
    }
    idle = false;

    // Leaving HIGH: once the crossfade is over the upper modes are silent, so
    // a later switch back starts them from rest.
    if (quality == 0.0f && highQualityActive)
        std::fill (modeStates.begin() + ecoModes, modeStates.end(), Mode {});
    highQualityActive = quality > 0.0f;

    if (fxRefreshDue (refreshCountdown))
        updateModes (tone, quality);

    left = std::clamp (flushToZero (left), -8.0f, 8.0f);
    right = std::clamp (flushToZero (right), -8.0f, 8.0f);

    // Transients: a fast peak follower running ahead of a slow one.
    const float peak = std::max (std::abs (left), std::abs (right));
    envFast = flushToZero (envFast + (peak - envFast) * envFastCoef);
    envSlow = flushToZero (envSlow + (peak - envSlow) * envSlowCoef);
    const float transient = std::clamp ((envFast - envSlow) / (envSlow + 0.005f), 0.0f, 2.0f);

    SampleControls c;
    c.metal = metal;
    c.raw = raw;
    c.keepLow = keepLow;
    c.quality = quality;
    c.drive = 1.0f + 3.0f * attack * transient;
    c.ring = ferrixRing (phaseA, phaseB);
    c.base = 1.0 + 31.0 * static_cast<double> (raw) * raw;
    c.shaperNorm = shaperNorm.get (raw, [base = c.base] (float) { return 1.0 / std::pow (base, 0.3); });

    const double omega = twoPi * std::min (0.07 * sampleRate, static_cast<double> (tone));
    phaseA = wrapPhase (phaseA + omega / sampleRate);
    phaseB = wrapPhase (phaseB + sqrtTwo * omega / sampleRate);

    processChannels (left, right, c);
}

namespace
{
constexpr int maxBlock = 64;
} // namespace

// Every value of a block's samples that does not hang on the signal.
struct FxFerrix::BlockControls
{
    alignas (16) float metal[maxBlock], attack[maxBlock], raw[maxBlock], keepLow[maxBlock], quality[maxBlock];
    alignas (16) double base[maxBlock], shaperNorm[maxBlock], stepA[maxBlock], stepB[maxBlock];
};

// The controls of every sample come first, with the per-sample decisions of
// process (idle, emptying the upper modes, new mode coefficients) taken in
// the same order; each decision that touches the signal's state ends a
// stretch, and the stretches between run stage by stage (runStretch).
void FxFerrix::processBlock (float* left, float* right, int n, float& gainReductionPeak) noexcept
{
    if (n <= 0)
        return;
    FxRackMeters::capture (gainReductionPeak, 0.0f);
    bypassed = false;
    while (n > maxBlock)
    {
        processBlock (left, right, maxBlock, gainReductionPeak);
        left += maxBlock;
        right += maxBlock;
        n -= maxBlock;
    }

    BlockControls c;
    int start = 0, stretchModes = 0;
    const auto runTo = [&] (int end) {
        if (end > start)
            runStretch (left, right, c, start, end, stretchModes);
    };
    for (int k = 0; k < n; ++k)
    {
        const auto [metal, tone, attack, raw, keepLow, quality] = nextControls();

        if (metal == 0.0f && attack == 0.0f && raw == 0.0f)
        {
            runTo (k);
            if (! idle)
            {
                clearState();
                idle = true;
            }
            start = k + 1;
            continue;
        }
        idle = false;

        const int modes = quality > 0.0f ? maxModes : ecoModes;
        const bool emptyUpper = quality == 0.0f && highQualityActive;
        const bool retune = fxRefreshDue (refreshCountdown) && ! (tone == modesToneHz && modes <= modesComputed);
        if (emptyUpper || retune || modes != stretchModes)
        {
            runTo (k);
            start = k;
            stretchModes = modes;
            if (emptyUpper)
                std::fill (modeStates.begin() + ecoModes, modeStates.end(), Mode {});
            if (retune)
                updateModes (tone, quality);
        }
        highQualityActive = quality > 0.0f;

        c.metal[k] = metal;
        c.attack[k] = attack;
        c.raw[k] = raw;
        c.keepLow[k] = keepLow;
        c.quality[k] = quality;
        const double base = 1.0 + 31.0 * static_cast<double> (raw) * raw;
        c.base[k] = base;
        c.shaperNorm[k] = shaperNorm.get (raw, [base] (float) { return 1.0 / std::pow (base, 0.3); });
        const double omega = twoPi * std::min (0.07 * sampleRate, static_cast<double> (tone));
        c.stepA[k] = omega / sampleRate;
        c.stepB[k] = sqrtTwo * omega / sampleRate;

        // Nothing ramps, the modulation has settled and the modes are tuned:
        // the other samples take this one's controls and decisions.
        if (k == 0 && controlsHold (tone, modes))
        {
            for (int j = 1; j < n; ++j)
            {
                c.metal[j] = metal;
                c.attack[j] = attack;
                c.raw[j] = raw;
                c.keepLow[j] = keepLow;
                c.quality[j] = quality;
                c.base[j] = base;
                c.shaperNorm[j] = c.shaperNorm[0];
                c.stepA[j] = c.stepA[0];
                c.stepB[j] = c.stepB[0];
                fxRefreshDue (refreshCountdown);
            }
            break;
        }
    }
    runTo (n);
}

// No ramp moves, each modulation offset sits on its target (so that a step
// towards it leaves it as it is: an offset of -0 would become +0) and the
// mode coefficients are those of this tone and mode count: every coming
// sample has the controls of the last.
bool FxFerrix::controlsHold (float tone, int modes) const noexcept
{
    for (const auto* ramp : { &metalRamp, &logToneRamp, &attackRamp, &rawRamp, &keepLowRamp, &qualityRamp })
        if (ramp->isSmoothing())
            return false;
    for (size_t i = 0; i < 4; ++i)
    {
        const auto at = std::bit_cast<std::uint32_t> (modulation.smoothed[i]);
        if (at != std::bit_cast<std::uint32_t> (modulation.target[i]) || at == 0x80000000u)
            return false;
    }
    return tone == modesToneHz && modes <= modesComputed;
}

// Samples from .. to - 1 as process runs them after its controls, stage by
// stage: each recurrence (followers, keep-low, ring phases, smoothing, modes)
// runs alone over the stretch with its state in registers, and the work
// between them, which has no state, runs sample after sample with nothing
// waiting on it. Channels are the two lanes of a pair (left, right).
void FxFerrix::runStretch (float* left, float* right, const BlockControls& c, int from, int to, int modes) noexcept
{
    using namespace characterlanes;
    alignas (16) float input[maxBlock][2], lows[maxBlock][2], env[maxBlock][2], smooths[maxBlock][2], blend[maxBlock][2],
        rings[maxBlock];
    alignas (16) double phases[maxBlock][2], drivenPairs[maxBlock][2];
    alignas (16) float drivenIn[maxBlock][2];

    // The input frame, then the recurrences on the input: the followers and
    // the keep-low trackers as the four lanes (fast, slow, left, right) of
    // one register, and the ring phases.
    {
        using extendedlanes::flushToZero4;
        const __m128 low = _mm_set1_ps (-8.0f), high = _mm_set1_ps (8.0f);
        int k = from;
        for (; k + 2 <= to; k += 2)
        {
            const __m128 frame = _mm_setr_ps (left[k], right[k], left[k + 1], right[k + 1]);
            _mm_storeu_ps (input[k], _mm_min_ps (_mm_max_ps (flushToZero4 (frame), low), high));
        }
        for (; k < to; ++k)
        {
            input[k][0] = std::clamp (flushToZero (left[k]), -8.0f, 8.0f);
            input[k][1] = std::clamp (flushToZero (right[k]), -8.0f, 8.0f);
        }

        auto& l = channels[0];
        auto& r = channels[1];
        __m128 state = _mm_setr_ps (envFast, envSlow, l.low, r.low);
        const __m128 coefficients = _mm_setr_ps (envFastCoef, envSlowCoef, lowCoef, lowCoef);
        double a = phaseA, b = phaseB;
        for (k = from; k < to; ++k)
        {
            const float x = input[k][0], y = input[k][1];
            const float peak = std::max (std::abs (x), std::abs (y));
            const __m128 target = _mm_setr_ps (peak, peak, x, y);
            state = flushToZero4 (_mm_add_ps (state, _mm_mul_ps (_mm_sub_ps (target, state), coefficients)));
            _mm_storel_pi (reinterpret_cast<__m64*> (env[k]), state);
            _mm_storeh_pi (reinterpret_cast<__m64*> (lows[k]), state);
            phases[k][0] = a;
            phases[k][1] = b;
            a = wrapPhase (a + c.stepA[k]);
            b = wrapPhase (b + c.stepB[k]);
        }
        alignas (16) float states[4];
        _mm_store_ps (states, state);
        envFast = states[0];
        envSlow = states[1];
        l.low = states[2];
        r.low = states[3];
        phaseA = a;
        phaseB = b;
    }

    // Transient drive and the driven input, four samples to a register; the
    // ring. Lanes of a register of pairs: sample k left, right, sample k + 1
    // left, right.
    alignas (16) float drives[maxBlock];
    {
        int k = from;
        for (; k + 4 <= to; k += 4)
        {
            const __m128 a = _mm_loadu_ps (env[k]), b = _mm_loadu_ps (env[k + 2]);
            const __m128 fast = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)), slow = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
            // A transient of -0 (were there one) gives the same drive as +0.
            const __m128 transient = _mm_min_ps (_mm_max_ps (_mm_div_ps (_mm_sub_ps (fast, slow), _mm_add_ps (slow, _mm_set1_ps (0.005f))),
                                                             _mm_setzero_ps()),
                                                 _mm_set1_ps (2.0f));
            _mm_storeu_ps (drives + k, _mm_add_ps (_mm_set1_ps (1.0f), _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (3.0f), _mm_loadu_ps (c.attack + k)), transient)));
        }
        for (; k < to; ++k)
        {
            const float transient = std::clamp ((env[k][0] - env[k][1]) / (env[k][1] + 0.005f), 0.0f, 2.0f);
            drives[k] = 1.0f + 3.0f * c.attack[k] * transient;
        }
        for (k = from; k + 2 <= to; k += 2)
        {
            const __m128 drive = twice (drives + k), keep = twice (c.keepLow + k);
            _mm_storeu_ps (drivenIn[k], _mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (input[k]), _mm_mul_ps (keep, _mm_loadu_ps (lows[k]))), drive));
        }
        for (; k < to; ++k)
        {
            drivenIn[k][0] = (input[k][0] - c.keepLow[k] * lows[k][0]) * drives[k];
            drivenIn[k][1] = (input[k][1] - c.keepLow[k] * lows[k][1]) * drives[k];
        }
        for (k = from; k < to; ++k)
        {
            rings[k] = ferrixRing (phases[k][0], phases[k][1]);
            _mm_store_pd (drivenPairs[k], _mm_mul_pd (_mm_set1_pd (c.base[k]), _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (drivenIn[k])))));
        }
    }

    // Raw: the anti-aliased shaper carries its antiderivative from sample to
    // sample; then its blend, two samples to a register.
    {
        auto& l = channels[0];
        auto& r = channels[1];
        FxAntiderivativeMemo memoL = l.shaperMemo, memoR = r.shaperMemo;
        double previousL = l.previousDriven, previousR = r.previousDriven;
        for (int k = from; k < to; ++k)
        {
            float shapedL, shapedR;
            fxSoftShapeAdaaCarriedPair (drivenPairs[k][0], drivenPairs[k][1], previousL, previousR, 0.0, memoL, memoR, shapedL, shapedR);
            previousL = std::clamp (drivenPairs[k][0], -4096.0, 4096.0);
            previousR = std::clamp (drivenPairs[k][1], -4096.0, 4096.0);
            _mm_storel_pi (reinterpret_cast<__m64*> (blend[k]),
                           _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (pair (shapedL, shapedR)), _mm_set1_pd (c.shaperNorm[k]))));
        }
        l.shaperMemo = memoL;
        r.shaperMemo = memoR;
        l.previousDriven = previousL;
        r.previousDriven = previousR;

        int k = from;
        for (; k + 2 <= to; k += 2)
        {
            _mm_storeu_ps (blend[k], lerp4 (_mm_loadu_ps (drivenIn[k]), _mm_loadu_ps (blend[k]), twice (c.raw + k)));
        }
        for (; k < to; ++k)
            split (lerp4 (pair (drivenIn[k][0], drivenIn[k][1]), pair (blend[k][0], blend[k][1]), _mm_set1_ps (c.raw[k])), blend[k][0], blend[k][1]);
    }

    // The smoothing and the modes, then the mix of each sample.
    alignas (16) double sums[maxBlock][2][2];
    runModes (blend, smooths, sums, from, to, modes);
    alignas (16) float metallics[maxBlock][2];
    for (int k = from; k < to; ++k)
    {
        const __m128d sum4 = _mm_load_pd (sums[k][0]), sum = _mm_load_pd (sums[k][1]);
        const __m128d resonance = lerp2 (_mm_mul_pd (_mm_set1_pd (0.25), sum4), _mm_mul_pd (_mm_set1_pd (0.125), sum),
                                         _mm_set1_pd (static_cast<double> (c.quality[k])));
        const __m128d smooth = _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (smooths[k])));
        _mm_storel_pi (reinterpret_cast<__m64*> (metallics[k]),
                       _mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (1.15), smooth), _mm_set1_pd (static_cast<double> (rings[k]))),
                                                 _mm_mul_pd (_mm_set1_pd (2.2), resonance))));
    }
    int k = from;
    for (; k + 2 <= to; k += 2)
    {
        const __m128 low = _mm_mul_ps (twice (c.keepLow + k), _mm_loadu_ps (lows[k]));
        const __m128 out = flushToZero4 (_mm_add_ps (lerp4 (_mm_loadu_ps (blend[k]), _mm_loadu_ps (metallics[k]), twice (c.metal + k)), low));
        const __m128 byChannel = _mm_shuffle_ps (out, out, _MM_SHUFFLE (3, 1, 2, 0)); // left k, left k + 1, right k, right k + 1
        _mm_storel_pi (reinterpret_cast<__m64*> (left + k), byChannel);
        _mm_storeh_pi (reinterpret_cast<__m64*> (right + k), byChannel);
    }
    for (; k < to; ++k)
    {
        const __m128 low = _mm_mul_ps (_mm_set1_ps (c.keepLow[k]), pair (lows[k][0], lows[k][1]));
        split (flushToZero4 (_mm_add_ps (lerp4 (pair (blend[k][0], blend[k][1]), pair (metallics[k][0], metallics[k][1]), _mm_set1_ps (c.metal[k])), low)),
               left[k], right[k]);
    }
}

// The smoothing of the stretch's blended samples (feed) into smooths, and
// the modes it drives: sums[k][0] the first four modes' sum of sample k,
// sums[k][1] all the modes' (both channels in lanes). One loop runs both, so
// that the smoothing's chain of steps overlaps the modes'.
void FxFerrix::runModes (const float (*feed)[2], float (*smooths)[2], double (*sums)[2][2], int from, int to, int modes) noexcept
{
    float smooth[2] = { channels[0].smooth, channels[1].smooth };
    if (extendedFxAvx2Enabled())
    {
        alignas (16) double states[maxModes][4];
        for (int i = 0; i < maxModes; ++i)
        {
            const auto& state = modeStates[(size_t) i];
            states[i][0] = state.re[0];
            states[i][1] = state.re[1];
            states[i][2] = state.im[0];
            states[i][3] = state.im[1];
        }
        ferrixavx2::ModesJob job;
        job.coefficients = modePairs;
        job.states = states;
        job.feed = feed + from;
        job.smooth = smooth;
        job.smoothCoef = smoothCoef;
        job.smooths = smooths + from;
        job.count = to - from;
        job.modes = modes;
        ferrixavx2::runModes (job, sums + from);
        for (int i = 0; i < maxModes; ++i)
        {
            auto& state = modeStates[(size_t) i];
            state.re[0] = states[i][0];
            state.re[1] = states[i][1];
            state.im[0] = states[i][2];
            state.im[1] = states[i][3];
        }
    }
    else
    {
        for (int k = from; k < to; ++k)
        {
            smooth[0] = flushToZero (smooth[0] + (feed[k][0] - smooth[0]) * smoothCoef);
            smooth[1] = flushToZero (smooth[1] + (feed[k][1] - smooth[1]) * smoothCoef);
            smooths[k][0] = smooth[0];
            smooths[k][1] = smooth[1];
            const __m128d g = _mm_setr_pd (std::clamp (smooth[0], -8.0f, 8.0f), std::clamp (smooth[1], -8.0f, 8.0f));
            __m128d sum = _mm_setzero_pd(), sum4 = sum;
            for (int i = 0; i < modes; ++i)
            {
                const auto m = (size_t) i;
                const __m128d cs = _mm_load_pd (modePairs[m]), sn = _mm_load_pd (modePairs[m] + 2), d = _mm_load_pd (modePairs[m] + 4),
                              in = _mm_load_pd (modePairs[m] + 6);
                auto& state = modeStates[m];
                const __m128d re = _mm_load_pd (state.re), im = _mm_load_pd (state.im);
                const __m128d nextRe = flushPairToZero (
                    _mm_add_pd (_mm_mul_pd (_mm_sub_pd (_mm_mul_pd (re, cs), _mm_mul_pd (im, sn)), d), _mm_mul_pd (in, g)));
                const __m128d nextIm = flushPairToZero (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (im, cs), _mm_mul_pd (re, sn)), d));
                _mm_store_pd (state.re, nextRe);
                _mm_store_pd (state.im, nextIm);
                sum = _mm_add_pd (sum, nextIm);
                if (i == ecoModes - 1)
                    sum4 = sum;
            }
            _mm_store_pd (sums[k][0], sum4);
            _mm_store_pd (sums[k][1], sum);
        }
    }
    channels[0].smooth = smooth[0];
    channels[1].smooth = smooth[1];
}

// Both channels side by side: their shapers and modes are independent chains
// that overlap when interleaved.
void FxFerrix::processChannels (float& left, float& right, const SampleControls& c) noexcept
{
    auto& l = channels[0];
    auto& r = channels[1];
    const float lowL = fxKeepLowStep (l.low, left, lowCoef);
    const float lowR = fxKeepLowStep (r.low, right, lowCoef);

    float al, ar;
    saturatePair ((left - c.keepLow * lowL) * c.drive, (right - c.keepLow * lowR) * c.drive, c, al, ar);

    l.smooth = flushToZero (l.smooth + (al - l.smooth) * smoothCoef);
    r.smooth = flushToZero (r.smooth + (ar - r.smooth) * smoothCoef);
    const double gl = std::clamp (l.smooth, -8.0f, 8.0f);
    const double gr = std::clamp (r.smooth, -8.0f, 8.0f);

    // Damped complex one-poles; the imaginary parts summed are the resonance.
    const int modes = c.quality > 0.0f ? maxModes : ecoModes;
    // Left and right in the two lanes; each lane is exactly the scalar
    // arithmetic (re cos - im sin) d + (1 - d) g and (im cos + re sin) d.
    const __m128d g = _mm_setr_pd (gl, gr);
    __m128d sum = _mm_setzero_pd(), sum4 = sum;
    for (int i = 0; i < modes; ++i)
    {
        const auto m = (size_t) i;
        const __m128d cs = _mm_load_pd (modePairs[m]), sn = _mm_load_pd (modePairs[m] + 2),
                      d = _mm_load_pd (modePairs[m] + 4), in = _mm_load_pd (modePairs[m] + 6);
        auto& state = modeStates[m];
        const __m128d re = _mm_load_pd (state.re), im = _mm_load_pd (state.im);
        const __m128d nextRe = flushPairToZero (
            _mm_add_pd (_mm_mul_pd (_mm_sub_pd (_mm_mul_pd (re, cs), _mm_mul_pd (im, sn)), d), _mm_mul_pd (in, g)));
        const __m128d nextIm = flushPairToZero (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (im, cs), _mm_mul_pd (re, sn)), d));
        _mm_store_pd (state.re, nextRe);
        _mm_store_pd (state.im, nextIm);
        sum = _mm_add_pd (sum, nextIm);
        if (i == ecoModes - 1)
            sum4 = sum;
    }

    // Metal: from the saturated sample to the ring-modulated and resonant part.
    using namespace characterlanes;
    const __m128d resonance = lerp2 (_mm_mul_pd (_mm_set1_pd (0.25), sum4), _mm_mul_pd (_mm_set1_pd (0.125), sum),
                                     _mm_set1_pd (static_cast<double> (c.quality)));
    const __m128d smooth = _mm_cvtps_pd (pair (l.smooth, r.smooth));
    const __m128 metallic = _mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (1.15), smooth), _mm_set1_pd (static_cast<double> (c.ring))),
                                                      _mm_mul_pd (_mm_set1_pd (2.2), resonance)));
    const __m128 low = _mm_mul_ps (_mm_set1_ps (c.keepLow), pair (lowL, lowR));
    split (flushToZero4 (_mm_add_ps (lerp4 (pair (al, ar), metallic, _mm_set1_ps (c.metal)), low)), left, right);
}

// Raw: the driven sample through the anti-aliased soft saturator, blended in;
// both channels' shapers at once.
void FxFerrix::saturatePair (float left, float right, const SampleControls& c, float& outLeft, float& outRight) noexcept
{
    auto& l = channels[0];
    auto& r = channels[1];
    const double drivenL = c.base * left, drivenR = c.base * right;
    float shapedL, shapedR;
    fxSoftShapeAdaaCarriedPair (drivenL, drivenR, l.previousDriven, r.previousDriven, 0.0, l.shaperMemo, r.shaperMemo, shapedL, shapedR);
    l.previousDriven = std::clamp (drivenL, -4096.0, 4096.0);
    r.previousDriven = std::clamp (drivenR, -4096.0, 4096.0);
    const __m128 shaped = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (characterlanes::pair (shapedL, shapedR)), _mm_set1_pd (c.shaperNorm)));
    characterlanes::split (characterlanes::lerp4 (characterlanes::pair (left, right), shaped, _mm_set1_ps (c.raw)), outLeft, outRight);
}
} // namespace kvane

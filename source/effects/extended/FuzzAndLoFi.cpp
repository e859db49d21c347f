/*
 * Shapes audio into the fuzz and lo-fi sounds of ExtendedFxProcessor, reading the smoothed
 * controls from effective and the variant from settings.mode. Fuzz splits each channel into two
 * bands, bends them through a waveshaper, at high quality on four interpolated sub-samples, then
 * filters the result down and removes its offset. It exists per frame and per block; both load the
 * same member state into SSE lanes and must write it back, so either may follow the other. Lo-fi
 * runs per frame only, either holding samples or reading a wobbling delay from the history.
 */
#include "effects/extended/ExtendedFxProcessor.h"
#include "effects/extended/Fft1024.h"
#include "effects/extended/FuzzShapeAvx2.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;

// The values are the numbers settings.mode is compared with, so their order matters. In the
// shapers multiband is the default branch, and in processLoFi the modes other than bitcrusher and
// sampleReducer share the delay branch.
enum FuzzMode { fuzz, hardClip, rectifier, multiband };
enum LoFiMode { bitcrusher, sampleReducer, cassette, vinyl, vhs };
} // namespace

// Shapes one channel's pair of bands. The first three modes bend the driven and biased sum of the
// bands; the default keeps them apart, sine for the high band and tanh for the low, and leaves
// bias out. A change here must be repeated in shapeLanes, which restates the first three formulas.
float ExtendedFxProcessor::fuzzShape (float lo, float hi, float drive, float bias) const noexcept
{
    const float o = (lo + hi) * drive + bias;
    switch (settings.mode)
    {
        case fuzz:
        {
            // tanh (2|o|) = |t| and tanh (4o) = 2t / (1 + t^2) with t = tanh (2o): one tanh, not two.
            const float t = fxTanh (2.0f * o);
            // With o = 0.5, t = tanh (1) = 0.762, so the second factor is 1.523 / 1.580 = 0.964,
            // which is tanh (2), and the level is 0.917, giving about 0.884.
            return (0.35f * std::abs (t) + 0.65f) * (2.0f * t / (1.0f + t * t));
        }
        case hardClip: return std::clamp (o, -1.0f, 1.0f);
        // Folds both signs upward: o = 0 gives -1 and o = 1 or -1 gives 1. Silence without bias
        // therefore sits at -1 until the DC blocker later in the chain takes it out.
        case rectifier: return 2.0f * std::abs (o) - 1.0f;
        default: return 0.35f * std::sin (drive * hi) + 0.65f * fxTanh (drive * lo);
    }
}

namespace
{
using namespace extendedlanes;

// The shaper on lanes of (low band, high band) pairs; "Fuzz", "Hard Clip" and
// "Rectifier" lane by lane as fuzzShape, "Multiband" through fuzzShape itself.
template <typename ScalarShape>
inline __m128 shapeLanes (int mode, __m128 lo, __m128 hi, float drive, float bias, ScalarShape&& scalarShape) noexcept
{
    const __m128 o = _mm_add_ps (_mm_mul_ps (_mm_add_ps (lo, hi), _mm_set1_ps (drive)), _mm_set1_ps (bias));
    switch (mode)
    {
        case fuzz:
        {
            const __m128 t = tanh4 (_mm_mul_ps (_mm_set1_ps (2.0f), o));
            const __m128 level = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (0.35f), abs4 (t)), _mm_set1_ps (0.65f));
            return _mm_mul_ps (level, _mm_div_ps (_mm_mul_ps (_mm_set1_ps (2.0f), t), _mm_add_ps (_mm_set1_ps (1.0f), _mm_mul_ps (t, t))));
        }
        case hardClip: return _mm_min_ps (_mm_max_ps (o, _mm_set1_ps (-1.0f)), _mm_set1_ps (1.0f));
        case rectifier: return _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (2.0f), abs4 (o)), _mm_set1_ps (1.0f));
        default:
        {
            // The sine and tanh of this mode are taken one lane at a time, so the bands go through
            // memory; the aligned stores need the 16-byte alignment.
            alignas (16) float l[4], h[4];
            _mm_store_ps (l, lo);
            _mm_store_ps (h, hi);
            return _mm_setr_ps (scalarShape (l[0], h[0]), scalarShape (l[1], h[1]), scalarShape (l[2], h[2]), scalarShape (l[3], h[3]));
        }
    }
}

// One section of both channels' anti-alias filters (lanes 0 and 1), as
// AntiAliasFilter::Section::process except that the input and output are not
// flushed here: the cascade's input is flushed once before the first section,
// the states after every step as there, and the sub-samples are bounded, so
// the two differ only where a value would be subnormal (below 1.2e-38). That
// takes two flushes off the recursion's critical path.
struct SectionLanes
{
    // Coefficients b0 to a2 stay fixed while s1 and s2 carry the recursion. Lanes 2 and 3 have
    // zero coefficients and states, so finite values left there by a register holding two
    // sub-samples come out as zero.
    __m128 b0, b1, b2, a1, a2, s1, s2;

    SectionLanes (const AntiAliasFilter::Section& l, const AntiAliasFilter::Section& r) noexcept
        : b0 (_mm_setr_ps (l.b0, r.b0, 0.0f, 0.0f)), b1 (_mm_setr_ps (l.b1, r.b1, 0.0f, 0.0f)), b2 (_mm_setr_ps (l.b2, r.b2, 0.0f, 0.0f)),
          a1 (_mm_setr_ps (l.a1, r.a1, 0.0f, 0.0f)), a2 (_mm_setr_ps (l.a2, r.a2, 0.0f, 0.0f)), s1 (_mm_setr_ps (l.s1, r.s1, 0.0f, 0.0f)),
          s2 (_mm_setr_ps (l.s2, r.s2, 0.0f, 0.0f))
    {
    }

    // One step of a transposed direct form II biquad. The output uses the old s1, and s1 has to be
    // updated before s2 because it takes in the old s2.
    __m128 process (__m128 x) noexcept
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (b0, x), s1);
        s1 = flushToZero4 (_mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, y)), s2));
        s2 = flushToZero4 (_mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, y)));
        return y;
    }

    // Writes back the two states only, as the coefficients never change here. Skipping this after
    // a run would make the next one resume from stale states.
    void store (AntiAliasFilter::Section& l, AntiAliasFilter::Section& r) const noexcept
    {
        alignas (16) float a[4], b[4];
        _mm_store_ps (a, s1);
        _mm_store_ps (b, s2);
        l.s1 = a[0];
        r.s1 = a[1];
        l.s2 = b[0];
        r.s2 = b[1];
    }
};
} // namespace

// Both channels run side by side in lanes 0 and 1; with oversampling the eight
// sub-samples are shaped in two registers (channel pairs of sub-samples 1-2 and
// 3-4) and the two channels' filter cascades step through them together.
void ExtendedFxProcessor::processFuzz (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    if (effective[0] != fuzzDriveDb) // the power runs only when DRIVE moves
    {
        fuzzDriveDb = effective[0];
        fuzzDriveGain = std::pow (10.0f, fuzzDriveDb / 20.0f);
    }
    // The fast envelope sags the drive: a level of 0.5 with effective[3] at 80 gives 0.5 x 80 x
    // 0.025 = 1, so the divisor is 2 and the gain halves.
    const float drive = fuzzDriveGain / (envelopeFast * effective[3] * 0.025f + 1.0f);
    const float tone = effective[1];
    const float bias = effective[2] * 0.003f;
    // Decibels to gain, 6 dB being about 1.995. At 0 dB the gain is exactly 1 and the power is
    // skipped.
    const float lowGain = effective[4] != 0.0f ? std::pow (10.0f, effective[4] / 20.0f) : 1.0f;
    const float highGain = effective[5] != 0.0f ? std::pow (10.0f, effective[5] / 20.0f) : 1.0f;
    const float crossover = effective[6];
    const __m128 crossoverG = _mm_set1_ps (memoCoefficient (coefficientMemos[crossoverMemo], crossover));
    const __m128 dcG = _mm_set1_ps (memoCoefficient (coefficientMemos[dcMemo], 12.0f));
    const __m128 toneG = _mm_set1_ps (memoCoefficient (coefficientMemos[toneMemo], tone));
    auto& sL = fuzzFilterStates[0];
    auto& sR = fuzzFilterStates[1];
    auto scalarShape = [this, drive, bias] (float l, float h) noexcept { return fuzzShape (l, h, drive, bias); };

    const __m128 x = _mm_setr_ps (left, right, 0.0f, 0.0f);
    __m128 lowState = _mm_setr_ps (sL[0], sR[0], 0.0f, 0.0f);
    __m128 splitState = _mm_setr_ps (sL[1], sR[1], 0.0f, 0.0f);
    // onePoleStep4 also advances the state it is given. Both one-poles see the same input and
    // coefficient but keep separate states; the high band is the input minus its low-pass, before
    // its gain.
    const __m128 lo = _mm_mul_ps (onePoleStep4 (x, crossoverG, lowState), _mm_set1_ps (lowGain));
    const __m128 hi = _mm_mul_ps (_mm_sub_ps (x, onePoleStep4 (x, crossoverG, splitState)), _mm_set1_ps (highGain));

    __m128 t;
    if (settings.highQuality)
    {
        // Lanes (left, right, left, right) of the previous and current bands.
        const __m128 loPrev = _mm_setr_ps (fuzzPrevious[0][0], fuzzPrevious[1][0], fuzzPrevious[0][0], fuzzPrevious[1][0]);
        const __m128 hiPrev = _mm_setr_ps (fuzzPrevious[0][1], fuzzPrevious[1][1], fuzzPrevious[0][1], fuzzPrevious[1][1]);
        const __m128 loNow = _mm_movelh_ps (lo, lo), hiNow = _mm_movelh_ps (hi, hi);
        const __m128 loStep = _mm_sub_ps (loNow, loPrev), hiStep = _mm_sub_ps (hiNow, hiPrev);
        // Fractions of the way from the previous bands to the current ones: from 0.2 to 0.6 the
        // sub-samples are 0.3, 0.4, 0.5 and 0.6. The last one is the current sample, up to
        // rounding.
        const __m128 f12 = _mm_setr_ps (0.25f, 0.25f, 0.5f, 0.5f), f34 = _mm_setr_ps (0.75f, 0.75f, 1.0f, 1.0f);
        const __m128 shaped12 = shapeLanes (mode, _mm_add_ps (loPrev, _mm_mul_ps (f12, loStep)), _mm_add_ps (hiPrev, _mm_mul_ps (f12, hiStep)),
                                            drive, bias, scalarShape);
        const __m128 shaped34 = shapeLanes (mode, _mm_add_ps (loPrev, _mm_mul_ps (f34, loStep)), _mm_add_ps (hiPrev, _mm_mul_ps (f34, hiStep)),
                                            drive, bias, scalarShape);

        auto& fl = antiAliasFilters[0];
        auto& fr = antiAliasFilters[1];
        if (fl.factor == 1 && fr.factor == 1)
        {
            // With no rate reduction to filter for, the upper half of shaped34, sub-sample 4, is
            // the output and the other three are dropped.
            t = _mm_movehl_ps (shaped34, shaped34);
        }
        else
        {
            SectionLanes first (fl.section1, fr.section1), second (fl.section2, fr.section2);
            const __m128 in12 = flushToZero4 (shaped12), in34 = flushToZero4 (shaped34);
            // All four sub-samples have to pass through the cascade in time order to keep its
            // states right, though only the last output is kept. The movehl calls bring
            // sub-samples 2 and 4 down to lanes 0 and 1, where the coefficients are.
            second.process (first.process (in12));
            second.process (first.process (_mm_movehl_ps (in12, in12)));
            second.process (first.process (in34));
            t = second.process (first.process (_mm_movehl_ps (in34, in34)));
            first.store (fl.section1, fr.section1);
            second.store (fl.section2, fr.section2);
        }
    }
    else
    {
        t = shapeLanes (mode, lo, hi, drive, bias, scalarShape);
    }

    alignas (16) float bands[2][4];
    _mm_store_ps (bands[0], lo);
    _mm_store_ps (bands[1], hi);
    // The bands are kept after their gains and also when oversampling is off, so the next
    // interpolation starts from the latest sample even if the quality has just changed. The
    // indices swap here: bands is by band then channel, fuzzPrevious by channel then band.
    fuzzPrevious[0] = { bands[0][0], bands[1][0] };
    fuzzPrevious[1] = { bands[0][1], bands[1][1] };

    __m128 dcState = _mm_setr_ps (sL[2], sR[2], 0.0f, 0.0f);
    __m128 toneState = _mm_setr_ps (sL[3], sR[3], 0.0f, 0.0f);
    // Subtracting a slow low-pass of the shaped signal leaves out the offset that bias and the
    // rectifier add.
    const __m128 dcFree = _mm_sub_ps (t, onePoleStep4 (t, dcG, dcState));
    const __m128 y = _mm_mul_ps (onePoleStep4 (dcFree, toneG, toneState), _mm_set1_ps (0.75f));

    alignas (16) float lanes[4][4];
    _mm_store_ps (lanes[0], lowState);
    _mm_store_ps (lanes[1], splitState);
    _mm_store_ps (lanes[2], dcState);
    _mm_store_ps (lanes[3], toneState);
    sL = { lanes[0][0], lanes[1][0], lanes[2][0], lanes[3][0] };
    sR = { lanes[0][1], lanes[1][1], lanes[2][1], lanes[3][1] };
    alignas (16) float out[4];
    _mm_store_ps (out, y);
    left = out[0];
    right = out[1];
}

// While the rows hold, Fuzz's stages run one after another over the block,
// each with its state in registers: the frame's input clean-up and followers
// (the fast follower after each sample is the sag), the band split (one
// register: both one-poles of both channels), the sag's division four samples
// at a time, the shaper, then the anti-alias cascade and the two one-poles
// closing the chain. Each value is the one processFuzz computes, in the same
// order of operations.
int ExtendedFxProcessor::processFuzzBlock (float* left, float* right, int n) noexcept
{
    constexpr int maxBlock = maxRunAhead;
    // The arrays below hold maxBlock samples, so a longer request is cut and the return value
    // tells how many were done. A return of 0 leaves the buffers unprocessed by this function;
    // beginHeldRun comes last in the test, so it is not called when the other conditions already
    // refuse.
    n = std::min (n, maxBlock);
    // Fuzz reads no history, so the frame here records none.
    if (n <= 0 || historyLength > 0 || ! beginHeldRun())
        return 0;

    const int mode = settings.mode;
    if (effective[0] != fuzzDriveDb)
    {
        fuzzDriveDb = effective[0];
        fuzzDriveGain = std::pow (10.0f, fuzzDriveDb / 20.0f);
    }
    const float tone = effective[1];
    const float bias = effective[2] * 0.003f;
    const float lowGain = effective[4] != 0.0f ? std::pow (10.0f, effective[4] / 20.0f) : 1.0f;
    const float highGain = effective[5] != 0.0f ? std::pow (10.0f, effective[5] / 20.0f) : 1.0f;
    const __m128 crossoverG = _mm_set1_ps (memoCoefficient (coefficientMemos[crossoverMemo], effective[6]));
    const __m128 dcG = _mm_set1_ps (memoCoefficient (coefficientMemos[dcMemo], 12.0f));
    const __m128 toneG = _mm_set1_ps (memoCoefficient (coefficientMemos[toneMemo], tone));
    auto& sL = fuzzFilterStates[0];
    auto& sR = fuzzFilterStates[1];

    // The frame, with the bands in the followers' loop (the fast follower
    // after each sample is its sag). Lanes of a band sample: low left, low
    // right, high left, high right.
    alignas (16) float sag[maxBlock];
    alignas (16) float bands[maxBlock][4];
    {
        // Packs the two one-poles of both channels as low left, low right, split left, split
        // right, so one step replaces the two in processFuzz.
        __m128 split = _mm_setr_ps (sL[0], sR[0], sL[1], sR[1]);
        // All bits set in lanes 2 and 3, which makes select take input minus low-pass there and
        // the low-pass itself in lanes 0 and 1.
        const __m128 highLanes = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, -1, -1));
        const __m128 gains = _mm_setr_ps (lowGain, lowGain, highGain, highGain);
        openHeldRunEach (left, right, n,
                         [&] (int k, float l, float r) noexcept
                         {
                             // Has to be copied at this point: the follower has moved on to the
                             // end of the block by the time the drives are worked out.
                             sag[k] = envelopeFast;
                             const __m128 x = _mm_setr_ps (l, r, l, r);
                             const __m128 y = onePoleStep4 (x, crossoverG, split);
                             _mm_store_ps (bands[k], _mm_mul_ps (select (highLanes, _mm_sub_ps (x, y), y), gains));
                         });
        alignas (16) float states[4];
        _mm_store_ps (states, split);
        sL[0] = states[0];
        sR[0] = states[1];
        sL[1] = states[2];
        sR[1] = states[3];
    }

    // The sagging drive of each sample.
    alignas (16) float drives[maxBlock];
    {
        const __m128 gain = _mm_set1_ps (fuzzDriveGain), amount = _mm_set1_ps (effective[3]);
        int k = 0;
        // Multiplies in the scalar formula's order so the rounding matches. The loop below
        // finishes what is left: with n = 10, samples 0 to 7 go in lanes and 8 and 9 singly.
        for (; k + 4 <= n; k += 4)
            _mm_store_ps (drives + k, _mm_div_ps (gain, _mm_add_ps (_mm_mul_ps (_mm_mul_ps (_mm_load_ps (sag + k), amount), _mm_set1_ps (0.025f)),
                                                                   _mm_set1_ps (1.0f))));
        for (; k < n; ++k)
            drives[k] = fuzzDriveGain / (sag[k] * effective[3] * 0.025f + 1.0f);
    }

    // The shaper: with oversampling, each sample's eight sub-samples in two
    // registers (channel pairs of sub-samples 1-2 and 3-4).
    alignas (16) float shaped[maxBlock][8];
    const bool oversampled = settings.highQuality;
    // Multiband stays out because its shaping goes through the scalar fuzzShape. When this is true
    // the per-sample loop below runs zero times.
    const bool wide = oversampled && mode != multiband && extendedFxAvx2Enabled();
    if (wide)
    {
        // Same lane order as a row of bands, so it stands in as the row before the first. The job
        // only points at these local arrays, which outlive the call.
        const float previous[4] = { fuzzPrevious[0][0], fuzzPrevious[1][0], fuzzPrevious[0][1], fuzzPrevious[1][1] };
        fuzzavx2::ShapeJob job;
        job.bands = bands;
        job.previous = previous;
        job.drives = drives;
        job.bias = bias;
        job.mode = mode;
        job.count = n;
        fuzzavx2::shape (job, shaped);
    }
    for (int k = 0; k < (wide ? 0 : n); ++k)
    {
        const float drive = drives[k];
        auto scalarShape = [this, drive, bias] (float l, float h) noexcept { return fuzzShape (l, h, drive, bias); };
        const __m128 band = _mm_load_ps (bands[k]);
        if (oversampled)
        {
            // The first sample interpolates from the bands the last call left, the later ones from
            // the row before. That is why fuzzPrevious is replaced only after this loop.
            const __m128 previous = k == 0 ? _mm_setr_ps (fuzzPrevious[0][0], fuzzPrevious[1][0], fuzzPrevious[0][1], fuzzPrevious[1][1])
                                           : _mm_load_ps (bands[k - 1]);
            const __m128 loPrev = _mm_movelh_ps (previous, previous), hiPrev = _mm_movehl_ps (previous, previous);
            const __m128 loStep = _mm_sub_ps (_mm_movelh_ps (band, band), loPrev), hiStep = _mm_sub_ps (_mm_movehl_ps (band, band), hiPrev);
            const __m128 f12 = _mm_setr_ps (0.25f, 0.25f, 0.5f, 0.5f), f34 = _mm_setr_ps (0.75f, 0.75f, 1.0f, 1.0f);
            _mm_store_ps (shaped[k], shapeLanes (mode, _mm_add_ps (loPrev, _mm_mul_ps (f12, loStep)), _mm_add_ps (hiPrev, _mm_mul_ps (f12, hiStep)),
                                                 drive, bias, scalarShape));
            _mm_store_ps (shaped[k] + 4, shapeLanes (mode, _mm_add_ps (loPrev, _mm_mul_ps (f34, loStep)),
                                                     _mm_add_ps (hiPrev, _mm_mul_ps (f34, hiStep)), drive, bias, scalarShape));
        }
        else
        {
            // Only lanes 0 and 1 mean anything here; the upper two shape high band values and are
            // never stored to the output. The result goes in the second half of the row, where the
            // closing loop looks for it.
            _mm_store_ps (shaped[k] + 4, shapeLanes (mode, band, _mm_movehl_ps (band, band), drive, bias, scalarShape));
        }
    }
    fuzzPrevious[0] = { bands[n - 1][0], bands[n - 1][2] };
    fuzzPrevious[1] = { bands[n - 1][1], bands[n - 1][3] };

    // The anti-alias cascade, the DC blocker and the tone filter.
    auto& fl = antiAliasFilters[0];
    auto& fr = antiAliasFilters[1];
    const bool filtered = oversampled && ! (fl.factor == 1 && fr.factor == 1);
    SectionLanes first (fl.section1, fr.section1), second (fl.section2, fr.section2);
    __m128 dcState = _mm_setr_ps (sL[2], sR[2], 0.0f, 0.0f);
    __m128 toneState = _mm_setr_ps (sL[3], sR[3], 0.0f, 0.0f);
    for (int k = 0; k < n; ++k)
    {
        // Without oversampling the first half of the row was never written, so it is read only
        // when filtered, which implies oversampling.
        const __m128 in34 = _mm_load_ps (shaped[k] + 4);
        __m128 t;
        if (filtered)
        {
            const __m128 in12 = flushToZero4 (_mm_load_ps (shaped[k])), in34f = flushToZero4 (in34);
            second.process (first.process (in12));
            second.process (first.process (_mm_movehl_ps (in12, in12)));
            second.process (first.process (in34f));
            t = second.process (first.process (_mm_movehl_ps (in34f, in34f)));
        }
        else
        {
            t = oversampled ? _mm_movehl_ps (in34, in34) : in34;
        }
        const __m128 dcFree = _mm_sub_ps (t, onePoleStep4 (t, dcG, dcState));
        const __m128 y = _mm_mul_ps (onePoleStep4 (dcFree, toneG, toneState), _mm_set1_ps (0.75f));
        // Writing over the buffers is fine by now, since the input was already taken into bands.
        _mm_store_ss (left + k, y);
        _mm_store_ss (right + k, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    if (filtered)
    {
        first.store (fl.section1, fr.section1);
        second.store (fl.section2, fr.section2);
    }
    alignas (16) float dc[4], toned[4];
    _mm_store_ps (dc, dcState);
    _mm_store_ps (toned, toneState);
    sL[2] = dc[0];
    sR[2] = dc[1];
    sL[3] = toned[0];
    sR[3] = toned[1];
    closeHeldRun (left, right, n);
    return n;
}

void ExtendedFxProcessor::processLoFi (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    const float bits = effective[0], rate = effective[1], wow = effective[2], noise = effective[3];
    const float crackleAmount = effective[4], tone = effective[5], dropout = effective[6];
    // Samples per millisecond, 48 at 48 kHz.
    const float g = (float) (sampleRate * 0.001);

    // Drawn once ahead of the channel loop so both sides get the same click. An amount of 100
    // lowers the threshold from 0.9998 to 0.9993, and the decay leaves about 13% of a click after
    // 100 frames.
    if (mode == vinyl && nextNoise() > 0.9998f - crackleAmount * 0.000005f)
        crackle = nextNoise() * 0.2f;
    crackle *= 0.98f;

    float* io[2] = { &left, &right };
    for (int i = 0; i < 2; ++i)
    {
        const float x = *io[i];
        float held;
        if (mode == bitcrusher || mode == sampleReducer)
        {
            // How many frames each value is held: 48000 / 11025 truncates to 4. The floor of 1
            // keeps the modulo valid when the rate exceeds the sample rate. Both channels test the
            // same counter, so they refresh together.
            const auto n = (std::uint64_t) std::max (1, (int) (sampleRate / rate));
            if (sampleCounter % n == 0)
            {
                if (mode == bitcrusher)
                {
                    // Steps per unit of level: 4 bits give q = 8, so 0.3 becomes round (2.4) / 8 =
                    // 0.25. Fractional bit settings are rounded first.
                    const float q = std::exp2 ((float) ((int) std::round (bits) - 1));
                    lofiHold[(std::size_t) i] = std::round (std::clamp (x, -1.0f, 1.0f) * q) / q;
                }
                else
                {
                    lofiHold[(std::size_t) i] = x;
                }
            }
            held = lofiHold[(std::size_t) i];
        }
        else
        {
            const float wowWave = (float) std::sin (twoPi * lfoPhase + 0.08 * i);
            const float flutter = (float) std::sin (twoPi * carrierPhase);
            // Swings around 4 ms. A wow of 100 gives at most 1.2 x 100 x 0.025 = 3 ms either way,
            // so 1 to 7 ms; above about 133 the delay could turn negative.
            const float delayMs = (wowWave + 0.2f * flutter) * wow * 0.025f + 4.0f;
            held = 0.85f * fxTanh ((mode == vhs ? 1.6f : 1.2f) * readHistory (i, (double) (delayMs * g)));
            // A slow sine at 0.37 Hz cuts the level to 15% near its peaks, in both channels at
            // once. A dropout of 100 lowers the threshold from 0.99 to 0.89, so more of each cycle
            // is cut.
            if (mode == vhs && std::sin (twoPi * 0.37 * (double) sampleCounter / sampleRate) > 0.99 - dropout * 0.001)
                held *= 0.15f;
        }
        const float crackleHere = mode == vinyl ? crackle : 0.0f;
        *io[i] = onePoleStep (noise * 0.0003f * nextNoise() + crackleHere + held, memoCoefficient (coefficientMemos[toneMemo], tone),
                              lofiToneStates[(std::size_t) i]);
    }

    // The phases move only after both channels have read them, and dropping the whole part keeps
    // them in one cycle so they lose no precision over a long run.
    lfoPhase += 0.45 / sampleRate;
    lfoPhase -= std::floor (lfoPhase);
    carrierPhase += 7.1 / sampleRate;
    carrierPhase -= std::floor (carrierPhase);
}
} // namespace kvane

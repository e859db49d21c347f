/*
 * Runs the equaliser, dynamics, compressor and limiter one stereo sample at a time, changing left
 * and right in place. Settings come from effective, whose slots mean something different in each
 * method, and from settings.mode. The three level processors follow the same path: measure a level
 * common to both channels, turn it into a gain, apply that gain to both sides so the stereo image
 * holds, and leave the reduction in gainReductionDb. Filter states, envelopes and the limiter's
 * queue carry over between calls, so samples must arrive in order. The equaliser's refresh and the
 * limiter's window also depend on sampleCounter moving on between samples.
 */
#include "effects/extended/ExtendedFxProcessor.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;

// The order sets the values compared with settings.mode, from gate as 0 to transientShaper as 4.
enum DynamicsMode { gate, expander, multibandCompressor, dynamicEq, transientShaper };

inline float dbToGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }

// Envelope step with a time in ms, the coefficient in double precision.
inline float follow (float e, float v, float attackMs, float releaseMs, double rate) noexcept
{
    // Rising levels use the attack time, falling ones the release. A time of 10 ms at 48000 Hz is
    // 480 samples, so each step covers about 0.2 percent of the remaining distance.
    const double t = v > e ? attackMs : releaseMs;
    return (float) (e + (1.0 - std::exp (-1.0 / (t * rate * 0.001))) * (v - e));
}
} // namespace

void ExtendedFxProcessor::processParamEq (float& left, float& right) noexcept
{
    // Coefficients are renewed on counts 0, 32, 64 and so on, which spares the sines and powers in
    // between. The filter memories are left alone, so the sound runs on through a change.
    if ((sampleCounter & 31u) == 0)
    {
        for (int band = 0; band < 4; ++band)
        {
            // Each band has three slots in a row, frequency, gain and Q, with its switch at 12 +
            // band: band 2 uses 6, 7, 8 and 14.
            const auto row = (std::size_t) (3 * band);
            // A bypassed band still runs, but at 0 dB its feedforward and feedback coefficients
            // are equal, so it passes the signal once its old state has died away.
            const bool bypassed = settings.mode == band + 1 || effective[12 + (std::size_t) band] < 0.5f;
            const float gain = bypassed ? 0.0f : effective[row + 1];
            const double f = std::clamp (effective[row], 10.0f, (float) (0.45 * sampleRate));
            const double q = std::max (0.2f, effective[row + 2]);
            // Dividing by 40 gives the square root of the gain, because the boost and its inverse
            // in the denominator multiply at the centre: 12 dB gives a near 2 and a centre gain
            // near 4.
            const double a = std::pow (10.0, gain / 40.0);
            const double w = twoPi * f / sampleRate;
            const double alpha = std::sin (w) / (2.0 * q);
            const double a0 = 1.0 + alpha / a;
            for (auto& channel : eqSections)
            {
                auto& s = channel[(std::size_t) band];
                s.b0 = (float) ((1.0 + alpha * a) / a0);
                s.b1 = (float) (-2.0 * std::cos (w) / a0);
                s.b2 = (float) ((1.0 - alpha * a) / a0);
                s.a1 = s.b1;
                s.a2 = (float) ((1.0 - alpha / a) / a0);
            }
        }
    }

    for (auto& section : eqSections[0])
        left = processBiquad (section, left);
    for (auto& section : eqSections[1])
        right = processBiquad (section, right);
}

void ExtendedFxProcessor::processDynamics (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    const float threshold = effective[0], ratio = effective[1], attack = effective[2], release = effective[3];
    const float lowSplit = effective[4], highSplit = effective[5];
    float lo[2], mid[2], hi[2];
    const float x[2] = { left, right };
    const float lowG = memoCoefficient (coefficientMemos[lowSplitMemo], lowSplit);
    // Keeps the upper split at least 1.2 times the lower, so the bands cannot cross: 1000 and 800
    // Hz become 1000 and 1200.
    const float highG = memoCoefficient (coefficientMemos[highSplitMemo], std::max (highSplit, 1.2f * lowSplit));
    for (int c = 0; c < 2; ++c)
    {
        auto& s = splitStates[(std::size_t) c];
        lo[c] = onePoleStep (x[c], lowG, s[0]);
        const float up = onePoleStep (x[c], highG, s[1]);
        // Bands are made by subtraction, so lo, mid and hi add up to the input again, apart from
        // rounding, when their gains are 1.
        hi[c] = x[c] - up;
        mid[c] = up - lo[c];
    }

    const int bands = mode == multibandCompressor ? 3 : 1;
    gainReductionDb = 0.0f;
    float g[3] = { 1.0f, 1.0f, 1.0f };
    for (int k = 0; k < bands; ++k)
    {
        float v;
        if (mode == multibandCompressor)
        {
            const float* band = k == 0 ? lo : (k == 1 ? mid : hi);
            v = std::max (std::abs (band[0]), std::abs (band[1]));
        }
        else if (mode == dynamicEq)
            v = std::max (std::abs (mid[0]), std::abs (mid[1]));
        else
            v = std::max (std::abs (left), std::abs (right));

        auto& e = dynamicsEnvelopes[(std::size_t) k];
        e = follow (e, v, attack, release, sampleRate);
        // The floor keeps the logarithm finite in silence, at -160 dB.
        const float over = 20.0f * std::log10 (std::max (e, 1.0e-8f)) - threshold;

        float gain = 0.0f;
        switch (mode)
        {
            // Falls 10 dB for each dB under the threshold, reaching the -90 dB limit at 9 dB
            // under.
            case gate: gain = over < 0.0f ? std::max (10.0f * over, -90.0f) : 0.0f; break;
            // At ratio 3, a level 6 dB under the threshold is lowered by a further 12 dB.
            case expander: gain = over < 0.0f ? std::max ((ratio - 1.0f) * over, -90.0f) : 0.0f; break;
            // Ignores the threshold and the envelope above; ratio acts as an amount. A difference
            // of 0.1 at ratio 5 gives 6 dB, and a negative difference cuts.
            case transientShaper: gain = std::clamp ((envelopeTransient - envelopeFast) * ratio * 12.0f, -18.0f, 18.0f); break;
            // Serves multibandCompressor and dynamicEq: 10 dB over at ratio 4 gives -7.5 dB,
            // leaving 2.5 dB over.
            default: gain = over > 0.0f ? -(1.0f - 1.0f / ratio) * over : 0.0f; break;
        }
        g[k] = dbToGain (gain);
        // Keeps the deepest cut among the bands; a boost leaves it at 0.
        gainReductionDb = std::max (gainReductionDb, -gain);
    }

    const float makeup = dbToGain (effective[6]);
    float out[2];
    for (int c = 0; c < 2; ++c)
    {
        if (mode == dynamicEq)
            out[c] = lo[c] + mid[c] * g[0] + hi[c];
        else if (mode == multibandCompressor)
            out[c] = lo[c] * g[0] + mid[c] * g[1] + hi[c] * g[2];
        else
            out[c] = x[c] * g[0];
    }
    left = out[0] * makeup;
    right = out[1] * makeup;
}

void ExtendedFxProcessor::processCompressor (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    const float threshold = effective[0], ratio = effective[1], attack = effective[2], release = effective[3];
    const float knee = effective[4], makeup = effective[5], detectorHp = effective[6];
    const float hpG = memoCoefficient (coefficientMemos[lowSplitMemo], detectorHp);
    // Input minus its lowpass is a highpass. Only the detector hears it, so bass drives the gain
    // less while the audio itself stays unfiltered.
    const float sl = left - onePoleStep (left, hpG, splitStates[0][0]);
    const float sr = right - onePoleStep (right, hpG, splitStates[1][0]);
    const bool rms = mode == 1 || mode == 3;
    const float v = rms ? (sl * sl + sr * sr) * 0.5f : std::max (std::abs (sl), std::abs (sr));
    // In modes 2 and 3 the release stretches with envelopeFast, from 0.5 to 2.5 times its setting:
    // 0.2 turns 100 ms into 110 ms.
    const float releaseMs = mode >= 2 ? (std::clamp (3.0f * envelopeFast, 0.0f, 2.0f) + 0.5f) * release : release;
    compressorEnvelope = follow (compressorEnvelope, v, attack, releaseMs, sampleRate);

    // The rms modes smooth the mean square, so the root must come after the envelope, before the
    // decibel conversion.
    const float level = rms ? std::sqrt (std::max (compressorEnvelope, 0.0f)) : compressorEnvelope;
    const float over = 20.0f * std::log10 (std::max (level, 1.0e-8f)) - threshold;
    const float r = 1.0f - 1.0f / ratio;
    float gr;
    // The parabola meets both straight parts. With knee 6 and ratio 4 it gives 0 at 3 dB under,
    // 0.5625 at the threshold and 2.25 at 3 dB over, the same as r * over. A zero knee skips the
    // division.
    if (knee > 0.0f && over > -knee * 0.5f && over < knee * 0.5f)
        gr = r * (over + knee * 0.5f) * (over + knee * 0.5f) / (2.0f * knee);
    else
        gr = over > 0.0f ? r * over : 0.0f;

    gainReductionDb = gr;
    const float gain = dbToGain (makeup - gr);
    left *= gain;
    right *= gain;
}

void ExtendedFxProcessor::processLimiter (float& left, float& right) noexcept
{
    const int w = limiterLatency;
    // The gains and the release step move only with their rows: their powers
    // and exponential run when a row moves, not every sample.
    if (effective[0] != limiterGainMemo.threshold || effective[1] != limiterGainMemo.ceilingDb)
    {
        limiterGainMemo.threshold = effective[0];
        limiterGainMemo.ceilingDb = effective[1];
        limiterGainMemo.ceiling = dbToGain (effective[1]);
        // Lifts a signal at the threshold up to the ceiling: threshold -6 and ceiling -1 give 5
        // dB.
        limiterGainMemo.preGain = dbToGain (effective[1] - effective[0]);
    }
    const float ceiling = limiterGainMemo.ceiling;
    const float preGain = limiterGainMemo.preGain;
    const float in[2] = { left, right };

    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        auto& h = limiterHistory[(std::size_t) c];
        h[0] = h[1];
        h[1] = h[2];
        h[2] = h[3];
        h[3] = preGain * in[c];
        peak = std::max (peak, std::abs (h[3]));
    }

    // Mode 1 also estimates peaks between samples, at three points of a cubic between the two
    // middle samples of the last four.
    if (settings.mode == 1)
    {
        for (const auto& h : limiterHistory)
        {
            const float c1 = h[2] - h[0];
            const float c2 = 2.0f * h[0] - 5.0f * h[1] + 4.0f * h[2] - h[3];
            const float c3 = 3.0f * (h[1] - h[2]) + h[3] - h[0];
            for (float t : { 0.25f, 0.5f, 0.75f })
                peak = std::max (peak, std::abs (h[1] + (t * 0.5f) * (c1 + t * (c2 + t * c3))));
        }
    }

    // Monotonic queue of the look-ahead maximum. The counters say how many
    // entries it holds; the positions in the ring follow them, wrapped by a
    // compare rather than a division.
    const auto size = (std::int32_t) limiterPeaks.size();
    // An empty ring has no slot to index, so the input passes unchanged.
    if (size == 0)
        return;
    auto step = [size] (std::int32_t at) noexcept { return at + 1 == size ? 0 : at + 1; };
    auto back = [size] (std::int32_t at) noexcept { return at == 0 ? size - 1 : at - 1; };
    // Drops entries more than w samples old: with w 64, a peak stored at 100 leaves at 165. The
    // window thus spans w + 1 samples, and the ring needs room for as many entries.
    while (limiterHead != limiterTail && limiterTimes[(std::size_t) limiterHeadAt] + (std::uint64_t) w < sampleCounter)
    {
        ++limiterHead;
        limiterHeadAt = step (limiterHeadAt);
    }
    // A new peak outlasts every older one, so those not above it can never be the maximum again.
    // Entries 0.9, 0.5, 0.3 and a new 0.6 become 0.9, 0.6, leaving the largest at the head.
    while (limiterHead != limiterTail && peak >= limiterPeaks[(std::size_t) back (limiterTailAt)])
    {
        --limiterTail;
        limiterTailAt = back (limiterTailAt);
    }
    limiterPeaks[(std::size_t) limiterTailAt] = peak;
    limiterTimes[(std::size_t) limiterTailAt] = sampleCounter;
    ++limiterTail;
    limiterTailAt = step (limiterTailAt);

    const float target = std::min (1.0f, ceiling / std::max (limiterPeaks[(std::size_t) limiterHeadAt], 1.0e-8f));
    if (sampleCounter == 0)
        limiterGain = 1.0f;
    // The gain drops at once, as the look-ahead sees the peak before the delayed audio reaches it,
    // but recovers gradually by the release step.
    if (limiterGain > target)
    {
        limiterGain = target;
    }
    else
    {
        if (effective[2] != limiterReleaseMs || sampleRate != limiterReleaseRate)
        {
            limiterReleaseMs = effective[2];
            limiterReleaseRate = sampleRate;
            limiterReleaseStep = 1.0 - std::exp (-1.0 / ((double) effective[2] * sampleRate * 0.001));
        }
        limiterGain += (float) (limiterReleaseStep * (target - limiterGain));
    }

    // Both channels' reads at the one look-ahead delay, in one pass over the index work.
    alignas (16) float reads[4];
    _mm_store_ps (reads, readHistory2 (0, 1, _mm_set1_pd ((double) w)));
    // The history is read without preGain, so it is applied here to match the level the peaks were
    // measured at. The clamp holds every output sample within the ceiling.
    left = std::clamp (reads[0] * preGain * limiterGain, -ceiling, ceiling);
    right = std::clamp (reads[1] * preGain * limiterGain, -ceiling, ceiling);
    // The logarithm runs only when the gain has moved; otherwise the last reading is reused.
    if (limiterGain != limiterReductionGain)
    {
        limiterReductionGain = limiterGain;
        limiterReductionDb = -20.0f * std::log10 (std::max (limiterGain, 1.0e-8f));
    }
    gainReductionDb = limiterReductionDb;
}
} // namespace kvane

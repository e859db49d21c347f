#include "effects/extended/ExtendedFxProcessor.h"
#include "effects/extended/EnsembleAheadAvx2.h"
#include "dsp/FloatPairs.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr float pi = 3.14159265358979323846f;

inline void midSideWidth (float& l, float& r, float widthPercent) noexcept
{
    const float mid = (l + r) * 0.5f;
    const float side = (l - r) * 0.5f * widthPercent * 0.01f;
    l = mid + side;
    r = mid - side;
}
} // namespace

namespace
{
// The sine's voices are one phase rotated by k / n of a cycle: two sines and
// a table of rotations replace a sine per voice.
struct EnsembleRotations
{
    float c[7][8] {}, s[7][8] {};
    EnsembleRotations() noexcept
    {
        for (int count = 1; count <= 6; ++count)
            for (int k = 0; k < count; ++k)
            {
                c[count][k] = (float) std::cos (6.283185307179586 * k / count);
                s[count][k] = (float) std::sin (6.283185307179586 * k / count);
            }
    }
};
const EnsembleRotations& ensembleRotations() noexcept
{
    static const EnsembleRotations rotations;
    return rotations;
}

struct EnsembleShape
{
    int voices;
    bool dimension;
    float depthShare;
};

EnsembleShape ensembleShape (int mode, float voicesRow) noexcept
{
    const int n = mode == 0 ? std::clamp ((int) std::round (voicesRow), 2, 6) : (mode == 1 ? 3 : 4);
    const bool dimension = mode >= 2;
    return { n, dimension, dimension ? 0.25f * (float) (mode - 1) : 1.0f };
}
} // namespace

// While the rows hold, the voices of the next samples are read together, four
// samples to a register: every voice reads at least 0.5 ms back, so the
// samples they read are all in the history already (the feedback of those
// samples is written one sample at a time, as before, and lies later than any
// of their reads). Returns false where the kind's delays are too short for it
// (rates below about 14 kHz).
bool ExtendedFxProcessor::computeEnsembleAhead() noexcept
{
    const bool wide = extendedFxAvx2Enabled(); // worked out when the program loads
    const float g = (float) (sampleRate * 0.001);
    // A read k samples ahead at delay d touches samples up to k - d + 2 after now,
    // all before now while k <= d - 3, and d >= 0.5 G.
    int count = std::min (maxEnsembleAhead, ((int) (0.5f * g) - 3) & ~3);
    if (wide && count >= 8)
        count &= ~7;
    if (count < 4 || historyLength == 0)
        return false;

    // The LFO phase of each coming sample, advanced as the kind advances it.
    double phases[maxEnsembleAhead];
    double phase = lfoPhase;
    const double phaseStep = effective[0] / sampleRate;
    for (int k = 0; k < count; ++k)
    {
        phases[k] = phase;
        phase = advancePhase (phase, phaseStep);
    }
    alignas (32) float modulationValues[2][6][maxRunAhead];
    ensembleModulation (phases, count, modulationValues);
    float* const sums[2] = { ensembleAhead[0].data(), ensembleAhead[1].data() };
    ensembleSums (modulationValues, count, sums);
    ensembleAheadStart = sampleCounter;
    ensembleAheadCount = count;
    return true;
}

void ExtendedFxProcessor::ensembleModulation (const double* phases, int count, float (*values)[6][maxRunAhead]) const noexcept
{
    const int shape = (int) effective[6];
    const int n = ensembleShape (settings.mode, effective[5]).voices;
    const auto& rotations = ensembleRotations();
    for (int i = 0; i < 2; ++i)
    {
        if (shape == 0)
        {
            // The library's sine and cosine: a delay swept by the LFO turns
            // any other rounding of them into an audible-level difference.
            alignas (16) float sines[maxRunAhead], cosines[maxRunAhead], angles[maxRunAhead];
            // 2 pi (p - floor (p)) of p = phase + i / 4, two samples to a
            // register: floor by truncation, less one where that lies above p.
            for (int j = 0; j < count; j += 2)
            {
                const __m128d p = _mm_add_pd (_mm_loadu_pd (phases + j), _mm_set1_pd (0.25 * i));
                const __m128d t = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (p));
                const __m128d whole = _mm_sub_pd (t, _mm_and_pd (_mm_cmpgt_pd (t, p), _mm_set1_pd (1.0)));
                _mm_storel_pi (reinterpret_cast<__m64*> (angles + j), _mm_mul_ps (_mm_set1_ps (2.0f * pi), _mm_cvtpd_ps (_mm_sub_pd (p, whole))));
            }
            for (int j = 0; j < count; ++j)
            {
                sines[j] = std::sin (angles[j]);
                cosines[j] = std::cos (angles[j]);
            }
            for (int k = 0; k < n; ++k)
            {
                const __m128 c = _mm_set1_ps (rotations.c[n][k]), s = _mm_set1_ps (rotations.s[n][k]);
                for (int j = 0; j < count; j += 4)
                    _mm_store_ps (&values[i][k][j], _mm_add_ps (_mm_mul_ps (_mm_load_ps (sines + j), c), _mm_mul_ps (_mm_load_ps (cosines + j), s)));
            }
        }
        else
        {
            for (int k = 0; k < n; ++k)
                for (int j = 0; j < count; ++j)
                    values[i][k][j] = lfoValue ((double) k / n + phases[j] + 0.25 * i, shape);
        }
    }
}

void ExtendedFxProcessor::ensembleSums (const float (*values)[6][maxRunAhead], int count, float* const* sums) const noexcept
{
    using namespace extendedlanes;
    const float depth = effective[1], delay = effective[2];
    const auto [n, dimension, depthShare] = ensembleShape (settings.mode, effective[5]);
    const float g = (float) (sampleRate * 0.001);
    const float inverseCount = 1.0f / (float) n;

    if (extendedFxAvx2Enabled() && count % 8 == 0)
    {
        ensembleavx2::Job job;
        job.history[0] = historyData[0];
        job.history[1] = historyData[1];
        job.length = (int) historyLength;
        job.write = historyWrite;
        job.filled = historyFilled;
        job.readLimit = (double) (historyReadLimit - 2);
        job.highQuality = settings.highQuality;
        job.count = count;
        job.voices = n;
        job.dimension = dimension;
        job.depthShare = depthShare;
        job.depth = depth;
        job.delay = delay;
        job.samplesPerMs = g;
        job.inverseCount = inverseCount;
        job.modulation = values;
        ensembleavx2::voiceSums (job, sums);
        return;
    }

    const auto length = (std::int32_t) historyLength;
    const __m128 shareDepth = _mm_set1_ps (depthShare), depthV = _mm_set1_ps (depth), delayV = _mm_set1_ps (delay);
    for (int first = 0; first < count; first += 4)
    {
        __m128d write01, write23, filled01, filled23;
        historyAhead (first, write01, write23, filled01, filled23);

        for (int i = 0; i < 2; ++i)
        {
            __m128 acc = _mm_setzero_ps();
            for (int k = 0; k < n; ++k)
            {
                const __m128 m = _mm_load_ps (&values[i][k][first]);
                const __m128 ms = _mm_max_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (m, shareDepth), depthV), delayV), _mm_set1_ps (0.5f));
                const __m128 samples = _mm_mul_ps (ms, _mm_set1_ps (g));
                const int source = dimension && (k & 1) != 0 ? 1 - i : i;
                const auto where = historyLanesAt<4> (_mm_cvtps_pd (samples), _mm_cvtps_pd (_mm_movehl_ps (samples, samples)), write01,
                                                      write23, filled01, filled23);
                const float* h = historyData[(std::size_t) source];
                // A slowly swept delay reads four neighbouring positions on four
                // neighbouring samples: then each neighbour's column is one load.
                const int at = where.at[0];
                const __m128i expected = _mm_add_epi32 (_mm_set1_epi32 (at), _mm_setr_epi32 (0, 1, 2, 3));
                const bool consecutive = _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_load_si128 (reinterpret_cast<const __m128i*> (where.at)), expected)) == 0xFFFF
                                         && at >= 1 && at + 6 <= length;
                const __m128 reads = consecutive
                                         ? interpolateColumns (where, _mm_loadu_ps (h + at - 1), _mm_loadu_ps (h + at), _mm_loadu_ps (h + at + 1),
                                                               _mm_loadu_ps (h + at + 2))
                                         : interpolateLanes (where, historyRow (h, where.at[0]), historyRow (h, where.at[1]),
                                                             historyRow (h, where.at[2]), historyRow (h, where.at[3]));
                acc = _mm_add_ps (acc, _mm_mul_ps (reads, _mm_set1_ps (inverseCount)));
            }
            _mm_store_ps (sums[i] + first, acc);
        }
    }
}

// A run of samples while the rows hold: the voices' LFO values of the whole
// run first, which tell how far back the shortest read lies, then every
// voice's reads of the run at once (each at least k + 3 samples back on its
// sample k, so in the history before the run), then the feedback written and
// the width applied over the run. Bit for bit the samples process gives.
int ExtendedFxProcessor::processEnsembleBlock (float* left, float* right, int n) noexcept
{
    const int step = extendedFxAvx2Enabled() ? 8 : 4;
    int count = n - n % step;
    if (count < step || historyLength == 0 || ! beginHeldRun())
        return 0;

    alignas (16) double phases[maxRunAhead];
    double phase = lfoPhase;
    const double phaseStep = effective[0] / sampleRate;
    for (int k = 0; k < count; ++k)
    {
        phases[k] = phase;
        phase = advancePhase (phase, phaseStep);
    }
    alignas (32) float values[2][6][maxRunAhead];
    ensembleModulation (phases, count, values);

    // The shortest delay: the delay grows with the LFO value, rounding included.
    const int voices = ensembleShape (settings.mode, effective[5]).voices;
    const float depth = effective[1], delay = effective[2];
    const float depthShare = ensembleShape (settings.mode, effective[5]).depthShare;
    __m128 lowest = _mm_set1_ps (2.0f);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < voices; ++k)
            for (int j = 0; j < count; j += 4)
                lowest = _mm_min_ps (lowest, _mm_load_ps (&values[i][k][j]));
    lowest = _mm_min_ps (lowest, _mm_movehl_ps (lowest, lowest));
    lowest = _mm_min_ss (lowest, _mm_shuffle_ps (lowest, lowest, 1));
    const float g = (float) (sampleRate * 0.001);
    const float shortest = std::max (_mm_cvtss_f32 (lowest) * depthShare * depth + delay, 0.5f) * g;
    count = std::min (count, (int) shortest - 2);
    count -= count % step;
    if (count < step)
        return 0;

    openHeldRun (left, right, count);
    alignas (16) float sums[2][maxRunAhead];
    float* const out[2] = { sums[0], sums[1] };
    ensembleSums (values, count, out);

    recordWithFeedback (0, count, left, right, sums[0], sums[1], effective[3] * 0.01f);
    const __m128 half = _mm_set1_ps (0.5f), width = _mm_set1_ps (effective[4]), percent = _mm_set1_ps (0.01f);
    for (int k = 0; k < count; k += 4)
    {
        const __m128 l = _mm_load_ps (sums[0] + k), r = _mm_load_ps (sums[1] + k);
        const __m128 mid = _mm_mul_ps (_mm_add_ps (l, r), half);
        const __m128 side = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_sub_ps (l, r), half), width), percent);
        _mm_storeu_ps (left + k, _mm_add_ps (mid, side));
        _mm_storeu_ps (right + k, _mm_sub_ps (mid, side));
    }
    lfoPhase = advancePhase (phases[count - 1], phaseStep);
    closeHeldRun (left, right, count);
    ensembleAheadCount = 0;
    return count;
}

void ExtendedFxProcessor::processEnsemble (float& left, float& right) noexcept
{
    const float rate = effective[0], feedback = effective[3];
    const float width = effective[4];

    float acc[2] = { 0.0f, 0.0f };
    if (! rowsHeld)
        ensembleAheadCount = 0;
    const bool ahead = rowsHeld
                       && ((ensembleAheadCount > 0 && sampleCounter - ensembleAheadStart < (std::uint64_t) ensembleAheadCount)
                           || computeEnsembleAhead());
    if (ahead)
    {
        const auto k = (std::size_t) (sampleCounter - ensembleAheadStart);
        acc[0] = ensembleAhead[0][k];
        acc[1] = ensembleAhead[1][k];
    }
    else
    {
        const int mode = settings.mode;
        const float depth = effective[1], delay = effective[2];
        const int shape = (int) effective[6];
        const float g = (float) (sampleRate * 0.001);
        const auto [n, dimension, depthShare] = ensembleShape (mode, effective[5]);
        const auto& rotations = ensembleRotations();

        // Both channels' sine phases in one pass: lanes (left sin, right sin) and (left cos, right cos).
        float baseSin[2] = { 0.0f, 0.0f }, baseCos[2] = { 1.0f, 1.0f };
        if (shape == 0)
        {
            for (int i = 0; i < 2; ++i)
            {
                const double p = lfoPhase + 0.25 * i;
                const float angle = 2.0f * pi * (float) (p - std::floor (p));
                baseSin[i] = std::sin (angle);
                baseCos[i] = std::cos (angle);
            }
        }

        // Each channel's voices sit in lanes (voices 4 and 5 in a second group) and
        // go through the history four at a time; the sum keeps the voice order.
        const float inverseCount = 1.0f / (float) n;
        const __m128 shareDepth = _mm_set1_ps (depthShare), depthV = _mm_set1_ps (depth), delayV = _mm_set1_ps (delay);
        for (int i = 0; i < 2; ++i)
        {
            for (int first = 0; first < n; first += 4)
            {
                __m128 m;
                if (shape == 0)
                    m = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (baseSin[i]), _mm_loadu_ps (&rotations.c[n][first])),
                                    _mm_mul_ps (_mm_set1_ps (baseCos[i]), _mm_loadu_ps (&rotations.s[n][first])));
                else
                {
                    float v[4] = {};
                    for (int k = first; k < std::min (n, first + 4); ++k)
                        v[k - first] = lfoValue ((double) k / n + lfoPhase + 0.25 * i, shape);
                    m = _mm_setr_ps (v[0], v[1], v[2], v[3]);
                }
                const __m128 ms = _mm_max_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (m, shareDepth), depthV), delayV), _mm_set1_ps (0.5f));
                const __m128 samples = _mm_mul_ps (ms, _mm_set1_ps (g));
                auto source = [&] (int k) { return dimension && (k & 1) != 0 ? 1 - i : i; };
                const __m128 reads = readHistory4 (source (first), source (first + 1), source (first + 2), source (first + 3),
                                                   _mm_cvtps_pd (samples), _mm_cvtps_pd (_mm_movehl_ps (samples, samples)));
                alignas (16) float lanes[4];
                _mm_store_ps (lanes, reads);
                for (int k = first; k < std::min (n, first + 4); ++k)
                    acc[i] += lanes[k - first] * inverseCount;
            }
        }
    }
    addFeedback (0, acc[0], feedback * 0.01f);
    addFeedback (1, acc[1], feedback * 0.01f);
    midSideWidth (acc[0], acc[1], width);
    left = acc[0];
    right = acc[1];

    lfoPhase += rate / sampleRate;
    lfoPhase -= std::floor (lfoPhase);
}

// The sweep's all-pass coefficients of LFO phases, `count` (a multiple of 8)
// lanes at a time: samples' left and right in turn. The float steps are the
// plain form's (m, its scaled exponent, the clamped centre, the angle, the
// coefficient); the sine, the power of two and the tangent are worked out on
// pairs of doubles and rounded to float, which gives the library's float
// value but for about one value in a hundred, where it is one step away (the
// output moves by far less than 1e-6). Each step runs over all lanes before
// the next, so the long polynomial chains of different lanes overlap.
void ExtendedFxProcessor::sweepCoefficients (const double* phases, int count, int shape, float depth, float centre, float* out) const noexcept
{
    using namespace extendedlanes;
    // Four pairs of doubles per pass: independent chains side by side.
    auto passes = [count] (float* v, auto&& step) noexcept
    {
        for (int i = 0; i < count; i += 8)
        {
            __m128d d[4];
            for (int j = 0; j < 4; ++j)
                d[j] = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (v + i + 2 * j))));
            for (int j = 0; j < 4; ++j)
                d[j] = step (d[j]);
            for (int j = 0; j < 4; ++j)
                _mm_storel_pi (reinterpret_cast<__m64*> (v + i + 2 * j), _mm_cvtpd_ps (d[j]));
        }
    };

    if (shape == 0)
    {
        for (int i = 0; i < count; i += 2)
        {
            // phase - floor (phase), floor by truncation and a correction below zero.
            const __m128d p = _mm_loadu_pd (phases + i);
            const __m128d t = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (p));
            const __m128d whole = _mm_sub_pd (t, _mm_and_pd (_mm_cmpgt_pd (t, p), _mm_set1_pd (1.0)));
            const __m128 angle = _mm_mul_ps (_mm_set1_ps (2.0f * pi), _mm_cvtpd_ps (_mm_sub_pd (p, whole)));
            _mm_storel_pi (reinterpret_cast<__m64*> (out + i), angle);
        }
        passes (out, [] (__m128d x) noexcept { return sinFullTurn2 (x); });
    }
    else
    {
        for (int i = 0; i < count; ++i)
            out[i] = lfoValue (phases[i], shape);
    }
    for (int i = 0; i < count; i += 4)
        _mm_storeu_ps (out + i, _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (out + i), _mm_set1_ps (depth)), _mm_set1_ps (0.025f)));
    passes (out, [] (__m128d x) noexcept { return exp2Pair (x); });
    const __m128 top = _mm_set1_ps ((float) (0.4 * sampleRate)), rate = _mm_set1_ps ((float) sampleRate);
    for (int i = 0; i < count; i += 4)
    {
        const __m128 fc = _mm_min_ps (_mm_max_ps (_mm_mul_ps (_mm_loadu_ps (out + i), _mm_set1_ps (centre)), _mm_set1_ps (20.0f)), top);
        _mm_storeu_ps (out + i, _mm_div_ps (_mm_mul_ps (_mm_set1_ps (pi), fc), rate));
    }
    passes (out, [] (__m128d x) noexcept { return tanQuarterTurn2 (x); });
    for (int i = 0; i < count; i += 4)
    {
        const __m128 gg = _mm_loadu_ps (out + i);
        _mm_storeu_ps (out + i, _mm_div_ps (_mm_sub_ps (gg, _mm_set1_ps (1.0f)), _mm_add_ps (gg, _mm_set1_ps (1.0f))));
    }
}

// While the rows hold, the LFO's path is known: the coefficients of the
// coming samples are worked out together, away from the all-pass chain's
// recursion, and handed out one sample at a time.
bool ExtendedFxProcessor::computeSweepAhead() noexcept
{
    const float rate = effective[0], depth = effective[1], centre = effective[2];
    const float stereo = effective[4];
    const int shape = (int) effective[5];
    double phase = lfoPhase;
    alignas (16) double phases[2 * maxSweepAhead];
    for (int k = 0; k < maxSweepAhead; ++k)
    {
        phases[2 * k] = phase;
        phases[2 * k + 1] = phase + 1 * stereo / 360.0;
        phase += rate / sampleRate;
        phase -= std::floor (phase);
    }
    sweepCoefficients (phases, 2 * maxSweepAhead, shape, depth, centre, sweepAhead.data());
    sweepAheadStart = sampleCounter;
    sweepAheadCount = maxSweepAhead;
    return true;
}

// Both channels run side by side in lanes 0 and 1, through the all-pass
// chain and its feedback.
void ExtendedFxProcessor::processSweep (float& left, float& right) noexcept
{
    using namespace extendedlanes;
    static constexpr int stageCounts[] = { 2, 4, 8, 12, 16 };
    const int stages = stageCounts[std::clamp (settings.mode, 0, 4)];
    const float rate = effective[0], feedback = effective[3];
    if (effective[6] != sweepOutputDb) // the power runs only when OUTPUT moves
    {
        sweepOutputDb = effective[6];
        sweepOutputGain = sweepOutputDb != 0.0f ? std::pow (10.0f, sweepOutputDb / 20.0f) : 1.0f;
    }

    if (! rowsHeld)
        sweepAheadCount = 0;
    __m128 a;
    if (rowsHeld && ((sweepAheadCount > 0 && sampleCounter - sweepAheadStart < (std::uint64_t) sweepAheadCount) || computeSweepAhead()))
        a = kvane::dsp::loadFloatPair (sweepAhead.data() + 2 * (sampleCounter - sweepAheadStart));
    else
    {
        // The same lane steps as the samples worked out ahead (lanes 2-7 repeat the pair).
        const double phase1 = lfoPhase + 1 * effective[4] / 360.0;
        alignas (16) const double phases[8] = { lfoPhase, phase1, lfoPhase, phase1, lfoPhase, phase1, lfoPhase, phase1 };
        alignas (16) float coefficients[8];
        sweepCoefficients (phases, 8, (int) effective[5], effective[1], effective[2], coefficients);
        a = _mm_load_ps (coefficients);
    }

    const __m128 input = _mm_setr_ps (left, right, 0.0f, 0.0f);
    const __m128 back = kvane::dsp::loadFloatPair (sweepFeedback.data());
    __m128 x = _mm_add_ps (input, _mm_mul_ps (_mm_mul_ps (back, _mm_set1_ps (feedback)), _mm_set1_ps (0.01f)));
    float* z = sweepStages.data();
    for (int j = 0; j < stages; ++j)
    {
        const __m128 state = kvane::dsp::loadFloatPair (z + 2 * j);
        const __m128 y = _mm_add_ps (_mm_mul_ps (a, x), state);
        kvane::dsp::storeFloatPair (z + 2 * j, sanitize4 (_mm_sub_ps (x, _mm_mul_ps (a, y))));
        x = y;
    }
    kvane::dsp::storeFloatPair (sweepFeedback.data(), sanitize4 (x));
    alignas (16) float out[4];
    _mm_store_ps (out, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (sweepOutputGain), _mm_add_ps (input, x)), _mm_set1_ps (0.5f)));
    left = out[0];
    right = out[1];

    lfoPhase += rate / sampleRate;
    lfoPhase -= std::floor (lfoPhase);
}

// While the rows hold, the reads of the coming samples in the modes with one
// read per channel (all but "Through Zero") are worked out together, as far
// ahead as the shortest of their delays allows (they may only read samples
// already recorded, feedback included), with the per-sample path's LFO values
// (the library's sine: the delay is swept) and delays.
bool ExtendedFxProcessor::computeCombAhead() noexcept
{
    const float rate = effective[0], depth = effective[1], delay = effective[2];
    const float stereo = effective[4];
    const int shape = (int) effective[6];
    const float g = (float) (sampleRate * 0.001);

    // A read n samples ahead at delay d touches samples up to n - d + 2 after
    // now: the samples go as far as the shortest delay among them allows.
    // Below four of them (delays under about 6 samples) the kind goes sample
    // by sample, and does not try again for a while.
    if (sampleCounter < combAheadRetry || historyLength == 0)
        return false;
    alignas (16) double delays[2][maxCombAhead];
    double phase = lfoPhase, shortest = 1.0e9;
    int n = 0;
    for (; n < maxCombAhead; ++n)
    {
        double d[2];
        for (int i = 0; i < 2; ++i)
        {
            const float a = lfoValue (phase + i * stereo / 360.0, shape);
            const float ms = std::max (0.1f, a * depth + delay);
            d[i] = (double) (g * ms);
        }
        if (! (std::min (shortest, std::min (d[0], d[1])) >= (double) n + 3.0))
            break;
        shortest = std::min (shortest, std::min (d[0], d[1]));
        delays[0][n] = d[0];
        delays[1][n] = d[1];
        phase += rate / sampleRate;
        phase -= std::floor (phase);
    }
    const int count = n & ~3;
    if (count < 4)
    {
        combAheadRetry = sampleCounter + maxCombAhead;
        return false;
    }
    readHistoryAhead (0, delays[0], count, combAhead[0].data());
    readHistoryAhead (1, delays[1], count, combAhead[1].data());
    combAheadStart = sampleCounter;
    combAheadCount = count;
    return true;
}

// Both channels' reads of the history go through it together (with the
// references of "Through Zero", four reads in one): no read lies on the
// sample the feedback writes, so reading before either channel's feedback
// gives what reading in turn gives.
void ExtendedFxProcessor::processComb (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    const float rate = effective[0], feedback = effective[3];
    const float width = effective[5];
    float reference[2] = { left, right };

    alignas (16) float reads[4];
    if (! rowsHeld)
        combAheadCount = 0;
    const bool ahead = rowsHeld && mode != 1
                       && ((combAheadCount > 0 && sampleCounter - combAheadStart < (std::uint64_t) combAheadCount) || computeCombAhead());
    if (ahead)
    {
        const auto at = (std::size_t) (sampleCounter - combAheadStart);
        reads[0] = combAhead[0][at];
        reads[1] = combAhead[1][at];
    }
    else
    {
        const float depth = effective[1], delay = effective[2];
        const float stereo = effective[4];
        const int shape = (int) effective[6];
        const float g = (float) (sampleRate * 0.001);
        float ms[2];
        for (int i = 0; i < 2; ++i)
        {
            const float a = lfoValue (lfoPhase + i * stereo / 360.0, shape);
            ms[i] = mode == 1 ? a * depth + 10.0f : std::max (0.1f, a * depth + delay);
        }

        const __m128d echoes = _mm_setr_pd ((double) (g * ms[0]), (double) (g * ms[1]));
        if (mode == 1)
        {
            const double at = (double) (10.0f * g);
            _mm_store_ps (reads, readHistory4 (0, 1, 0, 1, echoes, _mm_set1_pd (at)));
            reference[0] = reads[2];
            reference[1] = reads[3];
        }
        else
        {
            _mm_store_ps (reads, readHistory2 (0, 1, echoes));
        }
    }

    float v[2];
    for (int i = 0; i < 2; ++i)
    {
        const float e = reads[i];
        addFeedback (i, e, feedback * 0.01f);
        v[i] = ((mode == 2 ? -e : e) + reference[i]) * 0.5f;
    }
    midSideWidth (v[0], v[1], width);
    left = v[0];
    right = v[1];

    lfoPhase += rate / sampleRate;
    lfoPhase -= std::floor (lfoPhase);
}
// Pairs of samples in one register: lanes (left, right) of sample k and of
// sample k + 1, each with the history's position and fill on its sample.
void ExtendedFxProcessor::combReads (const double* delays0, const double* delays1, int from, int count, float* out0, float* out1) const noexcept
{
    const auto length = (std::int32_t) historyLength;
    for (int j = 0; j < count; j += 2)
    {
        const int second = j + 1 < count ? j + 1 : j;
        auto where = [&] (int k, double& write, double& filled) noexcept
        {
            const int w = historyWrite + from + k;
            write = (double) (w >= length ? w - length : w);
            filled = (double) std::min (historyFilled + from + k, length - 1);
        };
        double w0, f0, w1, f1;
        where (j, w0, f0);
        where (second, w1, f1);
        const auto lanes = historyLanesAt<4> (_mm_setr_pd (delays0[j], delays1[j]), _mm_setr_pd (delays0[second], delays1[second]), _mm_set1_pd (w0),
                                              _mm_set1_pd (w1), _mm_set1_pd (f0), _mm_set1_pd (f1));
        alignas (16) float reads[4];
        _mm_store_ps (reads, interpolateLanes (lanes, historyRow (historyData[0], lanes.at[0]), historyRow (historyData[1], lanes.at[1]),
                                               historyRow (historyData[0], lanes.at[2]), historyRow (historyData[1], lanes.at[3])));
        out0[j] = reads[0];
        out1[j] = reads[1];
        out0[second] = reads[2];
        out1[second] = reads[3];
    }
}

// A run of samples while the rows hold: the LFO's delays of the run first,
// then the reads in groups, each group as long as its reads lie in the
// history written before it (so a short delay makes short groups), its
// feedback written after it; the outputs over the run at the end. Bit for
// bit the samples process gives.
int ExtendedFxProcessor::processCombBlock (float* left, float* right, int n) noexcept
{
    const int mode = settings.mode;
    if (n < 4 || historyLength == 0 || ! beginHeldRun())
        return 0;

    const float rate = effective[0], depth = effective[1], delay = effective[2], feedback = effective[3];
    const float stereo = effective[4], width = effective[5];
    const int shape = (int) effective[6];
    const float g = (float) (sampleRate * 0.001);
    alignas (16) double delays[2][maxRunAhead];
    double phaseAfter[maxRunAhead];
    double phase = lfoPhase;
    const double step = rate / sampleRate;
    for (int k = 0; k < n; ++k)
    {
        for (int i = 0; i < 2; ++i)
        {
            const float a = lfoValue (phase + i * stereo / 360.0, shape);
            const float ms = mode == 1 ? a * depth + 10.0f : std::max (0.1f, a * depth + delay);
            delays[i][k] = (double) (g * ms);
        }
        phase = advancePhase (phase, step);
        phaseAfter[k] = phase;
    }

    // The groups: from each group's first sample, sample t of it reads at least t + 3 back.
    const double reference = (double) (10.0f * g);
    int groupEnds[maxRunAhead];
    int groups = 0, end = 0;
    while (end < n)
    {
        double shortest = mode == 1 ? reference : 1.0e9;
        int t = 0;
        for (; end + t < n; ++t)
        {
            const double d = std::min (shortest, std::min (delays[0][end + t], delays[1][end + t]));
            if (! (d >= (double) t + 3.0))
                break;
            shortest = d;
        }
        if (t == 0)
            break; // a read on the sample just recorded: process takes it
        end += t;
        groupEnds[groups++] = end;
    }
    n = end;
    if (n < 4)
        return 0;

    openHeldRun (left, right, n);
    alignas (16) double references[maxRunAhead];
    std::fill (references, references + n, reference);
    alignas (16) float reads[2][maxRunAhead], referenceReads[2][maxRunAhead];
    auto readGroup = [&] (const double* d0, const double* d1, int from, int count, float* out0, float* out1) noexcept
    {
        const int whole = count & ~3;
        if (whole > 0)
        {
            readHistoryAhead (0, d0 + from, whole, out0 + from, from);
            readHistoryAhead (1, d1 + from, whole, out1 + from, from);
        }
        if (whole < count)
            combReads (d0 + from + whole, d1 + from + whole, from + whole, count - whole, out0 + from + whole, out1 + from + whole);
    };
    const float amount = feedback * 0.01f;
    for (int group = 0, from = 0; group < groups; from = groupEnds[group++])
    {
        const int count = groupEnds[group] - from;
        readGroup (delays[0], delays[1], from, count, reads[0], reads[1]);
        if (mode == 1)
            readGroup (references, references, from, count, referenceReads[0], referenceReads[1]);
        recordWithFeedback (from, count, left + from, right + from, reads[0] + from, reads[1] + from, amount);
    }

    const float* ref0 = mode == 1 ? referenceReads[0] : left;
    const float* ref1 = mode == 1 ? referenceReads[1] : right;
    const __m128 sign = _mm_set1_ps (mode == 2 ? -0.0f : 0.0f);
    const __m128 half = _mm_set1_ps (0.5f), widthV = _mm_set1_ps (width), percent = _mm_set1_ps (0.01f);
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const __m128 l = _mm_mul_ps (_mm_add_ps (_mm_xor_ps (_mm_load_ps (reads[0] + k), sign), _mm_loadu_ps (ref0 + k)), half);
        const __m128 r = _mm_mul_ps (_mm_add_ps (_mm_xor_ps (_mm_load_ps (reads[1] + k), sign), _mm_loadu_ps (ref1 + k)), half);
        const __m128 mid = _mm_mul_ps (_mm_add_ps (l, r), half);
        const __m128 side = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_sub_ps (l, r), half), widthV), percent);
        _mm_storeu_ps (left + k, _mm_add_ps (mid, side));
        _mm_storeu_ps (right + k, _mm_sub_ps (mid, side));
    }
    for (; k < n; ++k)
    {
        float v[2];
        for (int i = 0; i < 2; ++i)
        {
            const float e = reads[i][k];
            v[i] = ((mode == 2 ? -e : e) + (i == 0 ? ref0 : ref1)[k]) * 0.5f;
        }
        midSideWidth (v[0], v[1], width);
        left[k] = v[0];
        right[k] = v[1];
    }
    lfoPhase = phaseAfter[n - 1];
    closeHeldRun (left, right, n);
    combAheadCount = 0;
    return n;
}
} // namespace kvane

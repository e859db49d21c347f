#include "effects/extended/ExtendedFxProcessor.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;
constexpr float pi = 3.14159265358979323846f;

enum EchoMode { tape, bbd, reverseEcho, multiTap, modulatedEcho, duckedEcho, band, filterPong };
enum BufferMode { granularDelay, stutter, retrigger, reverseLoop, timeStretch, bufferFreeze };

inline float sinSquared (float x) noexcept
{
    const float s = std::sin (x);
    return s * s;
}

// One sample's delays (in samples) in the swept modes ("Tape", "BBD",
// "Modulated") from the two phases: wow and flutter for "Tape", the
// channels' quadrature sweep otherwise.
inline void sweptEchoDelays (int mode, const float (&k)[2], float c, float g, double lfo, double carrier, double& left,
                             double& right) noexcept
{
    const float depth = mode == modulatedEcho ? 12.0f : 2.0f;
    alignas (16) double sines[2];
    _mm_store_pd (sines, extendedlanes::sinCycles2 (mode == tape ? _mm_setr_pd (lfo, carrier) : _mm_setr_pd (lfo, lfo + 0.25)));
    float swing[2];
    if (mode == tape)
        swing[0] = swing[1] = 0.7f * (float) sines[0] + 0.3f * (float) sines[1];
    else
        swing[0] = (float) sines[0], swing[1] = (float) sines[1];
    left = (double) std::max (1.0f, k[0] + depth * c * swing[0] * g);
    right = (double) std::max (1.0f, k[1] + depth * c * swing[1] * g);
}
} // namespace

// While the rows hold, the repeats of the coming samples in the one-read modes
// (all but "Reverse" and "Multi-Tap") are read together, as far ahead as the
// shortest of their delays allows (they may only read samples already
// recorded, feedback included), with the per-sample path's delays and results.
bool ExtendedFxProcessor::computeEchoAhead() noexcept
{
    using namespace extendedlanes;
    const int mode = settings.mode;
    const float time = effective[0], c = effective[3] * 0.01f, spread = effective[4];
    const float g = (float) (sampleRate * 0.001);
    float k[2];
    for (int j = 0; j < 2; ++j)
        k[j] = g * time * (1.0f + (j == 0 ? -1.0f : 1.0f) * spread * 0.005f);

    alignas (16) double delays[2][maxEchoAhead];
    if (mode == tape || mode == bbd || mode == modulatedEcho)
    {
        // The phases of the coming samples, advanced as processEcho advances them.
        double lfo = lfoPhase, carrier = carrierPhase;
        const double lfoStep = (mode == modulatedEcho ? 0.6 : 0.35) / sampleRate, carrierStep = 6.3 / sampleRate;
        for (int n = 0; n < maxEchoAhead; ++n)
        {
            sweptEchoDelays (mode, k, c, g, lfo, carrier, delays[0][n], delays[1][n]);
            lfo += lfoStep;
            lfo -= std::floor (lfo);
            carrier += carrierStep;
            carrier -= std::floor (carrier);
        }
    }
    else
    {
        std::fill (delays[0], delays[0] + maxEchoAhead, (double) std::max (1.0f, k[0]));
        std::fill (delays[1], delays[1] + maxEchoAhead, (double) std::max (1.0f, k[1]));
    }

    // A read n samples ahead at delay d touches samples up to n - d + 2 after now.
    double shortest = 1.0e9;
    for (int n = 0; n < maxEchoAhead; ++n)
        shortest = std::min ({ shortest, delays[0][n], delays[1][n] });
    const int count = std::min (maxEchoAhead, (int) std::min (shortest - 2.0, 1.0e6)) & ~3;
    if (count < 4 || historyLength == 0)
        return false;

    readHistoryAhead (0, delays[0], count, echoAhead[0].data());
    readHistoryAhead (1, delays[1], count, echoAhead[1].data());
    echoAheadStart = sampleCounter;
    echoAheadCount = count;
    return true;
}

// The two channels run side by side in lanes 0 and 1 (their reads, filters and
// saturation); the modes with several reads per channel fill all four lanes.
void ExtendedFxProcessor::processEcho (float& left, float& right) noexcept
{
    using namespace extendedlanes;
    const int mode = settings.mode;
    const float time = effective[0], feedback = effective[1], tone = effective[2];
    const float c = effective[3] * 0.01f, spread = effective[4], duck = effective[5];
    const float g = (float) (sampleRate * 0.001);
    const float toneG = memoCoefficient (coefficientMemos[toneMemo], mode == bbd ? tone * 0.55f : tone);
    float k[2];
    for (int j = 0; j < 2; ++j)
        k[j] = g * time * (1.0f + (j == 0 ? -1.0f : 1.0f) * spread * 0.005f);

    __m128 v = _mm_setzero_ps();
    auto pair = [] (float a, float b) noexcept { return _mm_setr_pd ((double) a, (double) b); };
    if (! rowsHeld)
        echoAheadCount = 0;
    const bool ahead = rowsHeld && mode != reverseEcho && mode != multiTap
                       && ((echoAheadCount > 0 && sampleCounter - echoAheadStart < (std::uint64_t) echoAheadCount) || computeEchoAhead());
    if (ahead)
    {
        const auto at = (std::size_t) (sampleCounter - echoAheadStart);
        v = _mm_setr_ps (echoAhead[0][at], echoAhead[1][at], 0.0f, 0.0f);
    }
    else switch (mode)
    {
        case tape:
        case bbd:
        case modulatedEcho:
        {
            double left = 0.0, right = 0.0;
            sweptEchoDelays (mode, k, c, g, lfoPhase, carrierPhase, left, right);
            v = readHistory2 (0, 1, _mm_setr_pd (left, right));
            break;
        }
        case reverseEcho:
        {
            // Lanes: left grain a, left grain b, right grain a, right grain b.
            double delays[4];
            float weights[4];
            for (int j = 0; j < 2; ++j)
            {
                const auto m = (std::uint64_t) std::max (16, (int) k[j]);
                const auto b = sampleCounter % m;
                const auto a = (m / 2 + b) % m;
                delays[2 * j] = 2.0 * (double) a + 1.0;
                delays[2 * j + 1] = 2.0 * (double) b + 1.0;
                weights[2 * j] = sinSquared ((float) a * pi / (float) m);
                weights[2 * j + 1] = sinSquared ((float) b * pi / (float) m);
            }
            alignas (16) float reads[4];
            _mm_store_ps (reads, readHistory4 (0, 0, 1, 1, _mm_loadu_pd (delays), _mm_loadu_pd (delays + 2)));
            v = _mm_setr_ps (reads[0] * weights[0] + reads[1] * weights[1], reads[2] * weights[2] + reads[3] * weights[3], 0.0f, 0.0f);
            break;
        }
        case multiTap:
        {
            const int n = std::clamp ((int) std::round (effective[6]), 2, 8);
            const float share = 0.9f / (float) n;
            float sum[2] = { 0.0f, 0.0f };
            for (int j = 0; j < 2; ++j)
                for (int first = 1; first <= n; first += 4)
                {
                    double delays[4] = {};
                    for (int i = first; i < first + 4 && i <= n; ++i)
                        delays[i - first] = (double) ((float) i * k[j] / (float) n);
                    alignas (16) float reads[4];
                    _mm_store_ps (reads, readHistory4 (j, j, j, j, _mm_loadu_pd (delays), _mm_loadu_pd (delays + 2)));
                    for (int i = first; i < first + 4 && i <= n; ++i)
                        sum[j] += share * reads[i - first];
                }
            v = _mm_setr_ps (sum[0], sum[1], 0.0f, 0.0f);
            break;
        }
        default:
        {
            const __m128d delays = pair (std::max (1.0f, k[0]), std::max (1.0f, k[1]));
            v = readHistory2 (0, 1, delays);
            break;
        }
    }

    __m128 toneStates = _mm_setr_ps (echoToneStates[0], echoToneStates[1], 0.0f, 0.0f);
    v = onePoleStep4 (v, _mm_set1_ps (toneG), toneStates);
    if (mode == band || mode == filterPong)
    {
        __m128 bandStates = _mm_setr_ps (echoBandStates[0], echoBandStates[1], 0.0f, 0.0f);
        const float bandG = memoCoefficient (coefficientMemos[bandMemo], std::min (1200.0f, 0.4f * tone));
        v = _mm_sub_ps (v, onePoleStep4 (v, _mm_set1_ps (bandG), bandStates));
        alignas (16) float b[4];
        _mm_store_ps (b, bandStates);
        echoBandStates = { b[0], b[1] };
    }
    if (mode == tape || mode == bbd)
    {
        // Dividing by the drive as a product with its reciprocal (within an ulp).
        const float drive = 2.0f * c + 1.0f;
        v = _mm_mul_ps (tanh4 (_mm_mul_ps (v, _mm_set1_ps (drive))), _mm_set1_ps (1.0f / drive));
    }
    alignas (16) float y[4], states[4];
    _mm_store_ps (y, v);
    _mm_store_ps (states, toneStates);
    echoToneStates = { states[0], states[1] };

    const float amount = feedback * 0.01f;
    const bool pong = mode == filterPong;
    addFeedback (0, pong ? y[1] : y[0], amount);
    addFeedback (1, pong ? y[0] : y[1], amount);

    if (mode == duckedEcho)
    {
        const float duckGain = 1.0f / (1.0f + envelopeFast * duck * 0.2f);
        y[0] *= duckGain;
        y[1] *= duckGain;
    }
    left = y[0];
    right = y[1];

    lfoPhase += (mode == modulatedEcho ? 0.6 : 0.35) / sampleRate;
    lfoPhase -= std::floor (lfoPhase);
    carrierPhase += 6.3 / sampleRate;
    carrierPhase -= std::floor (carrierPhase);
}

// A run of samples in the one-read modes while the rows hold: the delays of
// the run first, which tell how far back the shortest read lies, then both
// channels' reads of the run at once (in the history before the run), the
// tone and band filters sample by sample, and the saturation, feedback and
// ducking over the run. Bit for bit the samples process gives.
int ExtendedFxProcessor::processEchoBlock (float* left, float* right, int n) noexcept
{
    using namespace extendedlanes;
    const int mode = settings.mode;
    int count = n & ~3;
    if (count < 4 || historyLength == 0 || mode == reverseEcho || mode == multiTap || ! beginHeldRun())
        return 0;

    const float time = effective[0], feedback = effective[1], tone = effective[2];
    const float c = effective[3] * 0.01f, spread = effective[4], duck = effective[5];
    const float g = (float) (sampleRate * 0.001);
    float k[2];
    for (int j = 0; j < 2; ++j)
        k[j] = g * time * (1.0f + (j == 0 ? -1.0f : 1.0f) * spread * 0.005f);

    // Each sample's delays, and the phases after it, as processEcho moves them.
    const bool swept = mode == tape || mode == bbd || mode == modulatedEcho;
    alignas (16) double delays[2][maxRunAhead];
    double lfoAfter[maxRunAhead], carrierAfter[maxRunAhead];
    double lfo = lfoPhase, carrier = carrierPhase;
    const double lfoStep = (mode == modulatedEcho ? 0.6 : 0.35) / sampleRate, carrierStep = 6.3 / sampleRate;
    double shortest = 1.0e9;
    for (int j = 0; j < count; ++j)
    {
        if (swept)
        {
            sweptEchoDelays (mode, k, c, g, lfo, carrier, delays[0][j], delays[1][j]);
            shortest = std::min ({ shortest, delays[0][j], delays[1][j] });
        }
        lfo = advancePhase (lfo, lfoStep);
        carrier = advancePhase (carrier, carrierStep);
        lfoAfter[j] = lfo;
        carrierAfter[j] = carrier;
    }
    const double fixed[2] = { (double) std::max (1.0f, k[0]), (double) std::max (1.0f, k[1]) };
    if (! swept)
        shortest = std::min (fixed[0], fixed[1]);
    // A read n samples ahead at delay d touches samples up to n - d + 2 after now.
    count = std::min (count, (int) std::min (shortest - 2.0, 1.0e6)) & ~3;
    if (count < 4)
        return 0;

    alignas (16) float fast[maxRunAhead];
    openHeldRun (left, right, count, mode == duckedEcho ? fast : nullptr);
    alignas (16) float y[2][maxRunAhead];
    for (int j = 0; j < 2; ++j)
    {
        if (swept)
            readHistoryAhead (j, delays[j], count, y[j]);
        else
            readHistoryAhead (j, fixed[j], count, y[j]);
    }

    // The filters' recursions, both channels side by side.
    const __m128 toneG = _mm_set1_ps (memoCoefficient (coefficientMemos[toneMemo], mode == bbd ? tone * 0.55f : tone));
    __m128 toneStates = _mm_setr_ps (echoToneStates[0], echoToneStates[1], 0.0f, 0.0f);
    alignas (16) float lanes[4];
    if (mode == band || mode == filterPong)
    {
        const __m128 bandG = _mm_set1_ps (memoCoefficient (coefficientMemos[bandMemo], std::min (1200.0f, 0.4f * tone)));
        __m128 bandStates = _mm_setr_ps (echoBandStates[0], echoBandStates[1], 0.0f, 0.0f);
        for (int j = 0; j < count; ++j)
        {
            __m128 v = onePoleStep4 (_mm_setr_ps (y[0][j], y[1][j], 0.0f, 0.0f), toneG, toneStates);
            v = _mm_sub_ps (v, onePoleStep4 (v, bandG, bandStates));
            _mm_store_ps (lanes, v);
            y[0][j] = lanes[0];
            y[1][j] = lanes[1];
        }
        _mm_store_ps (lanes, bandStates);
        echoBandStates = { lanes[0], lanes[1] };
    }
    else
    {
        for (int j = 0; j < count; ++j)
        {
            _mm_store_ps (lanes, onePoleStep4 (_mm_setr_ps (y[0][j], y[1][j], 0.0f, 0.0f), toneG, toneStates));
            y[0][j] = lanes[0];
            y[1][j] = lanes[1];
        }
    }
    _mm_store_ps (lanes, toneStates);
    echoToneStates = { lanes[0], lanes[1] };

    if (mode == tape || mode == bbd)
    {
        const float drive = 2.0f * c + 1.0f;
        const __m128 d = _mm_set1_ps (drive), inverse = _mm_set1_ps (1.0f / drive);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < count; i += 4)
                _mm_store_ps (y[j] + i, _mm_mul_ps (tanh4 (_mm_mul_ps (_mm_load_ps (y[j] + i), d)), inverse));
    }

    const bool pong = mode == filterPong;
    recordWithFeedback (0, count, left, right, y[pong ? 1 : 0], y[pong ? 0 : 1], feedback * 0.01f);
    if (mode == duckedEcho)
    {
        for (int i = 0; i < count; ++i)
        {
            const float duckGain = 1.0f / (1.0f + fast[i] * duck * 0.2f);
            y[0][i] *= duckGain;
            y[1][i] *= duckGain;
        }
    }
    std::copy (y[0], y[0] + count, left);
    std::copy (y[1], y[1] + count, right);

    lfoPhase = lfoAfter[count - 1];
    carrierPhase = carrierAfter[count - 1];
    closeHeldRun (left, right, count);
    echoAheadCount = 0;
    return count;
}

void ExtendedFxProcessor::processBuffer (float& left, float& right) noexcept
{
    const int mode = settings.mode;
    const float g = (float) (sampleRate * 0.001);
    const float size = effective[0], density = effective[2], spray = effective[3], speed = effective[4];
    const float feedback = effective[6];
    const int cap = (int) (3.0 * sampleRate);
    int m = (int) (g * size);
    m = m > cap ? cap : std::max (32, m);
    if (effective[1] != bufferPitch) // the power runs only when PITCH moves
    {
        bufferPitch = effective[1];
        bufferRatio = std::exp2 ((double) effective[1] / 12.0);
    }
    const double ratio = bufferRatio;
    float y[2] = { 0.0f, 0.0f };

    if (mode == granularDelay || mode == timeStretch)
    {
        const int pool = settings.highQuality ? 8 : 4;
        if (--grainTimer <= 0)
        {
            for (int i = 0; i < pool; ++i)
            {
                auto& grain = grains[(std::size_t) i];
                if (grain.active)
                    continue;
                const float r1 = nextNoise();
                const float r2 = nextNoise();
                grain.delay = ((r1 + 1.0f) * spray * 0.01f + 1.5f) * (float) m;
                grain.age = 0;
                grain.length = m;
                grain.pan = 0.8f * r2;
                grain.active = true;
                break;
            }
            grainTimer = std::max (8, (int) ((float) m / (density * 0.03f + 1.0f)));
        }

        const double v = mode == timeStretch ? (double) speed : 1.0;
        const double move = (historyFrozen ? 0.0 : 1.0) - v * ratio;
        const double maxDelay = (double) historyReadLimit - 2.0;
        // The active grains' reads of both channels, four grains at a time;
        // the sum below keeps the grain order.
        int active[8], activeCount = 0;
        for (int i = 0; i < pool; ++i)
            if (grains[(std::size_t) i].active)
                active[activeCount++] = i;
        // Their windows too: sin^2 (pi age / length) with the sine on pairs of
        // doubles (sinHalfTurn4), one float step from the library's at most.
        alignas (16) float reads[2][8], windows[8];
        for (int first = 0; first < activeCount; first += 4)
        {
            auto grain = [&] (int k) noexcept -> const ExtendedFxGrain& { return grains[(std::size_t) active[std::min (k, activeCount - 1)]]; };
            __m128 l, r;
            readHistory4Both (_mm_setr_pd (grain (first).delay, grain (first + 1).delay), _mm_setr_pd (grain (first + 2).delay, grain (first + 3).delay), l, r);
            _mm_store_ps (reads[0] + first, l);
            _mm_store_ps (reads[1] + first, r);
            const __m128 age = _mm_cvtepi32_ps (_mm_setr_epi32 (grain (first).age, grain (first + 1).age, grain (first + 2).age, grain (first + 3).age));
            const __m128 length = _mm_cvtepi32_ps (_mm_setr_epi32 (grain (first).length, grain (first + 1).length, grain (first + 2).length,
                                                                   grain (first + 3).length));
            const __m128 sine = extendedlanes::sinHalfTurn4 (_mm_div_ps (_mm_mul_ps (age, _mm_set1_ps (pi)), length));
            _mm_store_ps (windows + first, _mm_mul_ps (sine, sine));
        }
        float total = 0.0f;
        for (int k = 0; k < activeCount; ++k)
        {
            auto& grain = grains[(std::size_t) active[k]];
            const float a = windows[k];
            y[0] += a * reads[0][k] * (1.0f - 0.5f * grain.pan);
            y[1] += a * reads[1][k] * (1.0f + 0.5f * grain.pan);
            total += a;
            grain.delay = std::clamp (grain.delay + move, 1.0, maxDelay);
            if (++grain.age >= grain.length)
                grain.active = false;
        }
        if (total > 1.0f)
        {
            y[0] /= total;
            y[1] /= total;
        }
    }
    else
    {
        if (m != bufferLoopSize)
        {
            bufferLoopSize = m;
            bufferCounter = 0;
            bufferPosition = 0.0;
        }
        const double step = mode == reverseLoop ? -ratio : (mode == retrigger ? 2.0 * ratio : ratio);
        const double q = bufferPosition - m * std::floor (bufferPosition / m);
        const double delay = (historyFrozen ? (double) m : (double) bufferCounter + 2.0 * m) - q;
        const int a = bufferCounter % m;
        const float fade = std::min (1.0f, (float) std::min (m - a, a + 1) / std::max (0.03f * (float) m, 8.0f));
        alignas (16) float reads[4];
        _mm_store_ps (reads, readHistory2 (0, 1, _mm_set1_pd (delay)));
        y[0] = reads[0] * fade;
        y[1] = reads[1] * fade;

        bufferPosition += step;
        const int period = mode == stutter ? 4 * m : m;
        bufferCounter = bufferCounter + 1 >= period ? 0 : bufferCounter + 1;
        if (bufferCounter == 0 && ! historyFrozen)
            bufferPosition = 0.0;
    }

    if (! historyFrozen)
    {
        addFeedback (0, y[0], feedback * 0.01f);
        addFeedback (1, y[1], feedback * 0.01f);
    }
    left = y[0];
    right = y[1];
}
// A run of samples of the grain modes while the rows hold and no grain starts
// or ends inside it: each grain's delays of the run (each at least k + 3 back
// on its sample k), its reads of the run at once, its windows four samples to
// a register, then the grains summed in their order on every sample, as
// processBuffer sums them. Bit for bit the samples process gives.
int ExtendedFxProcessor::processBufferBlock (float* left, float* right, int n) noexcept
{
    using namespace extendedlanes;
    const int mode = settings.mode;
    if (n < 4 || historyLength == 0 || (mode != granularDelay && mode != timeStretch) || grainTimer <= 1 || ! beginHeldRun())
        return 0;
    if (effective[5] >= 0.5f) // HOLD may freeze the history
        return 0;

    const float speed = effective[4], feedback = effective[6];
    if (effective[1] != bufferPitch)
    {
        bufferPitch = effective[1];
        bufferRatio = std::exp2 ((double) effective[1] / 12.0);
    }

    // The grains running, none starting (the timer stays above 0) or ending inside the run.
    const int pool = settings.highQuality ? 8 : 4;
    int count = std::min (n, grainTimer - 1);
    int active[8], activeCount = 0;
    for (int i = 0; i < pool; ++i)
    {
        const auto& grain = grains[(std::size_t) i];
        if (grain.active)
        {
            active[activeCount++] = i;
            count = std::min (count, grain.length - grain.age);
        }
    }

    const double v = mode == timeStretch ? (double) speed : 1.0;
    const double move = 1.0 - v * bufferRatio;
    const double maxDelay = (double) historyReadLimit - 2.0;
    alignas (16) double delays[8][maxRunAhead];
    double delayAfter[8];
    for (int a = 0; a < activeCount; ++a)
    {
        double d = grains[(std::size_t) active[a]].delay;
        int k = 0;
        for (; k < count && d >= (double) k + 3.0; ++k)
        {
            delays[a][k] = d;
            d = std::clamp (d + move, 1.0, maxDelay);
        }
        count = k;
        delayAfter[a] = d;
    }
    count &= ~3;
    if (count < 4)
        return 0;
    // A grain cut short above moved its delay on too far: work it out again for the run.
    for (int a = 0; a < activeCount; ++a)
        delayAfter[a] = std::clamp (delays[a][count - 1] + move, 1.0, maxDelay);

    openHeldRun (left, right, count);
    alignas (16) float y[2][maxRunAhead] {}, total[maxRunAhead] {};
    for (int a = 0; a < activeCount; ++a)
    {
        auto& grain = grains[(std::size_t) active[a]];
        alignas (16) float reads[2][maxRunAhead];
        const bool fixed = delays[a][0] == delays[a][count - 1] && delays[a][0] == delays[a][1];
        for (int c = 0; c < 2; ++c)
        {
            if (fixed)
                readHistoryAhead (c, delays[a][0], count, reads[c]);
            else
                readHistoryAhead (c, delays[a], count, reads[c]);
        }
        // Windows sin^2 (pi age / length) as processBuffer works them out, lane for lane.
        const __m128 length = _mm_set1_ps ((float) grain.length);
        const __m128 panLeft = _mm_set1_ps (1.0f - 0.5f * grain.pan), panRight = _mm_set1_ps (1.0f + 0.5f * grain.pan);
        for (int k = 0; k < count; k += 4)
        {
            const __m128 age = _mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (grain.age + k), _mm_setr_epi32 (0, 1, 2, 3)));
            const __m128 sine = sinHalfTurn4 (_mm_div_ps (_mm_mul_ps (age, _mm_set1_ps (pi)), length));
            const __m128 w = _mm_mul_ps (sine, sine);
            _mm_store_ps (y[0] + k, _mm_add_ps (_mm_load_ps (y[0] + k), _mm_mul_ps (_mm_mul_ps (w, _mm_load_ps (reads[0] + k)), panLeft)));
            _mm_store_ps (y[1] + k, _mm_add_ps (_mm_load_ps (y[1] + k), _mm_mul_ps (_mm_mul_ps (w, _mm_load_ps (reads[1] + k)), panRight)));
            _mm_store_ps (total + k, _mm_add_ps (_mm_load_ps (total + k), w));
        }
        grain.delay = delayAfter[a];
        grain.age += count;
        if (grain.age >= grain.length)
            grain.active = false;
    }
    for (int k = 0; k < count; k += 4)
    {
        const __m128 t = _mm_load_ps (total + k);
        const __m128 over = _mm_cmpgt_ps (t, _mm_set1_ps (1.0f));
        for (int c = 0; c < 2; ++c)
        {
            const __m128 x = _mm_load_ps (y[c] + k);
            _mm_store_ps (y[c] + k, select (over, _mm_div_ps (x, t), x));
        }
    }
    grainTimer -= count;

    recordWithFeedback (0, count, left, right, y[0], y[1], feedback * 0.01f);
    std::copy (y[0], y[0] + count, left);
    std::copy (y[1], y[1] + count, right);
    closeHeldRun (left, right, count);
    return count;
}
} // namespace kvane

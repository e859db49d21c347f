// A run of a shaped engine (Vintage, Hard Digital, Electric) in spans: the
// sequential part of each sample (the smoothers, the drift phases, the phase
// and its offset, wrap and warp) steps one sample after another into arrays,
// the wide kernels then make the drift's increments and the shapes of several
// samples side by side, and a declick running goes over the shaped samples.
// The same operations as renderShapedSample in the same order, so the same
// bits and the same state at the end.

#include "engine/sources/ShapedLanes.h"
#include "engine/sources/WavetableOscillator.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

namespace kvane
{
namespace
{
bool sameBits (float a, float b) noexcept { return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b); }

// The phases a span's samples shape and the phase's step by each sample's
// increment, as renderShapedSample takes them. Where nothing drifts, the drift
// phases step here too (no increment waits for them), so their chain of sums
// runs beside the phase's. False where a phase leaves [0, 1].
struct PhaseWalk
{
    double phase;
    bool wrapped;
    double drift1, drift2;
};

template <bool withOffsets, bool withWarp, bool stepDrift>
bool walkPhases (PhaseWalk& walk, const double* increments, const float* offsets, int offsetStride, int warpMode,
                 float warpAmount, const float* warpAmounts, double driftIncrement1, double driftIncrement2, int n,
                 double* phases) noexcept
{
    double running = walk.phase;
    bool wrapped = walk.wrapped;
    double drift1 = walk.drift1, drift2 = walk.drift2;
    for (int t = 0; t < n; ++t)
    {
        if constexpr (stepDrift)
        {
            drift1 += driftIncrement1;
            if (drift1 >= 1.0)
                drift1 -= 1.0;
            drift2 += driftIncrement2;
            if (drift2 >= 1.0)
                drift2 -= 1.0;
        }
        double p = running + (withOffsets ? static_cast<double> (offsets[t * offsetStride]) : 0.0);
        if (! (p >= 0.0 && p < 1.0))
            p = std::isfinite (p) ? oscmath::wrapUnit (p) : running;
        if constexpr (withWarp)
            p = WavetableOscillator::warpPhase (p, warpMode, warpAmounts != nullptr ? warpAmounts[t] : warpAmount);
        if (! (p >= 0.0 && p <= 1.0))
            return false;
        phases[t] = p;
        running += increments[t];
        wrapped = running >= 1.0;
        if (wrapped)
            running = oscmath::wrapUnit (running);
    }
    walk = { running, wrapped, drift1, drift2 };
    return true;
}

template <bool withOffsets, bool withWarp>
bool walkPhases (bool stepDrift, PhaseWalk& walk, const double* increments, const float* offsets, int offsetStride,
                 int warpMode, float warpAmount, const float* warpAmounts, double driftIncrement1, double driftIncrement2,
                 int n, double* phases) noexcept
{
    return stepDrift ? walkPhases<withOffsets, withWarp, true> (walk, increments, offsets, offsetStride, warpMode, warpAmount,
                                                                warpAmounts, driftIncrement1, driftIncrement2, n, phases)
                     : walkPhases<withOffsets, withWarp, false> (walk, increments, offsets, offsetStride, warpMode, warpAmount,
                                                                 warpAmounts, driftIncrement1, driftIncrement2, n, phases);
}
} // namespace

int WavetableOscillator::renderShapedSpans (const float* phaseOffsets, int offsetStride, int warpMode, float warpAmount,
                                            const float* warpAmounts, int count, float* out, int outStride) noexcept
{
    using shapedlanes::maxSpanSamples;
    const auto shapeKernel = shapedlanes::activeShapeKernel();
    const auto driftKernel = shapedlanes::activeDriftKernel();
    if (shapeKernel == nullptr || driftKernel == nullptr || engine == wavetable || engine == fmOperators)
        return 0;

    constexpr int arrayLength = maxSpanSamples + shapedlanes::spanPadding;
    alignas (32) shapedlanes::ShapedSpan span;
    alignas (32) double driftPhases1[arrayLength];
    alignas (32) double driftPhases2[arrayLength];
    alignas (32) float driftAmounts[arrayLength];
    alignas (32) float shaped[arrayLength];
    const float* table = shapedlanes::sineSlopes();

    int done = 0;
    while (done < count)
    {
        const int n = std::min (maxSpanSamples, count - done);
        const int padded = (n + 3) & ~3;

        // The state moves on in locals, kept only once the span is whole. A
        // smoother whose step leaves its bits as they are holds them for good
        // (each step is a function of the value and its target alone), so it
        // fills its entries without the sample-by-sample chain.
        float characterNow = smoothedCharacter, driftNow = smoothedDrift;
        const bool characterHolds = sameBits (characterNow + (character - characterNow) * smoothing, characterNow);
        const bool driftHolds = sameBits (driftNow + (drift - driftNow) * smoothing, driftNow);
        if (characterHolds)
            std::fill (span.character, span.character + n, characterNow);
        else
            for (int t = 0; t < n; ++t)
            {
                characterNow += (character - characterNow) * smoothing;
                span.character[t] = characterNow;
            }
        bool drifting = false;
        if (driftHolds)
        {
            drifting = driftNow > 0.0f;
            if (drifting)
                std::fill (driftAmounts, driftAmounts + n, driftNow);
        }
        else
            for (int t = 0; t < n; ++t)
            {
                driftNow += (drift - driftNow) * smoothing;
                driftAmounts[t] = driftNow;
                drifting = drifting || driftNow > 0.0f;
            }
        PhaseWalk walk { phase, wrapped, driftPhase1, driftPhase2 };
        if (drifting)
        {
            for (int t = 0; t < n; ++t)
            {
                walk.drift1 += driftIncrement1;
                if (walk.drift1 >= 1.0)
                    walk.drift1 -= 1.0;
                walk.drift2 += driftIncrement2;
                if (walk.drift2 >= 1.0)
                    walk.drift2 -= 1.0;
                driftPhases1[t] = walk.drift1;
                driftPhases2[t] = walk.drift2;
            }
            for (int t = n; t < padded; ++t)
            {
                driftAmounts[t] = 0.0f;
                driftPhases1[t] = driftPhases2[t] = 0.0;
            }
            driftKernel (driftPhases1, driftPhases2, driftAmounts, phaseIncrement, n, table, span.increment);
        }
        else
            std::fill (span.increment, span.increment + padded, std::clamp (phaseIncrement, 1.0e-10, 0.49));

        const float* offsets = phaseOffsets != nullptr ? phaseOffsets + done * offsetStride : nullptr;
        const float* warps = warpAmounts != nullptr ? warpAmounts + done : nullptr;
        const bool warped = warpMode != warpOff;
        const bool walked = offsets != nullptr
                              ? (warped ? walkPhases<true, true> (! drifting, walk, span.increment, offsets, offsetStride, warpMode,
                                                                  warpAmount, warps, driftIncrement1, driftIncrement2, n, span.phase)
                                        : walkPhases<true, false> (! drifting, walk, span.increment, offsets, offsetStride, warpMode,
                                                                   warpAmount, warps, driftIncrement1, driftIncrement2, n, span.phase))
                              : (warped ? walkPhases<false, true> (! drifting, walk, span.increment, offsets, offsetStride, warpMode,
                                                                   warpAmount, warps, driftIncrement1, driftIncrement2, n, span.phase)
                                        : walkPhases<false, false> (! drifting, walk, span.increment, offsets, offsetStride, warpMode,
                                                                    warpAmount, warps, driftIncrement1, driftIncrement2, n, span.phase));
        // The kernels shape phases in [0, 1] only; the rest of the run goes
        // sample by sample from this span's start.
        if (! walked)
            return done;
        for (int t = n; t < padded; ++t)
        {
            span.phase[t] = 0.0;
            span.character[t] = 0.0f;
        }

        shapeKernel (engine, sourceShape, span, n, table, shaped);
        for (int t = 0; t < n; ++t)
            out[(done + t) * outStride] = shaped[t];
        finishRun (out + done * outStride, n, outStride);

        smoothedCharacter = characterNow;
        smoothedDrift = driftNow;
        driftPhase1 = walk.drift1;
        driftPhase2 = walk.drift2;
        phase = walk.phase;
        wrapped = walk.wrapped;
        done += n;
    }
    return done;
}
} // namespace kvane

// A run of a shaped engine (Vintage, Hard Digital, Electric) in spans: the
// sequential part of each sample (the smoothers, the drift phases, the phase
// and its offset, wrap and warp) steps one sample after another into arrays,
// and the wide kernels then make the drift's increments and the shapes of
// several samples side by side. The same operations as renderShapedSample in
// the same order, so the same bits and the same state at the end.

#include "engine/sources/ShapedLanes.h"
#include "engine/sources/WavetableOscillator.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
int WavetableOscillator::renderShapedSpans (const float* phaseOffsets, int offsetStride, int warpMode, float warpAmount,
                                            const float* warpAmounts, int count, float* out, int outStride) noexcept
{
    using shapedlanes::maxSpanSamples;
    const auto shapeKernel = shapedlanes::activeShapeKernel();
    const auto driftKernel = shapedlanes::activeDriftKernel();
    if (shapeKernel == nullptr || driftKernel == nullptr || engine == wavetable || engine == fmOperators
        || declickPending || declickOffset != 0.0f)
        return 0;

    constexpr int arrayLength = maxSpanSamples + shapedlanes::spanPadding;
    alignas (32) shapedlanes::ShapedSpan span;
    alignas (32) double driftPhases1[arrayLength];
    alignas (32) double driftPhases2[arrayLength];
    alignas (32) float driftAmounts[arrayLength];
    alignas (32) float shaped[arrayLength];
    const float* table = oscmath::sineTable.data();

    int done = 0;
    while (done < count)
    {
        const int n = std::min (maxSpanSamples, count - done);
        const int padded = (n + 3) & ~3;

        // The state moves on in locals, kept only once the span is whole.
        float characterNow = smoothedCharacter, driftNow = smoothedDrift;
        double phase1 = driftPhase1, phase2 = driftPhase2;
        bool drifting = false;
        for (int t = 0; t < n; ++t)
        {
            characterNow += (character - characterNow) * smoothing;
            driftNow += (drift - driftNow) * smoothing;
            phase1 += driftIncrement1;
            if (phase1 >= 1.0)
                phase1 -= 1.0;
            phase2 += driftIncrement2;
            if (phase2 >= 1.0)
                phase2 -= 1.0;
            span.character[t] = characterNow;
            driftAmounts[t] = driftNow;
            driftPhases1[t] = phase1;
            driftPhases2[t] = phase2;
            drifting = drifting || driftNow > 0.0f;
        }
        for (int t = n; t < padded; ++t)
        {
            span.character[t] = 0.0f;
            driftAmounts[t] = 0.0f;
            driftPhases1[t] = driftPhases2[t] = 0.0;
        }

        if (drifting)
            driftKernel (driftPhases1, driftPhases2, driftAmounts, phaseIncrement, n, table, span.increment);
        else
            std::fill (span.increment, span.increment + padded, std::clamp (phaseIncrement, 1.0e-10, 0.49));

        double running = phase;
        bool runningWrapped = wrapped;
        for (int t = 0; t < n; ++t)
        {
            double p = running + (phaseOffsets != nullptr ? static_cast<double> (phaseOffsets[(done + t) * offsetStride]) : 0.0);
            if (! (p >= 0.0 && p < 1.0))
                p = std::isfinite (p) ? oscmath::wrapUnit (p) : running;
            if (warpMode != warpOff)
                p = warpPhase (p, warpMode, warpAmounts != nullptr ? warpAmounts[done + t] : warpAmount);
            // The kernels shape phases in [0, 1] only; the rest of the run
            // goes sample by sample from this span's start.
            if (! (p >= 0.0 && p <= 1.0))
                return done;
            span.phase[t] = p;
            running += span.increment[t];
            runningWrapped = running >= 1.0;
            if (runningWrapped)
                running = oscmath::wrapUnit (running);
        }
        for (int t = n; t < padded; ++t)
            span.phase[t] = 0.0;

        shapeKernel (engine, sourceShape, span, n, table, shaped);
        for (int t = 0; t < n; ++t)
            out[(done + t) * outStride] = shaped[t];

        smoothedCharacter = characterNow;
        smoothedDrift = driftNow;
        driftPhase1 = phase1;
        driftPhase2 = phase2;
        phase = running;
        wrapped = runningWrapped;
        lastOutput = shaped[n - 1];
        done += n;
    }
    return done;
}
} // namespace kvane

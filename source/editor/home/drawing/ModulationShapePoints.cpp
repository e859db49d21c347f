/*
 * Turns the stored values of an envelope, an LFO or an MSEG into plain times and levels, which the
 * card then places in its plot. Each function works from its arguments alone and keeps nothing
 * between calls, so equal values give equal shapes. An MSEG's point count is worked out first,
 * because its points and its loop band are both limited by it.
 */
#include "editor/home/drawing/ModulationShapePoints.h"

#include "ui/HomeDrawing.h"
#include "ui/ModulationSources.h"

#include <algorithm>
#include <cmath>

namespace kvane::home::drawing
{
std::array<ShapePoint, 6> envelopePreviewPoints (const EnvelopePreviewValues& v) noexcept
{
    const float a = std::max (v.attackMs, 0.0f), d = std::max (v.decayMs, 0.0f), r = std::max (v.releaseMs, 0.0f);
    const float h = std::max (v.holdMs, 0.0f), s = std::clamp (v.sustainPercent / 100.0f, 0.0f, 1.0f);
    // Attack 10, decay 200 and release 100 without hold put t3 at 210; half their sum is 155, so
    // the plateau takes 400 and t4 is 610, the end 710.
    const float t1 = a, t2 = a + h, t3 = t2 + d, t4 = t3 + std::max ((a + d + r) / 2.0f, 400.0f);
    const float total = std::max (t4 + r, 1.0f);
    return { { { 0.0f, 0.0f }, { t1, 1.0f }, { t2, 1.0f }, { t3, s }, { t4, s }, { total, 0.0f } } };
}

std::optional<SceneEvaluationState::EnvelopeView>
    newestVoiceEnvelopeStage (int source, const std::array<SceneEvaluationState::EnvelopeView, 4>& envelopes) noexcept
{
    // The lookup must come before the indexing, as LFO and MSEG sources have no record in the
    // array.
    const int e = ui::envelopeIndexOfSource (source);
    if (e == ui::noEnvelope)
        return std::nullopt;
    const auto& record = envelopes[(size_t) e];
    if (record.stage < 1 || record.stage > 5)
        return std::nullopt;
    return record;
}

std::array<float, lfoPreviewPointCount> lfoPreviewValues (int shape, float phaseDegrees, bool unipolar) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    const double p = (double) phaseDegrees / 360.0;
    std::uint32_t x = lfoPreviewSeed;
    double held = lfoPreviewFirstHeldValue;
    // Starting in the phase's own cycle keeps the first held value until the first wrap; at phase
    // 0 that is point 125.
    double previousCycle = std::floor (p);
    std::array<float, lfoPreviewPointCount> values {};
    for (int i = 0; i < lfoPreviewPointCount; ++i)
    {
        const double u = 2.0 * i / (lfoPreviewPointCount - 1) + p;
        // Rounding down keeps f in 0-1 for a negative phase too: -0.25 is cycle -1 with f 0.75.
        const double cycle = std::floor (u), f = u - cycle;
        double v = 0.0;
        switch (shape)
        {
            case 0: v = std::sin (twoPi * f); break;
            case 1: v = 1.0 - 4.0 * std::abs (f - 0.5); break;
            case 2: v = 2.0 * f - 1.0; break;
            case 3: v = f < 0.5 ? 1.0 : -1.0; break;
            case 4: v = 1.0 - 2.0 * f; break;
            default:
                if (cycle != previousCycle)
                    held = kvane::ui::homeNoise (x);
                v = held;
                break;
        }
        previousCycle = cycle;
        values[(size_t) i] = (float) (unipolar ? (v + 1.0) / 2.0 : v);
    }
    return values;
}

int msegPreviewPointCount (float stored) noexcept
{
    // Tested before the cast, because converting NaN or infinity to int is undefined.
    if (! std::isfinite (stored) || stored < 0.0f)
        return 2;
    return std::min ((int) stored + 2, msegPreviewMaxPoints);
}

std::vector<ShapePoint> msegPreviewPoints (const MsegPreviewInput& in)
{
    const int n = std::clamp (in.count, 2, msegPreviewMaxPoints);
    std::vector<ShapePoint> points ((size_t) n);
    // The ends are fixed at 0 and 1; the loop sets only the points between them.
    points.back().time = 1.0f;
    for (int k = 1; k < n - 1; ++k)
    {
        float t = (float) k / (float) (n - 1);
        if (in.usePointTimes)
        {
            const float stored = in.timesPercent[(size_t) k] / 100.0f;
            if (std::isfinite (stored))
                t = std::clamp (stored, 0.0f, 1.0f);
            // Leaves room for the points still to come: with 4 points both stored at 100 percent,
            // the inner ones land at 0.999 and 0.9995.
            const float lowest = points[(size_t) k - 1].time + 0.0005f, highest = 1.0f - (float) (n - 1 - k) * 0.0005f;
            t = std::min (std::max (t, lowest), highest);
        }
        points[(size_t) k].time = t;
    }
    for (int k = 0; k < n; ++k)
    {
        float v = in.valuesPercent[(size_t) k] / 100.0f;
        v = std::isfinite (v) ? std::clamp (v, -1.0f, 1.0f) : 0.0f;
        points[(size_t) k].level = in.unipolar ? (v + 1.0f) / 2.0f : v;
    }
    return points;
}

std::array<int, 2> msegLoopBand (float loopStart, float loopEnd, int count) noexcept
{
    // With 8 points, start 7 and end 3 give 6 and 7: the start always leaves one point after it.
    const int a = std::clamp ((int) loopStart, 0, std::max (count - 2, 0));
    const int b = (int) loopEnd;
    return { a, b > a ? std::min (b, count - 1) : a + 1 };
}
} // namespace kvane::home::drawing

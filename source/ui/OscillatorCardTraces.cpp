/*
 * Works out the geometry of an oscillator card's preview, from the card's rectangle down to the
 * points of its curves. The trace functions take the inner area that the two area functions lead
 * to. oscillatorTracePoints wraps its one-point sampler as a run and hands it to
 * oscillatorTraceRun, which holds the trace maths. oscillatorTracePointsWithin uses the same x
 * formula, so its result can be passed on as first and end.
 */
#include "ui/OscillatorCardTraces.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kvane::ui
{
juce::Rectangle<int> oscillatorPreviewArea (juce::Rectangle<int> c) noexcept
{
    // A 210 x 150 card at (0, 0) gives x 13, y 59, width 92 - 16 = 76 and height 81.
    return { c.getX() + 13, c.getY() + 59, (int) std::floor (0.44 * c.getWidth()) - 16, c.getHeight() - 69 };
}

juce::Rectangle<float> oscillatorTraceArea (juce::Rectangle<int> p) noexcept
{
    return { (float) p.getX() + 8.0f, (float) p.getY() + 8.0f, (float) std::max (p.getWidth() - 16, 0),
             (float) std::max (p.getHeight() - 16, 0) };
}

namespace
{
constexpr int tracePoints = 192;

// Divided by 191, not 192, so that the last point lands on the right edge.
float tracePointX (juce::Rectangle<float> inner, int k) noexcept { return inner.getX() + inner.getWidth() * (float) k / 191.0f; }
} // namespace

std::vector<juce::Point<float>> oscillatorTracePoints (juce::Rectangle<float> inner, int trace, double startPhase, float position,
                                                       const std::function<float (double, float)>& sample)
{
    return oscillatorTraceRun (inner, trace, startPhase, position, [&] (const double* phases, int count, float at, float* samples) {
        for (int k = 0; k < count; ++k)
            samples[k] = sample (phases[k], at);
    });
}

std::vector<juce::Point<float>> oscillatorTraceRun (juce::Rectangle<float> inner, int trace, double startPhase, float position,
                                                    const TraceSampleRun& sampleRun, int first, int end)
{
    first = std::clamp (first, 0, tracePoints);
    // Holding end at or above first makes a reversed range an empty run and not a negative count.
    end = std::clamp (end, first, tracePoints);
    const int count = end - first;
    const float o = (float) trace / 6.0f - 0.5f;
    // o runs from -0.5 to 0.5. Trace 6 at position 0.95 would read 1.08 and is held at 1.
    const float tracePosition = std::clamp (position + 0.26f * o, 0.0f, 1.0f);
    const float cy = inner.getY() + inner.getHeight() / 2.0f;
    std::array<double, tracePoints> phases;
    std::array<float, tracePoints> samples;
    for (int k = 0; k < count; ++k)
    {
        const double phase = startPhase + (double) (first + k) / 191.0;
        // Wraps by floor, so a negative phase works too: -0.25 becomes 0.75.
        phases[(size_t) k] = phase - std::floor (phase);
    }
    if (count > 0)
        sampleRun (phases.data(), count, tracePosition, samples.data());
    std::vector<juce::Point<float>> points ((size_t) count);
    for (int k = 0; k < count; ++k)
        points[(size_t) k] = { tracePointX (inner, first + k), cy - inner.getHeight() * samples[(size_t) k] * 0.36f + 12.0f * o };
    return points;
}

std::pair<int, int> oscillatorTracePointsWithin (juce::Rectangle<float> inner, float from, float to) noexcept
{
    int first = tracePoints, end = tracePoints;
    for (int k = 0; k < tracePoints; ++k)
    {
        const float x = tracePointX (inner, k);
        if (x >= from && x <= to)
        {
            // x grows with k, so the hits form one unbroken run; with no hit the result is the
            // empty (192, 192).
            first = std::min (first, k);
            end = k + 1;
        }
    }
    return { first, std::max (first, end) };
}

std::vector<juce::Point<float>> oscillatorReferencePoints (juce::Rectangle<float> inner, const float* shape)
{
    const float cy = inner.getY() + inner.getHeight() / 2.0f;
    std::vector<juce::Point<float>> points ((size_t) 256);
    for (int k = 0; k < 256; ++k)
        points[(size_t) k] = { inner.getX() + (float) k * inner.getWidth() / 255.0f, cy - inner.getHeight() * shape[k] * 0.34f };
    return points;
}

int oscillatorEngineNameIndex (int engine) noexcept { return std::clamp (engine, 0, 4); }
} // namespace kvane::ui

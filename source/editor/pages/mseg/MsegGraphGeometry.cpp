/*
 * Turns raw parameter readings into a bounded MSEG shape and converts that shape to and from
 * pixels. The functions keep no state: they work from a ShapeValues and a plot rectangle alone.
 * Drawing and hit testing both go through pointPosition and effectivePointTime, so a point is
 * grabbed exactly where it is drawn. The mouse conversions run the other way, from a pixel to a
 * value or a time.
 */
#include "editor/pages/mseg/MsegGraphGeometry.h"

#include <algorithm>
#include <cmath>

namespace kvane::editor::mseg
{
int pointCountFromParameter (float value) noexcept
{
    if (! std::isfinite (value))
        return defaultPointCount;
    // The inner clamp comes before the cast because converting a float outside int's range is
    // undefined. A reading of 6.9 truncates to 6 and gives 8 points.
    return std::clamp (static_cast<int> (std::clamp (value, -1000.0f, 1000.0f)) + 2, 2, maxPoints);
}

int segmentTypeFromParameter (float value) noexcept
{
    if (! std::isfinite (value))
        return smooth;
    return std::clamp (static_cast<int> (std::clamp (value, -10.0f, 10.0f)), 0, 2);
}

int integerPart (float value) noexcept
{
    return std::isfinite (value) ? static_cast<int> (std::clamp (value, -100000.0f, 100000.0f)) : 0;
}

int gridDivisionsFromParameter (float value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    // Zero, negative readings and readings of 5 or more reach the default and mean no grid.
    switch (static_cast<int> (std::clamp (value, -10.0f, 10.0f)))
    {
        case 1: return 4;
        case 2: return 8;
        case 3: return 16;
        case 4: return 32;
        default: return 0;
    }
}

double effectivePointTime (const ShapeValues& shape, int point) noexcept
{
    const int n = std::clamp (shape.pointCount, 2, maxPoints);
    const int k = std::clamp (point, 0, n - 1);
    const double last = static_cast<double> (n - 1);
    if (! shape.customTimes)
        return static_cast<double> (k) / last;
    if (k == 0)
        return 0.0;
    if (k == n - 1)
        return 1.0;

    // Times are rebuilt from the left, since each one depends on the corrected time before it.
    // Stored times of 0.4 and then 0.3 for points 1 and 2 come out as 0.4 and 0.4005.
    double previous = 0.0;
    for (int j = 1; j <= k; ++j)
    {
        const float stored = shape.storedTimes[(size_t) j];
        const double d = std::isfinite (stored) ? static_cast<double> (stored) : static_cast<double> (j) / last;
        const double lo = previous + minimumGap;
        // The upper limit leaves one minimumGap for each later point, so the last one can still
        // sit at 1. With 4 points, point 1 stops at 0.999 and point 2 at 0.9995.
        previous = lo > d ? lo : std::min (d, 1.0 - static_cast<double> (n - j - 1) * minimumGap);
    }
    return previous;
}

std::array<double, maxPoints> repairedPointTimes (const ShapeValues& shape, int count) noexcept
{
    // The count is passed in rather than taken from the shape, so times can be checked for a new
    // count. Entries from count onward stay 0.
    const int n = std::clamp (count, 2, maxPoints);
    const double last = static_cast<double> (n - 1);
    std::array<double, maxPoints> a {};

    bool valid = true;
    for (int i = 0; i < n; ++i)
    {
        const float stored = shape.storedTimes[(size_t) i];
        valid = valid && std::isfinite (stored);
        a[(size_t) i] = std::isfinite (stored) ? std::clamp (static_cast<double> (stored), 0.0, 1.0) : 0.0;
        // One pair that is too close or out of order rejects the whole set: 0, 0.7, 0.7 becomes 0,
        // 0.5, 1.
        if (i >= 1 && ! (a[(size_t) i] > a[(size_t) i - 1] + minimumGap))
            valid = false;
    }

    if (! valid)
    {
        for (int i = 0; i < n; ++i)
            a[(size_t) i] = static_cast<double> (i) / last;
        return a;
    }

    // Valid sets still get their ends pinned, so 0.2, 0.5, 0.8 becomes 0, 0.5, 1.
    a[0] = 0.0;
    a[(size_t) n - 1] = 1.0;
    for (int i = 1; i <= n - 2; ++i)
    {
        const double lo = a[(size_t) i - 1] + minimumGap;
        const double hi = 1.0 - static_cast<double> (n - i - 1) * minimumGap;
        auto& t = a[(size_t) i];
        t = hi >= lo ? std::max (std::min (t, hi), lo) : static_cast<double> (i) / last;
    }
    return a;
}

float shapeMsegCurve (float t, float c) noexcept
{
    t = std::clamp (t, 0.0f, 1.0f);
    c = std::clamp (c, -1.0f, 1.0f);
    if (std::abs (c) < 0.00001f)
        return t;
    // The exponent runs from 1 to 6. At t = 0.5, c = 0.2 gives exponent 2 and 0.25, while c = -0.2
    // mirrors that to 0.75.
    const float p = 1.0f + 5.0f * std::abs (c);
    return c > 0.0f ? std::pow (t, p) : 1.0f - std::pow (1.0f - t, p);
}

juce::Rectangle<float> plotArea (juce::Rectangle<int> bounds) noexcept
{
    return { static_cast<float> (bounds.getX()) + plotInset, static_cast<float> (bounds.getY()) + plotInset,
             std::max (0.0f, static_cast<float> (bounds.getWidth()) - 2.0f * plotInset),
             std::max (0.0f, static_cast<float> (bounds.getHeight()) - 2.0f * plotInset) };
}

juce::Point<float> pointPosition (const ShapeValues& shape, int point, juce::Rectangle<float> plot) noexcept
{
    const int n = std::clamp (shape.pointCount, 2, maxPoints);
    const float t = static_cast<float> (effectivePointTime (shape, point));
    const float v = shape.values[(size_t) std::clamp (point, 0, n - 1)];
    // Pixel y grows downward, so 100 lands on the top edge, 0 in the middle and -100 on the bottom
    // edge.
    return { plot.getX() + t * plot.getWidth(), plot.getY() + plot.getHeight() - (v + 100.0f) / 200.0f * plot.getHeight() };
}

juce::Path curvePath (const ShapeValues& shape, juce::Rectangle<float> plot)
{
    const int n = std::clamp (shape.pointCount, 2, maxPoints);
    juce::Path path;
    path.startNewSubPath (pointPosition (shape, 0, plot));
    for (int s = 0; s <= n - 2; ++s)
    {
        const auto p0 = pointPosition (shape, s, plot);
        const auto p1 = pointPosition (shape, s + 1, plot);
        switch (shape.segmentTypes[(size_t) s])
        {
            case step:
                path.lineTo (p1.x, p0.y);
                path.lineTo (p1);
                break;
            case linear:
                path.lineTo (p1);
                break;
            default:
                for (int j = 1; j <= smoothSteps; ++j)
                {
                    // The bend is applied to the travel from p0 to p1, so a positive curve leaves
                    // the start slowly whether the segment rises or falls. The last step has t = 1
                    // and ends at p1.
                    const float t = static_cast<float> (j) / static_cast<float> (smoothSteps);
                    path.lineTo (p0.x + (p1.x - p0.x) * t,
                                 p0.y + (p1.y - p0.y) * shapeMsegCurve (t, shape.curves[(size_t) s]));
                }
                break;
        }
    }
    return path;
}

int hitPoint (const ShapeValues& shape, juce::Rectangle<float> plot, juce::Point<float> press) noexcept
{
    const int n = std::clamp (shape.pointCount, 2, maxPoints);
    int best = -1;
    float bestDistance = 100000.0f;
    for (int i = 0; i < n; ++i)
    {
        const float distance = pointPosition (shape, i, plot).getDistanceFrom (press);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return bestDistance <= grabRadius ? best : -1;
}

int segmentAtX (const ShapeValues& shape, juce::Rectangle<float> plot, float x) noexcept
{
    const int n = std::clamp (shape.pointCount, 2, maxPoints);
    const double t = timeForMouseX (plot, x);
    int i = 0;
    // A time exactly on an interior point belongs to the segment before it. Presses outside the
    // plot are clamped first and give the first or last segment.
    while (i < n - 2 && effectivePointTime (shape, i + 1) < t)
        ++i;
    return i;
}

double snapToGrid (double t, int divisions) noexcept
{
    if (divisions <= 0)
        return t;
    // With 8 divisions, 0.3 becomes 2.4, rounds to 2 and returns 0.25.
    return std::round (t * divisions) / divisions;
}

float valueForMouseY (juce::Rectangle<float> plot, float y) noexcept
{
    const float h = plot.getHeight();
    // A plot without height gives the middle, which is value 0. A quarter of the way down gives
    // 0.75, which is value 50.
    const float v = h > 0.0f ? 1.0f - (y - plot.getY()) / h : 0.5f;
    return std::clamp (std::isfinite (v) ? v : 0.5f, 0.0f, 1.0f) * 200.0f - 100.0f;
}

double timeForMouseX (juce::Rectangle<float> plot, float x) noexcept
{
    const float w = plot.getWidth();
    const double t = w > 0.0f ? static_cast<double> ((x - plot.getX()) / w) : 0.0;
    return std::clamp (std::isfinite (t) ? t : 0.0, 0.0, 1.0);
}
} // namespace kvane::editor::mseg

/*
 * Turns envelope values into positions on a square-root time axis and mouse positions back into
 * point indices. The span from computeTimeSpan is passed into pointPositions, so a caller can hold
 * it fixed while the values change.
 */
#include "editor/panels/FmEnvelopeModel.h"

#include "editor/panels/ModuleCard.h"

#include <algorithm>
#include <cmath>

namespace kvane::editor::fmenvelope
{
namespace
{
// Negative times count as 0, which keeps NaN out of the geometry.
float root (float ms) noexcept { return std::sqrt (std::max (0.0f, ms)); }
} // namespace

float computeTimeSpan (const Values& v) noexcept
{
    // For 100, 400 and 225 ms the sum is 10 + 20 + 15 + 15 = 60, so the span is 78. All zeros
    // would give 19.5, hence 30.
    return std::max (30.0f, 1.3f * (root (v.attackMs) + root (v.decayMs) + 15.0f + root (v.releaseMs)));
}

juce::Rectangle<float> getPlotArea (float width, float height) noexcept
{
    return kvane::ui::moduleCardRects ({ 0.0f, 0.0f, width, height }).plot;
}

std::array<juce::Point<float>, 4> pointPositions (const Values& v, float span, juce::Rectangle<float> plot) noexcept
{
    const float a = root (v.attackMs), d = root (v.decayMs), r = root (v.releaseMs);
    const float sustain = v.sustainPercent / 100.0f;
    const float fractions[] { a / span, (a + d) / span, (a + d + 15.0f) / span, (a + d + 15.0f + r) / span };
    const float levels[] { 1.0f, sustain, sustain, 0.0f };
    std::array<juce::Point<float>, 4> points;
    for (size_t i = 0; i < 4; ++i)
        points[i] = { plot.getX() + plot.getWidth() * std::min (1.0f, fractions[i]), plot.getBottom() - plot.getHeight() * levels[i] };
    return points;
}

int hitTestPoint (juce::Point<float> p, float width, float height, const std::array<juce::Point<float>, 4>& points) noexcept
{
    // At width 216 a quarter is 50 px, so x = 120 gives 112 / 50, index 2. The clamp covers the
    // margins.
    if (p.y >= height - 24.0f && p.y < height - 8.0f)
        return std::clamp ((int) ((p.x - 8.0f) / std::max (1.0f, (width - 16.0f) * 0.25f)), 0, 3);
    int best = -1;
    float bestDistance = 15.0f;
    for (int i = 0; i < 4; ++i)
    {
        const float distance = p.getDistanceFrom (points[(size_t) i]);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
} // namespace kvane::editor::fmenvelope

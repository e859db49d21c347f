#include "ui/OscillatorCardTraces.h"

#include <algorithm>
#include <cmath>

namespace kvane::ui
{
juce::Rectangle<int> oscillatorPreviewArea (juce::Rectangle<int> c) noexcept
{
    return { c.getX() + 13, c.getY() + 59, (int) std::floor (0.44 * c.getWidth()) - 16, c.getHeight() - 69 };
}

juce::Rectangle<float> oscillatorTraceArea (juce::Rectangle<int> p) noexcept
{
    return { (float) p.getX() + 8.0f, (float) p.getY() + 8.0f, (float) std::max (p.getWidth() - 16, 0),
             (float) std::max (p.getHeight() - 16, 0) };
}

std::vector<juce::Point<float>> oscillatorTracePoints (juce::Rectangle<float> inner, int trace, double startPhase, float position,
                                                       const std::function<float (double, float)>& sample)
{
    const float o = (float) trace / 6.0f - 0.5f;
    const float tracePosition = std::clamp (position + 0.26f * o, 0.0f, 1.0f);
    const float cy = inner.getY() + inner.getHeight() / 2.0f;
    std::vector<juce::Point<float>> points ((size_t) 192);
    for (int k = 0; k < 192; ++k)
    {
        const double phase = startPhase + (double) k / 191.0;
        const float s = sample (phase - std::floor (phase), tracePosition);
        points[(size_t) k] = { inner.getX() + inner.getWidth() * (float) k / 191.0f, cy - inner.getHeight() * s * 0.36f + 12.0f * o };
    }
    return points;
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

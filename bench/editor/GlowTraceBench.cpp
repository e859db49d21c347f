// The glowing trace the pages draw for a moving wave (the phase shape, the
// wavetable display, the space figure): one 256-point cycle across a card at
// 1.0, as strokeGlowPath paints it, against its parts.

#include "ui/DrawingHelpers.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
juce::Path cycle (int points, int harmonics)
{
    juce::Path p;
    for (int i = 0; i < points; ++i)
    {
        const float t = (float) i / (float) (points - 1);
        float v = 0.0f;
        for (int h = 1; h <= harmonics; ++h)
            v += std::sin (juce::MathConstants<float>::twoPi * (float) h * t) / (float) h;
        const juce::Point<float> pt { 14.0f + 312.0f * t, 75.0f - 40.0f * v };
        i == 0 ? p.startNewSubPath (pt) : p.lineTo (pt);
    }
    return p;
}
} // namespace

// range(0): harmonics of the cycle (1 a sine, 8 a rounded saw).
static void GlowTraceStroke (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 340, 150, true);
    const auto path = cycle (256, (int) state.range (0));
    for (auto _ : state)
    {
        juce::Graphics g (image);
        kvane::ui::strokeGlowPath (g, path, juce::Colours::orange, 1.6f);
    }
}
BENCHMARK (GlowTraceStroke)->Arg (1)->Arg (8)->Unit (benchmark::kMicrosecond);

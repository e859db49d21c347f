#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <vector>

namespace kvane::home
{
// How a wavetable card strokes its seven traces (0 to 6, 3 the centre): the
// faint neighbours thin in the accent, the centre with a soft glow. Below
// quality 2 the centre trace alone is stroked, plainly.
struct CardTraceStyle
{
    juce::Colour neighbour, centre;
    float centreWidth = 1.35f;
    int quality = 2;
};

// Strokes the traces back to front with their paths from traceOf (t,
// simplified): simplified, a path is simplified for g's pixel scale
// (simplifiedTrace). Each trace is asked for once. centreLine: the centre's
// sharp line over its glow (left out where it is drawn later, over a picture
// of the rest).
void strokeCardTraces (juce::Graphics& g, const CardTraceStyle& style, bool centreLine,
                       const std::function<juce::Path (int trace, bool simplified)>& traceOf);

// The traces drawn directly within strip, with their glow and line:
// near[t] holds trace t's points near the strip, enough of them on either
// side for its strokes within the strip to be whole. Each trace is
// simplified from its points as they stand.
void strokeCardTraceEnds (juce::Graphics& g, const CardTraceStyle& style, juce::Rectangle<int> strip,
                          const std::array<std::vector<juce::Point<float>>, 7>& near);
} // namespace kvane::home

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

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

// The traces drawn directly within strips, with their glow and line: ends[t]
// holds trace t's points near the strips as sub-paths. All the strips are
// drawn in one pass, under one clip, each trace simplified and stroked once,
// so strips must lie further apart than a stroke reaches beside its points
// (a sub-path's stroke would else show in its neighbour's strip).
void strokeCardTraceEnds (juce::Graphics& g, const CardTraceStyle& style, const juce::RectangleList<int>& strips,
                          const std::array<juce::Path, 7>& ends);
} // namespace kvane::home

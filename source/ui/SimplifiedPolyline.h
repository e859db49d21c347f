#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kvane::ui
{
// The path with the points of each straight-line run dropped while every
// dropped point stays within tolerance of the line that replaces it; first
// and last points, sub-paths and closes are kept. A path with curves comes
// back unchanged. strokeGlowPath strokes a trace through it.
juce::Path simplifiedPolyline (const juce::Path& path, float tolerance);

// A trace to be stroked on a screen of this pixel scale: its points within a
// twentieth of a device pixel of the line that replaces them dropped.
juce::Path simplifiedTrace (const juce::Path& path, float physicalPixelScale);
// The same trace of the polyline through these points, without building the
// path through all of them first: a moving trace is simplified every frame.
juce::Path simplifiedTrace (const std::vector<juce::Point<float>>& points, float physicalPixelScale);
} // namespace kvane::ui

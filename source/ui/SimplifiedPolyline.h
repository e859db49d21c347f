#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvane::ui
{
// The path with the points of each straight-line run dropped while every
// dropped point stays within tolerance of the line that replaces it; first
// and last points, sub-paths and closes are kept. A path with curves comes
// back unchanged. strokeGlowPath strokes a trace through it.
juce::Path simplifiedPolyline (const juce::Path& path, float tolerance);
} // namespace kvane::ui

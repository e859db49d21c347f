#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <utility>
#include <vector>

// The numbers behind an oscillator card's preview: where its area lies in the
// card and the points of its traces. Plain values in, points out, so they can
// be checked without painting.
namespace kvane::ui
{
// The preview area of a card: (x + 13, y + 59, trunc (0.44 w) - 16, h - 69).
juce::Rectangle<int> oscillatorPreviewArea (juce::Rectangle<int> card) noexcept;

// The inner area the traces span: the preview inset by 8 px, sizes never below 0.
juce::Rectangle<float> oscillatorTraceArea (juce::Rectangle<int> preview) noexcept;

// One wavetable trace of 192 points: one cycle from startPhase, sample (phase,
// position) giving the shaped display sample. Trace n (0-6, 3 the centre)
// sits 0.26 (n / 6 - 0.5) along the table from position and 12 (n / 6 - 0.5)
// px lower.
std::vector<juce::Point<float>> oscillatorTracePoints (juce::Rectangle<float> inner, int trace, double startPhase, float position,
                                                       const std::function<float (double phase, float position)>& sample);

// Fills samples[0..count) with the shaped display samples at phases[0..count)
// (each within 0..1), all at one table position: a sampler that finds what
// the position selects once for a run, not once a point.
using TraceSampleRun = std::function<void (const double* phases, int count, float position, float* samples)>;

// Points first..end - 1 of the same 192 (the range clamped to them), sampled
// in one run: the same points as oscillatorTracePoints gives there. A moving
// card draws some traces only near the preview's ends, and samples only those.
std::vector<juce::Point<float>> oscillatorTraceRun (juce::Rectangle<float> inner, int trace, double startPhase, float position,
                                                    const TraceSampleRun& sampleRun, int first = 0, int end = 192);

// The run of trace point indices (first, end) whose x lies within from..to:
// a trace's x depends on the point's index alone, never on its phase.
std::pair<int, int> oscillatorTracePointsWithin (juce::Rectangle<float> inner, float from, float to) noexcept;

// The static reference shape of the other engines: 256 points.
std::vector<juce::Point<float>> oscillatorReferencePoints (juce::Rectangle<float> inner, const float* shape256);

// The engine's index for its name: below 0 the wavetable, above 4 FM operators.
int oscillatorEngineNameIndex (int engine) noexcept;
} // namespace kvane::ui

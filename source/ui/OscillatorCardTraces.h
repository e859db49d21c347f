#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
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

// The static reference shape of the other engines: 256 points.
std::vector<juce::Point<float>> oscillatorReferencePoints (juce::Rectangle<float> inner, const float* shape256);

// The engine's index for its name: below 0 the wavetable, above 4 FM operators.
int oscillatorEngineNameIndex (int engine) noexcept;
} // namespace kvane::ui

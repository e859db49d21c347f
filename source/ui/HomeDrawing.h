#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

// Small drawing and value routines HOME's painters share: a soft glow made by
// blurring an offscreen image, inner grid lines, a layered glow stroke,
// fitted role text, and the mappings and shapes of the vector views.
namespace kvane::ui
{
// The normalised 7-tap Gaussian (sigma 1.8 px) of the glow.
void makeGlowKernel (std::array<float, 7>& kernel) noexcept;
// A cleared ARGB software image of the image's size.
juce::Image makeImageLike (const juce::Image& image);
// One separable pass; taps outside the image add nothing, so edges fade.
void glowBlurPass (const juce::Image& source, juce::Image& destination, bool horizontal);
// The image blurred along rows, then columns.
juce::Image applyGlowBlur (const juce::Image& source);

// Inner lines dividing the rectangle into columns x rows (none below 2).
void drawGridLines (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, int columns, int rows);
// A four-layer glow under a round-ended stroke.
void strokeSoftGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width);
// Its three soft layers alone, and its stroke alone: a glow that comes from a
// picture gets its stroke drawn over it.
void strokeSoftGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width);
// The stroke alone goes through points (a moving trace's, simplified straight
// from them for g's pixel scale: no path through all of them is built first).
void strokeSoftGlowLine (juce::Graphics& g, const std::vector<juce::Point<float>>& points, juce::Colour colour, float width);
// The glow's layers, and its stroke over them when withLine, from a trace
// already simplified for g's pixel scale (simplifiedTrace): a painter that
// strokes the trace's points several ways simplifies them once.
void strokeSoftGlowTrace (juce::Graphics& g, const juce::Path& trace, juce::Colour colour, float width, bool withLine);
// The area under a curve down to the bottom of the plot, clipped to the plot,
// with a vertical gradient from top to bottom.
void fillUnderCurve (juce::Graphics& g, const juce::Path& curve, juce::Rectangle<float> plot, juce::Colour top, juce::Colour bottom);
// One line of text in a role's font, fitted down to 0.72 of its width.
void drawRoleText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, int role, bool bold, juce::Colour colour,
                   juce::Justification justification);
// The same with a text that stands as it is (translated where it was composed, or the musician's).
struct ShownText;
void drawRoleText (juce::Graphics& g, const ShownText& text, juce::Rectangle<int> area, int role, bool bold, juce::Colour colour,
                   juce::Justification justification);

// How much of an oscillator a filter lets through, for the previews' tint:
// the filter's gain at the sixth harmonic of the newest note, mapped from
// -48..0 dB to 0..1, mixed by the filter's mix (mixed out: 1).
double filterProbeFrequency (int note) noexcept;
float filterBrightnessFromGain (double gainDb, double mix) noexcept;

// Points of HOME's graphs and fields.
juce::Point<float> graphPoint (juce::Rectangle<float> area, float index, float value, float count) noexcept;
juce::Point<float> areaPoint (juce::Rectangle<float> area, float a, float b) noexcept;
juce::Point<float> vectorFieldPoint (juce::Rectangle<float> field, float x, float y) noexcept;

float triangleWave (float a) noexcept;
// v^p for a positive bend, 1 - (1 - v)^p for a negative one, p = 1 + 5 |bend|.
float bendCurve (float value, float bend) noexcept;
// Rows of 513 entries, read at the fractional part of x.
float wrappedTableSample (const float* row, float x) noexcept;

// A cheap repeatable noise in -1..1 (xorshift on the caller's state).
float homeNoise (std::uint32_t& state) noexcept;
} // namespace kvane::ui

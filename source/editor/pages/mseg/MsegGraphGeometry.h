#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The MSEG graph as plain numbers: what the parameters say about the shape,
// the rules that turn stored point times into valid, strictly increasing
// times, and the conversions between shape and pixels. No component and no
// parameter tree, so every rule is tested without either.
namespace kvane::editor::mseg
{
inline constexpr int maxPoints = 32;
inline constexpr int defaultPointCount = 8;
// Interior points keep this much time from the point before them.
inline constexpr double minimumGap = 0.0005;
// A point moved by the user stops this far from its neighbours.
inline constexpr double dragGap = 0.001;
// The plot sits this far inside the graph on every side.
inline constexpr float plotInset = 18.0f;
// A press within this many pixels of a point grabs it.
inline constexpr float grabRadius = 14.0f;
// Steps of one Smooth segment in the drawn curve.
inline constexpr int smoothSteps = 23;

enum SegmentType : int
{
    smooth = 0,
    linear = 1,
    step = 2
};

// One MSEG's shape as its parameters give it, in parameter units.
struct ShapeValues
{
    int pointCount = defaultPointCount;             // 2-32
    std::array<float, maxPoints> values {};         // -100..100
    std::array<float, maxPoints> storedTimes {};    // 0..1 (parameter / 100), may be non-finite
    std::array<float, maxPoints - 1> curves {};     // -1..1 (parameter / 100)
    std::array<int, maxPoints - 1> segmentTypes {}; // 0 Smooth, 1 Linear, 2 Step
    bool customTimes = false;
    int gridDivisions = 0; // 0, 4, 8, 16, 32
};

// Parameter readings as the graph reads them (missing parameters are the callers' business).
int pointCountFromParameter (float pointCountValue) noexcept;     // integer part + 2, held to 2..32
int segmentTypeFromParameter (float segmentTypeValue) noexcept;   // integer part held to 0..2
int gridDivisionsFromParameter (float gridValue) noexcept;        // 1..4 -> 4, 8, 16, 32; else 0
int integerPart (float value) noexcept;                           // toward zero, held to +-100000; 0 if not finite

// The time (0..1) at which point i is drawn, hit and edited.
double effectivePointTime (const ShapeValues& shape, int point) noexcept;

// The stored times made valid for count points (custom timing): the first at
// 0, the last at 1, interior ones kept where they fit, else even spacing.
std::array<double, maxPoints> repairedPointTimes (const ShapeValues& shape, int count) noexcept;

// The curve of a Smooth segment at position t (0..1) with curve c (-1..1).
float shapeMsegCurve (float t, float c) noexcept;

// The plot rectangle inside a graph of the given bounds.
juce::Rectangle<float> plotArea (juce::Rectangle<int> bounds) noexcept;
juce::Point<float> pointPosition (const ShapeValues& shape, int point, juce::Rectangle<float> plot) noexcept;

// The open curve path through every point (Step: hold then jump; Linear: a
// line; Smooth: 23 steps along shapeMsegCurve).
juce::Path curvePath (const ShapeValues& shape, juce::Rectangle<float> plot);

// The point nearest to the press within the grab radius (a tie keeps the
// lower index), or -1.
int hitPoint (const ShapeValues& shape, juce::Rectangle<float> plot, juce::Point<float> press) noexcept;

// The segment under a press at x that grabbed no point.
int segmentAtX (const ShapeValues& shape, juce::Rectangle<float> plot, float x) noexcept;

// A time moved to the nearest grid line (halves away from zero); unchanged without a grid.
double snapToGrid (double t, int divisions) noexcept;

// Where a point's value lands for a mouse at y, in parameter units.
float valueForMouseY (juce::Rectangle<float> plot, float y) noexcept;
// Where a point's time lands for a mouse at x, 0..1, before the grid.
double timeForMouseX (juce::Rectangle<float> plot, float x) noexcept;
} // namespace kvane::editor::mseg

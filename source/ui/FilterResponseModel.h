#pragma once

#include "ui/FilterType.h"

#include <array>

namespace kvane::ui
{
// What HOME's filter drawings show of one filter: not measured from audio but
// an analytic model of every filter type the engine offers, so the curve
// follows a dragged cutoff at once and costs 240 evaluations a repaint.
struct FilterResponseInputs
{
    double cutoff = 18000.0;    // Hz
    double resonance = 0.0;     // 0-1
    EffectiveFilterType filterType {};
    int vowelA = 0, vowelB = 3; // 0-4: A, E, I, O, U
    double vowelMorph = 0.0;    // 0-1, from vowel A to vowel B
    double formantShift = 0.0;  // semitones
};

struct FilterResponsePoint
{
    float x, y, dB; // x, y: 0-1 on the graph's axes
};

struct FilterResponseCurve
{
    static constexpr int numPoints = 240;
    std::array<FilterResponsePoint, numPoints> points {};
    float peakDb = -54.0f; // the largest dB of the points, never below -54
};

// The graph's axes, shared by the curve and the cutoff handle: 20 Hz to
// 20 kHz logarithmically, and +36 dB (top, 0) to -54 dB (bottom, 1).
inline constexpr double responseFloorDb = -54.0;
double responseFrequencyToX (double frequencyHz) noexcept;
double responseDbToY (double dB) noexcept;

// The modelled gain in dB at one frequency, never below -54.
double filterResponseDb (double frequencyHz, double cutoffHz, double resonance, const EffectiveFilterType& filterType,
                         int vowelA, int vowelB, double vowelMorph, double formantShift) noexcept;

// The left and right cutoffs a stereo spread of s semitones gives (each
// clamped to 10-20,000 Hz); none for the formant family or the Bypass
// response, or a spread that is not finite. s is clamped to +/-24.
struct StereoCutoffs
{
    double left, right;
};
StereoCutoffs stereoFilterCutoffs (double cutoffHz, double spreadSemitones, const EffectiveFilterType& filterType) noexcept;

// Sanitises the inputs in place (non-finite values to their defaults, ranges
// clamped) and evaluates the 240 points.
FilterResponseCurve computeFilterResponseCurve (FilterResponseInputs& inputs) noexcept;
} // namespace kvane::ui

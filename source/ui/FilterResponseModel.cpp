/*
 * Models a filter's response in closed form, with no audio involved. computeFilterResponseCurve
 * cleans the inputs, steps through the audible range and hands each frequency to filterResponseDb,
 * which picks one of three magnitude formulas by filter family and turns the result into decibels.
 * The axis functions then place a frequency or level on the graph. Nothing is kept between calls,
 * and the single-point functions trust their caller to pass finite values and a resonance of 0-1.
 */
#include "ui/FilterResponseModel.h"

#include <algorithm>
#include <cmath>

namespace kvane::ui
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// These numbers must match the family and response codes resolveFilterType produces. Response 6
// has no name here because formant filters are picked by family alone.
enum Model : int { clean = 0, ladder = 1, ota = 2, comb = 3, stateVariable = 4, formant = 5 };
enum Response : int { lowPass = 0, highPass = 1, bandPass = 2, bypass = 3, notch = 4, peak = 5, combPlus = 7, combMinus = 8 };

// Three formants per vowel (A, E, I, O, U): centre frequencies and relative gains.
constexpr double formantHz[5][3] { { 800, 1150, 2900 }, { 400, 1700, 2600 }, { 300, 2200, 3000 }, { 500, 1000, 2400 }, { 350, 900, 2200 } };
constexpr double formantGain[5][3] { { 1.0, 0.62, 0.34 }, { 1.0, 0.58, 0.32 }, { 1.0, 0.52, 0.30 }, { 1.0, 0.64, 0.36 }, { 1.0, 0.60, 0.34 } };

double formantMagnitude (double f, double resonance, int vowelA, int vowelB, double morph, double shift) noexcept
{
    const int a = std::clamp (vowelA, 0, 4), b = std::clamp (vowelB, 0, 4);
    const double k = std::pow (2.0, shift / 12.0);
    // Resonance 0 gives a q of about 6.4 and resonance 1 about 16.3, so the vowel peaks stay
    // distinct even with no resonance.
    const double q = 19.5 * (0.35 * resonance + 0.55) * (0.35 * resonance + 0.55) + 0.5;
    double sum = 0.0;
    for (int j = 0; j < 3; ++j)
    {
        const double centre = std::max (40.0, k * ((1.0 - morph) * formantHz[a][j] + morph * formantHz[b][j]));
        const double y = f / centre;
        const double h = std::max (std::hypot (1.0 - y * y, y / q), 1e-10);
        const double gain = (1.0 - morph) * formantGain[a][j] + morph * formantGain[b][j];
        // At its own centre y is 1 and h is 1 / q, so a formant adds exactly its gain there.
        // Magnitudes are added without phase, so the three peaks cannot cancel each other.
        sum += gain * y / q / h;
    }
    return sum;
}

double combMagnitude (double x, double resonance, int response) noexcept
{
    // Staying below 1 keeps the feedback peaks finite: at full resonance base reaches 1 / 0.06,
    // about 16.7, at whole multiples of the cutoff.
    const double d = 0.94 * resonance;
    const double w = twoPi * x;
    const double base = 1.0 / std::sqrt (std::max (1.0 + d * d - 2.0 * d * std::cos (w), 1e-10));
    if (response == combPlus || response == bandPass)
        return base * 0.5 * std::sqrt (std::max (1.0 + (1.0 - d) * (1.0 - d) + 2.0 * (1.0 - d) * std::cos (w), 0.0));
    if (response == combMinus || response == highPass)
    {
        // With no resonance this is 0 at whole multiples of the cutoff and 2 halfway between,
        // which comb - halves to 1. The high-pass response keeps the full height.
        const double m = base * std::sqrt (std::max (1.0 + (1.0 + d) * (1.0 + d) - 2.0 * (1.0 + d) * std::cos (w), 0.0));
        return response == combMinus ? 0.5 * m : m;
    }
    return base;
}

double twoPoleMagnitude (double x, double q, const EffectiveFilterType& type) noexcept
{
    // The floor avoids a division by zero. At the cutoff h is 1 / q, so the low-pass gain there
    // equals q.
    const double h = std::max (std::hypot (1.0 - x * x, x / q), 1e-10);
    double m;
    switch (type.response)
    {
        case highPass: m = x * x / h; break;
        case bandPass: m = x / h; break;
        case notch: m = std::abs (1.0 - x * x) / h; break;
        // At q 0.5 the numerator equals h and the response is flat; at q 20 the gain at the cutoff
        // is 20.5, about +26 dB.
        case peak: m = std::hypot (1.0 - x * x, x * (1.0 + 0.5 / q)) / h; break;
        default: m = 1.0 / h; break; // low-pass, and the shapes this model draws as one
    }
    // The 24 dB/oct settings add one more two-pole stage where the engine has one.
    if (type.steepSlope)
    {
        // This stage has no resonance of its own: at the cutoff it takes off a further 3 dB.
        const double stage = std::sqrt (1.0 + x * x * x * x);
        if ((type.family == clean || type.family == ladder) && type.response == lowPass)
            m /= stage;
        else if (type.family == clean && type.response == highPass)
            m *= x * x / stage;
    }
    return m;
}
} // namespace

double responseFrequencyToX (double frequencyHz) noexcept
{
    // Raising low input to 20 Hz keeps the logarithm from going negative. 1000 is the ratio of the
    // axis ends, so about 632 Hz lands in the middle.
    return std::clamp (std::log (std::max (frequencyHz, 20.0) / 20.0) / std::log (1000.0), 0.0, 1.0);
}

double responseDbToY (double dB) noexcept { return std::clamp ((36.0 - dB) / 90.0, 0.0, 1.0); }

double filterResponseDb (double f, double cutoff, double resonance, const EffectiveFilterType& type, int vowelA, int vowelB,
                         double vowelMorph, double formantShift) noexcept
{
    if (type.response == bypass)
        return 0.0;
    const double x = f / std::max (cutoff, type.family == comb ? 20.0 : 10.0);
    const double q = 19.5 * resonance * resonance + 0.5;

    double magnitude;
    if (type.family == formant)
        magnitude = formantMagnitude (f, resonance, vowelA, vowelB, vowelMorph, formantShift);
    else if (type.family == comb)
        magnitude = combMagnitude (x, resonance, type.response);
    else
        magnitude = twoPoleMagnitude (x, q, type);
    // A notch is exactly 0 at its cutoff, so the magnitude is raised to 1e-8 before the logarithm
    // and the graph's floor is applied after it.
    return std::max (20.0 * std::log10 (std::max (magnitude, 1e-8)), responseFloorDb);
}

StereoCutoffs stereoFilterCutoffs (double cutoffHz, double spread, const EffectiveFilterType& type) noexcept
{
    if (type.family == formant || type.response == bypass || ! std::isfinite (spread))
        spread = 0.0;
    spread = std::clamp (spread, -24.0, 24.0);
    if (spread == 0.0)
        return { cutoffHz, cutoffHz };
    // Each side moves half the spread: 12 semitones around 1000 Hz give about 707 and 1414 Hz, one
    // octave apart.
    const double k = std::pow (2.0, spread / 24.0);
    return { std::clamp (cutoffHz / k, 10.0, 20000.0), std::clamp (cutoffHz * k, 10.0, 20000.0) };
}

FilterResponseCurve computeFilterResponseCurve (FilterResponseInputs& in) noexcept
{
    // Must come before the clamps, since std::clamp and std::max would let a NaN through.
    const auto finiteOr = [] (double v, double fallback) { return std::isfinite (v) ? v : fallback; };
    in.cutoff = std::max (finiteOr (in.cutoff, 18000.0), 10.0);
    in.resonance = std::clamp (finiteOr (in.resonance, 0.0), 0.0, 1.0);
    in.vowelMorph = std::clamp (finiteOr (in.vowelMorph, 0.0), 0.0, 1.0);
    in.formantShift = std::clamp (finiteOr (in.formantShift, 0.0), -24.0, 24.0);

    FilterResponseCurve curve;
    double peakDb = responseFloorDb;
    for (int i = 0; i < FilterResponseCurve::numPoints; ++i)
    {
        // Dividing by 239 rather than 240 puts the last point exactly at 1, which is 20 kHz.
        const double t = i / (double) (FilterResponseCurve::numPoints - 1);
        const double frequency = 20.0 * std::pow (1000.0, t);
        const double g = filterResponseDb (frequency, in.cutoff, in.resonance, in.filterType, in.vowelA, in.vowelB, in.vowelMorph,
                                           in.formantShift);
        curve.points[(size_t) i] = { (float) t, (float) responseDbToY (g), (float) g };
        peakDb = std::max (peakDb, g);
    }
    curve.peakDb = (float) peakDb;
    return curve;
}
} // namespace kvane::ui

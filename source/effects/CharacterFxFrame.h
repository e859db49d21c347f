#pragma once

#include "dsp/SampleSanitise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <emmintrin.h>

namespace kvane
{
// What the three character effects (Vadev Azedaza, FERRIX, THERMION) share:
// the sample-rate guard, the anti-aliased waveshapers, smoothed modulation
// offsets and a few one-line steps of their per-sample frame. Each effect is
// its own class; keeping these here means the three only differ where their
// sound does.

// A non-finite rate gives 48000; anything else is held to 8000 .. 384000 Hz so
// the coefficient formulas always see a rate they were designed for.
double fxClampSampleRate (double rate) noexcept;

// Shapes of the antiderivative anti-aliased shapers.
enum FxShape : int
{
    fxShapeSoft = 0, // x / sqrt(x^2 + 1)
    fxShapeClip = 1, // x clamped to -1 .. 1
    fxShapeSine = 2  // sin(x)
};

namespace detail
{
inline double fxShapeValue (double x, int shape) noexcept
{
    switch (shape)
    {
        case fxShapeClip: return x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
        case fxShapeSine: return std::sin (x);
        default: return x / std::sqrt (x * x + 1.0);
    }
}

inline double fxShapeAntiderivative (double x, int shape) noexcept
{
    switch (shape)
    {
        case fxShapeClip:
        {
            const double m = std::abs (x);
            return m <= 1.0 ? 0.5 * x * x : m - 0.5;
        }
        case fxShapeSine: return -std::cos (x);
        default: return std::sqrt (x * x + 1.0);
    }
}

// Below this distance the difference quotient loses more to cancellation
// than the midpoint value loses to aliasing.
inline bool fxSegmentTooShort (double x, double xPrevious) noexcept
{
    return std::abs (x - xPrevious) <= 1.0e-7 * (std::abs (x) + 1.0 + std::abs (xPrevious));
}
} // namespace detail

// First-order ADAA of one shape: the mean of the shape over the segment from
// xPrevious to x, or the shape at the midpoint when the segment is too short
// for the difference quotient to be accurate. Inline, as the shapers run per
// sample and their shape is usually known where they are called.
inline double fxShapeAdaa (double x, double xPrevious, int shape) noexcept
{
    if (detail::fxSegmentTooShort (x, xPrevious))
        return detail::fxShapeValue (0.5 * (x + xPrevious), shape);
    return (detail::fxShapeAntiderivative (x, shape) - detail::fxShapeAntiderivative (xPrevious, shape)) / (x - xPrevious);
}

// Blends neighbouring shapes: morph 0 soft, 1 clip, 2 sine, crossfaded between.
inline float fxMorphShapes (double x, double xPrevious, double morph) noexcept
{
    const double c = std::min (std::trunc (morph), 1.0);
    const double d = std::clamp (morph - c, 0.0, 1.0);
    const int lower = static_cast<int> (c);

    // The blend weights 0 and 1 return one side exactly, and both shapes are
    // finite for finite inputs, so the unused side need not be computed.
    if (d == 0.0)
        return static_cast<float> (fxShapeAdaa (x, xPrevious, lower));
    if (d == 1.0)
        return static_cast<float> (fxShapeAdaa (x, xPrevious, lower + 1));
    return static_cast<float> (std::lerp (fxShapeAdaa (x, xPrevious, lower), fxShapeAdaa (x, xPrevious, lower + 1), d));
}

// ADAA of shape 0 or 1 evaluated around a bias, with the shape's value at the
// bias taken off so that silence stays silent. Inputs are held to +-4096.
inline float fxBiasedShapeAdaa (double x, double xPrevious, double bias, int shape) noexcept
{
    x = std::clamp (x, -4096.0, 4096.0);
    xPrevious = std::clamp (xPrevious, -4096.0, 4096.0);

    const double value = detail::fxSegmentTooShort (x, xPrevious)
                             ? detail::fxShapeValue (0.5 * (x + xPrevious) + bias, shape)
                             : (detail::fxShapeAntiderivative (x + bias, shape) - detail::fxShapeAntiderivative (xPrevious + bias, shape))
                                   / (x - xPrevious);
    return static_cast<float> (value - detail::fxShapeValue (bias, shape));
}

// One channel's memory for the shapers: the antiderivative at the previous
// input, as the last call computed it. Each call needs the antiderivative at
// both ends of its segment and the start is the previous call's end, so
// carrying it halves the square roots (or cosines) per sample with exactly
// the same result. shape is -1 while nothing is carried.
struct FxAntiderivativeMemo
{
    double value = 0.0;
    int shape = -1;
};

// fxShapeAdaa of one shape around a bias, carrying the antiderivative in memo.
// The caller keeps memo with its previous input and clears it whenever it
// changes that input by other means.
inline double fxShapeAdaaCarried (double x, double xPrevious, double bias, int shape, FxAntiderivativeMemo& memo) noexcept
{
    const double atX = detail::fxShapeAntiderivative (x + bias, shape);
    double result;
    if (detail::fxSegmentTooShort (x, xPrevious))
        result = detail::fxShapeValue (0.5 * (x + xPrevious) + bias, shape);
    else
    {
        const double atPrevious = memo.shape == shape ? memo.value : detail::fxShapeAntiderivative (xPrevious + bias, shape);
        result = (atX - atPrevious) / (x - xPrevious);
    }
    memo.value = atX;
    memo.shape = shape;
    return result;
}

// fxMorphShapes with the antiderivative carried while the morph rests on one
// shape; while it moves between two shapes nothing is carried.
inline float fxMorphShapesCarried (double x, double xPrevious, double morph, FxAntiderivativeMemo& memo) noexcept
{
    const double c = std::min (std::trunc (morph), 1.0);
    const double d = std::clamp (morph - c, 0.0, 1.0);
    const int lower = static_cast<int> (c);
    if (d == 0.0)
        return static_cast<float> (fxShapeAdaaCarried (x, xPrevious, 0.0, lower, memo));
    if (d == 1.0)
        return static_cast<float> (fxShapeAdaaCarried (x, xPrevious, 0.0, lower + 1, memo));
    memo.shape = -1;
    return static_cast<float> (std::lerp (fxShapeAdaa (x, xPrevious, lower), fxShapeAdaa (x, xPrevious, lower + 1), d));
}

// fxBiasedShapeAdaa with the antiderivative carried; the caller stores the
// clamped input as its previous input, as with fxBiasedShapeAdaa.
inline float fxBiasedShapeAdaaCarried (double x, double xPrevious, double bias, int shape, FxAntiderivativeMemo& memo) noexcept
{
    x = std::clamp (x, -4096.0, 4096.0);
    xPrevious = std::clamp (xPrevious, -4096.0, 4096.0);
    return static_cast<float> (fxShapeAdaaCarried (x, xPrevious, bias, shape, memo) - detail::fxShapeValue (bias, shape));
}

// fxBiasedShapeAdaaCarried of the soft shape for both channels at once, lane
// by lane the same operations, so each result is the scalar one bit for bit.
// The square root and the division are the costly steps and two of each run
// as one vector step; a segment too short for the difference quotient, or a
// memo holding nothing, sends both channels down the scalar way (rare: the
// input must stand still to within 1e-7).
inline void fxSoftShapeAdaaCarriedPair (double xLeft, double xRight, double previousLeft, double previousRight, double bias,
                                        FxAntiderivativeMemo& memoLeft, FxAntiderivativeMemo& memoRight, float& outLeft,
                                        float& outRight) noexcept
{
    const auto scalar = [&] {
        outLeft = fxBiasedShapeAdaaCarried (xLeft, previousLeft, bias, fxShapeSoft, memoLeft);
        outRight = fxBiasedShapeAdaaCarried (xRight, previousRight, bias, fxShapeSoft, memoRight);
    };
    if (memoLeft.shape != fxShapeSoft || memoRight.shape != fxShapeSoft)
        return scalar();

    // std::clamp order: a NaN passes through as it does there.
    const __m128d low = _mm_set1_pd (-4096.0), high = _mm_set1_pd (4096.0), sign = _mm_set1_pd (-0.0);
    const __m128d x = _mm_min_pd (high, _mm_max_pd (low, _mm_setr_pd (xLeft, xRight)));
    const __m128d previous = _mm_min_pd (high, _mm_max_pd (low, _mm_setr_pd (previousLeft, previousRight)));
    const __m128d step = _mm_sub_pd (x, previous);
    const __m128d span = _mm_add_pd (_mm_add_pd (_mm_andnot_pd (sign, x), _mm_set1_pd (1.0)), _mm_andnot_pd (sign, previous));
    if (_mm_movemask_pd (_mm_cmple_pd (_mm_andnot_pd (sign, step), _mm_mul_pd (_mm_set1_pd (1.0e-7), span))) != 0)
        return scalar();

    const __m128d shifted = _mm_add_pd (x, _mm_set1_pd (bias));
    const __m128d atX = _mm_sqrt_pd (_mm_add_pd (_mm_mul_pd (shifted, shifted), _mm_set1_pd (1.0)));
    const __m128d quotient = _mm_div_pd (_mm_sub_pd (atX, _mm_setr_pd (memoLeft.value, memoRight.value)), step);
    const __m128d result = _mm_sub_pd (quotient, _mm_set1_pd (detail::fxShapeValue (bias, fxShapeSoft)));
    alignas (16) double carried[2], values[2];
    _mm_store_pd (carried, atX);
    _mm_store_pd (values, result);
    memoLeft.value = carried[0];
    memoRight.value = carried[1];
    outLeft = static_cast<float> (values[0]);
    outRight = static_cast<float> (values[1]);
}

// The 30 ms glide of every setting ramp of the character effects.
inline constexpr float characterFxRampSeconds = 0.03f;
// The keep-low split frequency.
inline constexpr double characterFxKeepLowHz = 180.0;

// One-pole coefficient of a corner frequency at a rate: 1 - exp(-2 pi f / rate).
inline double fxOnePoleCoefficient (double hz, double sampleRate) noexcept
{
    return 1.0 - std::exp (-2.0 * 3.14159265358979323846 * hz / sampleRate);
}

// One-pole coefficient of a time constant in seconds: 1 - exp(-1 / (t rate)).
inline double fxTimeCoefficient (double seconds, double sampleRate) noexcept
{
    return 1.0 - std::exp (-1.0 / (seconds * sampleRate));
}

// A setting that is not finite takes its default before it is clamped.
inline float fxFiniteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

// The flush rule for the 64-bit states of the resonators: the same threshold
// as the 32-bit rule (zero, subnormal as a float, infinite, not a number -> 0),
// so a ringing mode ends in an exact zero instead of crawling through
// ever smaller values.
inline double flushStateToZero (double v) noexcept
{
    return (std::abs (v) >= 1.17549435e-38) && std::isfinite (v) ? v : 0.0;
}

// Coefficient refresh every 16 samples: true when the countdown had run out.
inline bool fxRefreshDue (std::int32_t& countdown) noexcept
{
    if (countdown-- > 0)
        return false;
    countdown = 15;
    return true;
}

// The countdown after n calls of fxRefreshDue, for a stretch over which each
// refresh it calls for would recompute what is already there.
inline std::int32_t fxRefreshAfter (std::int32_t countdown, int n) noexcept
{
    if (n <= countdown)
        return countdown - n;
    return 15 - (n - countdown - 1) % 16;
}

// Remembers the last result of a costly function of one control value, so a
// per-sample formula (a pow, an exp2) runs only while its input moves. The
// result is the function's own, bit for bit; forget() is needed when the
// function itself changes (a new sample rate).
template <typename Result>
struct FxLastValue
{
    float input = std::numeric_limits<float>::quiet_NaN();
    Result output {};

    template <typename Function>
    Result get (float value, Function&& compute) noexcept
    {
        if (! (value == input))
        {
            input = value;
            output = compute (value);
        }
        return output;
    }

    void forget() noexcept { input = std::numeric_limits<float>::quiet_NaN(); }
};

// The four modulation offsets of a character effect: targets set per sample
// by the slot, followed by 5 ms one-pole smoothing so a stepped modulation
// source cannot click. One of the four is a frequency in octaves (+-4), the
// others amounts (+-1).
struct CharacterFxModulation
{
    std::array<float, 4> target {};
    std::array<float, 4> smoothed {};
    std::array<float, 4> lastInputs {}; // the offsets target was made from
    float coef = 1.0f;

    void prepare (double sampleRate) noexcept { coef = static_cast<float> (fxTimeCoefficient (0.005, sampleRate)); }

    void setTargets (float o1, float o2, float o3, float o4, int frequencyIndex) noexcept
    {
        const float values[4] = { o1, o2, o3, o4 };
        // The slot passes the same offsets sample after sample within a
        // block: the same bits give the same targets.
        if (std::memcmp (values, lastInputs.data(), sizeof values) == 0)
            return;
        std::memcpy (lastInputs.data(), values, sizeof values);
        for (int i = 0; i < 4; ++i)
        {
            const float limit = i == frequencyIndex ? 4.0f : 1.0f;
            const float v = std::isfinite (values[i]) ? values[i] : 0.0f;
            target[(size_t) i] = v < -limit ? -limit : (v > limit ? limit : v);
        }
    }

    void advance() noexcept
    {
        for (size_t i = 0; i < 4; ++i)
            smoothed[i] += (target[i] - smoothed[i]) * coef;
    }

    // True when advance would leave every smoothed offset as it is, bit for
    // bit: they then hold until the targets change, which a block form can
    // take as the offsets of its whole block.
    bool settled() const noexcept
    {
        for (size_t i = 0; i < 4; ++i)
        {
            const float next = smoothed[i] + (target[i] - smoothed[i]) * coef;
            if (std::memcmp (&next, &smoothed[i], sizeof next) != 0)
                return false;
        }
        return true;
    }

    void clear() noexcept
    {
        target = {};
        smoothed = {};
        lastInputs = {}; // offsets of 0 give these targets
    }
};

// An amount parameter: its ramp value plus its smoothed offset, held to 0 .. 1.
inline float fxAmount (float rampValue, float offset) noexcept
{
    const float v = rampValue + offset;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The keep-low tracker: a 180 Hz one-pole low-pass per channel whose output
// bypasses the nonlinear path.
inline float fxKeepLowStep (float& low, float x, float lowCoef) noexcept
{
    low = flushToZero (low + (x - low) * lowCoef);
    return low;
}
} // namespace kvane

#include "effects/CharacterFxFrame.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
double fxClampSampleRate (double rate) noexcept
{
    if (! std::isfinite (rate))
        return 48000.0;
    return std::clamp (rate, 8000.0, 384000.0);
}

namespace
{
double shape (double x, int kind) noexcept
{
    switch (kind)
    {
        case fxShapeClip: return std::clamp (x, -1.0, 1.0);
        case fxShapeSine: return std::sin (x);
        default: return x / std::sqrt (x * x + 1.0);
    }
}

double antiderivative (double x, int kind) noexcept
{
    switch (kind)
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
bool segmentTooShort (double x, double xPrevious) noexcept
{
    return std::abs (x - xPrevious) <= 1.0e-7 * (std::abs (x) + 1.0 + std::abs (xPrevious));
}
} // namespace

double fxShapeAdaa (double x, double xPrevious, int kind) noexcept
{
    if (segmentTooShort (x, xPrevious))
        return shape (0.5 * (x + xPrevious), kind);
    return (antiderivative (x, kind) - antiderivative (xPrevious, kind)) / (x - xPrevious);
}

float fxMorphShapes (double x, double xPrevious, double morph) noexcept
{
    const double c = std::min (std::trunc (morph), 1.0);
    const double d = std::clamp (morph - c, 0.0, 1.0);
    const int lower = static_cast<int> (c);

    // The blend weights of 0 and 1 return one side exactly, and both shapes are
    // finite for finite inputs, so the unused side need not be computed.
    if (d == 0.0)
        return static_cast<float> (fxShapeAdaa (x, xPrevious, lower));
    if (d == 1.0)
        return static_cast<float> (fxShapeAdaa (x, xPrevious, lower + 1));
    return static_cast<float> (std::lerp (fxShapeAdaa (x, xPrevious, lower), fxShapeAdaa (x, xPrevious, lower + 1), d));
}

float fxBiasedShapeAdaa (double x, double xPrevious, double bias, int kind) noexcept
{
    x = std::clamp (x, -4096.0, 4096.0);
    xPrevious = std::clamp (xPrevious, -4096.0, 4096.0);

    const double value = segmentTooShort (x, xPrevious)
                             ? shape (0.5 * (x + xPrevious) + bias, kind)
                             : (antiderivative (x + bias, kind) - antiderivative (xPrevious + bias, kind)) / (x - xPrevious);
    return static_cast<float> (value - shape (bias, kind));
}
} // namespace kvane

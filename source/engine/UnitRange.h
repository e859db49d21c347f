#pragma once

// Holding a control value to 0..1. Two forms, because the engine's callers
// differ in what an infinity means: a modulation sum or a scene weight that
// overflows to +inf still means "fully on", while a controller value from an
// event that is not finite carries no information at all.

#include <algorithm>
#include <cmath>

namespace kvane
{
// 0..1; a value that is not a number counts as 0 (no effect), an infinity
// clamps like any other value.
inline float unit (float v) noexcept
{
    return std::isnan (v) ? 0.0f : std::clamp (v, 0.0f, 1.0f);
}

// 0..1; any value that is not finite (NaN or an infinity) counts as 0.
inline float unitOfFinite (float v) noexcept
{
    return std::clamp (std::isfinite (v) ? v : 0.0f, 0.0f, 1.0f);
}
} // namespace kvane

#pragma once

#include <algorithm>

namespace kvane
{
// How far a route's via source w lets the route through, 0..1: a unipolar
// source as it stands, a bipolar one from -1 (shut) to +1 (open). The matrix
// scales routes by it; the voice reads it to find routes their via holds shut.
inline float viaScale (float w, bool unipolar) noexcept
{
    return unipolar ? std::clamp (w, 0.0f, 1.0f) : std::clamp (0.5f * w + 0.5f, 0.0f, 1.0f);
}
} // namespace kvane

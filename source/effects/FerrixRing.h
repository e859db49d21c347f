#pragma once

#include "effects/extended/ExtendedFxLanes.h"

namespace kvane
{
// FERRIX's ring modulator: 0.35 sin (phaseB) + 0.65 sin (phaseA), phases in
// radians (0 .. 2 pi), as a float. Both sines come from the lane series of the
// extended kinds at once (within about 1e-11 of the library's sine, at a
// fraction of its cost per sample), so the ring is the library form's value
// but where that lies within about 1e-11 of a float rounding boundary: there
// it is one float step away (or, near 0, where the steps are finer, within
// the series' own 1e-11).
inline float ferrixRing (double phaseA, double phaseB) noexcept
{
    alignas (16) double sines[2];
    _mm_store_pd (sines, extendedlanes::sinCycles2 (_mm_mul_pd (_mm_setr_pd (phaseA, phaseB), _mm_set1_pd (1.0 / 6.283185307179586476925))));
    return static_cast<float> (0.35 * sines[1] + 0.65 * sines[0]);
}
} // namespace kvane

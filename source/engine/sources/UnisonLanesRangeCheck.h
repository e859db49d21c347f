#pragma once

// runStaysInRange inline, for the AVX2 kernels that check it on every short
// run: a call costs more than its few compares for the one or two copies of a
// plain sound. Scalar loads on purpose: the phases were just written one by
// one by the last run, and a vector load across those stores would wait for
// them to retire. Internal linkage, as the kernels' other helpers: a copy
// built for AVX2 must never stand in for a baseline one.

#include "engine/sources/UnisonLanes.h"

namespace kvane::unisonlanes
{
namespace
{
inline bool staysInRange (const CopyLanes& lanes, int n) noexcept
{
    bool inRange = true;
    for (int c = 0; c < n; ++c)
        inRange &= (lanes.phase[c] >= 0.0) & (lanes.phase[c] < 1.0) & (lanes.increment[c] >= 0.0) & (lanes.increment[c] < 1.0);
    return inRange;
}
} // namespace
} // namespace kvane::unisonlanes

#pragma once

#include "effects/FxRackSettings.h"

#include <array>
#include <cstdint>

namespace kvane
{
// The latency the slot rack adds, from each slot's own latency and where the
// slot sits. The rack aligns its branches by it, and the processor reports it
// to the host before the rack has run a block, so both take it from here and
// the host is never told a figure the rack does not play.
struct FxRackLatency
{
    std::array<std::int32_t, 3> perBranch {}; // A, B, POST
    // Before the POST slots: the longer branch in PARALLEL A/B (the shorter
    // is delayed to it), both branches in turn otherwise.
    std::int32_t beforePost = 0;
    std::int32_t total = 0; // 0 while the fixed chain runs
};

// routing: 0 LINEAR, 1 PARALLEL A/B, 2 SEND / RETURN; branches: 0 A, 1 B,
// 2 POST per slot (clamped); slotLatency: samples each slot's kind adds.
FxRackLatency fxRackLatency (bool rackMode, int routing, const std::array<int, numFxSlots>& branches,
                             const std::array<int, numFxSlots>& slotLatency) noexcept;
} // namespace kvane

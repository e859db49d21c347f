/*
 * Adds each slot's latency to the total of its branch, then combines the three totals into the
 * figure for the whole rack.
 */
#include "effects/FxRackLatency.h"

#include <algorithm>

namespace kvane
{
FxRackLatency fxRackLatency (bool rackMode, int routing, const std::array<int, numFxSlots>& branches,
                             const std::array<int, numFxSlots>& slotLatency) noexcept
{
    FxRackLatency latency;
    for (std::size_t i = 0; i < branches.size(); ++i)
        latency.perBranch[(std::size_t) std::clamp (branches[i], 0, 2)] += slotLatency[i];
    const auto a = latency.perBranch[0], b = latency.perBranch[1];
    // With A at 100 samples and B at 40, routing 1 gives 100 and any other 140.
    latency.beforePost = routing == 1 ? std::max (a, b) : a + b;
    latency.total = rackMode ? latency.beforePost + latency.perBranch[2] : 0;
    return latency;
}
} // namespace kvane

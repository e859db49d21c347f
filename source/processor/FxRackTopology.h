#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kvane
{
// The processor's plain copy of what "FxRackState" says about the rack's
// order and routing. The message thread writes it together with the tree; the
// audio thread copies it once per block without a lock, so every field is a
// 32-bit atomic written whole (relaxed: a block may see an edit of several
// fields half done, and its reader clamps every value it takes).
struct FxRackTopology
{
    static constexpr int numSlots = 16;

    std::array<std::atomic<std::int32_t>, numSlots> slotAtPosition {}; // slot index at each rack position
    std::atomic<std::int32_t> routingTopology { 0 };                   // 0 linear, 1 parallel A/B, 2 send / return
    std::array<std::atomic<std::int32_t>, numSlots> slotBranch {};     // 0 branch A, 1 branch B, 2 post, per slot

    FxRackTopology() noexcept
    {
        for (std::size_t i = 0; i < slotAtPosition.size(); ++i)
            slotAtPosition[i].store (static_cast<std::int32_t> (i), std::memory_order_relaxed);
    }
};

// Turns the requested slot of each position into a permutation of 0-15: a
// valid, first-seen entry stays where it is; a duplicate or out-of-range entry
// takes its own position index when that slot is still free, otherwise the
// lowest free slot index.
inline std::array<int, FxRackTopology::numSlots> repairFxSlotOrder (const std::array<int, FxRackTopology::numSlots>& requested) noexcept
{
    std::array<bool, FxRackTopology::numSlots> used {};
    std::array<int, FxRackTopology::numSlots> order {};
    for (int i = 0; i < FxRackTopology::numSlots; ++i)
    {
        int p = requested[(std::size_t) i];
        if (p < 0 || p >= FxRackTopology::numSlots || used[(std::size_t) p])
            p = i;
        if (used[(std::size_t) p])
            for (int candidate = 0; candidate < FxRackTopology::numSlots; ++candidate)
                if (! used[(std::size_t) candidate])
                {
                    p = candidate;
                    break;
                }
        used[(std::size_t) p] = true;
        order[(std::size_t) i] = p;
    }
    return order;
}
} // namespace kvane

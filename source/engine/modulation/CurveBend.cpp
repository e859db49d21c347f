#include "engine/modulation/CurveBend.h"

#include <atomic>

namespace kvane
{
CurveBendMemo::Lane& CurveBendMemo::findLane (std::uint64_t key, float curve) noexcept
{
    // The search starts where the key's hash points, so a ramp mostly finds
    // its lane at the first look.
    const auto home = static_cast<int> ((key * 0x9E3779B97F4A7C15ull) >> 60) & (laneCount - 1);
    ++clock;
    for (int i = 0; i < laneCount; ++i)
    {
        const auto k = (std::size_t) ((home + i) & (laneCount - 1));
        if (keys[k] == key)
        {
            lastUse[k] = clock;
            lastKey = key;
            lastLane = &lanes[k];
            return lanes[k];
        }
    }

    std::size_t oldest = 0;
    for (std::size_t k = 1; k < (std::size_t) laneCount; ++k)
        if (clock - lastUse[k] > clock - lastUse[oldest])
            oldest = k;
    keys[oldest] = key;
    lastUse[oldest] = clock;
    auto& lane = lanes[oldest];
    // The entries the lane's former ramp kept are bends of another curve.
    lane.entries.fill ({});
    lane.curve = curve;
    lastKey = key;
    lastLane = &lane;
    return lane;
}

namespace curvebends
{
namespace
{
// Enough for the engines of several instances rendering on as many threads.
constexpr int poolSize = 8;
std::array<CurveBendMemo, poolSize> pool;
std::array<std::atomic<bool>, poolSize> inUse {};
std::atomic<bool> sharing { true };

// The thread's memo. Initial-exec: a thread's first use allocates nothing
// (the usual model in a loaded library sets the thread's block up lazily).
[[gnu::tls_model ("initial-exec")]] thread_local CurveBendMemo* active = nullptr;
} // namespace

CurveBendMemo::Lane* laneFor (float curve, std::uint32_t tag) noexcept
{
    if (auto* memo = active)
        return &memo->laneFor (curve, tag);
    return nullptr;
}

float bendAlone (float x, float curve, std::uint32_t tag, std::uint32_t slot) noexcept
{
    if (auto* memo = active)
        return memo->laneFor (curve, tag).bend (x, slot);
    return curveBend (x, curve);
}

void setSharing (bool on) noexcept
{
    sharing.store (on, std::memory_order_relaxed);
}

Scope::Scope() noexcept
{
    if (active != nullptr || ! sharing.load (std::memory_order_relaxed))
        return;
    for (int i = 0; i < poolSize; ++i)
        if (! inUse[(std::size_t) i].load (std::memory_order_relaxed)
            && ! inUse[(std::size_t) i].exchange (true, std::memory_order_acquire))
        {
            claimed = i;
            active = &pool[(std::size_t) i];
            return;
        }
}

Scope::~Scope()
{
    if (claimed < 0)
        return;
    active = nullptr;
    inUse[(std::size_t) claimed].store (false, std::memory_order_release);
}
} // namespace curvebends
} // namespace kvane

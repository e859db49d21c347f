#include "engine/modulation/CurveBend.h"

#include <atomic>

namespace kvane::curvebends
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

float bend (float x, float curve) noexcept
{
    if (auto* memo = active)
        return memo->bend (x, curve);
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
} // namespace kvane::curvebends

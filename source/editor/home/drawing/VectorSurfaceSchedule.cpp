/*
 * Holds no state: callers pass in clock times, costs and flags, and get back a render decision, a
 * time budget or the next value of a running figure.
 */
#include "editor/home/drawing/VectorSurfaceSchedule.h"

#include "editor/home/HomeRefreshState.h"

#include <algorithm>

namespace kvane::home
{
SurfaceRender decideSurfaceRender (const SurfaceRenderState& s) noexcept
{
    if (! s.havePicture || s.dirty || s.change == SurfaceChange::content)
        return SurfaceRender::now;
    if (s.change == SurfaceChange::none)
        return SurfaceRender::keep;
    // A moving value changed. A surface coming into view shows it as it is now.
    if (! s.shownBefore)
        return SurfaceRender::now;
    if (s.drawing)
        return SurfaceRender::resume;
    return s.nowMs - s.lastRenderMs >= surfaceThrottleMs (s.visualQuality) ? SurfaceRender::begin : SurfaceRender::keep;
}

double surfaceStepBudgetMs (int visualQuality, double recentPaintMs) noexcept
{
    const double tick = (double) refreshIntervalMs (visualQuality);
    // The inner max keeps the upper bound from dropping under 1, as std::clamp needs. A 40 ms tick
    // after a 10 ms paint leaves 22 ms, cut to 20.
    return std::clamp (0.8 * tick - std::max (recentPaintMs, 0.0), 1.0, std::max (1.0, 0.5 * tick));
}

double topUpSurfaceCredit (double creditMs, double elapsedMs, int visualQuality) noexcept
{
    const double most = 2.0 * movingSurfaceShare * (double) refreshIntervalMs (visualQuality);
    // Credit already above the cap is neither cut nor raised.
    return std::min (creditMs + movingSurfaceShare * std::max (elapsedMs, 0.0), std::max (creditMs, most));
}

double followPaintCost (double recentMs, double measuredMs) noexcept
{
    // From 10 ms, a 20 ms frame gives 20 and a 0 ms frame gives 9.
    return std::max (measuredMs, 0.9 * recentMs + 0.1 * measuredMs);
}
} // namespace kvane::home

/*
 * Keeps the routes and counts the active ones; both evaluations clear the caller's result, so no
 * values from an earlier call remain in it.
 */
#include "engine/ModMatrix.h"

namespace kvane
{
void ModMatrix::prepare (double newSampleRate) noexcept
{
    // NaN fails the comparison and becomes 1 too.
    sampleRate = newSampleRate >= 1.0 ? newSampleRate : 1.0;
}

bool ModMatrix::isActive (const ModRoute& r) noexcept
{
    if (! r.enabled || r.source == 0 || (r.destination == 0 && r.fxTarget == 0))
        return false;
    // For macros 1 to 8 an enabled range replaces the amount: amount 0 with range 0 to 0.5 is
    // still active.
    const bool macroRange = r.macroRangeEnabled && r.source >= 8 && r.source <= 15;
    return macroRange ? (r.macroRangeMin != 0.0f || r.macroRangeMax != 0.0f) : r.amount != 0.0f;
}

void ModMatrix::setRoutes (const std::array<ModRoute, numModRoutes>& newRoutes) noexcept
{
    routes = newRoutes;
    activeRouteCount = 0;
    for (const auto& route : routes)
        activeRouteCount += isActive (route) ? 1 : 0;
}

void ModMatrix::processGlobal (const ModSourceValues&, GlobalModulationResult& result) const noexcept
{
    result = {};
}

void ModMatrix::processVoice (const ModSourceValues&, ModDestinationValues& result) const noexcept
{
    result = {};
}
} // namespace kvane

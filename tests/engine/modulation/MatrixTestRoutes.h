#pragma once

#include "engine/modulation/ModMatrix.h"
#include "engine/modulation/ModulationTargets.h"

namespace kvane::test
{
// A route from source to destination at amount, every other setting at its default.
inline ModRoute route (ModSource source, ModDestination destination, float amount)
{
    ModRoute r;
    r.source = static_cast<int> (source);
    r.destination = static_cast<int> (destination);
    r.amount = amount;
    return r;
}
} // namespace kvane::test

#pragma once

#include <array>

namespace kvane
{
// The global matrix's modulation of the FX rack, per slot 1-16 (index slot - 1).
struct FxModulationBlock
{
    using PerSlot = std::array<float, 16>;

    PerSlot inputGainDb {};
    PerSlot outputGainDb {};
    PerSlot mix {};
    PerSlot reactorTwist {}, reactorBody {}, reactorBite {}, reactorCoupling {};
    PerSlot ferrixMetal {}, ferrixTone {}, ferrixAttack {}, ferrixRaw {};
    PerSlot thermionHeat {}, thermionBody {}, thermionPressure {}, thermionTone {};
    std::array<float, 16 * 16> genericParameters {}; // slot-major: (slot - 1) x 16 + (parameter - 1)

    // The per-slot fields in block order (kvane::FxModField 0-14).
    PerSlot& perSlotField (int field) noexcept { return (&inputGainDb)[field]; }
    const PerSlot& perSlotField (int field) const noexcept { return (&inputGainDb)[field]; }
};

static_assert (sizeof (FxModulationBlock) == (15 * 16 + 256) * sizeof (float), "the FX block is one array of floats");
} // namespace kvane

#pragma once

#include <array>

namespace kvane
{
// The ready-made racks of the FX performance panel's PRESETS menu. Each is
// placed on an empty rack: its effects go into slot indexes 0 onwards (and
// so run at positions 0 onwards), each an extended kind in one of its modes
// at the descriptor defaults.
struct FactoryFxRack
{
    struct Slot
    {
        int kind;   // 14-29
        int mode;
        int branch; // 0 A, 1 B, 2 POST
    };

    const char* name;
    std::array<Slot, 5> slots;
    int slotCount;
    int topology;           // 0 linear, 1 parallel A/B, 2 send / return
    bool firstSlotHighQuality;
};

// Rack levels every factory rack sets (plain values).
struct FactoryFxRackLevels
{
    static constexpr float rackMode = 1.0f; // "Slots"
    static constexpr float parallelMix = 50.0f;
    static constexpr float sendDb = 0.0f;
    static constexpr float returnDb = -12.0f;
    static constexpr float dryDb = 0.0f;
};

inline constexpr int numFactoryFxRacks = 3;

const std::array<FactoryFxRack, numFactoryFxRacks>& getFactoryFxRacks() noexcept;

// Racks 0 and 1 by index; every other index gives rack 2.
const FactoryFxRack& getFactoryFxRack (int index) noexcept;
} // namespace kvane

#pragma once

#include "engine/snapshot/EngineParameterCache.h"
#include "engine/snapshot/EngineParameterSections.h"
#include "engine/snapshot/EngineParameters.h"
#include "processor/MacroRouteRanges.h"
#include "processor/ParameterPointers.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace kvane
{
// Positions and depths the hardware XY controller moved on the audio thread
// that are not yet written into their parameters, per group (scene banks 0-3,
// 4 the plain vector) and value (0 X, 1 Y, 2 depth), at index group x 3 + value.
// A pending value is already 0..1.
struct PendingHardwareXyValues
{
    static constexpr int plainVectorGroup = 4;

    std::array<bool, 15> pending {};
    std::array<float, 15> values {};

    bool operator== (const PendingHardwareXyValues&) const noexcept = default;

    bool get (int group, int value, float& out) const noexcept
    {
        const auto i = (std::size_t) (group * 3 + value);
        if (! pending[i])
            return false;
        out = values[i];
        return true;
    }
};

// Everything the fill reads besides the parameters.
struct EngineParametersSources
{
    EngineParametersSources (const ParameterPointers& p, EngineParameterCache& cache,
                             const std::array<std::atomic<float>, 8>& macros, const MacroRouteRangeCache* ranges) noexcept
        : pointers (p), sceneCache (cache), macroValues (macros), macroRanges (ranges)
    {
    }

    const ParameterPointers& pointers;
    EngineParameterCache& sceneCache;
    const std::array<std::atomic<float>, 8>& macroValues;
    const MacroRouteRangeCache* macroRanges; // null: no route has a macro range
    PendingHardwareXyValues hardwareXy;
    const std::array<std::atomic<std::int32_t>, 16>* holdToggles = nullptr; // per slot: kind x 2 + state, 0 none
    std::array<std::int32_t, 16> slotOrder {};
    std::int32_t routingTopology = 0;
    std::array<std::int32_t, 16> slotBranches {};
    double tempoBpm = 120.0; // the block tempo, unlimited
    bool renderingOffline = false;
    std::int32_t engineQualityOverride = -1;
    std::int32_t renderQualityOverride = -1;
    std::int32_t polyphonyOverride = -1;
};

// Everything a fill reads besides the parameter values, as plain values: with
// no parameter changed, two blocks whose keys are equal fill equal records, so
// the second may keep the first one's record. Taken before the fill reads
// anything (a value that moves during the fill differs at the next block).
struct EngineParametersInputKey
{
    PendingHardwareXyValues hardwareXy;
    std::array<std::int32_t, 16> slotOrder {};
    std::array<std::int32_t, 16> slotBranches {};
    std::array<std::int32_t, 16> holdToggles {};
    std::array<float, 8> macroValues {};
    std::uint32_t macroRangeChanges = 0;
    std::uint64_t sceneChangeCounter = 0;
    double tempoBpm = 0.0;
    std::int32_t routingTopology = 0;
    std::int32_t engineQualityOverride = -1;
    std::int32_t renderQualityOverride = -1;
    std::int32_t polyphonyOverride = -1;
    bool renderingOffline = false;
    bool valid = false; // false: no fill yet

    bool operator== (const EngineParametersInputKey&) const noexcept = default;
};

EngineParametersInputKey makeInputKey (const EngineParametersSources& sources) noexcept;

// The parts of a fill: the effects part (fillEffects, which alone reads the
// parameters whose IDs start with "fx", the tempo and the rack's order,
// branches, routing and holds) and everything else. Within the effects, one
// slot's record alone (of the parameters only that slot's "fxSlot<N>..." ones
// reach it; its hold toggle, the tempo, order and branches fill the whole
// effects part when they change).
//
// The sound part is filled whole, but what it can change is told apart: the
// modulators and routes (their own parameters fill them, and nothing else) and
// the rest.
struct FillParts
{
    static constexpr std::uint32_t sound = 1u, effects = 2u;
    static constexpr std::uint32_t slot (int index) noexcept { return 4u << index; }
    static constexpr std::uint32_t allSlots = (4u << numFxSlots) - 4u; // slot (0) to slot (15)
    static constexpr std::uint32_t modulation = 4u << numFxSlots;
    static constexpr std::uint32_t wholeSound = sound | modulation;
    static constexpr std::uint32_t all = sound | effects | allSlots | modulation;
};

// The parts whose inputs besides the parameters differ between two keys.
std::uint32_t partsDiffering (const EngineParametersInputKey& a, const EngineParametersInputKey& b) noexcept;

// Fills the given parts: a record that was filled whole before and whose
// other parts' inputs did not change since ends up as a whole fill would.
void fillEngineParameterParts (EngineParameters& p, EngineParametersSources& sources, std::uint32_t parts) noexcept;

// The pieces of the record (EngineParameterSections) that filling these parts
// writes, with the finish fields the sound part brings: all that can differ
// from the record before the fill.
std::uint64_t piecesFilledBy (const EngineParameterSections& sections, std::uint32_t parts) noexcept;

// Fills every field of the snapshot the processor owns, in the fill order:
// sources, filters, quality and voices, the scene block (then the scene block
// rule against the guarded cache), then modulation, arpeggiator and effects.
// Every owned field is written on every call, so a record kept from block to
// block ends up exactly like a freshly constructed one would; the fields the
// fill does not own keep their defaults. Audio thread: no allocation, no lock.
void fillEngineParameters (EngineParameters& p, EngineParametersSources& sources) noexcept;

// The finish fields, written just before the record goes to the engine.
void fillFinishSettings (EngineParameters& p, const ParameterPointers& pointers) noexcept;

// The parts of the fill, in the order fillEngineParameters runs them: the
// sound part (everything but the effects, ending with modulation and
// arpeggiator), then the effects.
void fillSoundPart (EngineParameters& p, EngineParametersSources& sources) noexcept;
void fillModulation (EngineParameters& p, const EngineParametersSources& sources) noexcept;
void fillArpeggiator (EngineParameters& p, const ParameterPointers& pointers) noexcept;
void fillEffects (EngineParameters& p, const EngineParametersSources& sources) noexcept;
// One slot's record (0-15) alone, as fillEffects writes it.
void fillEffectsSlot (EngineParameters& p, const EngineParametersSources& sources, int slot) noexcept;

// The filter model-V2 resolution of one filter.
struct FilterModelResolution
{
    int model = 0;
    int response = 0;
    bool slope24 = false;
    bool usesModelV2 = false;
};

FilterModelResolution resolveFilterModel (int modelV2, int legacyModel, int legacyMode, int responseV2,
                                          bool slopeV2) noexcept;
} // namespace kvane

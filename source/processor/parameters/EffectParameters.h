#pragma once

#include "processor/parameters/ParameterRows.h"

namespace kvane
{
class ParameterLayoutBuilder;
}

// Family tables of the effects: the older fixed effect chain, the rack settings and
// the parameters of FX slot N ("fxSlot<N>..."). Slots 1-8 are built family by
// family; slots 9-16 are copies of slot 1 (ParameterLayoutBuilder::copySlotOneFamily).
namespace kvane::params
{
extern const Rows legacyEffectRows;
extern const Rows rackModeRows;
extern const Rows rackParallelMixRows;
extern const Rows rackLevelRows;            // send, return, dry
extern const Rows levelMatchRows;

extern const Rows slotKindAndLevelRows;     // Type, Enabled, InputDb, OutputDb, Mix
extern const Rows slotClassicKindRows;      // settings of distortion .. reverb
extern const Rows slotKindV2Rows;           // TypeV2, dimension, flanger
extern const Rows slotKindCodeAndEqRows;    // TypeCode, 3-band EQ
extern const Rows slotDynamicsRows;         // compressor, limiter
extern const Rows slotTempoRows;            // delay routing and sync, reverb input and pre-delay sync
extern const Rows slotReactorRows;          // Vadev Azedaza
extern const Rows slotFerrixThermionRows;
extern const Rows slotHoldRows;
extern const Rows slotQualityRows;

/** The settings of the extended kinds 14-29 for the slots first..last, slot by slot,
    read from the extended effect descriptor table: per kind its Mode, P1..P<count>,
    Sync and Division. */
void addExtendedKindParameters (ParameterLayoutBuilder& builder, int firstSlot, int lastSlot);
} // namespace kvane::params

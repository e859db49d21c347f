#pragma once

#include "effects/FxRackSettings.h"
#include "engine/snapshot/EngineParametersModulation.h"
#include "engine/snapshot/EngineParametersScene.h"
#include "engine/snapshot/EngineParametersSources.h"

#include <type_traits>

namespace kvane
{
// The one record through which every sound setting reaches the engine, filled
// by the processor once per block from the parameter values, a few processor
// caches and the block tempo (again only in blocks where one of them changed),
// and taken by SynthEngine::applyParameters when it changed (the sections that
// moved, or the whole record; see EngineParameterSections).
// It holds no pointers and owns nothing, so copying it is a plain memory copy.
//
// The record is a chain of sections in field order; each section is a base, so
// every field is reached by its own name (p.vectorX, p.fxSlots[3].mix) and a
// section can be handed on by itself (FinishStage takes the FinishSettings).
// At tens of kilobytes it lives in preallocated storage, never on a stack.
struct EngineParameters : VoiceAndFmParameters,
                          OscillatorParameters,
                          RoutingAndQualityParameters,
                          VectorParameters,
                          SceneBlock,
                          NebulaParameters,
                          VectorMotionSettings,
                          SubNoiseFilterParameters,
                          AmpVoiceMidiParameters,
                          ModulatorParameters,
                          ModRouteParameters,
                          ArpeggiatorSettings,
                          FxRackSettings,
                          FinishSettings,
                          FixedVelocityParameters
{
    // Every default of the snapshot, including the descriptor defaults of the
    // extended effect kinds in all 16 slots.
    EngineParameters() noexcept = default;

    // The current value of a custom scene target row (0-58) in the row's
    // display unit: gains in dB, amp envelope times in ms; 0 for other codes.
    float valueForDestination (int code) const noexcept;

    const FxRackSettings& effects() const noexcept { return *this; }
    FxRackSettings& effects() noexcept { return *this; }
};

static_assert (std::is_trivially_copyable_v<EngineParameters>, "the snapshot must copy as plain memory");

// Linear gain of a decibel value: 10^(dB x 0.05) above -100 dB, exactly 0 at or
// below it (and for a value that is not a number).
float decibelsToGain (float decibels) noexcept;
} // namespace kvane

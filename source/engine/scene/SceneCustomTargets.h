#pragma once

#include "params/SceneCustomTargetCodes.h"

#include <array>

namespace kvane
{
/** One target a Custom scene lane can drive. A row's index is its target code, the
    value stored in "sceneCustom<K>Target". */
struct SceneCustomTarget
{
    const char* displayName; // menu text and choice name of "sceneCustom<K>Target"
    const char* parameterId; // the parameter the row stands for; empty for "Off" and "All OSC Pitch"
    const char* unit;        // "st", "%", "pan", "dB", "Hz", "ms", "ct" or empty
    float minimum;           // value at lane position 0 ("%" rows in 0-1, "pan" rows in -1..1)
    float maximum;           // value at lane position 1
    bool logarithmic;        // position maps exponentially between minimum and maximum
};

inline constexpr int numSceneCustomTargets = customtarget::count;

/** The Custom scene target table: row 0 "Off", rows 1-58 the targets, in the order of
    customtarget::Code. */
extern const std::array<SceneCustomTarget, numSceneCustomTargets> sceneCustomTargets;

/** The target value at a lane position. The row is clamped to 0-58 and the position
    to 0-1 (a position that is not a number counts as 0). */
float sceneCustomTargetValue (int row, float position) noexcept;

/** The lane position 0-1 of a target value, the inverse of sceneCustomTargetValue;
    values below a logarithmic row's minimum are raised to it first. */
float sceneCustomTargetPosition (int row, float value) noexcept;
} // namespace kvane

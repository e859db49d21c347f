#pragma once

#include "params/Descriptors.h"
#include <array>
#include <cstdint>

namespace kvane
{
// Vector and scene sections of the engine snapshot, plus nebula and vector
// motion. The scene block (soundDnaMass to the end of sceneCustomTargets) is a
// section of its own because the processor keeps a guarded copy of it.

// The four lane values of one TONE or FX scene point.
struct SceneLaneValues
{
    float value1 = 0.0f;
    float value2 = 0.0f;
    float value3 = 0.0f;
    float value4 = 0.0f;
};

// One custom scene lane. (The table row it points at is kvane::SceneCustomTarget.)
struct SceneCustomLaneSettings
{
    std::int32_t target = 0; // row of the custom scene target table
    std::array<float, 4> pointValues { params::defaultFraction ("sceneCustom<K><C>"), params::defaultFraction ("sceneCustom<K><C>"),
                                       params::defaultFraction ("sceneCustom<K><C>"), params::defaultFraction ("sceneCustom<K><C>") };
    std::int32_t curve = 0;
};

struct VectorParameters
{
    float vectorX = params::defaultFraction ("vectorX");
    float vectorY = params::defaultFraction ("vectorY");
    float vectorAmount = params::defaultFraction ("vectorAmount");
    std::int32_t vectorSculptMode = params::defaultIndex ("vectorSculptMode");
    float vectorSculptAmount = params::defaultFraction ("vectorSculptAmount");
    // Written only into the engine's effective copy by the scene evaluation.
    float sceneGlobalSculptAmount = 0.0f;
    float sceneSculptAmountDelta = 0.0f;
};

struct SceneBlock
{
    SceneBlock() noexcept;

    float soundDnaMass = params::defaultFraction ("soundDnaMass");
    float soundDnaGrain = params::defaultFraction ("soundDnaGrain");
    float soundDnaMotion = params::defaultFraction ("soundDnaMotion");
    std::int32_t sceneBank = 0; // 0-2 the HOME banks, 3 the custom bank
    float sceneDepth = 0.0f;
    bool sceneCustomRelativeControls = params::defaultOn ("sceneCustomRelativeControls");
    bool sceneGlobalSculpt = params::defaultOn ("sceneGlobalSculpt");
    bool sceneLayered = params::defaultOn ("sceneLayered");
    bool sceneRelativeTone = params::defaultOn ("sceneRelativeTone");
    bool sceneRelativeFx = params::defaultOn ("sceneRelativeFx");
    std::array<float, 4> sceneLayerDepths {};
    std::array<ScenePoint, 4> scenePositions {};
    std::array<std::array<ScenePoint, 4>, 4> sceneAnchors {}; // [bank][anchor]
    std::array<SceneLaneValues, 4> sceneTonePoints {};        // points A-D
    std::array<SceneLaneValues, 4> sceneFxPoints {};
    std::array<ScenePoint, 4> activeSceneAnchors = defaultSceneAnchors;
    std::array<SceneCustomLaneSettings, 8> sceneCustomTargets {};
};

struct NebulaParameters
{
    float nebulaAmount = params::defaultFraction ("nebulaAmount");
    float nebulaSizeMs = params::defaultOf ("nebulaSize");
    float nebulaSpread = params::defaultFraction ("nebulaSpread");
    float nebulaTravel = params::defaultFraction ("nebulaTravel");
};

// The vector motion fields; kvane::VectorMotion takes exactly these.
struct VectorMotionSettings
{
    bool vectorMotionEnabled = params::defaultIndex ("vectorMotionEnabled") != 0;
    std::int32_t vectorMotionShape = params::defaultIndex ("vectorMotionShape");
    std::int32_t vectorMotionRateMode = params::defaultIndex ("vectorMotionRateMode");
    std::int32_t vectorMotionSyncRate = params::defaultIndex ("vectorMotionSyncRate");
    std::int32_t vectorMotionRetrigger = params::defaultIndex ("vectorMotionRetrigger");
    std::int32_t vectorMotionDirection = params::defaultIndex ("vectorMotionDirection");
    float vectorMotionRateHz = params::defaultOf ("vectorMotionRateHz");
    float vectorMotionDepthX = params::defaultFraction ("vectorMotionDepthX");
    float vectorMotionDepthY = params::defaultFraction ("vectorMotionDepthY");
    float vectorMotionPhase = params::defaultTurns ("vectorMotionPhaseDegrees"); // turns
};
} // namespace kvane

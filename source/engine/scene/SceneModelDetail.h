#pragma once

#include "engine/scene/SceneModel.h"

namespace kvane
{
struct EngineParameters;

namespace scenedetail
{
// The custom lanes and the global sculpt of the CUSTOM bank, reading lanes,
// switches and points from a scene block. The evaluation hands in either the
// snapshot's own block or one bank of it in layered mode, so no whole
// parameter record has to be copied to describe a layer.
void applyCustomLanes (EngineParameters& output, const SceneBlock& source, const std::array<ScenePoint, 4>& points,
                       float x, float y, float depth) noexcept;

void applyGlobalSculpt (EngineParameters& output, const SceneBlock& source, const std::array<ScenePoint, 4>& points,
                        float x, float y, float depth) noexcept;
} // namespace scenedetail
} // namespace kvane

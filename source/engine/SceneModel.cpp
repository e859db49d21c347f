/*
 * Supplies the scene evaluation as a no-op, leaving output untouched.
 */
#include "engine/SceneModel.h"

#include "engine/EngineParameters.h"

namespace kvane
{
void evaluateSceneState (EngineParameters&, const EngineParameters&, float, float) noexcept {}
} // namespace kvane

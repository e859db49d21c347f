/*
 * Binds one lane to its row of the target table, then blends base values with it. The row's range
 * and curve are copied once at binding, so the call operator works from its own fields and looks
 * nothing up.
 */
#include "engine/scene/SceneCustomLaneBlend.h"

#include "engine/scene/SceneCustomTargets.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
SceneCustomLaneBlend blendSceneCustomLane (int targetRow, float positionA, bool relative, float weight,
                                           float laneValue) noexcept
{
    const int row = std::clamp (targetRow, 0, numSceneCustomTargets - 1);
    const auto& target = sceneCustomTargets[static_cast<std::size_t> (row)];

    SceneCustomLaneBlend blend;
    blend.minimum = target.minimum;
    blend.maximum = target.maximum;
    blend.logarithmic = target.logarithmic;
    blend.relative = relative;
    // An absolute lane leaves this at 0 because the call operator then takes the base itself as
    // reference.
    blend.reference = relative ? sceneCustomTargetValue (row, positionA) : 0.0f;
    blend.weight = weight;
    blend.value = laneValue;
    return blend;
}

float SceneCustomLaneBlend::operator() (float base) const noexcept
{
    // In double precision, so a lane at full weight lands exactly on its value
    // (a level lane at its -60 dB minimum must read as silence).
    const double ref = relative ? reference : base;
    const double w = weight;

    // The logarithmic branch raises reference and base to this minimum, since the logarithm of 0
    // is minus infinity. Absolute example: base 10, value 1000, weight 0.5 gives 100, the
    // geometric middle.
    const double lo = minimum;

    double result = 0.0;
    if (logarithmic)
        result = std::exp ((std::log (static_cast<double> (value)) - std::log (std::max (ref, lo))) * w
                           + std::log (std::max (static_cast<double> (base), lo)));
    else
        result = (static_cast<double> (value) - ref) * w + base;

    const auto blended = static_cast<float> (result);
    return relative ? std::clamp (blended, minimum, maximum) : blended;
}
} // namespace kvane

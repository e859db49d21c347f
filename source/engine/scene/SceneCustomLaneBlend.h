#pragma once

namespace kvane
{
// How one CUSTOM scene lane moves the value it targets. The editor's effective
// values and the engine's scene evaluation both blend through this, so the
// knobs show what the engine plays. Pure; any thread, no GUI.
//
// Bound to one lane: its target row (clamped to 0-58 of the custom target
// table), its position at point A (0-1), the relative switch, the weight
// (the bank depth, 0-1) and the lane's blended value in the target's unit.
// Called with a base value, it returns the blended value:
// - a linear row moves base by (value - reference) x weight, a logarithmic row
//   does the same in the log domain (values held at the row minimum first);
// - the reference is the row's value at point A when relative, else base, so
//   an absolute lane at full weight lands on its value and a relative lane on
//   point A changes nothing;
// - relative results are held to the row's range; absolute ones are not.
struct SceneCustomLaneBlend
{
    float minimum = 0.0f;
    float maximum = 1.0f;
    bool logarithmic = false;
    bool relative = false;
    float reference = 0.0f; // the row's value at point A (used when relative)
    float weight = 0.0f;
    float value = 0.0f;

    float operator() (float base) const noexcept;
};

SceneCustomLaneBlend blendSceneCustomLane (int targetRow, float positionA, bool relative, float weight,
                                           float laneValue) noexcept;
} // namespace kvane

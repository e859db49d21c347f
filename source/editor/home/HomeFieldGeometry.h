#pragma once

#include "params/EngineDefaults.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where the two XY fields of HOME lie and how a pointer maps onto them: the
// compact scene pad in the scene editor (MODULATION card) and the large field
// of the Vector view. Positions are 0-1 with Y growing upwards.
namespace kvane::ui
{
struct HomeField
{
    juce::Rectangle<float> bounds; // where 0-1 maps to
    float hitRadius = 0.0f;        // a point closer than this is grabbed
};

// The scene pad of the MODULATION card M: (x + 25, y + 112, 130, max(h - 204, 45)),
// under the point's name.
HomeField sceneField (juce::Rectangle<int> modulationCard) noexcept;
// The Vector field of the VECTOR CORE card V: (x + 52, y + 88, max(w - 104, 0), max(h - 238, 0)).
HomeField vectorField (juce::Rectangle<int> vectorCard) noexcept;

// A press counts on the scene pad 11 px around it (floating point), on the
// Vector field from x + 24 to x + w - 24 and y + 60 to y + h - 122 (whole
// pixels, right and bottom ends excluded).
bool inScenePressArea (juce::Rectangle<int> modulationCard, juce::Point<float> position) noexcept;
bool inVectorPressArea (juce::Rectangle<int> vectorCard, juce::Point<int> position) noexcept;
// The Shift + double-click strip of the VECTOR CORE title.
bool inVectorTitleStrip (juce::Rectangle<int> vectorCard, juce::Point<int> position) noexcept;

juce::Point<float> fieldToScreen (const HomeField& field, ScenePoint position) noexcept;
// Clamped to 0-1; a field of no width or height gives nothing useful, so
// callers test isEmpty first.
ScenePoint screenToField (const HomeField& field, juce::Point<float> position) noexcept;

// The first of A, B, C, D strictly closer than the field's radius, else -1.
int hitScenePoint (const HomeField& field, const std::array<ScenePoint, 4>& points, juce::Point<float> position) noexcept;
} // namespace kvane::ui

/*
 * Derives the scene pad and the Vector field from their card's rectangle and converts between
 * pixels and 0-1 positions. Nothing is cached, so drawing and hit tests agree as long as they pass
 * the same card. A press area reaches beyond its field, 11 px for the scene pad and 28 px for the
 * Vector field, and screenToField clamps such a press to the field's edge.
 */
#include "editor/home/HomeFieldGeometry.h"

#include "ui/HomeDrawing.h"

#include <algorithm>

namespace kvane::ui
{
HomeField sceneField (juce::Rectangle<int> m) noexcept
{
    // 112 down, the corner discs (10 px around a point) keep 2 px clear of the
    // point's name above and, on a card of 249 px or more, of SCENE OPTIONS
    // below.
    return { juce::Rectangle<int> (m.getX() + 25, m.getY() + 112, 130, std::max (m.getHeight() - 204, 45)).toFloat(), 12.0f };
}

HomeField vectorField (juce::Rectangle<int> v) noexcept
{
    // A card up to 104 px wide or 238 px high leaves an empty field, for which screenToField
    // returns a default point.
    return { juce::Rectangle<int> (v.getX() + 52, v.getY() + 88, std::max (v.getWidth() - 104, 0), std::max (v.getHeight() - 238, 0)).toFloat(),
             22.0f };
}

bool inScenePressArea (juce::Rectangle<int> m, juce::Point<float> p) noexcept
{
    return sceneField (m).bounds.expanded (11.0f).contains (p);
}

bool inVectorPressArea (juce::Rectangle<int> v, juce::Point<int> p) noexcept
{
    return p.x >= v.getX() + 24 && p.x < v.getRight() - 24 && p.y >= v.getY() + 60 && p.y < v.getBottom() - 122;
}

bool inVectorTitleStrip (juce::Rectangle<int> v, juce::Point<int> p) noexcept
{
    return p.x >= v.getX() + 12 && p.x < v.getX() + 172 && p.y >= v.getY() + 4 && p.y < v.getY() + 28;
}

juce::Point<float> fieldToScreen (const HomeField& field, ScenePoint position) noexcept
{
    return areaPoint (field.bounds, position.x, position.y);
}

ScenePoint screenToField (const HomeField& field, juce::Point<float> p) noexcept
{
    const auto& b = field.bounds;
    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return {};
    // Y is flipped because pixels count downwards: a pointer a quarter of the way down gives 0.75.
    return { std::clamp ((p.x - b.getX()) / b.getWidth(), 0.0f, 1.0f),
             std::clamp (1.0f - (p.y - b.getY()) / b.getHeight(), 0.0f, 1.0f) };
}

int hitScenePoint (const HomeField& field, const std::array<ScenePoint, 4>& points, juce::Point<float> p) noexcept
{
    // Where discs overlap, the lowest index wins even if a later point is nearer.
    for (int i = 0; i < 4; ++i)
        if (fieldToScreen (field, points[(size_t) i]).getDistanceFrom (p) < field.hitRadius)
            return i;
    return -1;
}
} // namespace kvane::ui

/*
 * Shows, accepts and reshapes the values of a custom scene lane. They are stored for each corner
 * as positions on a 0-100 scale but shown and typed in the target's unit, so text is converted in
 * both directions. Edits run inside an undo step and are followed by a refresh.
 */
#include "editor/home/HomeModel.h"

#include "editor/UndoSteps.h"
#include "engine/scene/SceneCustomTargets.h"
#include "processor/KorvaneAudioProcessor.h"

namespace kvane::home
{
namespace
{
// Lanes count from 0 and names from 1: lane 2 with "Target" gives sceneCustom3Target.
juce::String laneId (int lane, const juce::String& suffix) { return "sceneCustom" + juce::String (lane + 1) + suffix; }
juce::String letter (int corner) { return juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 3, corner))); }
bool isPercentRow (int row) { return juce::String (sceneCustomTargets[(size_t) juce::jlimit (0, numSceneCustomTargets - 1, row)].unit) == "%"; }
} // namespace

juce::String HomeModel::laneEditorText (int lane, float sliderValue) const
{
    const int row = juce::jlimit (0, numSceneCustomTargets - 1, (int) get (laneId (lane, "Target")));
    const float value = sceneCustomTargetValue (row, sliderValue / 100.0f);
    // Percent targets are held as fractions, so 0.25 is shown as 25.00, and enterLaneValue divides
    // a typed 25 by 100 again.
    return juce::String (isPercentRow (row) ? value * 100.0f : value, 2);
}

bool HomeModel::enterLaneValue (int lane, const juce::String& text)
{
    const int row = (int) get (laneId (lane, "Target"));
    if (row <= 0)
        return false; // a lane set to Off has no value to type
    bool accepted = false;
    if (const auto number = parseLaneEntry (text))
    {
        const double value = isPercentRow (row) ? *number / 100.0 : *number;
        editor::UndoStep step (treeRef, processor.getUndoManager(), "Custom scene value");
        set (laneId (lane, letter (selectedCorner)), sceneCustomTargetPosition (row, (float) value) * 100.0f);
        accepted = true;
    }
    refresh(); // a refused entry shows the stored value again
    return accepted;
}

void HomeModel::chooseLaneCurve (int lane, int itemId)
{
    {
        editor::UndoStep step (treeRef, processor.getUndoManager(), "Scene lane curve / direction");
        // Item 10 reverses the four corner values, reading them all before writing. Items 1 to 5
        // store curves 0 to 4; other ids change nothing.
        if (itemId == 10)
        {
            std::array<float, 4> corners {};
            for (int c = 0; c < 4; ++c)
                corners[(size_t) c] = get (laneId (lane, letter (c)));
            const auto reversed = reverseLaneRange (corners);
            for (int c = 0; c < 4; ++c)
                set (laneId (lane, letter (c)), reversed[(size_t) c]);
        }
        else if (itemId >= 1 && itemId <= 5)
            set (laneId (lane, "Curve"), (float) (itemId - 1));
    }
    refresh();
}
} // namespace kvane::home

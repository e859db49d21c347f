/*
 * Lays out four equal value columns across a card and formats their numbers. Both text functions
 * take their unit from sceneValueUnit, and the blended one also scales stored fractions up to
 * percent.
 */
#include "editor/home/drawing/SceneEditorValues.h"

namespace kvane::home::drawing
{
// The division drops the remainder: a card 600 wide gives (600 - 196) / 4 = 101 px, so column 2
// starts 178 + 202 = 380 px into it.
int sceneColumnWidth (int cardWidth) noexcept { return (cardWidth - 196) / 4; }

int sceneColumnX (int cardX, int cardWidth, int column) noexcept { return cardX + 178 + column * sceneColumnWidth (cardWidth); }

SceneUnit sceneValueUnit (int bank, int column) noexcept
{
    if (bank == 0)
        return SceneUnit::db;
    if (bank == 1)
        return column == 1 ? SceneUnit::hz : column == 3 ? SceneUnit::db : SceneUnit::percent;
    return column == 0 ? SceneUnit::db : SceneUnit::percent;
}

static juce::String unitText (SceneUnit unit) { return unit == SceneUnit::hz ? "Hz" : unit == SceneUnit::db ? "dB" : "%"; }

juce::String sceneDialText (int bank, int column, double value)
{
    const auto unit = sceneValueUnit (bank, column);
    // juce::String (value, 0) would print every digit, so whole Hz are rounded here.
    return (unit == SceneUnit::hz ? juce::String (juce::roundToInt (value)) : juce::String (value, 1)) + " " + unitText (unit);
}

juce::String sceneBlendedText (int bank, int column, double blended)
{
    const auto unit = sceneValueUnit (bank, column);
    // For banks 0 to 2 and columns 0 to 3 these are exactly the columns sceneValueUnit gives in
    // percent, so a stored 0.25 reads "25.0 %". Change the two together.
    const bool scaled = (bank == 1 && (column == 0 || column == 2)) || (bank == 2 && column >= 1);
    const double shown = scaled ? blended * 100.0 : blended;
    return (unit == SceneUnit::hz ? juce::String (juce::roundToInt (shown)) : juce::String (shown, 1)) + " " + unitText (unit);
}

juce::String sceneWeightPercent (float weight) { return juce::String ((double) weight * 100.0, 1); }
} // namespace kvane::home::drawing

// The macro and sequencer pictures of KorvaneModuleVisual: the wall of eight
// macro cards, the list of macro levels and the 32 sequencer steps.

#include "editor/panels/KorvaneModuleVisual.h"
#include "editor/panels/ModuleCard.h"
#include "editor/panels/ModuleVisualShapes.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <algorithm>

using namespace kvane::ui;
using namespace kvane::ui::visuals;

// Watched values 0 to 7 are read as the macro levels in percent. The cards have fixed sizes and
// hang on the area's top-left corner alone; its width and height play no part.
void KorvaneModuleVisual::paintMacroWall (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette)
{
    for (int i = 0; i < 8; ++i)
    {
        const auto card = macroWallCard (i, area.getPosition());
        const auto colour = macroColour (i, palette);
        const float value = std::clamp (getWatchedValue (i) * 0.01f, 0.0f, 1.0f);
        drawCachedPanelSurface (g, card, palette, colour);
        // catalogue: a two-digit number
        drawCardCaption (g, { card.getX() + 10.0f, card.getY() + 10.0f, 30.0f, 20.0f },
                         juce::String (i + 1).paddedLeft ('0', 2), colour.withAlpha (0.65f), 10.0f);
        const juce::Rectangle<float> track { card.getX() + 206.0f, card.getY() + 48.0f, 3.0f, 135.0f };
        g.setColour (colour.withAlpha (0.12f));
        g.fillRoundedRectangle (track, 1.5f);
        g.setColour (colour.withAlpha (0.8f));
        // Moving the top while the bottom stays makes the fill grow upwards: a level of 40 fills
        // the lower 54 of the 135 px.
        g.fillRoundedRectangle (track.withTop (track.getBottom() - value * 135.0f), 1.5f);
        g.setColour (colour.withAlpha (0.22f));
        g.drawLine (card.getX() + 14.0f, card.getY() + 208.0f, card.getX() + 206.0f, card.getY() + 208.0f);
    }
}

// Eight equal rows share the height below the title, each with a name column of at most 118 px and
// a bar in the rest. An area 225 px high gives a 25 px title and rows of 25 px.
void KorvaneModuleVisual::paintMacroLevels (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette)
{
    const float t = std::min (area.getHeight(), 25.0f);
    drawCardCaption (g, area.withHeight (t), translatable ("MACRO LEVELS"), palette.textSecondary, 10.0f);
    const float pitch = (area.getHeight() - t) / 8.0f;
    const float nameWidth = std::min (area.getWidth(), 118.0f);
    // The 10 px are a gap of 5 on either side of the bar, so an area 328 px wide leaves 200 for
    // it.
    const float barWidth = std::max (0.0f, area.getWidth() - nameWidth - 10.0f);
    auto rows = area.withTrimmedTop (t);
    for (int i = 0; i < 8; ++i)
    {
        // The limit keeps rounding in the pitch from asking for more than is left in the last row.
        const auto row = rows.removeFromTop (std::min (rows.getHeight(), pitch));
        const auto colour = macroColour (i, palette);
        const float value = std::clamp (getWatchedValue (i) * 0.01f, 0.0f, 1.0f);
        // A renamed macro goes by its name as typed; the default name comes translated.
        drawCardCaption (g, row.withWidth (nameWidth).toNearestInt().toFloat(),
                         kvane::ui::asShown (kvane::ui::shownMacroName (processor.getMacroName (i), i)), colour, 10.0f);
        // 8 px are kept free above and below, so a 25 px row has a 9 px bar and a row of 16 px or
        // less has one without height.
        const juce::Rectangle<float> track { row.getX() + nameWidth + 5.0f, row.getY() + 8.0f, barWidth,
                                             std::max (0.0f, row.getHeight() - 16.0f) };
        g.setColour (colour.withAlpha (0.1f));
        g.fillRoundedRectangle (track, 2.0f);
        g.setColour (colour.withAlpha (0.75f));
        // At least 2 px wide, so that a macro at zero still shows its colour.
        g.fillRoundedRectangle (track.withWidth (std::max (2.0f, barWidth * value)), 2.0f);
    }
}

// Watched value 0 is the pattern length; three values per step follow it. sequencerBars turns them
// into shapes, and this method only chooses colours.
void KorvaneModuleVisual::paintSequencer (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette)
{
    std::array<StepValues, 32> steps;
    // Pitch, velocity and gate, in the field order of StepValues. Step 0 reads values 1 to 3 and
    // step 31 reads 94 to 96, so the watch list must keep this order.
    for (size_t s = 0; s < 32; ++s)
        steps[s] = { getWatchedValue (1 + 3 * (int) s), getWatchedValue (2 + 3 * (int) s), getWatchedValue (3 + 3 * (int) s) };
    const auto bars = sequencerBars (steps, (int) getWatchedValue (0), area);
    for (const auto& bar : bars)
    {
        const auto colour = (bar.inPattern ? palette.accent0 : palette.textMuted).interpolatedWith (palette.accent1, bar.blend);
        g.setColour (colour.withAlpha (0.35f));
        g.fillRoundedRectangle (bar.bar, 1.5f);
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (bar.pitchDot));
    }
}

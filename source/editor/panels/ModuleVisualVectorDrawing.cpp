// The vector pictures of KorvaneModuleVisual: the XY field with the four
// anchors of the shown scene bank, the position marker and, for the motion
// visual, the path the motion follows (or the box a random motion reaches).

#include "editor/panels/KorvaneModuleVisual.h"
#include "editor/panels/ModuleCard.h"
#include "editor/panels/ModuleVisualFlow.h"
#include "editor/panels/ModuleVisualShapes.h"
#include "ui/DrawingHelpers.h"
#include "ui/Translate.h"

#include <algorithm>

using namespace kvane::ui;
using namespace kvane::ui::visuals;

// Both vector kinds share the field, anchors and marker, and only vectorMotion adds the path. The
// marker position is worked out before the anchors because each anchor is joined to it by a line,
// but the marker is drawn last so that it lies on top.
void KorvaneModuleVisual::paintVector (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float t = std::min (h, 18.0f);
    const int shape = (int) getDisplayedValue ("vectorMotionShape");
    const char* title = kind == vectorCore ? translatable ("VECTOR POSITION")
                        : shape == 3       ? translatable ("RANDOM / REACHABLE DEPTH")
                                           : translatable ("MOTION TRAJECTORY");
    drawCardCaption (g, { x, y, w, t }, title, palette.textSecondary, 9.0f);

    // The field keeps 22 free on each side and 7 above and below. An area of 200 by 120 gives a
    // field of 156 by 88, and a very small area gives an empty field instead of negative sizes.
    const juce::Rectangle<float> field { x + 22.0f, y + t + 7.0f, std::max (0.0f, w - 44.0f), std::max (0.0f, h - t - 14.0f) };
    drawPhaseGrid (g, field, palette);

    if (kind == vectorMotion)
    {
        // The path is built around getVectorPosition(), while the marker below uses
        // displayedVectorPosition, so the two need not coincide.
        const auto unitPath = vectorMotionPath (shape, getVectorPosition(), getDisplayedValue ("vectorMotionDepthX"),
                                                getDisplayedValue ("vectorMotionDepthY"));
        juce::Path path;
        for (size_t i = 0; i < unitPath.size(); ++i)
        {
            const auto p = mapToField (unitPath[i], field);
            if (i == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        // Shape 3, the random reach, and higher shapes are closed outlines. Lower shapes stay
        // open, since closing them would add a line from the last point back to the first.
        if (shape >= 3)
            path.closeSubPath();
        // A motion that is switched off still shows its path, only dimmer.
        const bool enabled = getDisplayedValue ("vectorMotionEnabled") > 0.5f;
        strokeGlowPath (g, path, palette.accent1.withAlpha (enabled ? 0.8f : 0.3f), 1.6f);
    }

    const auto marker = mapToField ({ std::clamp (displayedVectorPosition.x, 0.0f, 1.0f),
                                      std::clamp (displayedVectorPosition.y, 0.0f, 1.0f) },
                                    field);
    const auto bank = juce::String (getSceneBank());
    static const char* const letters[] { "A", "B", "C", "D" };
    for (int a = 0; a < 4; ++a)
    {
        // The name joins bank and anchor number: bank 1 and anchor 2 read "sceneAnchor12X" and
        // "sceneAnchor12Y". The values are percentages, so 25 becomes 0.25 of the field.
        const auto prefix = "sceneAnchor" + bank + juce::String (a);
        const auto anchor = mapToField ({ getDisplayedValue (prefix + "X") * 0.01f, getDisplayedValue (prefix + "Y") * 0.01f },
                                        field);
        const auto colour = palette.accent (sourceAccent (a));
        g.setColour (colour.withAlpha (0.25f));
        g.drawLine ({ anchor, marker }, 1.0f);
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (anchor));
        // The caption box is snapped to whole coordinates, while the disc keeps the anchor's exact
        // position.
        drawCardCaption (g, juce::Rectangle<float> (anchor.x - 7.0f, anchor.y - 13.0f, 22.0f, 12.0f).toNearestInt().toFloat(),
                         letters[a], colour, 9.0f);
    }

    g.setColour (palette.accent0.withAlpha (0.12f));
    g.fillEllipse (juce::Rectangle<float> (24.0f, 24.0f).withCentre (marker));
    g.setColour (palette.textPrimary);
    g.drawEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (marker), 2.0f);
}

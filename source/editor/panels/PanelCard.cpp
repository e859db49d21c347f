/*
 * Paints the rounded card behind an embedded panel, reading its colours from the component's
 * look-and-feel at every paint.
 */
#include "editor/panels/PanelCard.h"

#include "ui/KorvaneLookAndFeel.h"

namespace kvane::editor
{
void paintPanelCard (juce::Component& c, juce::Graphics& g)
{
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&c.getLookAndFeel());
    if (lf == nullptr)
        return;
    const auto& palette = lf->getPalette();
    // The inset keeps the outer half of the outline's stroke within the component's bounds.
    const auto area = c.getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (palette.surface);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (palette.outline);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}
} // namespace kvane::editor

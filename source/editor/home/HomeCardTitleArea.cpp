// A HOME card's title shares its header row with the card's buttons. Mirrored
// for a right-to-left interface, the title turns to its area's right edge, so
// its area ends before the first button the header shows; the buttons keep
// their places, as every page's section headers do.

#include "editor/home/KorvaneDashboard.h"

#include "ui/DrawingHelpers.h"

juce::Rectangle<float> KorvaneDashboard::cardTitleArea (juce::Rectangle<int> r) const
{
    const juce::Rectangle<float> card ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) std::max (r.getWidth() - 1, 0),
                                       (float) std::max (r.getHeight() - 1, 0));
    return kvane::ui::sectionMarkerAreaBefore (card, *this);
}

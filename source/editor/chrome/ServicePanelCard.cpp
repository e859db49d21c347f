/*
 * Paints a panel's background card and flips a panel's children for right-to-left languages.
 * Mirroring works on the bounds the children already have, so it has to follow the layout.
 */
#include "editor/chrome/ServicePanelCard.h"

#include "ui/InterfaceLanguage.h"
#include "ui/KorvaneLookAndFeel.h"

namespace kvane::editor
{
void paintServicePanelCard (juce::Component& component, juce::Graphics& g, float outlineInset)
{
    const auto* lookAndFeel = dynamic_cast<const KorvaneLookAndFeel*> (&component.getLookAndFeel());
    if (lookAndFeel == nullptr)
        return;

    constexpr float cornerRadius = 8.0f;
    const auto& palette = lookAndFeel->getPalette();
    const auto bounds = component.getLocalBounds().toFloat();
    g.setColour (palette.panelLow);
    g.fillRoundedRectangle (bounds, cornerRadius);

    // A component smaller than twice the inset gets an outline of zero size, not a negative one.
    const auto outline = juce::Rectangle<float> (bounds.getX() + outlineInset, bounds.getY() + outlineInset,
                                                 juce::jmax (0.0f, bounds.getWidth() - 2.0f * outlineInset),
                                                 juce::jmax (0.0f, bounds.getHeight() - 2.0f * outlineInset));
    g.setColour (palette.accent0);
    g.drawRoundedRectangle (outline, cornerRadius, 1.0f);
}

bool interfaceReadsRightToLeft() { return ui::currentLanguageCode() == "ar"; }

void mirrorChildrenForInterfaceDirection (juce::Component& panel)
{
    if (! interfaceReadsRightToLeft())
        return;
    const int width = panel.getWidth();
    // In a panel 300 wide, a child at x 10 and 80 wide ends at 90 and moves to x 210. A second
    // call without a fresh layout would move it back.
    for (auto* child : panel.getChildren())
        child->setBounds (child->getBounds().withX (width - child->getRight()));
}
} // namespace kvane::editor

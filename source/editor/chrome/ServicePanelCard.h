#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::editor
{
// The card behind the service panels and the update notice: a rounded fill in
// the theme's panelLow with a 1 px accent outline, inset by outlineInset on
// every side. Drawn only under the product's look-and-feel; under any other
// the component stays transparent.
void paintServicePanelCard (juce::Component& component, juce::Graphics& g, float outlineInset);

// Whether the interface language reads from the right ("ar" is the only one).
bool interfaceReadsRightToLeft();

// A service panel is laid out left to right; in a right-to-left interface
// every child moves to the mirror place of its box, so the button rows turn
// with the texts (whose justification the look-and-feel mirrors) and the title
// and its close button swap ends. Call it at the end of resized().
void mirrorChildrenForInterfaceDirection (juce::Component& panel);
} // namespace kvane::editor

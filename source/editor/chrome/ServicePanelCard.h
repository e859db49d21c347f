#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::editor
{
// The card behind the service panels and the update notice: a rounded fill in
// the theme's panelLow with a 1 px accent outline, inset by outlineInset on
// every side. Drawn only under the product's look-and-feel; under any other
// the component stays transparent.
void paintServicePanelCard (juce::Component& component, juce::Graphics& g, float outlineInset);
} // namespace kvane::editor

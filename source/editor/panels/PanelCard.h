#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::editor
{
// The card behind the editor's embedded panels: a rounded surface fill with a
// 1 px outline in the theme's colours. Drawn only under the product's
// look-and-feel; under any other the component stays transparent.
void paintPanelCard (juce::Component& component, juce::Graphics& g);
} // namespace kvane::editor

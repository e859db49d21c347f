#pragma once

#include "ui/ThemePalette.h"

#include <juce_graphics/juce_graphics.h>

namespace kvane::editor::output
{
// What the OUTPUT MONITOR section shows whatever the sound does: the
// captions, the channel letters, the bars' wells and scale numbers, the
// correlation track with its centre line and captions. The OUTPUT page keeps
// it in its static layer and draws the moving parts over it.
void drawMonitorScales (juce::Graphics& g, const kvane::ui::ThemePalette& palette);
} // namespace kvane::editor::output

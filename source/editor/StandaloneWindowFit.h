#pragma once

#include "ui/UiScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::editor
{
// The stand-alone's window for the editor at a chosen scale, on the screen
// the window is on: that screen's work area and the window's frame as they
// stand. Before the editor is in a window (its first size, while the
// stand-alone builds the window around it) the main screen and the frame of
// the document window JUCE's stand-alone puts it in.
kvane::ui::WindowFit fitStandaloneWindow (const juce::Component& editor, float chosenScale);

// Moves and sizes the editor's window to the bounds; nothing while the
// editor is not in a window on the desktop.
void placeStandaloneWindow (juce::Component& editor, juce::Rectangle<int> bounds);
} // namespace kvane::editor

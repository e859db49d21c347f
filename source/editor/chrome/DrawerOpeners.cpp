// What the header asks of the preset browser drawer, until it is built: the
// BROWSE button and the browser's stepping open nothing yet.

#include "editor/KorvaneAudioProcessorEditor.h"

void KorvaneAudioProcessorEditor::setPresetBrowserVisible (bool) {}

bool KorvaneAudioProcessorEditor::isPresetBrowserVisible() const { return false; }

void KorvaneAudioProcessorEditor::stepPresetBrowserSelection (int) {}

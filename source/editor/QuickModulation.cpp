// Quick modulation: the knobs' modulation ranges and the drag-and-arm
// assignment of a source to any registered knob.

#include "editor/KorvaneAudioProcessorEditor.h"

void KorvaneAudioProcessorEditor::refreshModulationRangeIndicators() {}

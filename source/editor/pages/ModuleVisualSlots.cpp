// The module visuals the page layouts place.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"

void KorvaneAudioProcessorEditor::setupModuleVisuals()
{
    // The 19 visuals come with the page layouts that place them; their
    // slots stay empty until then and the refresh skips them.
}

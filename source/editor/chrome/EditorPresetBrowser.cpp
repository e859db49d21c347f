// The editor's side of the preset browser drawer: building it once and
// opening or closing it. The drawer does its own searching and loading; the
// editor only connects it to the rest of the window.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

void KorvaneAudioProcessorEditor::setupPresetBrowserDrawer()
{
    presetBrowserDrawer = std::make_unique<KorvanePresetBrowserDrawer> (korvaneProcessor.getPresetLibrary(),
                                                                          korvaneProcessor.getWavetableLibrary());
    juce::Component::SafePointer<KorvaneAudioProcessorEditor> safeThis (this);
    presetBrowserDrawer->onPresetLoaded = [safeThis] (bool, const juce::String&) {
        if (safeThis != nullptr)
            safeThis->repaint();
    };
    addChildComponent (*presetBrowserDrawer);
}

void KorvaneAudioProcessorEditor::setPresetBrowserVisible (bool show)
{
    if (presetBrowserDrawer != nullptr)
        presetBrowserDrawer->setOpen (show);
}

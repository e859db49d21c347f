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
    presetBrowserDrawer->onPresetLoaded = [safeThis] (bool loaded, const juce::String& status) {
        if (safeThis == nullptr)
            return;
        safeThis->syncPresetSelection();
        if (loaded)
            safeThis->updateStatusLine (false);
        else
            safeThis->showTransientStatus (status, true); // catalogue: the library's status, translated where it is made
        safeThis->repaint();
    };
    // One drawer at a time: opening the browser closes the others (A/B goes off).
    presetBrowserDrawer->onOpening = [safeThis] {
        if (safeThis == nullptr)
            return;
        safeThis->setSaveDrawerVisible (false);
        safeThis->setCreativeDrawerVisible (false);
    };
    presetBrowserDrawer->onRefreshPresetList = [safeThis] {
        if (safeThis == nullptr)
            return;
        safeThis->refreshPresetList();
        safeThis->syncPresetSelection();
    };
    presetBrowserDrawer->onManagePreset = [safeThis] (const juce::String& id) {
        if (safeThis != nullptr)
            safeThis->manageUserPreset (id);
    };
    // The toolbar's "<" and ">" step through what the browser lists.
    presetBrowserDrawer->onStepButtonsChanged = [safeThis] (bool enabled, const juce::String& tooltip, const juce::String& scope) {
        if (safeThis == nullptr)
            return;
        for (auto* button : { &safeThis->toolbar.previous, &safeThis->toolbar.next })
        {
            button->setEnabled (enabled);
            button->setTooltip (tooltip); // catalogue: the drawer hands over its tooltip already translated
        }
        // The header says when they step through a search rather than the library.
        if (scope != safeThis->presetStepScope)
        {
            safeThis->presetStepScope = scope;
            safeThis->repaint();
        }
    };
    addChildComponent (*presetBrowserDrawer);
    // The drawer refreshed itself before "<" and ">" were connected: once
    // more, so they have their state and tooltip from the editor's opening.
    presetBrowserDrawer->refreshPresetBrowserFilterChoices();
    presetBrowserDrawer->refreshPresetBrowser (false);
}

void KorvaneAudioProcessorEditor::setPresetBrowserVisible (bool show)
{
    if (presetBrowserDrawer != nullptr)
        presetBrowserDrawer->setOpen (show);
}

bool KorvaneAudioProcessorEditor::isPresetBrowserVisible() const
{
    return presetBrowserDrawer != nullptr && presetBrowserDrawer->isOpen();
}

void KorvaneAudioProcessorEditor::stepPresetBrowserSelection (int direction)
{
    if (presetBrowserDrawer != nullptr)
        presetBrowserDrawer->step (direction);
}

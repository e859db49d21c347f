// The editor's side of the save / manage and creative drawers: building them,
// their place in the design space, and which drawer closes which. The drawers
// do the work; the chrome (toolbar, A/B button, status line) connects to the
// hooks they expose.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"

void KorvaneAudioProcessorEditor::setupPresetDrawers()
{
    saveDrawer = std::make_unique<KorvaneSavePresetDrawer> (korvaneProcessor);
    // Opening the save drawer closes the creative one.
    saveDrawer->onOpening = [this]
    {
        setPresetBrowserVisible (false);
        if (creativeDrawer != nullptr)
            creativeDrawer->close();
        header.compare.setToggleState (false, juce::dontSendNotification);
    };
    saveDrawer->onPresetListChanged = [this]
    {
        refreshPresetList();
        syncPresetSelection();
    };
    saveDrawer->onStatusChanged = [this] { updateStatusLine (false); };
    saveDrawer->onTransientStatus = [this] (const juce::String& text, bool isError) { showTransientStatus (text, isError); };
    addChildComponent (*saveDrawer);
    setupCreativePresetDrawer();
}

void KorvaneAudioProcessorEditor::setupCreativePresetDrawer()
{
    creativeDrawer = std::make_unique<KorvaneCreativePresetDrawer> (korvaneProcessor.getPresetLibrary());
    creativeDrawer->onSoundChanged = [this] { repaint(); };
    creativeDrawer->onStatusChanged = [this] { updateStatusLine (false); };
    creativeDrawer->onClosed = [this] { header.compare.setToggleState (false, juce::dontSendNotification); };
    // catalogue: the drawer hands over its tooltip already translated
    creativeDrawer->onCompareTooltipChanged = [this] (const juce::String& tip) { header.compare.setTooltip (tip); };
    addChildComponent (*creativeDrawer);
    // A/B has its tooltip from the start, not from the first status change.
    creativeDrawer->updateCompareStatus();
}

void KorvaneAudioProcessorEditor::layoutPresetDrawers()
{
    // Positioned while hidden, so showing one needs no layout pass.
    if (saveDrawer != nullptr)
        saveDrawer->setBounds (820, 78, 760, 720);
    if (creativeDrawer != nullptr)
        creativeDrawer->setBounds (330, 215, 940, 480);
}

void KorvaneAudioProcessorEditor::closePresetDrawers()
{
    // Hiding the save drawer also leaves manage mode, so it opens fresh next time.
    if (saveDrawer != nullptr)
        setSaveDrawerVisible (false);
    setPresetBrowserVisible (false);
    if (creativeDrawer != nullptr)
        setCreativeDrawerVisible (false); // A/B goes off with it
}

void KorvaneAudioProcessorEditor::setSaveDrawerVisible (bool show)
{
    saveDrawer->setDrawerVisible (show);
}

void KorvaneAudioProcessorEditor::manageUserPreset (const juce::String& id)
{
    saveDrawer->manageUserPreset (id);
}

void KorvaneAudioProcessorEditor::setCreativeDrawerVisible (bool show)
{
    header.compare.setToggleState (show, juce::dontSendNotification);
    if (! show)
    {
        creativeDrawer->close();
        return;
    }
    setSaveDrawerVisible (false);
    setPresetBrowserVisible (false);
    creativeDrawer->open();
}

// What the header asks of the three drawers. The drawers replace these
// bodies with their own; until then the header's buttons keep their state
// (A/B's toggle follows the creative drawer) and open nothing.

#include "editor/KorvaneAudioProcessorEditor.h"

void KorvaneAudioProcessorEditor::setPresetBrowserVisible (bool) {}

bool KorvaneAudioProcessorEditor::isPresetBrowserVisible() const { return false; }

void KorvaneAudioProcessorEditor::setSaveDrawerVisible (bool)
{
    header.compare.setToggleState (false, juce::dontSendNotification);
}

void KorvaneAudioProcessorEditor::setCreativeDrawerVisible (bool show)
{
    header.compare.setToggleState (show, juce::dontSendNotification);
}

void KorvaneAudioProcessorEditor::stepPresetBrowserSelection (int) {}

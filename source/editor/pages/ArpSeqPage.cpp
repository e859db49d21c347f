// The ARP / SEQ page.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"

namespace
{
// This page's entry in the editor's page backgrounds.
constexpr int arpSeqBackground = 6;
} // namespace

void KorvaneAudioProcessorEditor::setupArpSeqPage()
{
    pageBackgrounds[arpSeqBackground].setHeading ("ARP / CHORD / SEQUENCER", {});
    arpSeqPage.addAndMakeVisible (pageBackgrounds[arpSeqBackground]);
}

void KorvaneAudioProcessorEditor::layoutArpSeqPage()
{
    pageBackgrounds[arpSeqBackground].setBounds (arpSeqPage.getLocalBounds());
}

void KorvaneAudioProcessorEditor::refreshSequencerStepEditor() {}

void KorvaneAudioProcessorEditor::refreshPatternBankButtons() {}

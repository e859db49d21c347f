#include "editor/pages/MsegPage.h"

KorvaneMsegEditor::KorvaneMsegEditor (KorvaneAudioProcessor& p) : processor (p)
{
    setComponentID ("mseg.editor");
    background.setHeading ("MSEG", {});
    addAndMakeVisible (background);
}

KorvaneMsegEditor::~KorvaneMsegEditor() { stopTimer(); }

void KorvaneMsegEditor::resized() { background.setBounds (getLocalBounds()); }

void KorvaneMsegEditor::visibilityChanged()
{
    if (isVisible())
        startTimerHz (20);
    else
        stopTimer();
}

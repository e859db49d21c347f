#include "editor/panels/KorvaneMidiXYPanel.h"

#include "editor/panels/PanelCard.h"
#include "processor/KorvaneAudioProcessor.h"

KorvaneMidiXYPanel::KorvaneMidiXYPanel (KorvaneAudioProcessor& p) : processor (p)
{
    setComponentID ("midi.xy.panel");
}

KorvaneMidiXYPanel::~KorvaneMidiXYPanel()
{
    stopTimer();
    processor.cancelHardwareXyLearn();
}

void KorvaneMidiXYPanel::refreshControls() { repaint(); }

void KorvaneMidiXYPanel::visibilityChanged()
{
    if (isVisible())
        startTimerHz (10);
    else
        stopTimer();
}

void KorvaneMidiXYPanel::paint (juce::Graphics& g) { kvane::editor::paintPanelCard (*this, g); }

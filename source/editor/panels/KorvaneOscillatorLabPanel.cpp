#include "editor/panels/KorvaneOscillatorLabPanel.h"

#include "editor/panels/PanelCard.h"

KorvaneOscillatorLabPanel::KorvaneOscillatorLabPanel (KorvaneAudioProcessor& p) : processor (p)
{
    setComponentID ("tone.oscillatorLab");
    getProperties().set ("fmMode", false);
}

void KorvaneOscillatorLabPanel::setFmMode (bool fm)
{
    fmMode = fm;
    getProperties().set ("fmMode", fm);
    resized();
    repaint();
}

void KorvaneOscillatorLabPanel::paint (juce::Graphics& g) { kvane::editor::paintPanelCard (*this, g); }

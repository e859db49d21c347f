#include "editor/panels/KorvanePerformanceOptionsPanel.h"

#include "editor/panels/PanelCard.h"
#include "processor/KorvaneAudioProcessor.h"

KorvanePerformanceOptionsPanel::KorvanePerformanceOptionsPanel (KorvaneAudioProcessor& p) : processor (p)
{
    setComponentID ("options.performance");
}

void KorvanePerformanceOptionsPanel::updateDspText()
{
    dspText = "DSP " + juce::String (juce::roundToInt (processor.getDspLoadAverage())) + "%";
    repaint();
}

void KorvanePerformanceOptionsPanel::paint (juce::Graphics& g) { kvane::editor::paintPanelCard (*this, g); }

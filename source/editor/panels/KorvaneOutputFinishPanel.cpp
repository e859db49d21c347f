#include "editor/panels/KorvaneOutputFinishPanel.h"

#include "processor/KorvaneAudioProcessor.h"

KorvaneOutputFinishPanel::KorvaneOutputFinishPanel (KorvaneAudioProcessor& p)
    : processor (p), signalFlow (p, KorvaneModuleVisual::signalFlow, 0)
{
    setComponentID ("output.finish");
    background.setHeading ("OUTPUT", {});
    addAndMakeVisible (background);
    monoMonitor.setComponentID ("output.mono");
    monoMonitor.onClick = [this] { processor.monoCheckEnabled.store (monoMonitor.getToggleState()); };
    addAndMakeVisible (monoMonitor);
    signalFlow.setComponentID ("output.signalFlow");
    addAndMakeVisible (signalFlow);
}

KorvaneOutputFinishPanel::~KorvaneOutputFinishPanel()
{
    monoMonitor.onClick = nullptr;
    switchAnalysis (false);
}

void KorvaneOutputFinishPanel::switchAnalysis (bool on)
{
    processor.getOutputMeter().setEnabled (on);
    if (! on)
        processor.monoCheckEnabled.store (false);
}

void KorvaneOutputFinishPanel::visibilityChanged() { switchAnalysis (isVisible()); }

void KorvaneOutputFinishPanel::resized()
{
    background.setBounds (getLocalBounds());
    monoMonitor.setBounds (40, 96, 180, 30);
    signalFlow.setBounds (40, 140, juce::jmax (0, getWidth() - 80), 260);
}

void KorvaneOutputFinishPanel::refreshMeters (const std::array<float, 2>& levels, double now)
{
    if (! isShowing())
        return;
    ballistics.update (levels, now);

    // A new consistent reading counts as a new arrival; the meters fall to
    // zero 0.3 s after the audio thread stops publishing.
    kvane::OutputAnalysisMeter::Reading fresh;
    if (processor.getOutputMeter().read (fresh)
        && (fresh.rmsLeft != reading.rmsLeft || fresh.rmsRight != reading.rmsRight
            || fresh.correlation != reading.correlation || fresh.monoLossDb != reading.monoLossDb))
    {
        reading = fresh;
        readingSequence = readingSequence % 1000000 + 1;
        readingTime = now;
    }
    if (now - readingTime > 0.3)
    {
        reading = {};
        readingSequence = 0;
    }

    monoMonitor.setToggleState (processor.monoCheckEnabled.load(), juce::dontSendNotification);
    signalFlow.refreshIfChanged (kvane::SceneEvaluationState {}, false);
    repaint();
}

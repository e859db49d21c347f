/*
 * Sets up several editor panels and their small event handlers, which share the audio processor as
 * their source of state. Component visibility drives the running costs: the MSEG and MIDI XY
 * panels run their timers only while visible, and the output panel switches the processor's
 * analysis on and off the same way. The output panel's refreshMeters pulls readings from the
 * processor, keeps the last changed one with its arrival time and drops it once it is too old.
 * Four of the panels paint the same plain card.
 */
#include "editor/panels/EditorPanels.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"

#include <algorithm>

namespace
{
// Paints nothing when the look and feel is not a KorvaneLookAndFeel, as the palette comes from
// there. The 1 px inset keeps the outline, which is stroked half outside its rectangle, within the
// component.
void paintCard (juce::Component& c, juce::Graphics& g)
{
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&c.getLookAndFeel());
    if (lf == nullptr)
        return;
    const auto& palette = lf->getPalette();
    const auto area = c.getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (palette.surface);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (palette.outline);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}
} // namespace

KorvaneWavetableBrowser::KorvaneWavetableBrowser (KorvaneAudioProcessor& p) : processor (p)
{
    setComponentID ("wavetable.browser");
    background.setHeading ("WAVETABLE", {});
    addAndMakeVisible (background);
}

void KorvaneWavetableBrowser::setTargetOscillator (int oscillator)
{
    // Out-of-range indices land on the nearest oscillator: -1 becomes 0 and 7 becomes 3.
    targetOscillator = std::clamp (oscillator, 0, 3);
    repaint();
}

void KorvaneWavetableBrowser::resized() { background.setBounds (getLocalBounds()); }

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

KorvaneOutputFinishPanel::KorvaneOutputFinishPanel (KorvaneAudioProcessor& p)
    : processor (p), signalFlow (p, KorvaneModuleVisual::signalFlow, 0)
{
    setComponentID ("output.finish");
    background.setHeading ("OUTPUT", {});
    addAndMakeVisible (background);
    monoMonitor.setComponentID ("output.mono");
    // The audio side reads this flag through an atomic store, so the click needs no lock.
    monoMonitor.onClick = [this] { processor.monoCheckEnabled.store (monoMonitor.getToggleState()); };
    addAndMakeVisible (monoMonitor);
    signalFlow.setComponentID ("output.signalFlow");
    addAndMakeVisible (signalFlow);
}

KorvaneOutputFinishPanel::~KorvaneOutputFinishPanel()
{
    // The handler captures this, so it goes first. Analysis is then switched off by hand, because
    // destroying a visible panel does not run this class's visibilityChanged.
    monoMonitor.onClick = nullptr;
    switchAnalysis (false);
}

void KorvaneOutputFinishPanel::switchAnalysis (bool on)
{
    processor.getOutputMeter().setEnabled (on);
    // Hiding the panel also clears the mono check, so the panel does not leave it set while its
    // button is out of sight. Showing the panel does not set it again.
    if (! on)
        processor.monoCheckEnabled.store (false);
}

void KorvaneOutputFinishPanel::visibilityChanged() { switchAnalysis (isVisible()); }

void KorvaneOutputFinishPanel::resized()
{
    background.setBounds (getLocalBounds());
    monoMonitor.setBounds (40, 96, 180, 30);
    // Leaves 40 px on both sides; a panel narrower than 80 px gives width 0 instead of a negative
    // one.
    signalFlow.setBounds (40, 140, juce::jmax (0, getWidth() - 80), 260);
}

void KorvaneOutputFinishPanel::refreshMeters (const std::array<float, 2>& levels, double now)
{
    // Nothing advances while the panel is off screen, neither the ballistics nor the age check
    // below.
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
        // Runs from 1 to 1000000 and then back to 1, so 0 stays free to mean that there is no
        // reading.
        readingSequence = readingSequence % 1000000 + 1;
        readingTime = now;
    }
    if (now - readingTime > 0.3)
    {
        reading = {};
        readingSequence = 0;
    }

    // Follows changes of the flag made elsewhere; without notification, the update does not run
    // onClick and store the value back.
    monoMonitor.setToggleState (processor.monoCheckEnabled.load(), juce::dontSendNotification);
    signalFlow.refreshIfChanged (kvane::SceneEvaluationState {}, false);
    repaint();
}

KorvaneOscillatorLabPanel::KorvaneOscillatorLabPanel (KorvaneAudioProcessor& p) : processor (p)
{
    setComponentID ("tone.oscillatorLab");
    getProperties().set ("fmMode", false);
}

void KorvaneOscillatorLabPanel::setFmMode (bool fm)
{
    fmMode = fm;
    getProperties().set ("fmMode", fm);
    // A change of mode leaves the bounds alone, so JUCE would not call resized by itself.
    resized();
    repaint();
}

void KorvaneOscillatorLabPanel::paint (juce::Graphics& g) { paintCard (*this, g); }

KorvaneMidiXYPanel::KorvaneMidiXYPanel (KorvaneAudioProcessor& p) : processor (p)
{
    setComponentID ("midi.xy.panel");
}

KorvaneMidiXYPanel::~KorvaneMidiXYPanel()
{
    stopTimer();
    // Cancels a pending learn so that it does not outlast the panel that goes with it.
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

void KorvaneMidiXYPanel::paint (juce::Graphics& g) { paintCard (*this, g); }

KorvanePerformanceOptionsPanel::KorvanePerformanceOptionsPanel (KorvaneAudioProcessor& p) : processor (p)
{
    setComponentID ("options.performance");
}

void KorvanePerformanceOptionsPanel::updateDspText()
{
    dspText = "DSP " + juce::String (juce::roundToInt (processor.getDspLoadAverage())) + "%";
    repaint();
}

void KorvanePerformanceOptionsPanel::paint (juce::Graphics& g) { paintCard (*this, g); }

KorvaneFxTelemetryPanel::KorvaneFxTelemetryPanel()
{
    setComponentID ("fx.telemetry");
    // Each slot takes three neighbouring values, two levels at -72 and a third at 0: slot 2 uses
    // 6, 7 and 8. The sixteen slots end at 47, and the three values from 48 on are all levels.
    for (int s = 0; s < 16; ++s)
    {
        meters[(std::size_t) s * 3] = -72.0f;
        meters[(std::size_t) s * 3 + 1] = -72.0f;
        meters[(std::size_t) s * 3 + 2] = 0.0f;
    }
    meters[48] = meters[49] = meters[50] = -72.0f;
}

void KorvaneFxTelemetryPanel::paint (juce::Graphics& g) { paintCard (*this, g); }

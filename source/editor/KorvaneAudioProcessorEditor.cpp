#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/EditorFactory.h"
#include "processor/KorvaneAudioProcessor.h"
#include "services/diagnostics/DiagnosticService.h"

#include <cmath>

namespace
{
int scaled (int designUnits, float scale)
{
    return static_cast<int> (std::lround (static_cast<double> (designUnits) * scale));
}
} // namespace

KorvaneAudioProcessorEditor::KorvaneAudioProcessorEditor (KorvaneAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      korvaneProcessor (p),
      keyboard (p.getKeyboardState(), p.getKeyboardLatch())
{
    setLookAndFeel (&lookAndFeel);
    korvaneProcessor.outputPeaks[0].exchange (0.0f);
    korvaneProcessor.outputPeaks[1].exchange (0.0f);
    korvaneProcessor.peakMeteringEnabled.store (true);
    korvaneProcessor.getUpdateService();
    korvaneProcessor.getEngine().setUiSnapshotEnabled (true);
    korvaneProcessor.logDiagnosticsEvent (kvane::services::diagnostics::DiagnosticEventType::editorOpened);

    addAndMakeVisible (keyboard);
    setSize (scaled (designWidth, defaultUiScale), scaled (designHeight, defaultUiScale));
}

KorvaneAudioProcessorEditor::~KorvaneAudioProcessorEditor()
{
    korvaneProcessor.logDiagnosticsEvent (kvane::services::diagnostics::DiagnosticEventType::editorClosed);

    {
        auto& latch = korvaneProcessor.getKeyboardLatch();
        const juce::ScopedLock guard (latch.getLock());
        latch.setLatchMode (false);
        latch.releaseAll();
    }

    korvaneProcessor.peakMeteringEnabled.store (false);
    korvaneProcessor.outputPeaks[0].store (0.0f);
    korvaneProcessor.outputPeaks[1].store (0.0f);
    korvaneProcessor.getOutputMeter().setEnabled (false);
    korvaneProcessor.monoCheckEnabled.store (false);
    korvaneProcessor.getEngine().setUiSnapshotEnabled (false);
    setLookAndFeel (nullptr);
}

void KorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (lookAndFeel.getPalette().windowBackground);
}

void KorvaneAudioProcessorEditor::resized()
{
    auto area = getLocalBounds();
    keyboard.setBounds (area.removeFromBottom (juce::jmax (40, getHeight() / 10)));
}

juce::AudioProcessorEditor* kvane::createProcessorEditor (KorvaneAudioProcessor& processor)
{
    return new KorvaneAudioProcessorEditor (processor);
}

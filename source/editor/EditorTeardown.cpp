// Closing the editor: first undo on the processor what exists only for an
// open editor, then detach callbacks and shared objects; the members go after
// the body, in reverse declaration order.

#include "editor/EffectiveValues.h"
#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"
#include "services/diagnostics/DiagnosticService.h"

KorvaneAudioProcessorEditor::~KorvaneAudioProcessorEditor()
{
    korvaneProcessor.logDiagnosticsEvent (kvane::services::diagnostics::DiagnosticEventType::editorClosed);

    // Notes latched on the on-screen keyboard stop with the editor.
    {
        auto& latch = korvaneProcessor.getKeyboardLatch();
        const juce::ScopedLock guard (latch.getLock());
        latch.setLatchMode (false);
        latch.releaseAll();
    }

    korvaneProcessor.peakMeteringEnabled.store (false);
    korvaneProcessor.outputPeaks[0].exchange (0.0f);
    korvaneProcessor.outputPeaks[1].exchange (0.0f);
    korvaneProcessor.peakMeteringEnabled.store (false);
    korvaneProcessor.getOutputMeter().setEnabled (false);
    korvaneProcessor.monoCheckEnabled.store (false);
    korvaneProcessor.getEngine().setUiSnapshotEnabled (false);

    // The browser's list must never call its model once the model is gone:
    // detach the list, then delete the drawer that owns the model.
    if (presetBrowserDrawer != nullptr)
    {
        presetBrowserDrawer->list.setModel (nullptr);
        presetBrowserDrawer.reset();
    }

    stopTimer();
    tooltipWindow.reset();

    // Callbacks into this editor must not outlive it: the dashboard and the
    // panels are deleted after the body, and a late call would find it gone.
    if (dashboard != nullptr)
    {
        dashboard->onNavigate = nullptr;
        dashboard->onOpenFxSlot = nullptr;
        dashboard->onOpenFilterCharacter = nullptr;
        dashboard->onOpenVectorMotion = nullptr;
        dashboard->onToggleMidiXY = nullptr;
    }
    synth.sceneCutoff.onSceneModeChanged = nullptr;
    routing.sceneCutoff.onSceneModeChanged = nullptr;

    pageTabs.clearTabs();
    setLookAndFeel (nullptr);
}

// The periodic refresh: one timer pulls everything that changes without a
// gesture on the control itself. The status strip runs on every tick; the
// rest at most 8 times a second. Nothing is done for what is not showing.

#include "editor/EffectiveValues.h"
#include "editor/EditorVisibility.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/SoundControlRules.h"
#include "editor/StatusStripText.h"
#include "editor/chrome/PresetToolbar.h"
#include "editor/pages/MsegPage.h"
#include "editor/pages/modulation/ModMatrixList.h"

#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageTypography.h"
#include "ui/ParameterBinding.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr double slowPassMs = 125.0;

// Every bound control of this editor's tree under a page, with its parameter.
template <typename Function>
void forEachBoundControlUnder (juce::AudioProcessorValueTreeState& tree, const juce::Component& page, Function&& f)
{
    for (const auto& bound : kvane::ui::boundSliderRegistry())
        if (bound.state == &tree && bound.control != nullptr && page.isParentOf (bound.control.getComponent()))
            f (*bound.control, bound.control->getProperties()["kvaneParameterId"].toString());
}
} // namespace

void KorvaneAudioProcessorEditor::applyVisualQualityRate()
{
    visualQualityLevel = juce::jlimit (0, 4, korvaneProcessor.getUiVisualQuality());
    korvaneProcessor.getEngine().setUiSnapshotEnabled (visualQualityLevel > 0);
    startTimerHz (kvane::editor::statusStripRefreshHz (visualQualityLevel));
    refreshStatusStrip();
}

void KorvaneAudioProcessorEditor::timerCallback()
{
    // Component::isShowing asks the X server whether the window is minimised:
    // the answer is kept from the window's changes instead.
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (now - lastShowingCheckMs >= 1000.0)
    {
        lastShowingCheckMs = now;
        showingWatch.recheck();
    }
    if (! showingWatch.isShowing())
        return;

    if (korvaneProcessor.getUiVisualQuality() != visualQualityLevel)
        applyVisualQualityRate();
    else
        refreshStatusStrip();
    // A switch moved by the host greys out what it rules from this tick; one
    // moved here did so already, as it was clicked.
    if (enablementWatch != nullptr)
        enablementWatch->takeChange();
    refreshFxTelemetry();

    if (now - lastSlowRefreshMs < slowPassMs)
        return;
    lastSlowRefreshMs = now;

    if (const int revision = kvane::ui::textSizePreference().revision; revision != appliedTextSizeRevision)
    {
        appliedTextSizeRevision = revision;
        kvane::ui::applyTextSizeToTextEditors (*this);
        refreshNavigationTexts(); // the page tabs share their row by their names' widths
        repaint();
        content.repaint();
    }
    if (kvane::ui::languageRevision() != appliedLanguageRevision)
        applyLanguageChange();

    applyEnablementRules();
    keepStandaloneWindowSize();
    refreshServicePanels();
    syncThemeFromProcessor();
    // Here an expired transient message gives way to the normal line.
    updateStatusLine (true);

    // The pages, in this order; each one that is hidden costs nothing. Macro
    // learn always runs: its rename check is how macro names reach the
    // quick-modulation sources in the chrome and the matrix.
    refreshPerformancePage();
    refreshArpSeqPage();
    refreshModulationPage();
    if (kvane::editor::isVisibleInHierarchy (fxPage))
        rebuildFxSlotEditor();
    updateFilterModeControls();
    if (quickModulation.modulationDragActive || quickModulation.modulationAssignArmed)
        refreshModulationTargetHighlights();

    if (wavetableBrowser != nullptr && kvane::editor::isVisibleInHierarchy (*wavetableBrowser))
        wavetableBrowser->updateAuditionButton();

    if (performance.macroClearArmed > 0 && --performance.macroClearArmed == 0)
        performance.clearAssignments.setButtonText ("CLEAR ASSIGNMENTS");
}

void KorvaneAudioProcessorEditor::applyLanguageChange()
{
    appliedLanguageRevision = kvane::ui::languageRevision();
    refreshNavigationTexts();
    refreshKeyboardStatus();
    // Texts composed around figures are kept translated: they are composed
    // again, before the accessibility titles are taken from the texts.
    refreshStatusStrip();
    refreshPerformancePage(); // the macros' default names, wherever a macro shows (HOME's dials too)
    if (dashboard != nullptr)
    {
        dashboard->refreshSceneControls();
        dashboard->updatePanelVisibility(); // the FX rows name their effects
    }
    // The preset list's rows read each preset's type in the language.
    kvane::editor::fillPresetListBox (toolbar.presetList, kvane::editor::presetListRows (korvaneProcessor.getPresetLibrary().getEntries()),
                                      toolbar.presetIds);
    syncPresetSelection();
    updateStatusLine (true); // a preset line reads its source and type in the language
    if (wavetableBrowser != nullptr)
        wavetableBrowser->refreshTexts(); // its last message
    if (presetBrowserDrawer != nullptr)
        presetBrowserDrawer->refreshPresetBrowser (true); // also the tooltip of "<" and ">"
    if (creativeDrawer != nullptr)
        creativeDrawer->updateCompareStatus(); // also the tooltip of A/B
    // The lists whose items are composed around translated words are written
    // again here, shown or hidden, before the pass that re-shows every box's
    // selected item.
    applyArpSeqTexts();
    refreshQuickModulationSourceNames();
    if (modulation.matrix != nullptr)
        modulation.matrix->refreshNames();
    if (msegEditor != nullptr)
        msegEditor->refreshTexts();
    kvane::ui::localiseComponentTree (*this);
    content.repaint();
    // The window around the editor draws texts in the language too (the
    // stand-alone's Options button in its title bar).
    if (auto* window = getTopLevelComponent(); window != this)
        window->repaint();
}

void KorvaneAudioProcessorEditor::applyEnablementRules()
{
    // Every rule states its opinion to the one owner of the enabled state,
    // which also knows the scene locks; none sets the flag itself.
    auto& tree = korvaneProcessor.getParameterTree();
    const auto value = [&tree] (const juce::String& id) { return kvane::readParameterOrZero (tree, id); };

    enablement.setRule (synth.dials[SynthPageControls::velocityDial], "fixedVelocity", value ("fixedVelocityEnabled") < 0.5f);

    // An envelope at a full sustain has nothing for its hold, decay, decay
    // curve and LOOP to shape (SoundControlRules.h): HOME asks the same.
    for (int k = 0; k < 4; ++k)
        enablement.setRule (modulation.loopButtons[(size_t) k], "fullSustain", kvane::editor::belowFullSustain (tree, k));
    for (auto* page : { (juce::Component*) &synthPage, (juce::Component*) &modulationPage })
        forEachBoundControlUnder (tree, *page, [&] (juce::Component& control, const juce::String& id) {
            if (kvane::editor::envelopeShapedBeforeSustain (id) >= 0)
                enablement.setRule (control, "fullSustain", kvane::editor::actsAtCurrentSustain (tree, id));
        });

    // The MIDI mode decides which of the MIDI controls mean anything:
    // Omni, Channel, MPE Lower, MPE Upper.
    const int midiMode = juce::jlimit (0, 3, (int) std::lround (value ("midiInputMode")));
    const bool mpe = midiMode >= 2;
    auto& p = performance;
    enablement.setRule (p.midiChoices[1], "midiMode", midiMode == 1);
    enablement.setRule (p.midiChoices[2], "midiMode", mpe);
    enablement.setRule (p.midiDials[1], "midiMode", mpe);
    enablement.setRule (p.midiDials[2], "midiMode", mpe);
    enablement.setRule (p.midiDials[0], "midiMode", ! mpe);

    // WT POS follows the wavetable engine of the pair's two oscillators.
    for (int side = 0; side < 2; ++side)
    {
        const int oscillator = 2 * selectedOscillatorPair + side + 1;
        auto& dial = synth.dials[side == 0 ? SynthPageControls::leftPositionDial : SynthPageControls::rightPositionDial];
        enablement.setRule (dial, "engine", value ("osc" + juce::String (oscillator) + "Engine") < 0.5f);
    }

    // Warp exists for every engine but FM Operators, and its amount only
    // shapes through a mode. The unison's spreads and character need a
    // second unison voice. The FM operators sound only through an oscillator
    // that runs them, their index modulation only from a source.
    const bool unison = kvane::editor::hasSecondUnisonVoice (tree);
    bool fmEngine = false;
    for (int n = 1; n <= 4; ++n)
        fmEngine = fmEngine || value ("osc" + juce::String (n) + "Engine") >= 3.5f;
    forEachBoundControlUnder (tree, characterPage, [&] (juce::Component& control, const juce::String& id) {
        for (int n = 1; n <= 4; ++n)
        {
            const juce::String osc = "osc" + juce::String (n);
            if (id == osc + "WarpAmount" || id == osc + "WarpMode")
                enablement.setRule (control, "engine", value (osc + "Engine") < 3.5f);
            if (id == osc + "WarpAmount")
                enablement.setRule (control, "warpMode", value (osc + "WarpMode") >= 0.5f);
        }
        if (kvane::editor::isUnisonSpread (id))
            enablement.setRule (control, "unison", unison);
        if (id.startsWith ("fm4"))
            enablement.setRule (control, "fmEngine", fmEngine && (id != "fm4ModDepth" || value ("fm4ModSource") >= 0.5f));
    });

    // Glide and the retrigger modes act between the notes of one voice:
    // glide in Mono and Legato, the retrigger mode in Mono only.
    const int voiceMode = juce::jlimit (0, 2, (int) value ("voiceMode"));
    forEachBoundControlUnder (tree, synthPage, [&] (juce::Component& control, const juce::String& id) {
        if (kvane::editor::isUnisonSpread (id))
            enablement.setRule (control, "unison", unison);
        else if (id == "glideMs")
            enablement.setRule (control, "voiceMode", voiceMode != 0);
        else if (id == "retriggerMode")
            enablement.setRule (control, "voiceMode", voiceMode == 1);
    });

    // An LFO's sync division holds only while it follows the tempo.
    forEachBoundControlUnder (tree, modulationPage, [&] (juce::Component& control, const juce::String& id) {
        for (int n = 1; n <= 4; ++n)
            if (id == "lfo" + juce::String (n) + "SyncDivision")
                enablement.setRule (control, "tempoSync", value ("lfo" + juce::String (n) + "TempoSync") >= 0.5f);
    });

    applyCharacterFilterRules();

    // Filter routing: split mode and the parallel routing decide which of
    // the routing controls mean anything.
    if (tree.getParameter ("filterSplitMode") != nullptr)
    {
        const bool split = value ("filterSplitMode") >= 0.5f;
        const int routingMode = juce::jlimit (0, 2, (int) value ("filterRouting"));
        forEachBoundControlUnder (tree, routingPage, [&] (juce::Component& control, const juce::String& id) {
            if (id == "filterRouting")
                enablement.setRule (control, "split", ! split);
            else if (id == "filterStrictSerial")
                enablement.setRule (control, "split", ! split && routingMode != 0);
            else if (id == "filterBalance" || id == "filterStereoSpread")
                enablement.setRule (control, "split", split || routingMode == 0);
            else if (id.startsWith ("osc") && id.endsWith ("FilterRoute"))
                if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
                    box->setItemEnabled (3, ! split);
        });
    }
}

void KorvaneAudioProcessorEditor::refreshKeyboardStatus()
{
    auto& latch = korvaneProcessor.getKeyboardLatch();
    const bool latched = latch.isLatchMode();
    synth.latch.setToggleState (latched, juce::dontSendNotification);
    const auto text = kvane::editor::keyboardStatusText (latched, latch.getNumHeldNotes());
    synth.release.setEnabled (latch.getNumHeldNotes() > 0);
    if (synth.keyboardStatus.getText() != text)
        synth.keyboardStatus.setText (text, juce::dontSendNotification); // catalogue: translated by keyboardStatusText, shown literally
}

void KorvaneAudioProcessorEditor::refreshStatusStrip()
{
    if (getPeer() == nullptr || ! kvane::editor::isVisibleInHierarchy (*this))
        return;
    if (kvane::editor::isVisibleInHierarchy (synth.keyboardStatus))
        refreshKeyboardStatus();

    // The output meter sees every peak once: the atomics are exchanged with 0.
    // The meter, the glow and the live flag run on the chrome's clock.
    const double nowSeconds = statusNowMs() * 0.001;
    const std::array<float, 2> peaks { korvaneProcessor.outputPeaks[0].exchange (0.0f),
                                       korvaneProcessor.outputPeaks[1].exchange (0.0f) };
    const auto before = outputMeter.ballistics;
    auto& meter = outputMeter.ballistics;
    if (visualQualityLevel == 0)
        meter.rest (peaks, nowSeconds);
    else
        meter.update (peaks, nowSeconds);
    if (before.peakDb != meter.peakDb || before.overload != meter.overload
        || kvane::ui::meterReadoutState (before, 0) != kvane::ui::meterReadoutState (meter, 0)
        || kvane::ui::meterReadoutState (before, 1) != kvane::ui::meterReadoutState (meter, 1))
    {
        // Translated line by line where it is drawn; the middle line is levels
        // behind the channel letters.
        // catalogue: the first and last lines are marked below
        outputMeter.setTooltip (juce::String (kvane::ui::translatable ("Output sample peaks (dBFS), after Master and wavetable audition."))
                                + "\nL: " + kvane::ui::formatMeterDb (outputMeter.ballistics, 0, true) + "   R: "
                                + kvane::ui::formatMeterDb (outputMeter.ballistics, 1, true) + "\n"
                                + kvane::ui::translatable ("Peak hold: 1 second. Below -60 is outside the display range. Red: samples above 0 dBFS. Click to clear overload indicators."));
    }
    // A level that trembles within a pixel paints the same meter.
    if (outputMeter.showsChange())
        outputMeter.repaint();
    if (outputFinishPanel != nullptr)
        outputFinishPanel->refreshMeters (peaks, nowSeconds);

    // The display's glow follows the louder channel.
    if (visualQualityLevel == 0)
        display.amount = 0.0f;
    else
    {
        const float level = std::clamp ((std::max (outputMeter.ballistics.levelDb[0], outputMeter.ballistics.levelDb[1]) + 60.0f) / 60.0f, 0.0f, 1.0f);
        const float previous = display.amount;
        display.amount += (level - display.amount) * 0.12f;
        const double elapsed = lastGlowSeconds < 0.0 ? 0.0 : std::min (nowSeconds - lastGlowSeconds, 0.1);
        if (display.amount > 0.02f)
            display.phase += (float) (0.35 * elapsed);
        if ((std::abs (display.amount - previous) > 1e-4f || display.amount > 0.02f) && display.showsChange())
            display.repaint();
    }
    lastGlowSeconds = nowSeconds;

    refreshQualityControl();
    // formatDspReadout puts the figures into the catalogued line itself. The
    // line is composed again only when something it shows changed: the
    // language, the polyphony, the voices, the late blocks or the load to a
    // tenth. A static interface keeps the load it shows until it moved by
    // whole points (or another figure changed), not its flicker from block to
    // block. Every figure of the line is in the key, so none can stay behind.
    const float load = korvaneProcessor.getDspLoadAverage();
    const int voices = korvaneProcessor.getDspActiveVoices();
    const int polyphony = korvaneProcessor.getEffectivePolyphony();
    const auto late = (std::int64_t) korvaneProcessor.getLateBlockCount();
    auto& shown = dspButton.getProperties();
    static const juce::Identifier shownLoad ("kvaneShownDspLoad"), composedOthers ("kvaneComposedDspOthers"),
        composedLate ("kvaneComposedDspLate"), composedTenths ("kvaneComposedDspTenths");
    const auto others = ((juce::int64) kvane::ui::languageRevision() * 4096 + juce::jlimit (0, 4095, polyphony)) * 4096
                        + juce::jlimit (0, 4095, voices);
    const bool othersChanged = others != (juce::int64) shown.getWithDefault (composedOthers, (juce::int64) -1)
                               || late != (std::int64_t) (juce::int64) shown.getWithDefault (composedLate, (juce::int64) -1);
    const float keptLoad = (float) shown.getWithDefault (shownLoad, -100.0f);
    const float loadShown = visualQualityLevel > 0 || othersChanged || std::abs (load - keptLoad) >= 5.0f ? load : keptLoad;
    const int tenths = std::isfinite (loadShown) ? juce::jlimit (0, 999999, juce::roundToInt (loadShown * 10.0f)) : 0;
    if (othersChanged || tenths != (int) shown.getWithDefault (composedTenths, -1))
    {
        const auto dspText = kvane::editor::formatDspReadout (loadShown, voices, polyphony, late);
        if (dspButton.getButtonText() != dspText)
            dspButton.setButtonText (dspText); // catalogue: translated in formatDspReadout
        shown.set (composedOthers, others);
        shown.set (composedLate, (juce::int64) late);
        shown.set (composedTenths, tenths);
        shown.set (shownLoad, loadShown);
    }
    if (performanceOptionsPanel != nullptr && performanceOptionsPanel->isVisible())
        performanceOptionsPanel->updateDspText();

    // Live while the engine publishes and its sequence moved in the last 300 ms.
    const auto snapshot = visualQualityLevel > 0 ? korvaneProcessor.getEngine().readUiSnapshot() : kvane::SceneEvaluationState {};
    const double nowMs = nowSeconds * 1000.0;
    if (snapshot.sequence != snapshotSequenceSeen)
    {
        snapshotSequenceSeen = snapshot.sequence;
        snapshotChangedAtMs = nowMs;
    }
    const bool live = kvane::isLiveSnapshotFresh (visualQualityLevel, snapshot.sequence, nowMs - snapshotChangedAtMs);
    // HOME's refresh runs on a timer of its own and may have repainted the
    // page, after a change, before these values followed it.
    // With no voice sounding a vector that drifts by itself moves values on
    // every block: HOME's moving views then ask for what moved a step they
    // show, and the page is redone only for the rest.
    if (effectiveValues->refreshSceneEffectiveValues (*this, snapshot, live) && dashboard != nullptr)
        dashboard->noteEffectiveValuesChanged();
    else if (effectiveValues->driftedInSilence() && dashboard != nullptr)
        dashboard->noteEffectiveValuesDrifted();

    for (auto& visual : moduleVisuals)
        if (visual != nullptr)
            visual->refreshIfChanged (snapshot, live);
    if (fx.signalFlow != nullptr)
        fx.signalFlow->refreshIfChanged (snapshot, false);

    // The envelope strips: amplitude on SYNTH, ENV 2-4 on MODULATION.
    const bool fresh = visualQualityLevel > 0 && nowMs - snapshotChangedAtMs < 300.0;
    for (size_t i = 0; i < modulation.envelopeActivity.size(); ++i)
        if (auto* strip = modulation.envelopeActivity[i].get())
        {
            const auto& envelope = snapshot.envelopes[i];
            if (! kvane::editor::envelopeActivityChanged (strip->level, strip->progress, strip->stage, strip->active, envelope.level,
                                                          envelope.progress, envelope.stage, fresh, visualQualityLevel))
                continue;
            strip->level = envelope.level;
            strip->progress = envelope.progress;
            strip->stage = envelope.stage;
            strip->active = fresh;
            if (kvane::editor::isVisibleInHierarchy (*strip))
                strip->repaint();
        }
}


// The periodic refresh: one timer pulls everything that changes without a
// gesture on the control itself. The status strip runs on every tick; the
// rest at most 8 times a second. Nothing is done for what is not showing.

#include "editor/EffectiveValues.h"
#include "editor/EditorVisibility.h"
#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageTypography.h"
#include "ui/ParameterBinding.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int refreshRates[] { 8, 15, 30, 60, 120 };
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
    startTimerHz (refreshRates[visualQualityLevel]);
    refreshStatusStrip();
}

void KorvaneAudioProcessorEditor::timerCallback()
{
    if (! isShowing())
        return;

    if (korvaneProcessor.getUiVisualQuality() != visualQualityLevel)
        applyVisualQualityRate();
    else
        refreshStatusStrip();

    const double now = juce::Time::getMillisecondCounterHiRes();
    if (now - lastSlowRefreshMs < slowPassMs)
        return;
    lastSlowRefreshMs = now;

    if (const int revision = kvane::ui::textSizePreference().revision; revision != appliedTextSizeRevision)
    {
        appliedTextSizeRevision = revision;
        kvane::ui::applyTextSizeToTextEditors (*this);
        repaint();
        content.repaint();
    }
    if (const int revision = kvane::ui::languageRevision(); revision != appliedLanguageRevision)
    {
        appliedLanguageRevision = revision;
        refreshNavigationTexts();
        refreshKeyboardStatus();
        kvane::ui::localiseComponentTree (*this);
        content.repaint();
    }

    applyEnablementRules();
    refreshServicePanels();
    syncThemeFromProcessor();
    // Here an expired transient message gives way to the normal line.
    updateStatusLine (true);
    updateFilterModeControls();

    if (fx.telemetry != nullptr && kvane::editor::isVisibleInHierarchy (*fx.telemetry))
    {
        // 16 slots then the rack: input, output and gain reduction each.
        const auto readout = korvaneProcessor.getEngine().getCurrentFxRack().getMeterLevels();
        for (size_t row = 0; row < readout.rows.size(); ++row)
        {
            fx.telemetry->meters[row * 3] = readout.rows[row].inputDb;
            fx.telemetry->meters[row * 3 + 1] = readout.rows[row].outputDb;
            fx.telemetry->meters[row * 3 + 2] = readout.rows[row].gainReductionDb;
        }
        fx.telemetry->selectedSlot = juce::jlimit (0, 15, fx.selectedSlot);
        fx.telemetry->selectedKind = korvaneProcessor.getFxSlotKind (fx.telemetry->selectedSlot);
        fx.telemetry->parallel = korvaneProcessor.getFxRoutingTopology() == 1;
        fx.telemetry->repaint();
    }

    if (wavetableBrowser != nullptr && kvane::editor::isVisibleInHierarchy (*wavetableBrowser))
        wavetableBrowser->updateAuditionButton();

    if (clearAssignmentsCountdown > 0 && --clearAssignmentsCountdown == 0)
        performance.clearAssignments.setButtonText ("CLEAR ASSIGNMENTS");
}

void KorvaneAudioProcessorEditor::applyEnablementRules()
{
    // Every rule states its opinion to the one owner of the enabled state,
    // which also knows the scene locks; none sets the flag itself.
    auto& tree = korvaneProcessor.getParameterTree();
    const auto value = [&tree] (const juce::String& id) { return kvane::readParameterOrZero (tree, id); };

    enablement.setRule (synth.dials[SynthPageControls::velocityDial], "fixedVelocity", value ("fixedVelocityEnabled") < 0.5f);

    // WT POS follows the wavetable engine of the pair's two oscillators.
    for (int side = 0; side < 2; ++side)
    {
        const int oscillator = 2 * selectedOscillatorPair + side + 1;
        auto& dial = synth.dials[side == 0 ? SynthPageControls::leftPositionDial : SynthPageControls::rightPositionDial];
        enablement.setRule (dial, "engine", value ("osc" + juce::String (oscillator) + "Engine") < 0.5f);
    }

    // Warp exists for every engine but FM Operators.
    forEachBoundControlUnder (tree, characterPage, [&] (juce::Component& control, const juce::String& id) {
        for (int n = 1; n <= 4; ++n)
            if (id == "osc" + juce::String (n) + "WarpAmount" || id == "osc" + juce::String (n) + "WarpMode")
                enablement.setRule (control, "engine", value ("osc" + juce::String (n) + "Engine") < 3.5f);
    });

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

void KorvaneAudioProcessorEditor::updateFilterModeControls()
{
    synth.sceneCutoff.refresh();
    routing.sceneCutoff.refresh();
}

void KorvaneAudioProcessorEditor::refreshKeyboardStatus()
{
    auto& latch = korvaneProcessor.getKeyboardLatch();
    const bool latched = latch.isLatchMode();
    synth.latch.setToggleState (latched, juce::dontSendNotification);
    // Translated here: the held count sits inside the phrase.
    const auto text = latched ? kvane::ui::translate ("LATCH ON") + "  /  "
                                    + kvane::ui::translateWithArgs ("%1 HELD", { juce::String (latch.getNumHeldNotes()) })
                                    + "  /  " + kvane::ui::translate ("CLICK A KEY AGAIN TO RELEASE")
                              : kvane::ui::translate ("CLICK TO PLAY") + "  /  "
                                    + kvane::ui::translate ("LATCH HOLDS ON-SCREEN NOTES WHILE YOU EDIT");
    if (synth.keyboardStatus.getText() != text)
        synth.keyboardStatus.setText (text, juce::dontSendNotification); // catalogue: translated above, shown literally
}

void KorvaneAudioProcessorEditor::refreshStatusStrip()
{
    if (getPeer() == nullptr || ! kvane::editor::isVisibleInHierarchy (*this))
        return;
    if (kvane::editor::isVisibleInHierarchy (synth.keyboardStatus))
        refreshKeyboardStatus();

    // The output meter sees every peak once: the atomics are exchanged with 0.
    const double nowSeconds = juce::Time::getMillisecondCounterHiRes() * 0.001;
    const std::array<float, 2> peaks { korvaneProcessor.outputPeaks[0].exchange (0.0f),
                                       korvaneProcessor.outputPeaks[1].exchange (0.0f) };
    const auto before = outputMeter.ballistics;
    auto& meter = outputMeter.ballistics;
    meter.update (peaks, nowSeconds);
    if (before.levelDb != meter.levelDb || before.peakDb != meter.peakDb || before.overload != meter.overload
        || kvane::ui::meterReadoutState (before, 0) != kvane::ui::meterReadoutState (meter, 0)
        || kvane::ui::meterReadoutState (before, 1) != kvane::ui::meterReadoutState (meter, 1))
    {
        // catalogue: levels in dB behind the channel letters, which translation keeps
        outputMeter.setTooltip ("L " + kvane::ui::formatMeterDb (outputMeter.ballistics, 0, true) + "   R "
                                + kvane::ui::formatMeterDb (outputMeter.ballistics, 1, true));
        outputMeter.repaint();
    }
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
        if (std::abs (display.amount - previous) > 1e-4f || display.amount > 0.02f)
            display.repaint();
    }
    lastGlowSeconds = nowSeconds;

    const auto dspText = "DSP " + juce::String (juce::roundToInt (korvaneProcessor.getDspLoadAverage())) + "% | VOICES "
                         + juce::String (korvaneProcessor.getDspActiveVoices()) + "/"
                         + juce::String (korvaneProcessor.getEffectivePolyphony()) + " | LATE "
                         + juce::String ((juce::int64) korvaneProcessor.getLateBlockCount());
    // Figures behind the catalogued readout labels VOICES and LATE: the button
    // translates the text piece by piece where it is drawn.
    if (dspButton.getButtonText() != dspText)
        dspButton.setButtonText (dspText); // catalogue: figures and readout labels
    if (performanceOptionsPanel != nullptr && performanceOptionsPanel->isVisible())
        performanceOptionsPanel->updateDspText();

    // Live while the engine publishes and its sequence moved in the last 300 ms.
    const auto snapshot = visualQualityLevel > 0 ? korvaneProcessor.getEngine().readUiSnapshot() : kvane::SceneEvaluationState {};
    const double nowMs = nowSeconds * 1000.0;
    if (snapshot.sequence != lastSnapshotSequence)
    {
        lastSnapshotSequence = snapshot.sequence;
        lastSnapshotChangeMs = nowMs;
    }
    const bool live = kvane::isLiveSnapshotFresh (visualQualityLevel, snapshot.sequence, nowMs - lastSnapshotChangeMs);
    effectiveValues->refreshSceneEffectiveValues (*this, snapshot, live);

    for (auto& visual : moduleVisuals)
        if (visual != nullptr)
            visual->refreshIfChanged (snapshot, live);
    if (fx.signalFlow != nullptr)
        fx.signalFlow->refreshIfChanged (snapshot, false);
}

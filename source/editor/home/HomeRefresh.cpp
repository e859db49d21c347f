// HOME's own periodic refresh: the live engine state for the painters, the
// display energies, and the controls that follow parameter and state changes.
// It runs only while the page shows, allocates nothing, compares raw parameter
// values, notices other state changes by a revision its tree listener moves,
// and repaints only what can have changed.
#include "editor/home/KorvaneDashboard.h"

#include "editor/EditorVisibility.h"
#include "editor/SoundControlRules.h"
#include "editor/home/HomeFieldGeometry.h"
#include "editor/home/HomeFrameIds.h"
#include "editor/home/drawing/VectorAtmosphere.h"
#include "ui/HomeDrawing.h"
#include "engine/scene/SceneCustomTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/FrameParameterValue.h"
#include "ui/ParameterBinding.h"

#include <cmath>

namespace
{
// The moving views' numbers in the dashboard's ShownInputs.
constexpr int previewSlot = 0, graphSlot = 4, modulationSlot = 6, soundDnaSlot = 7, cornerSlot = 8, restingTraceSlot = 12;
// How long a card's traces keep within a visible step before the card draws
// them into its picture: a few ticks, so traces that move on some ticks only
// (the live values come a block at a time) are not drawn in and out of it.
constexpr double tracesRestMs = 100.0;
// Below this the voice glow shows in no view (a card's trace thickens by
// 0.65 of it in pixels): falling under it toward a target under it too, it
// ends at 0, where a freshly opened editor starts, instead of creeping on
// toward 0 unwatched by the refresh while every paint drew it further on.
constexpr float glowShownFrom = 0.002f;
} // namespace

void KorvaneDashboard::refreshTick (double now)
{
    if (! kvane::editor::isVisibleInHierarchy (*this))
        return;
    auto& r = refresh;
    ++r.ticks;
    if (pinsNeedReading.exchange (false))
        readModulationPins();

    static const juce::String engineIds[4] { "osc1Engine", "osc2Engine", "osc3Engine", "osc4Engine" };
    // WT POS follows its oscillator's engine and DETUNE (shared by the four
    // cards) needs a second unison voice, as on SYNTH; the DNA's MOTION needs
    // a wavetable to drift.
    auto& tree = processor.getParameterTree();
    const bool unison = kvane::editor::hasSecondUnisonVoice (tree);
    for (int n = 0; n < 4; ++n)
    {
        oscillators[(size_t) n].dials[0].setEnabled (getParameterValue (engineIds[n]) < 0.5f);
        oscillators[(size_t) n].dials[4].setEnabled (unison);
    }
    performance.dnaDials[2].setEnabled (kvane::editor::anyOscillatorOnWavetables (tree));

    const int quality = juce::jlimit (0, 4, processor.getUiVisualQuality());
    const int previousQuality = r.lastQuality;
    r.lastQuality = quality;
    if (isTimerRunning() && getTimerInterval() != kvane::home::refreshIntervalMs (quality))
        startTimer (kvane::home::refreshIntervalMs (quality));

    const auto anyScope = [] (const kvane::SceneEvaluationState& s) {
        for (float v : s.scope)
            if (std::abs (v) > 0.000001f)
                return true;
        return false;
    };
    const bool wasLive = r.live;
    const bool wasActive = r.live && (r.snapshot.activeVoiceCount >= 1 || r.snapshot.outputPeak > 0.0001f);
    const bool scopeWasLit = r.live && anyScope (r.snapshot);

    // The engine's live state comes only through its UI snapshot.
    float glowTarget = 0.0f;
    if (quality < 1)
        r.live = false;
    else
    {
        const auto fresh = processor.getEngine().readUiSnapshot();
        if (fresh.sequence != 0)
        {
            if (fresh.sequence != r.lastSequence)
            {
                r.sequenceChangeMs = now;
                r.lastSequence = fresh.sequence;
            }
            r.snapshot = fresh;
        }
        r.live = r.snapshot.sequence != 0 && now - r.sequenceChangeMs < 250.0;
        if (r.live)
            glowTarget = juce::jlimit (0.0f, 1.0f, r.snapshot.envelopes[0].level * r.snapshot.voiceVelocity);
    }
    const float dt = (float) juce::jlimit (0.0, 0.25, (now - r.lastTickMs) / 1000.0);
    r.lastTickMs = now;

    const int atmosphere = processor.getUiVectorAtmosphere();
    const int previousAtmosphere = r.lastAtmosphere;
    r.lastAtmosphere = atmosphere;
    const bool previousDurov = r.durovUver;
    r.durovUver = dreamWave = processor.getUiVectorSurfaceStyle() == 1;
    vector.dreamWaveButton.setToggleState (dreamWave && (viewMode == VectorView::orbit || (viewMode == VectorView::surface && surfaceMode == 0)),
                                           juce::dontSendNotification);
    if (quality > 0)
        r.phase += dt * 0.32;

    float x = 0.5f, y = 0.5f;
    if (viewMode == VectorView::orbit && r.live && r.snapshot.activeVoiceCount > 0)
    {
        x = r.snapshot.displayVectorX;
        y = r.snapshot.displayVectorY;
    }
    else if (viewMode == VectorView::orbit && getParameterValue ("vectorMotionEnabled") >= 0.5f)
    {
        // The moving position of the last audio block (an atomic the processor keeps).
        x = processor.getLiveVector (0);
        y = processor.getLiveVector (1);
    }
    else
    {
        x = getParameterValue ("vectorX", 50.0f) / 100.0f;
        y = getParameterValue ("vectorY", 50.0f) / 100.0f;
    }
    const float previousPlasma = r.plasma;
    if (quality > 0 && (atmosphere & 4) != 0)
    {
        const float speed = std::min (1.0f, std::hypot (x - r.previousX, y - r.previousY) * 30.0f);
        r.plasma = std::max (speed, std::exp (-4.0f * dt) * r.plasma);
    }
    else
        r.plasma = 0.0f;
    r.previousX = x;
    r.previousY = y;

    for (int b = 0; b < 3; ++b)
        vector.atmosphereButtons[(size_t) b].setToggleState ((atmosphere >> b) & 1, juce::dontSendNotification);
    vector.sculptAmountSlider.setEnabled (kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().sculptMode, getParameterValue ("vectorSculptMode"), false) > 0.5);
    getProperties().set ("atmosphereActive", quality != 0 ? atmosphere : 0);
    getProperties().set ("plasmaEnergy", (double) r.plasma);

    const float previousGlow = r.glow;
    r.glow = quality == 0 ? 0.0f : kvane::home::smoothTowards (r.glow, glowTarget, 24.0f, 9.0f, dt);
    if (r.glow < glowShownFrom && glowTarget < glowShownFrom)
        r.glow = 0.0f;
    std::array<float, 3> targets {};
    if (quality > 0 && r.live && r.snapshot.outputPeak > 0.00001f)
        targets = kvane::home::scopeBandTargets (r.snapshot.scope, processor.getSampleRate());
    for (size_t b = 0; b < 3; ++b)
    {
        r.bands[b] = kvane::home::smoothTowards (r.bands[b], targets[b], 24.0f, 7.0f, dt);
        if (quality == 0 || r.bands[b] < 0.001f)
            r.bands[b] = 0.0f;
    }

    bool parametersChanged = false;
    for (size_t i = 0; i < r.allParameterValues.size(); ++i)
        if (const float v = r.allParameterValues[i]->load (std::memory_order_relaxed); v != r.lastParameterValues[i])
        {
            r.lastParameterValues[i] = v;
            parametersChanged = true;
        }

    bool bankChanged = false;
    for (int n = 0; n < 4; ++n)
    {
        auto bank = processor.getOscillatorWavetableBank (n);
        if (bank != r.banks[(size_t) n] || processor.getOscillatorWavetableId (n) != r.bankIds[(size_t) n])
        {
            r.banks[(size_t) n] = std::move (bank);
            r.bankIds[(size_t) n] = processor.getOscillatorWavetableId (n);
            if (! parametersChanged)
                repaint (layout.oscillator (n));
            bankChanged = true;
        }
    }

    // The rack's order and branches and the scene points' names live in the
    // state tree, not in parameters: its revision says when they (or an undo
    // of them) changed.
    const auto revision = stateRevision.load (std::memory_order_acquire);
    const bool stateChanged = revision != r.seenStateRevision;
    r.seenStateRevision = revision;
    // The values the moving views read moved in silence (a drifting vector):
    // those views ask for what they show moved, not the whole page.
    const auto drift = driftRevision.load (std::memory_order_acquire);
    const bool valuesDrifted = drift != r.seenDriftRevision;
    r.seenDriftRevision = drift;

    // The updaters derive everything from parameter values and the state
    // tree: with neither changed they would set what is already set. Only
    // CUSTOM's lane results also follow what modulation plays.
    const bool lanesMoved = scenesOpen && getActiveSceneBank() == 3 && customLaneInputsMoved();
    if (parametersChanged || stateChanged)
    {
        updateOscillatorShapes();
        updateFilterControls();
        updateModulationControls();
        updatePanelVisibility();
    }
    else if (lanesMoved || (valuesDrifted && scenesOpen))
        refreshSceneControls(); // the scene rows read the values in force
    for (size_t j = 0; j < kvane::home::viewOfButton.size(); ++j)
        vector.viewButtons[j].setToggleState (viewMode == kvane::home::viewOfButton[j], juce::dontSendNotification);

    // A surface picture that follows a moving value is drawn a part per tick.
    advanceVectorSurface (now);

    // Whether the cards' traces may have moved since the last tick, besides
    // what the parameters and the state move (a full repaint follows those):
    // the tick the glow falls to 0 moves their level too.
    const bool tracesMayMove = (r.live && (r.snapshot.activeVoiceCount >= 1 || r.snapshot.outputPeak > 0.0001f)) || wasActive
                               || r.live != wasLive || r.glow > glowShownFrom || r.glow != previousGlow;
    askForRestingTraces (now, tracesMayMove);
    if (parametersChanged || stateChanged || quality != previousQuality || atmosphere != previousAtmosphere || r.durovUver != previousDurov)
    {
        ++r.fullRepaints;
        repaint();
        return;
    }
    const bool active = r.live && (r.snapshot.activeVoiceCount >= 1 || r.snapshot.outputPeak > 0.0001f);
    const bool bandsLit = r.bands[0] > 0.001f || r.bands[1] > 0.001f || r.bands[2] > 0.001f;
    const bool haloOrPlasma = quality >= 1 && kvane::home::showsVectorField (viewMode) && ((atmosphere & 2) != 0 || r.plasma > 0.01f);
    const bool liveChanged = r.live != wasLive;
    if (bankChanged || haloOrPlasma || (quality >= 1 && getParameterValue ("vectorMotionEnabled") >= 0.5f) || active || wasActive
        || liveChanged || r.glow > glowShownFrom || bandsLit || valuesDrifted)
    {
        // Only what moves in the card is painted again; its frame, its
        // controls and (in SURFACE) the picture keep still. The game, when
        // open, covers the plot.
        const auto v = layout.vectorCoreCard();
        const auto plot = vectorPlotArea();
        const bool stillSurface = viewMode == VectorView::surface && surfaceMode == 0;
        // The brightening weighs every oscillator's audibility: worked out
        // once, and only where the surface keeps still.
        const auto brightening = [this]
        {
            const float b = getSurfaceBrightening();
            return std::max (b, 0.0f) > 0.001f ? b : 0.0f;
        };
        if (vector.vectorBreakPanel.isVisible() || (viewMode == VectorView::surface && surfaceMode != 0))
        {
            // The game or the live surface covers the plot and paints itself.
        }
        else if (! stillSurface || bankChanged || liveChanged
                 || kvane::home::surfaceLayerKey (surfaceCache.mist.isValid() ? kvane::home::mistOpacity (dreamWave, r.glow) : 0.0f,
                                                  brightening())
                        != surfaceCache.lastLayerKey)
            repaint (plot.expanded (5)); // the field's halos reach a few pixels past the plot
        else
        {
            // SURFACE with its picture at rest: the halos turn about the
            // corners and the plasma plays about the base point.
            const auto P = plot.toFloat();
            const auto points = getScenePoints();
            if (haloOrPlasma && kvane::home::atmosphereActive (atmosphere, kvane::home::atmosphereHalos, quality))
                for (size_t k = 0; k < points.size(); ++k)
                {
                    const auto corner = kvane::ui::vectorFieldPoint (P, points[k].x, points[k].y);
                    if (shownInputs.changed (cornerSlot + (int) k, cornerInputs (corner)))
                        repaint (juce::Rectangle<float> (68.0f, 68.0f).withCentre (corner).getSmallestIntegerContainer());
                }
            if (r.plasma > 0.0f || previousPlasma > 0.0f)
            {
                const float bx = juce::jlimit (0.0f, 1.0f, getParameterValue ("vectorX", 50.0f) / 100.0f);
                const float by = juce::jlimit (0.0f, 1.0f, getParameterValue ("vectorY", 50.0f) / 100.0f);
                repaint (juce::Rectangle<float> (136.0f, 136.0f).withCentre (kvane::ui::vectorFieldPoint (P, bx, by)).getSmallestIntegerContainer().getIntersection (plot));
            }
        }
        if (! stillSurface)
        {
            if (! detailsOpen)
                repaint (plot.getX(), plot.getBottom(), plot.getWidth(), 40); // the readout under the plot
            repaint (v.getX() + 90, v.getY() + 36, 126, 18);                 // the legend's caption
        }
    }
    // The moving views below repaint only when what they draw moved by a
    // step that shows: a held sound at rest publishes block after block of
    // the same picture.
    const auto d = layout.soundDnaCard();
    if (((r.live && anyScope (r.snapshot)) || scopeWasLit || liveChanged) && shownInputs.changed (soundDnaSlot, soundDnaInputs()))
        repaint (d.getX() + 12, d.getY() + 33, d.getWidth() - 24, 83);
    if (active || wasActive || liveChanged || r.glow > glowShownFrom || valuesDrifted)
    {
        const auto m = layout.modulationCard();
        if (! scenesOpen)
        {
            if (shownInputs.changed (modulationSlot, modulationStageInputs()))
                repaint (m.getX() + 161, m.getY() + 60, m.getWidth() - 174, m.getHeight() - 138);
        }
        else
            repaint (getSceneFieldBounds().getSmallestIntegerContainer().expanded (2));
        // The other engines' previews show a reference cycle that does not
        // move with the sound (a change of their settings repaints the page).
        for (int n = 0; n < 4; ++n)
            if (! previewPaused[(size_t) n] && oscillatorEngineCache[(size_t) n] <= 0 && shownInputs.changed (previewSlot + n, previewInputs (n)))
                repaint (previewArea (n));
        // A graph's state ("LIVE SCHEMATIC", "SCHEMATIC") is written in the
        // row under its plot, which follows the same inputs.
        for (int f = 0; f < 2; ++f)
            if (! graphPaused[(size_t) f] && shownInputs.changed (graphSlot + f, graphInputs (f)))
                repaint (graphArea (f).withTrimmedBottom (-graphStateRowHeight));
    }
}

void KorvaneDashboard::askForRestingTraces (double now, bool mayHaveMoved)
{
    // A card whose traces moved shows them slid from an older picture,
    // stroked over its picture, or drawn from values that crept on by less
    // than a visible step since: within half a device pixel of where a fresh
    // paint puts them. Once they rest, the card is painted once more with
    // them in its picture, from the values then; a card that shows them so
    // asks nothing more, and with nothing playing costs nothing here.
    for (int n = 0; n < 4; ++n)
    {
        const auto i = (size_t) n;
        if (oscillatorEngineCache[i] > 0 || exactTracesAsked[i])
            continue; // the other engines' reference cycle keeps still
        if (tracesShownExactly[i] && ! mayHaveMoved && ! tracesUnsettled[i])
            continue;
        tracesUnsettled[i] = ! tracesShownExactly[i] || exactPreviewInputs (n, previewValues (n, 0)).differFrom (tracesDrawnFrom[i]);
        if (! tracesUnsettled[i])
            continue;
        if (shownInputs.changed (restingTraceSlot + n, previewInputs (n)))
            tracesRestingSinceMs[i] = now;
        else if (now - tracesRestingSinceMs[i] >= tracesRestMs)
        {
            exactTracesAsked[i] = true;
            repaint (previewArea (n));
        }
    }
}

bool KorvaneDashboard::customLaneInputsMoved()
{
    // Built once: the lookups below then take no allocation.
    static const auto laneTargets = [] {
        std::array<juce::String, 8> ids;
        for (size_t k = 0; k < ids.size(); ++k)
            ids[k] = "sceneCustom" + juce::String (k + 1) + "Target";
        return ids;
    }();
    // A target without a parameter stays a null identifier and reads 0.
    static const auto targetIds = [] {
        std::array<juce::Identifier, kvane::numSceneCustomTargets> ids;
        for (size_t t = 0; t < ids.size(); ++t)
            if (const juce::String id (kvane::sceneCustomTargets[t].parameterId); id.isNotEmpty())
                ids[t] = id;
        return ids;
    }();

    std::array<float, 10> now {};
    now[0] = (float) kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().x, 0.0, false);
    now[1] = (float) kvane::ui::getFrameParameterValue (*this, kvane::home::frameIds().y, 0.0, false);
    for (size_t k = 0; k < laneTargets.size(); ++k)
    {
        const auto& id = targetIds[(size_t) juce::jlimit (0, kvane::numSceneCustomTargets - 1, (int) getParameterValue (laneTargets[k]))];
        now[k + 2] = id.isNull() ? 0.0f : (float) kvane::ui::getFrameParameterValue (*this, id, 0.0, false);
    }
    const bool moved = now != refresh.customLaneInputs;
    refresh.customLaneInputs = now;
    return moved;
}

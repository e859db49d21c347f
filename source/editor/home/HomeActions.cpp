// What HOME's controls do: ZUZAR IRU, the oscillator and filter cards, the
// modulation row and the Vector view's buttons.
#include "editor/home/KorvaneDashboard.h"

#include "editor/ControlStepNames.h"
#include "editor/UndoSteps.h"
#include "editor/home/HomeOscillatorShape.h"
#include "engine/sources/TableSampling.h"
#include "ui/OscillatorPreview.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/ModulationSources.h"
#include "ui/ParameterBinding.h"
#include "ui/Translate.h"

// The model does the change; this passes it a number, or 0 when no random source is set, which
// makes the input repeatable.
void KorvaneDashboard::evolve()
{
    model.evolve (randomNumber ? randomNumber() : 0u);
    repaint();
}

// Two id ranges share one list: 1-4 select the older model as 0-3, and 101-105 select ModelV2 as
// 1-5, so 103 writes 3. Any other id writes nothing, but the controls are still refreshed.
void KorvaneDashboard::chooseFilterModel (int f, int id)
{
    const auto q = "filter" + juce::String (f + 1);
    {
        // The inner braces end the undo step before the controls are refreshed, so only the
        // parameter writes fall inside it. The other choosers here do the same.
        kvane::editor::UndoStep step (processor.getParameterTree(), processor.getUndoManager(), "Filter model");
        if (id >= 1 && id <= 4)
        {
            setParameterValue (q + "Model", (float) (id - 1));
            setParameterValue (q + "ModelV2", 0.0f); // legacy: the V2 model steps aside
        }
        else if (id >= 101 && id <= 105)
            setParameterValue (q + "ModelV2", (float) (id - 100));
    }
    updateFilterControls();
}

void KorvaneDashboard::chooseFilterResponse (int f, int id)
{
    if (id < 1 || id > 9)
        return;
    const auto type = getFilterType (f);
    // The type is read from the current parameters, because which responses are allowed depends on
    // the model in use. The undo step opens only for an accepted choice.
    if (kvane::home::acceptsFilterResponse (type.legacyModel, type.family, id))
    {
        kvane::editor::UndoStep step (processor.getParameterTree(), processor.getUndoManager(), "Filter response");
        // The older response is the item id less 1, so item 4 writes 3. The newer one goes through
        // a lookup, since its values need not follow the item order.
        if (type.legacyModel)
            setParameterValue (f == 0 ? "filterMode" : "filter2Mode", (float) (id - 1));
        else
            setParameterValue ("filter" + juce::String (f + 1) + "ResponseV2", (float) kvane::home::responseV2OfItem (id));
    }
    updateFilterControls(); // a refused choice shows the effective response again
}

// Pausing stores cutoff, resonance and spread once for the graph to hold. Resuming only clears the
// flag, and the old values stay until the next pause overwrites them.
void KorvaneDashboard::toggleFilterDisplayPause (int f)
{
    f = f == 0 ? 0 : 1;
    graphPaused[(size_t) f] = ! graphPaused[(size_t) f];
    if (graphPaused[(size_t) f])
    {
        // Freeze what is heard: the engine's live values while notes sound.
        const auto p = f == 0 ? juce::String ("filter") : juce::String ("filter2");
        const auto q = "filter" + juce::String (f + 1);
        const bool sounding = refresh.live && refresh.snapshot.activeVoiceCount > 0;
        const auto frame = [this] (const juce::String& id, float fallback) {
            return (float) kvane::ui::getFrameParameterValue (*this, id, fallback, false);
        };
        // The six slots are grouped by value, not by filter: cutoffs in 0-1, resonances in 2-3,
        // spreads in 4-5. The second filter therefore uses 1, 3 and 5.
        frozenGraphValues[(size_t) f] = sounding ? refresh.snapshot.filterCutoffsHz[(size_t) f]
                                                 : frame (p + "CutoffHz", getParameterValue (p + "CutoffHz", 18000.0f));
        // The parameter is divided by 100, so 40 is stored as 0.4, while the snapshot's resonance
        // is stored as it comes.
        frozenGraphValues[(size_t) f + 2] = sounding ? refresh.snapshot.filterResonances[(size_t) f]
                                                     : frame (p + "Resonance", getParameterValue (p + "Resonance")) / 100.0f;
        // With stereo off the spread is frozen as 0, whatever the spread parameter holds.
        frozenGraphValues[(size_t) f + 4] = getParameterValue (q + "StereoEnabled", 1.0f) >= 0.5f
                                                ? frame (q + "CutoffSpread", getParameterValue (q + "CutoffSpread"))
                                                : 0.0f;
    }
    filters[(size_t) f].graph.getProperties().set (kvane::ui::props::paused, graphPaused[(size_t) f]);
    repaint (layout.filter (f));
}

//==============================================================================
void KorvaneDashboard::pinModulationSource (int row, int source)
{
    if (row < 0 || row > 6)
        return;
    source = juce::jlimit (0, 9, source);
    quickSourceSlots[(size_t) row] = source;
    // Saved with the project, not part of the sound: no undo step.
    processor.getParameterTree().state.setProperty ("uiHomeModSlot" + juce::String (row), source, nullptr);
    auto& button = modulation.quickSourceButtons[(size_t) row];
    button.setButtonText (kvane::home::modulationSourceNames[source]); // catalogue: source names, never translated
    button.getProperties().set (kvane::ui::props::accentRole, kvane::home::modulationSourceAccents[source]);
    selectModulationSource (source);
}

namespace
{
juce::String lfoPrefix (int source) { return "lfo" + juce::String (kvane::ui::lfoNumberOfSource (source)); }
} // namespace

// Waves 0-3 live in one parameter and later ones in an extension, so item 5 writes WaveExtension 2
// and leaves Wave alone.
void KorvaneDashboard::chooseLfoWave (int i)
{
    const int s = selectedModulationSource;
    if (! kvane::ui::isLfoSource (s) || i < 0)
        return;
    const auto p = lfoPrefix (s);
    {
        kvane::editor::UndoStep step (processor.getParameterTree(), processor.getUndoManager(), "LFO wave");
        if (i > 3)
            setParameterValue (p + "WaveExtension", (float) (i - 3));
        else
        {
            setParameterValue (p + "Wave", (float) i);
            // The extension must go back to 0 here, or an earlier extended choice would remain set
            // beside the new basic wave.
            setParameterValue (p + "WaveExtension", 0.0f);
        }
    }
    updateModulationControls();
}

// Items 0 and 1 set Retrigger and clear the transport flag. Item 2 only raises that flag, so the
// earlier Retrigger value survives underneath.
void KorvaneDashboard::chooseLfoTrigger (int i)
{
    const int s = selectedModulationSource;
    if (! kvane::ui::isLfoSource (s) || i < 0 || i > 2)
        return;
    const auto p = lfoPrefix (s);
    {
        kvane::editor::UndoStep step (processor.getParameterTree(), processor.getUndoManager(), "LFO trigger");
        if (i < 2)
        {
            setParameterValue (p + "Retrigger", (float) i);
            setParameterValue (p + "TransportRetrigger", 0.0f);
        }
        else
            setParameterValue (p + "TransportRetrigger", 1.0f);
    }
    updateModulationControls();
}

void KorvaneDashboard::chooseRateMode (int i)
{
    // The selection is read when the choice is made, so the write goes to the LFO chosen at that
    // moment. A source that is not an LFO is ignored.
    const int s = selectedModulationSource;
    if (! kvane::ui::isLfoSource (s) || i < 0)
        return;
    {
        kvane::editor::UndoStep step (processor.getParameterTree(), processor.getUndoManager(), "LFO rate mode");
        setParameterValue (lfoPrefix (s) + "TempoSync", (float) i);
    }
    updateModulationControls();
}

// Envelopes have no division and are refused. An LFO takes the item number directly; every other
// source is handled as an "mseg" whose number is the source less 4.
void KorvaneDashboard::chooseTempoDivision (int i)
{
    const int s = selectedModulationSource;
    if (i < 0 || kvane::ui::isEnvelopeSource (s))
        return;
    {
        kvane::editor::UndoStep step (processor.getParameterTree(), processor.getUndoManager(), "Tempo division");
        if (kvane::ui::isLfoSource (s))
            setParameterValue (lfoPrefix (s) + "SyncDivision", (float) i);
        else
        {
            const auto p = "mseg" + juce::String (s - 4);
            // Items 0-8 fit SyncRate and later ones go to the extension, so item 10 writes
            // SyncExtension 2. A basic item clears the extension, as for the LFO waves.
            if (i > 8)
                setParameterValue (p + "SyncExtension", (float) (i - 8));
            else
            {
                setParameterValue (p + "SyncRate", (float) i);
                setParameterValue (p + "SyncExtension", 0.0f);
            }
        }
    }
    updateModulationControls();
}

void KorvaneDashboard::toggleEnvelopeLoop (bool on)
{
    const int s = selectedModulationSource;
    if (! kvane::ui::isEnvelopeSource (s))
        return;
    const int e = kvane::ui::envelopeIndexOfSource (s);
    // The first envelope has its own id, "ampEnvLoop". The others count from one, so index 1
    // becomes "env2Loop".
    const juce::String id = e == 0 ? juce::String ("ampEnvLoop") : "env" + juce::String (e + 1) + "Loop";
    kvane::editor::UndoStep step (processor.getParameterTree(), processor.getUndoManager(), "Envelope loop");
    setParameterValue (id, on ? 1.0f : 0.0f);
}

//==============================================================================
void KorvaneDashboard::selectView (int j)
{
    j = juce::jlimit (0, 5, j);
    viewMode = kvane::home::viewOfButton[(size_t) j];
    vector.surfaceCycleButton.setVisible (viewMode == VectorView::surface);
    vector.dreamWaveButton.setVisible (viewMode == VectorView::surface || viewMode == VectorView::orbit);
    // Exactly one button ends up lit. Notifications are off so that setting the states does not
    // call back into the click handling.
    for (int i = 0; i < 6; ++i)
        vector.viewButtons[(size_t) i].setToggleState (i == j, juce::dontSendNotification);
    updateLiveSurface();
    repaint (layout.vectorCoreCard());
}

// Call this after any change to viewMode or surfaceMode, as the live component's visibility is
// derived from both.
void KorvaneDashboard::updateLiveSurface()
{
    // The live views stand in for the mesh on SURFACE's second and third step.
    auto& live = *vector.surfaceLiveTest;
    const bool show = viewMode == VectorView::surface && surfaceMode != 0;
    // Steps 1 and 2 map to display modes 0 and 1. The source image is marked dirty only when the
    // mode really changes, so showing the same mode again does not force a rebuild from here.
    if (show && live.displayMode != surfaceMode - 1)
    {
        live.displayMode = surfaceMode - 1;
        live.sourceImageDirty = true;
    }
    live.setVisible (show);
    if (show)
        live.repaint();
}

void KorvaneDashboard::cycleSurfaceMode()
{
    // Three sub-views, so the third click returns to the mesh.
    surfaceMode = (surfaceMode + 1) % 3;
    // The step is mirrored into a component property, so it must be written wherever surfaceMode
    // changes, as switchDurovUver also does.
    getProperties().set ("surfaceMode", surfaceMode);
    static constexpr const char* texts[3] { kvane::ui::translatable ("1 / SURFACE"), kvane::ui::translatable ("2 / SOURCE"),
                                            kvane::ui::translatable ("3 / OUTPUT") };
    vector.surfaceCycleButton.setButtonText (texts[surfaceMode]); // catalogue: marked above
    updateLiveSurface();
    repaint (layout.vectorCoreCard());
}

void KorvaneDashboard::switchDurovUver()
{
    // A click turns the style off only while it is on screen; from a live
    // sub-view it returns to the Durov Uver surface.
    const int style = ! dreamWave || (viewMode != VectorView::orbit && surfaceMode != 0) ? 1 : 0;
    processor.setUiVectorSurfaceStyle (style);
    // Read back from the processor instead of copied from the request, so the button and drawing
    // follow what it actually holds.
    dreamWave = processor.getUiVectorSurfaceStyle() == 1;
    surfaceMode = 0;
    getProperties().set ("surfaceMode", 0);
    vector.surfaceCycleButton.setButtonText ("1 / SURFACE");
    vector.dreamWaveButton.setToggleState (dreamWave, juce::dontSendNotification);
    updateLiveSurface();
    repaint (layout.vectorCoreCard());
}

// XOR flips one bit and keeps the other two: bits 5 with bit 1 become 7, and a second click gives
// 5 again. The clamp keeps the shift within the three bits.
void KorvaneDashboard::toggleAtmosphere (int bit)
{
    processor.setUiVectorAtmosphere (processor.getUiVectorAtmosphere() ^ (1 << juce::jlimit (0, 2, bit)));
    repaint (layout.vectorCoreCard());
}

//==============================================================================
void KorvaneDashboard::updateOscillatorShapes()
{
    for (int n = 0; n < 4; ++n)
    {
        const int engine = (int) getParameterValue ("osc" + juce::String (n + 1) + "Engine");
        const auto shapeBefore = oscillatorShapeCache[(size_t) n];
        const bool engineChanged = oscillatorEngineCache[(size_t) n] != engine;
        oscillatorEngineCache[(size_t) n] = engine;
        // Engine 0 is drawn from its wavetable and needs no preview. Its old shape stays cached,
        // so a switch to 0 is noticed through engineChanged alone.
        if (engine > 0) // the processor caches the preview: unchanged settings cost a comparison
            oscillatorShapeCache[(size_t) n] = kvane::ui::buildOscillatorPreview (processor, n);
        if (engineChanged || shapeBefore != oscillatorShapeCache[(size_t) n])
            surfaceCache.surfaceDirty = true; // the surface shows this shape
    }
}

// Engine 0 reads the given frames at the mip level, phase and position, and gives a flat 0 when
// there are none. The other engines use the cached cycle and the phase only, ignoring the
// remaining arguments.
float KorvaneDashboard::sampleOscillatorShape (int n, const kvane::WavetableBank* frames, int mipLevel, double phase, float position) const
{
    n = juce::jlimit (0, 3, n);
    if (oscillatorEngineCache[(size_t) n] == 0)
        return frames != nullptr ? kvane::ui::sampleTableLinear (*frames, mipLevel, phase, position) : 0.0f;
    return kvane::ui::sampleCycleOfPreview (oscillatorShapeCache[(size_t) n], phase);
}

//==============================================================================
void KorvaneDashboard::nameSliderSteps (juce::Slider& slider, const juce::String& fixedParameterId)
{
    // The slider flushes the tree as a drag (or an arrow key, or a
    // double-click reset) starts and ends; the step opens after that first
    // flush and closes after the last, so each gesture is one named step.
    slider.onDragStart = [this, &slider, fixedParameterId] {
        auto& tree = processor.getParameterTree();
        kvane::editor::flushParameterTree (tree);
        // A dial's slider is named after the parameter it is bound to now.
        const auto id = fixedParameterId.isNotEmpty() ? fixedParameterId : slider.getName();
        // The step is named as the pages name it: the card's section and the dial's caption.
        processor.getUndoManager().beginNewTransaction (kvane::editor::controlStepName (tree, id, slider.getTitle()));
    };
    slider.onDragEnd = [this] {
        kvane::editor::flushParameterTree (processor.getParameterTree());
        // An unnamed transaction closes the gesture, so later changes do not join the named step.
        processor.getUndoManager().beginNewTransaction();
    };
}

// Gathers the dials from every card so that one loop gives them the same handlers. The pointers
// are used only within this call. A dial added to a card outside these arrays must be listed here
// to get its named step.
void KorvaneDashboard::nameAllSteps()
{
    std::vector<KorvaneDial*> dials;
    for (auto& o : oscillators)
        for (auto& dial : o.dials)
            dials.push_back (&dial);
    for (auto& f : filters)
    {
        for (auto& dial : f.dials)
            dials.push_back (&dial);
        dials.push_back (&f.spread);
        dials.push_back (&f.mix);
    }
    for (auto& dial : modulation.modulationDials)
        dials.push_back (&dial);
    for (auto& dial : performance.dnaDials)
        dials.push_back (&dial);
    for (auto& dial : performance.macroDials)
        dials.push_back (&dial);
    for (auto& dial : scenes.cornerDials)
        dials.push_back (&dial);
    dials.push_back (&vector.morphDial);
    dials.push_back (&performance.subNoisePanel->subLevel);
    dials.push_back (&performance.subNoisePanel->noiseLevel);
    for (auto& dial : performance.nebulaPanel->dials)
        dials.push_back (&dial);
    for (auto* dial : dials)
        nameSliderSteps (dial->getSlider());
    for (auto& lane : scenes.lanes)
        nameSliderSteps (lane.value);
    // This slider is given its parameter id outright, so its step name does not depend on what the
    // slider is called.
    nameSliderSteps (vector.sculptAmountSlider, "vectorSculptAmount");
}

#pragma once

#include "editor/KorvaneAudioProcessorEditor.h"
#include "engine/live/SceneEvaluationState.h"
#include "processor/SceneQueries.h"

#include <map>
#include <memory>

namespace kvane
{
struct EngineParameters;
}

// What every parameter is worth right now, for the knobs: the stored value
// moved by the scenes, by modulation routes and by macros. Rebuilt on every
// refresh from the parameter tree with the engine's own scene evaluation run
// on private copies, or taken from the engine's live state while it publishes
// one; published as two frames on the editor and pushed onto every bound
// control as properties the look-and-feel draws. Message thread only.
class KorvaneAudioProcessorEditor::EffectiveValues
{
public:
    EffectiveValues (KorvaneAudioProcessor& processor, ControlEnablement& enablement);
    ~EffectiveValues();

    // live: the engine's snapshot is fresh (visual quality above 0, sequence
    // changed within 300 ms and not 0).
    void refreshSceneEffectiveValues (juce::Component& editor, const kvane::SceneEvaluationState& snapshot, bool live);

    // The value of the last refresh; the raw parameter value when absent; 0
    // when there is no such parameter.
    double getEffectiveValue (const juce::String& parameterId) const;
    // Ignored for an empty ID or a value that is not finite.
    void setEffectiveValue (const juce::String& parameterId, double value);

    void fillSceneInputs (kvane::EngineParameters& record) const;
    void fillSceneMetadata (kvane::EngineParameters& record) const;

    // The modulation a knob should show, on a display snapshot.
    void applyModulationDisplay (const kvane::SceneEvaluationState& display);
    // The effective value, position and scene lock of one bound control.
    void applyToControl (juce::Component& control);
    // The macro routes alone, run once through a private matrix: what turning a
    // macro moves, even in silence.
    kvane::GlobalModulationResult evaluateMacroModulation() const;

    bool editorHasWindow = false;
    std::map<juce::String, double> values;

private:
    float raw (const juce::String& id) const;
    void applyToControls();
    // The scene inputs from the parameters into inputs, evaluated into evaluated.
    void evaluateSceneInputs();
    double eff (const juce::String& id) const { return getEffectiveValue (id); }

    KorvaneAudioProcessor& processor;
    ControlEnablement& enablement;
    kvane::SceneLockContext locks;
    // What the last evaluation was made from: with no parameter, macro range
    // or quality change and no live state, the values cannot have moved.
    std::uint64_t evaluatedRevision = 0;
    bool inputsEvaluated = false;
    int evaluatedQualityMode = -1;
    bool evaluatedLive = true;
    // The live state the last evaluation used, without what never reaches a
    // value (sequence, scope, phases, envelopes ...): a host that plays silence
    // publishes a new sequence every block and nothing else.
    std::unique_ptr<kvane::SceneEvaluationState> evaluatedSnapshot;
    // Scratch records, tens of kilobytes each: kept off the stack, reused.
    std::unique_ptr<kvane::EngineParameters> inputs, evaluated;
    std::unique_ptr<kvane::SceneEvaluationState> display;
};

namespace kvane
{
// Whether the engine's published state may stand for the sound: publishing is
// on (visual quality above 0), something was published (sequence not 0) and
// the sequence moved less than 300 ms ago. A host that stopped calling the
// audio thread leaves a stale state behind; the editor then evaluates on its own.
bool isLiveSnapshotFresh (int visualQuality, int sequence, double msSinceSequenceChanged);

// The level term of a modulation offset, in dB: factor 1 + offset held to
// 0-2; 20 log10 of it, at least -100, and -100 at factor 0.
double modulationLevelTermDb (float offset);
} // namespace kvane

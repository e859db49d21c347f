#pragma once

#include "editor/KorvaneAudioProcessorEditor.h"
#include "engine/live/SceneEvaluationState.h"
#include "processor/SceneQueries.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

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
//
// The refresh runs on every tick while a sound plays, so every ID it sets is
// resolved once into a slot that holds the parameter, its stored value and
// its place in the published frame; a tick then writes numbers into slots and
// frames that are updated in place, and reads the parameter tree only when
// its revision moved.
class KorvaneAudioProcessorEditor::EffectiveValues
{
public:
    EffectiveValues (KorvaneAudioProcessor& processor, ControlEnablement& enablement);
    ~EffectiveValues();

    // live: the engine's snapshot is fresh (visual quality above 0, sequence
    // changed within 300 ms and not 0). True when the frames were made again
    // from moved inputs (the parameters, the macro ranges, the quality mode),
    // or, while no voice sounds, a value moved by a step a control can show
    // (a thousandth of its travel) since the last time it said so, or came to
    // rest off the value it said then: a picture drawn from them before may
    // be out of date, and no view that moves with the sound asks for it
    // again. The values HOME's moving views read on every frame (the vector,
    // the oscillators' positions and levels, the filters' curves) are left
    // out of that: they are told by driftedInSilence, and those views ask
    // for what moved a visible step of their own.
    bool refreshSceneEffectiveValues (juce::Component& editor, const kvane::SceneEvaluationState& snapshot, bool live);
    // Whether the last refresh changed values while no voice sounds (a
    // vector that drifts by itself moves them on every block).
    bool driftedInSilence() const noexcept { return drifted; }

    // The value of the last refresh; the raw parameter value when absent; 0
    // when there is no such parameter.
    double getEffectiveValue (const juce::String& parameterId) const;
    // Ignored for an empty ID or a value that is not finite.
    void setEffectiveValue (const juce::String& parameterId, double value);
    // Forgets the values of the last refresh: every ID reads its raw value.
    void clearValues();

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

private:
    // One ID the refresh or a control asks about, resolved once.
    struct Slot
    {
        juce::String id;
        juce::Identifier key;                            // its entry in the frame
        juce::RangedAudioParameter* parameter = nullptr; // null: no such parameter
        std::atomic<float>* stored = nullptr;            // its plain value
        int framePosition = -1;                          // its place in the published frame, -1: not in it
        signed char locked = -1;                         // the scene lock under the current locks, -1: not asked yet
    };
    // The slot of an ID, made on first use.
    int slotOf (const juce::String& id);
    int findSlot (const juce::String& id) const;

    double eff (int slot) const { return isSet[(std::size_t) slot] ? current[(std::size_t) slot] : stored (slot); }
    double stored (int slot) const
    {
        const auto* value = slots[(std::size_t) slot].stored;
        return value != nullptr ? (double) value->load (std::memory_order_relaxed) : 0.0;
    }
    void set (int slot, double value);

    float raw (const juce::String& id) const;
    void applyToControls();
    // The scene inputs from the parameters into inputs, evaluated into evaluated.
    void evaluateSceneInputs();
    // The evaluation of the macro routes, made again only when a parameter moved.
    const kvane::GlobalModulationResult& macroModulation();
    // Writes the values into the published frame; whether any of them moved.
    bool publishValues (juce::Component& editor);
    void publishStaticFrame();
    bool isLocked (int slot);
    // The slots of the FX slot's kind-specific parameters, found again when its kind changes.
    void resolveFxKindSlots (int slotIndex, int kind);

    KorvaneAudioProcessor& processor;
    ControlEnablement& enablement;
    kvane::SceneLockContext locks;

    std::vector<Slot> slots;
    std::unordered_map<juce::String, int> slotByName;
    // What each control was last given, by the control: a knob whose value,
    // own value, range and lock are as they were shows what it showed, and
    // the tick passes it by without asking its properties. The parameter ID
    // it was bound to tells a rebound control (or a new one at a dead one's
    // address) from the one it was.
    struct AppliedToControl
    {
        juce::var id;
        int slot = -1;
        double value = 0.0, ownValue = 0.0, minimum = 0.0, maximum = 0.0;
        bool locked = false, valid = false;
        // Whether its drawing was last asked for at the value it has now
        // (not at one it crept from by less than a step).
        bool drawnExactly = false;
    };
    std::unordered_map<const juce::Component*, AppliedToControl> applied;
    std::vector<double> current;
    std::vector<char> isSet;
    std::vector<int> setOrder; // the slots set since the last clear, in order
    // The values as the refresh last said they moved (NaN: never said), and
    // as the last tick left them: a drift smaller than a step since then is
    // not news, a value that came to rest off it is, once.
    std::vector<double> notedValues, lastTickValues;
    std::vector<char> followedByHomeViews; // by slot: read by HOME's moving views, told apart
    bool restPending = false, drifted = false;
    // Whether a value moved by a visible step since it was last noted, or came
    // to rest off it; notes the values when so.
    bool movedByAVisibleStep();
    std::vector<int> frameOrder; // the slot at each place of the frame

    // The slots every refresh writes, by what they stand for.
    struct Oscillator
    {
        int position, coarse, fine, pan, gain, warp;
    };
    struct Filter
    {
        int cutoff, resonance, drive, mix, keyTracking, spread;
    };
    struct GenericParameter
    {
        int slot;
        bool hertz;
        float minimum, maximum;
    };
    struct FxSlot
    {
        int input, output, mix, distortionDrive;
        int kind = -1; // the kind the slots below were found for
        std::array<int, 4> named {};
        std::vector<GenericParameter> generic;
    };
    struct SceneRow
    {
        int slot;
        juce::Identifier key;
        float scale;
    };
    std::array<Oscillator, 4> oscillators {};
    std::array<Filter, 2> filters {};
    std::array<FxSlot, 16> fxSlots {};
    std::array<int, 4> legacyFx {};
    std::vector<SceneRow> sceneRows;
    int qualityModeSlot = 0, subGain = 0, noiseGain = 0, masterGain = 0, fmAmount = 0, ringAmount = 0, filterStereoSpread = 0,
        filterBalance = 0, vectorAmount = 0, vectorX = 0, vectorY = 0, vectorSculptMode = 0;

    juce::DynamicObject::Ptr effectiveFrame { new juce::DynamicObject() };
    juce::DynamicObject::Ptr staticFrame { new juce::DynamicObject() };

    // What the last evaluation was made from: with no parameter, macro range
    // or quality change and no live state, the values cannot have moved.
    std::uint64_t evaluatedRevision = 0;
    bool inputsEvaluated = false;
    int evaluatedQualityMode = -1;
    bool evaluatedLive = true;
    std::uint64_t macroRevision = 0;
    bool macroEvaluated = false;
    // The live state the last evaluation used, without what never reaches a
    // value (sequence, scope, phases, envelopes ...): a host that plays silence
    // publishes a new sequence every block and nothing else.
    std::unique_ptr<kvane::SceneEvaluationState> evaluatedSnapshot, liveInputs;
    // Scratch records, tens of kilobytes each: kept off the stack, reused.
    std::unique_ptr<kvane::EngineParameters> inputs, evaluated;
    std::unique_ptr<kvane::SceneEvaluationState> display;
    std::unique_ptr<kvane::GlobalModulationResult> macros;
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

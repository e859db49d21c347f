/*
 * Reads scene settings out of the parameter tree by ID and turns them into depths, cutoffs, lock
 * decisions, blends and text. getActiveSceneBank is the root of most answers: it decides which
 * bank takes "vectorAmount" as its depth and whose points and position apply. Stored percentages
 * are scaled to fractions on the way into the engine's record and blend code, while bank depths
 * stay at 0-100. The lock rules add a full-depth, non-relative test and a match between a target
 * row and a parameter ID; SceneLockContext gathers their inputs first and then decides without the
 * tree.
 */
#include "processor/SceneQueries.h"

#include "effects/FxKinds.h"
#include "engine/scene/SceneCustomTargets.h"
#include "engine/scene/SceneModel.h"
#include "engine/snapshot/EngineParameters.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kvane
{
namespace
{
using Tree = juce::AudioProcessorValueTreeState;

// These numbers also end up inside parameter IDs, such as "sceneLayerDepth1", so they cannot be
// renumbered freely.
constexpr int toneBank = 1, fxBank = 2, customBank = 3;
// Point values use letters in their IDs ("sceneToneA2"), while point coordinates use digits
// ("sceneAnchor10X"); both index the same four points in the same order.
constexpr const char* cornerLetters[] { "A", "B", "C", "D" };

// The threshold makes a parameter the tree lacks, which reads as 0, count as off.
bool isOn (const Tree& tree, const juce::String& id) { return readParameterOrZero (tree, id) >= 0.5f; }

juce::String digit (int n) { return juce::String (n); }

// The four parameters an "All OSC" row (2-5) stands for, oscillator 1 first.
std::array<juce::String, 4> allOscillatorIds (int row)
{
    // The default stands for the level row, but it would also catch unrelated rows, so callers
    // test isAllOscillatorRow first. Oscillator 1 mostly has IDs without a number; only its warp
    // amount carries "osc1".
    switch (row)
    {
        case customtarget::allOscPosition:
            return { "wavetablePosition", "osc2WavetablePosition", "osc3WavetablePosition", "osc4WavetablePosition" };
        case customtarget::allOscWarp: return { "osc1WarpAmount", "osc2WarpAmount", "osc3WarpAmount", "osc4WarpAmount" };
        case customtarget::allOscPan: return { "pan", "osc2Pan", "osc3Pan", "osc4Pan" };
        default: return { "oscillatorGain", "osc2Gain", "osc3Gain", "osc4Gain" };
    }
}

// Relies on the four rows having consecutive numbers from position to level.
bool isAllOscillatorRow (int row) { return row >= customtarget::allOscPosition && row <= customtarget::allOscLevel; }

// Rows index sceneCustomTargets, so an outside row becomes the nearest valid one: -3 gives row 0.
int clampedRow (int row) { return std::clamp (row, 0, numSceneCustomTargets - 1); }

int laneTarget (const Tree& tree, int lane)
{
    // Lanes count from 1, as in the IDs. The result is truncated but not range-checked, so code
    // that uses it as an index must check it first.
    return static_cast<int> (readParameterOrZero (tree, "sceneCustom" + digit (lane) + "Target"));
}

// A bank holds its values fully only at full depth and while it is not relative.
bool bankHoldsFully (const Tree& tree, int bank, const char* relativeFlag)
{
    // Depth is a percentage here: at 99 a little of the base value still counts, so the control
    // must stay usable. An inactive bank has depth 0 while layers are off and therefore fails this
    // test too.
    return getSceneBankDepth (tree, bank) >= 100.0f && ! isOn (tree, relativeFlag);
}

// Looks at the lane settings only; whether the CUSTOM bank acts at all is for the caller to test.
bool anyLaneTargets (const Tree& tree, int row)
{
    for (int lane = 1; lane <= 8; ++lane)
        if (laneTarget (tree, lane) == row)
            return true;
    return false;
}

// The effect kind of rack slot n (1-16), by the rule the rack itself plays
// (KorvaneAudioProcessor::getFxSlotKind), so a lock and the rack never disagree
// about a slot whose kind only "TypeV2" holds.
int slotKind (const Tree& tree, int n)
{
    const auto prefix = "fxSlot" + digit (n);
    return static_cast<int> (resolveFxSlotKind (readParameterOrZero (tree, prefix + "TypeCode"),
                                                readParameterOrZero (tree, prefix + "TypeV2"),
                                                readParameterOrZero (tree, prefix + "Type")));
}

// The two filter switches come in as arguments so that SceneLockContext can use this rule from its
// captured values, without a tree.
bool targetDrives (int row, const juce::String& id, bool filter1Follows, bool filter2Follows)
{
    // The upper bound protects the array access at the end, since lane targets arrive unchecked
    // from the tree.
    if (row < customtarget::allOscPosition || row >= numSceneCustomTargets || id.isEmpty())
        return false;
    // A lane on a cutoff row has no effect while that filter's scene-cutoff switch is off.
    if ((row == customtarget::filter1Cutoff && ! filter1Follows) || (row == customtarget::filter2Cutoff && ! filter2Follows))
        return false;
    if (isAllOscillatorRow (row))
    {
        // One row covers four parameters: the pan row matches "pan" as well as "osc3Pan".
        const auto ids = allOscillatorIds (row);
        return std::find (ids.begin(), ids.end(), id) != ids.end();
    }
    return id == sceneCustomTargets[(std::size_t) row].parameterId;
}
} // namespace

float readParameterOrZero (const Tree& tree, const juce::String& id)
{
    // The lookup gives null for an unknown ID. Relaxed order is enough for a single value, but
    // values read one after another need not belong to the same moment.
    if (const auto* value = tree.getRawParameterValue (id))
        return value->load (std::memory_order_relaxed);
    return 0.0f;
}

int getActiveSceneBank (const Tree& tree)
{
    // The CUSTOM switch wins over the stored home bank. A stored 3 is held to 2, so bank 3 is
    // reached through the switch alone.
    if (isOn (tree, "sceneCustomEnabled"))
        return customBank;
    return std::clamp (static_cast<int> (readParameterOrZero (tree, "homeSceneBank")), 0, 2);
}

float getSceneBankDepth (const Tree& tree, int bank)
{
    if (bank < 0 || bank > 3)
        return 0.0f;
    // Tested before the layer switch, so the active bank's own stored layer depth is ignored: with
    // bank 1 active, "vectorAmount" 60 and "sceneLayerDepth1" 100, the answer is 60.
    if (bank == getActiveSceneBank (tree))
        return readParameterOrZero (tree, "vectorAmount");
    if (isOn (tree, "sceneLayered"))
        return readParameterOrZero (tree, "sceneLayerDepth" + digit (bank));
    return 0.0f;
}

void fillSceneEngineParameters (EngineParameters& record, const Tree& tree)
{
    record.sceneLayered = isOn (tree, "sceneLayered");
    record.sceneRelativeTone = isOn (tree, "sceneRelativeTone");
    record.sceneRelativeFx = isOn (tree, "sceneRelativeFx");

    const int active = getActiveSceneBank (tree);
    const bool ownXY = isOn (tree, "sceneOwnXY");
    for (int b = 0; b < 4; ++b)
    {
        const auto i = static_cast<std::size_t> (b);
        const auto bankDigit = digit (b);
        // The record takes fractions, so 75 becomes 0.75. Stored depths of inactive banks are
        // written even while layers are off, where getSceneBankDepth gives 0; the sceneLayered
        // flag above carries that difference.
        record.sceneLayerDepths[i] = (b == active ? readParameterOrZero (tree, "vectorAmount")
                                                  : readParameterOrZero (tree, "sceneLayerDepth" + bankDigit))
                                     / 100.0f;
        // Without own positions the four banks all receive the same shared point.
        record.scenePositions[i] = ownXY ? ScenePoint { readParameterOrZero (tree, "scenePosition" + bankDigit + "X") / 100.0f,
                                                        readParameterOrZero (tree, "scenePosition" + bankDigit + "Y") / 100.0f }
                                         : ScenePoint { readParameterOrZero (tree, "vectorX") / 100.0f,
                                                        readParameterOrZero (tree, "vectorY") / 100.0f };
        for (int k = 0; k < 4; ++k)
        {
            // The bank digit comes first, then the point: bank 2, point D reads "sceneAnchor23X"
            // and "sceneAnchor23Y".
            const auto anchor = "sceneAnchor" + bankDigit + digit (k);
            record.sceneAnchors[i][(std::size_t) k] = { readParameterOrZero (tree, anchor + "X") / 100.0f,
                                                        readParameterOrZero (tree, anchor + "Y") / 100.0f };
        }
    }
}

float evaluateSceneFilterCutoff (const Tree& tree, int filterIndex, float motionX, float motionY)
{
    // The record is tens of kilobytes: kept off the stack.
    auto record = std::make_unique<EngineParameters>();
    auto& p = *record;
    fillSceneEngineParameters (p, tree);

    p.filter1CutoffHz = readParameterOrZero (tree, "filterCutoffHz");
    p.filter2CutoffHz = readParameterOrZero (tree, "filter2CutoffHz");
    p.filter1SceneCutoffEnabled = isOn (tree, "filter1SceneCutoffEnabled");
    p.filter2SceneCutoffEnabled = isOn (tree, "filter2SceneCutoffEnabled");
    // The active bank's depth, position and points go into fields of their own, in addition to the
    // per-bank arrays already filled.
    p.sceneBank = getActiveSceneBank (tree);
    p.vectorAmount = readParameterOrZero (tree, "vectorAmount") / 100.0f;
    p.sceneDepth = p.vectorAmount;
    p.sceneCustomRelativeControls = isOn (tree, "sceneCustomRelativeControls");
    const auto position = getActiveScenePosition (tree);
    p.vectorX = position.x;
    p.vectorY = position.y;
    p.vectorMotionEnabled = isOn (tree, "vectorMotionEnabled");
    p.activeSceneAnchors = getActiveScenePoints (tree);
    // Of the TONE values only the second, the cutoff in Hz, is filled in, because a cutoff is all
    // that is read from the result.
    for (int k = 0; k < 4; ++k)
        p.sceneTonePoints[(std::size_t) k].value2 = readParameterOrZero (tree, juce::String ("sceneTone") + cornerLetters[k] + "2");
    for (int lane = 1; lane <= 8; ++lane)
    {
        // Lanes 1-8 land in elements 0-7, and their point values turn from percent into fractions.
        auto& settings = p.sceneCustomTargets[(std::size_t) lane - 1];
        const auto prefix = "sceneCustom" + digit (lane);
        settings.target = static_cast<std::int32_t> (readParameterOrZero (tree, prefix + "Target"));
        settings.curve = static_cast<std::int32_t> (readParameterOrZero (tree, prefix + "Curve"));
        for (int k = 0; k < 4; ++k)
            settings.pointValues[(std::size_t) k] = readParameterOrZero (tree, prefix + cornerLetters[k]) / 100.0f;
    }

    // The evaluation reads the base record and writes to a second one. Starting that one as a copy
    // means that a field the evaluation leaves alone still holds its base value.
    auto evaluated = std::make_unique<EngineParameters> (p);
    evaluateSceneState (*evaluated, p, motionX, motionY);
    return filterIndex == 0 ? evaluated->filter1CutoffHz : evaluated->filter2CutoffHz;
}

bool isFilterFollowingScene (const Tree& tree, int filterIndex)
{
    // The first test ignores the filter's own switch, so both are needed.
    return ui::sceneDrivesFilterCutoff (tree, filterIndex)
           && isOn (tree, filterIndex == 0 ? "filter1SceneCutoffEnabled" : "filter2SceneCutoffEnabled");
}

bool isFilterCutoffSceneLocked (const Tree& tree, int filterIndex)
{
    // Following takes any depth above 0; the tests below ask for a full hold as well. A CUSTOM
    // lane on the cutoff at depth 60 makes the filter follow without locking it.
    if (! isFilterFollowingScene (tree, filterIndex))
        return false;
    if (filterIndex == 0 && bankHoldsFully (tree, toneBank, "sceneRelativeTone"))
        return true;
    return bankHoldsFully (tree, customBank, "sceneCustomRelativeControls")
           && anyLaneTargets (tree, filterIndex == 0 ? customtarget::filter1Cutoff : customtarget::filter2Cutoff);
}

// The result is a snapshot: after a parameter change it must be captured again, or isLocked
// answers from the old state.
SceneLockContext SceneLockContext::capture (const Tree& tree)
{
    SceneLockContext c;
    c.customHolds = bankHoldsFully (tree, customBank, "sceneCustomRelativeControls");
    c.toneHolds = bankHoldsFully (tree, toneBank, "sceneRelativeTone");
    c.fxHolds = bankHoldsFully (tree, fxBank, "sceneRelativeFx");
    c.filter1Follows = isOn (tree, "filter1SceneCutoffEnabled");
    c.filter2Follows = isOn (tree, "filter2SceneCutoffEnabled");
    // Lane targets stay 0 unless the CUSTOM bank holds; isLocked looks at them under the same
    // condition.
    if (c.customHolds)
        for (int lane = 1; lane <= 8; ++lane)
            c.laneTargets[(std::size_t) lane - 1] = laneTarget (tree, lane);
    // Each slot kind takes three parameter reads, so 48 reads are saved while the FX bank does not
    // hold.
    if (c.fxHolds)
        for (int n = 1; n <= 16; ++n)
            c.slotKinds[(std::size_t) n - 1] = slotKind (tree, n);
    return c;
}

bool SceneLockContext::isLocked (const juce::String& id) const
{
    if (id.isEmpty())
        return false;

    if (customHolds)
        for (const int row : laneTargets)
            if (targetDrives (row, id, filter1Follows, filter2Follows))
                return true;

    if (toneHolds)
    {
        // The TONE bank holds the position of all four oscillators. The cutoff is tested apart
        // from the list because it depends on filter 1's switch.
        static const juce::StringArray toneIds { "wavetablePosition", "osc2WavetablePosition", "osc3WavetablePosition",
                                                 "osc4WavetablePosition", "filterDriveDb",         "vectorSculptAmount" };
        if (toneIds.contains (id) || (id == "filterCutoffHz" && filter1Follows))
            return true;
    }

    if (! fxHolds)
        return false;
    // These four are locked whatever the rack slots contain.
    static const juce::StringArray legacy { "fxDistDriveDb", "fxDelayMix", "fxReverbMix", "fxChorusMix" };
    if (legacy.contains (id))
        return true;
    // Turns away unrelated IDs before the loop builds its strings for 16 slots.
    if (! id.startsWith ("fxSlot"))
        return false;
    // Whole IDs are compared, so "fxSlot12Mix" matches slot 12 and not slot 1. A match settles the
    // answer at once, and the slot's kind decides whether drive or mix is held.
    for (int n = 1; n <= 16; ++n)
    {
        const auto prefix = "fxSlot" + digit (n);
        const int kind = slotKinds[(std::size_t) n - 1];
        if (id == prefix + "DistDriveDb")
            return kind == 1; // Distortion
        if (id == prefix + "Mix")
            return kind == 2 || kind == 4 || kind == 5; // Chorus, Delay, Reverb
    }
    return false;
}

bool isParameterSceneLocked (const Tree& tree, const juce::String& id)
{
    return SceneLockContext::capture (tree).isLocked (id);
}

bool sceneTargetDrivesParameter (const Tree& tree, int row, const juce::String& id)
{
    // Bank depth plays no part: this tells what the row would drive, not whether it acts now.
    return targetDrives (row, id, isOn (tree, "filter1SceneCutoffEnabled"), isOn (tree, "filter2SceneCutoffEnabled"));
}

std::array<float, 4> blendSceneValues (const std::array<std::array<float, 4>, 4>& values, float x, float y,
                                       bool logCutoff, const std::array<ScenePoint, 4>& points)
{
    const auto w = computeSceneWeights (x, y, points);
    std::array<float, 4> result {};
    for (std::size_t v = 0; v < 4; ++v)
    {
        // Points are the first index of values and the four values the second, so only index 1 can
        // be the cutoff.
        const bool logDomain = logCutoff && v == 1;
        float sum = 0.0f;
        // The clamp keeps zero and negative input away from the logarithm. With weights of 0.5 on
        // 200 Hz and 3200 Hz the result is 800 Hz, where a linear blend would give 1700 Hz.
        for (std::size_t k = 0; k < 4; ++k)
            sum += w[k] * (logDomain ? std::log2 (std::clamp (values[k][v], 20.0f, 20000.0f)) : values[k][v]);
        result[v] = logDomain ? std::exp2 (sum) : sum;
    }
    return result;
}

std::array<ScenePoint, 4> getActiveScenePoints (const Tree& tree)
{
    const auto bankDigit = digit (getActiveSceneBank (tree));
    std::array<ScenePoint, 4> points {};
    for (int k = 0; k < 4; ++k)
    {
        // Must use the same IDs and scale as fillSceneEngineParameters, or the interface and the
        // evaluated record would disagree about the points.
        const auto anchor = "sceneAnchor" + bankDigit + digit (k);
        points[(std::size_t) k] = { readParameterOrZero (tree, anchor + "X") / 100.0f,
                                    readParameterOrZero (tree, anchor + "Y") / 100.0f };
    }
    return points;
}

ScenePoint getActiveScenePosition (const Tree& tree)
{
    if (isOn (tree, "sceneOwnXY"))
    {
        // The ID follows the active bank, so switching banks can move the position without any X
        // or Y being edited.
        const auto prefix = "scenePosition" + digit (getActiveSceneBank (tree));
        return { readParameterOrZero (tree, prefix + "X") / 100.0f, readParameterOrZero (tree, prefix + "Y") / 100.0f };
    }
    return { readParameterOrZero (tree, "vectorX") / 100.0f, readParameterOrZero (tree, "vectorY") / 100.0f };
}

float getSceneTargetCurrentValue (const Tree& tree, int row)
{
    row = clampedRow (row);
    // These rows read no base parameter and report the middle of the lane.
    if (row == customtarget::off || row == customtarget::allOscPitch)
        return 0.5f;
    // With the sculpt mode at 0 the stored amount is left out and the lane position is 0.
    if (row == customtarget::sculptAmount && readParameterOrZero (tree, "vectorSculptMode") < 0.5f)
        return 0.0f;

    const auto& target = sceneCustomTargets[(std::size_t) row];
    float value = 0.0f;
    // An "All OSC" row shows the mean of its four parameters: positions 0, 100, 100 and 40 give
    // 60.
    if (isAllOscillatorRow (row))
        for (const auto& id : allOscillatorIds (row))
            value += 0.25f * readParameterOrZero (tree, id);
    else
        value = readParameterOrZero (tree, target.parameterId);

    const juce::String unit (target.unit);
    // These units are stored times 100, while sceneCustomTargetPosition is given the fraction: 60
    // goes in as 0.6. Other units pass unscaled.
    if (unit == "%" || unit == "pan")
        value /= 100.0f;
    return sceneCustomTargetPosition (row, value);
}

juce::String formatSceneTargetValue (int row, float value)
{
    // Percent rows expect a fraction, so 0.35 prints as "35.0 %". Hz is rounded to a whole number,
    // and a row without a unit prints the number alone.
    const juce::String unit (sceneCustomTargets[(std::size_t) clampedRow (row)].unit);
    juce::String number;
    if (unit == "%")
        number = juce::String (value * 100.0f, 1);
    else if (unit == "Hz")
        number = juce::String (static_cast<long long> (std::llround (value)));
    else
        number = juce::String (value, 1);
    return unit.isEmpty() ? number : number + " " + unit;
}

std::array<float, 4> getBlendedSceneValues (const Tree& tree, int bank)
{
    const bool tone = bank == toneBank;
    std::array<std::array<float, 4>, 4> values {};
    for (int k = 0; k < 4; ++k)
    {
        const auto prefix = juce::String (tone ? "sceneTone" : "sceneFx") + cornerLetters[k];
        auto& v = values[(std::size_t) k];
        for (int n = 0; n < 4; ++n)
            v[(std::size_t) n] = readParameterOrZero (tree, prefix + digit (n + 1));
        if (tone)
        {
            v[0] *= 0.01f; // position and sculpt are percent; cutoff Hz and drive dB as stored
            v[2] *= 0.01f;
        }
        else
        {
            v[1] *= 0.01f; // drive dB as stored; the three mixes are percent
            v[2] *= 0.01f;
            v[3] *= 0.01f;
        }
    }
    const auto position = getActiveScenePosition (tree);
    // The tone flag doubles as logCutoff: index 1 is the cutoff for TONE but a mix for FX, which
    // has to blend linearly.
    return blendSceneValues (values, position.x, position.y, tone, getActiveScenePoints (tree));
}
} // namespace kvane

namespace kvane::ui
{
bool sceneDrivesFilterCutoff (const juce::AudioProcessorValueTreeState& tree, int filterIndex)
{
    // The TONE bank can move filter 1 only; filter 2 depends on the CUSTOM lanes.
    if (filterIndex == 0 && getSceneBankDepth (tree, toneBank) > 0.0f)
        return true;
    // Written as a negated comparison, so a depth that is not a number also counts as not acting.
    if (! (getSceneBankDepth (tree, customBank) > 0.0f))
        return false;
    return anyLaneTargets (tree, filterIndex == 0 ? customtarget::filter1Cutoff : customtarget::filter2Cutoff);
}
} // namespace kvane::ui

// The CUSTOM bank: eight lanes, each driving one row of the custom scene
// target table with its own value at every point and its own response curve.

#include "engine/scene/SceneCustomLaneBlend.h"
#include "engine/scene/SceneCustomTargets.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/scene/SceneModelDetail.h"

#include <algorithm>
#include <cmath>

namespace kvane::scenedetail
{
namespace
{
using EP = EngineParameters;

// The float fields the lanes write, oscillator fields first (position, warp,
// pan, level of oscillators 1-4), then the rest in table order.
enum Field : int
{
    osc1Position = 0, // + 4 x oscillator + (0 position, 1 warp, 2 pan, 3 level)
    // The 16 oscillator fields fill 0-15, so the pan of oscillator 3 is 4 x 2 + 2 = 10. The
    // numbering must stay in step with fieldMembers, which is indexed by these values.
    fm = 16,
    ring,
    sub,
    noise,
    filter1Cutoff,
    filter1Resonance,
    filter1Drive,
    filter1Mix,
    filter2Cutoff,
    filter2Resonance,
    filter2Drive,
    filter2Mix,
    sculpt,
    unisonDetune,
    stereoSpread,
    ampAttack,
    ampRelease,
    nebulaAmount,
    nebulaSize,
    nebulaSpread,
    nebulaTravel,
    numFields
};

// Entry f must be the member that Field value f names, since LaneBase reads and writeLane writes
// through this table by number. A missing entry would still compile and leave a null member
// pointer at the end, so a new Field needs its member at the same place here.
constexpr float EP::* fieldMembers[numFields] {
    &EP::osc1WavetablePosition, &EP::osc1WarpAmount, &EP::osc1Pan, &EP::osc1Gain,
    &EP::osc2WavetablePosition, &EP::osc2WarpAmount, &EP::osc2Pan, &EP::osc2Gain,
    &EP::osc3WavetablePosition, &EP::osc3WarpAmount, &EP::osc3Pan, &EP::osc3Gain,
    &EP::osc4WavetablePosition, &EP::osc4WarpAmount, &EP::osc4Pan, &EP::osc4Gain,
    &EP::fmAmount, &EP::ringAmount, &EP::subGain, &EP::noiseGain,
    &EP::filter1CutoffHz, &EP::filter1Resonance, &EP::filter1Drive, &EP::filter1Mix,
    &EP::filter2CutoffHz, &EP::filter2Resonance, &EP::filter2Drive, &EP::filter2Mix,
    &EP::vectorSculptAmount, &EP::unisonDetuneCents, &EP::stereoSpread,
    &EP::ampAttackSeconds, &EP::ampReleaseSeconds,
    &EP::nebulaAmount, &EP::nebulaSizeMs, &EP::nebulaSpread, &EP::nebulaTravel,
};

// The coarse tunings are integers and cannot sit in the float table, so pitch has its own pair of
// tables, indexed by oscillator 0-3.
constexpr std::int32_t EP::* coarseMembers[4] { &EP::osc1CoarseSemitones, &EP::osc2CoarseSemitones,
                                                &EP::osc3CoarseSemitones, &EP::osc4CoarseSemitones };
constexpr float EP::* fineMembers[4] { &EP::osc1FineCents, &EP::osc2FineCents, &EP::osc3FineCents, &EP::osc4FineCents };

// How a row turns its blended value into the field: as stored, through
// decibels (fields holding linear gains), through milliseconds (fields
// holding seconds), or by the row's own rule.
enum class Rule : std::uint8_t
{
    off,
    plain,
    decibels,
    milliseconds,
    pitch,
    sculpt,
    filter1Cutoff, // plain, only while filter 1 follows the scenes
    filter2Cutoff,
    slotMix
};

struct RowWrite
{
    Rule rule = Rule::off;
    // A Field value for the rows that write float members, but the effect slot index for slotMix
    // rows. Pitch rows leave it at 0 and never read it.
    std::int8_t field = 0;
    std::int8_t count = 1;  // the "All OSC" rows write all four oscillators...
    std::int8_t stride = 4; // ...four fields apart
};

// Builds the table from target code to write rule. Rows not assigned here, such as row 0, keep
// Rule::off and write nothing, so a new target has no effect until it gets an entry.
constexpr std::array<RowWrite, numSceneCustomTargets> makeRowWrites()
{
    namespace ct = customtarget;
    std::array<RowWrite, numSceneCustomTargets> rows {};
    rows[ct::allOscPitch] = { Rule::pitch };
    // Starting at field 0 with count 4 and stride 4, this row writes fields 0, 4, 8 and 12: the
    // position of each oscillator. The next three rows start one field later each.
    rows[ct::allOscPosition] = { Rule::plain, osc1Position + 0, 4 };
    rows[ct::allOscWarp] = { Rule::plain, osc1Position + 1, 4 };
    rows[ct::allOscPan] = { Rule::plain, osc1Position + 2, 4 };
    rows[ct::allOscLevel] = { Rule::decibels, osc1Position + 3, 4 };
    rows[ct::fm] = { Rule::plain, fm };
    rows[ct::ring] = { Rule::plain, ring };
    rows[ct::subLevel] = { Rule::decibels, sub };
    rows[ct::noiseLevel] = { Rule::decibels, noise };
    rows[ct::filter1Cutoff] = { Rule::filter1Cutoff, filter1Cutoff };
    rows[ct::filter1Resonance] = { Rule::plain, filter1Resonance };
    rows[ct::filter1Drive] = { Rule::decibels, filter1Drive };
    rows[ct::filter1Mix] = { Rule::plain, filter1Mix };
    rows[ct::filter2Cutoff] = { Rule::filter2Cutoff, filter2Cutoff };
    rows[ct::filter2Resonance] = { Rule::plain, filter2Resonance };
    rows[ct::filter2Drive] = { Rule::decibels, filter2Drive };
    rows[ct::filter2Mix] = { Rule::plain, filter2Mix };
    rows[ct::sculptAmount] = { Rule::sculpt, sculpt };
    rows[ct::unisonDetune] = { Rule::plain, unisonDetune };
    rows[ct::stereoSpread] = { Rule::plain, stereoSpread };
    rows[ct::ampAttack] = { Rule::milliseconds, ampAttack };
    rows[ct::ampRelease] = { Rule::milliseconds, ampRelease };
    rows[ct::nebulaAmount] = { Rule::plain, nebulaAmount };
    rows[ct::nebulaSize] = { Rule::plain, nebulaSize };
    rows[ct::nebulaSpread] = { Rule::plain, nebulaSpread };
    rows[ct::nebulaTravel] = { Rule::plain, nebulaTravel };
    // This relies on the target codes from osc1Position onward running in the same order as the
    // fields. Every fourth one is a level, a linear gain, and so goes through decibels: i = 7 is
    // the gain of oscillator 2.
    for (int i = 0; i < 16; ++i) // oscillators 1-4, four rows each, in the order of their fields
        rows[(std::size_t) (ct::osc1Position + i)] = { i % 4 == 3 ? Rule::decibels : Rule::plain, static_cast<std::int8_t> (i) };
    for (int s = 0; s < 16; ++s)
        rows[(std::size_t) (ct::fxSlot1Mix + s)] = { Rule::slotMix, static_cast<std::int8_t> (s) };
    return rows;
}

constexpr auto rowWrites = makeRowWrites();

// The values every lane starts from: the record as it was when the pass
// began, so no lane sees another lane's result.
struct LaneBase
{
    // Must be built before the first lane writes. In layered mode the record already carries the
    // TONE layer's result, and that is what the lanes then start from.
    explicit LaneBase (const EP& p) noexcept
    {
        for (int f = 0; f < numFields; ++f)
            fields[(std::size_t) f] = p.*fieldMembers[f];
        for (std::size_t o = 0; o < 4; ++o)
        {
            coarse[o] = p.*coarseMembers[o];
            fine[o] = p.*fineMembers[o];
        }
        for (std::size_t s = 0; s < slotMix.size(); ++s)
            slotMix[s] = p.fxSlots[s].mix;
        // The follow switches are captured with the values, so one pass decides by the same
        // switches throughout.
        filter1FollowsScene = p.filter1SceneCutoffEnabled;
        filter2FollowsScene = p.filter2SceneCutoffEnabled;
    }

    std::array<float, numFields> fields {};
    std::array<std::int32_t, 4> coarse {};
    std::array<float, 4> fine {};
    std::array<float, numFxSlots> slotMix {};
    bool filter1FollowsScene = true;
    bool filter2FollowsScene = true;
};

// The lane's value in the row's unit from the weighted point values.
float laneValue (const SceneCustomTarget& row, const SceneWeights& w, const SceneCustomLaneSettings& lane) noexcept
{
    float blended = 0.0f;
    for (std::size_t k = 0; k < 4; ++k)
    {
        // A point value that is not a number counts as 0, so one bad point cannot spread through
        // the sum into the sound.
        const float v = lane.pointValues[k];
        blended += w[k] * (std::isnan (v) ? 0.0f : std::clamp (v, 0.0f, 1.0f));
    }
    const float r = std::clamp (blended, 0.0f, 1.0f);

    // Equal steps of r multiply the value by equal factors, as suits frequencies and times. A row
    // from 20 to 20000 gives about 632 at r = 0.5, where the linear formula would give 10010. The
    // minimum of such a row must be above 0 for the logarithm.
    if (row.logarithmic)
        return std::exp (std::log (row.minimum) + r * std::log (row.maximum / row.minimum));
    return row.minimum + (row.maximum - row.minimum) * r;
}

// Blends a linear gain on the decibel scale its row uses. The floor of 0.001 reads silence as -60
// dB instead of minus infinity, and a result at or below -60 dB becomes exactly 0, so a silent
// field that the blend leaves at -60 dB stays silent.
float throughDecibels (const SceneCustomLaneBlend& blend, float gain) noexcept
{
    const float decibels = blend (20.0f * std::log10 (std::max (gain, 0.001f)));
    return decibels <= -60.0f ? 0.0f : std::pow (10.0f, decibels / 20.0f);
}

// Transposes all four oscillators together, keeping their intervals; a lane
// value of exactly 0 gives back the base tuning.
void applyPitch (EP& out, const LaneBase& base, float value, float depth) noexcept
{
    for (std::size_t o = 0; o < 4; ++o)
    {
        // The stored split is copied back because recomputing could change it: coarse 3 with fine
        // 80 is 3.8, which would come out as coarse 4 with fine -20.
        if (value == 0.0f)
        {
            out.*coarseMembers[o] = base.coarse[o];
            out.*fineMembers[o] = base.fine[o];
            continue;
        }

        // Works in semitones, with depth scaling the transposition. Coarse 0, fine 20, value 7 and
        // depth 0.5 give 3.7, stored as coarse 4 and fine -30. The intervals hold until an
        // oscillator reaches the limit of 25.
        const float pitch = std::clamp (static_cast<float> (base.coarse[o]) + base.fine[o] / 100.0f + value * depth,
                                        -25.0f, 25.0f);
        // Coarse stops at 24 while pitch may reach 25, so at the limit the remaining semitone goes
        // into fine as 100 cents.
        const auto coarse = std::clamp (static_cast<std::int32_t> (std::round (pitch)), -24, 24);
        out.*coarseMembers[o] = coarse;
        out.*fineMembers[o] = (pitch - static_cast<float> (coarse)) * 100.0f;
    }
}

// With a sculpt mode chosen, the amount blends from the base like other fields. With mode 0 the
// base amount is ignored: a lane value of 0.6 at depth 0.5 gives 0.3. Global sculpt selects mode 3
// when the lane brings in the mode, or when the base amount is practically zero.
void applySculpt (EP& out, const SceneBlock& source, const LaneBase& base, const SceneCustomLaneBlend& blend,
                  float value, float depth) noexcept
{
    const float baseAmount = base.fields[sculpt];
    out.vectorSculptAmount = blend (baseAmount);

    if (out.vectorSculptMode == 0)
    {
        // No sculpt mode chosen: the lane brings one in, driven by the lane alone.
        out.vectorSculptAmount = value * depth;
        out.vectorSculptMode = source.sceneGlobalSculpt ? 3 : 2; // "Flatten" : "Round"
    }
    else if (source.sceneGlobalSculpt && baseAmount <= 1.0e-6f)
    {
        out.vectorSculptMode = 3;
    }
}

// Applies one lane's value to the record by its row's rule, taking the starting value from base
// and not from out. When two lanes drive the same plain field, the later one therefore replaces
// the earlier one. The target must have passed isLaneOn, as it indexes rowWrites unchecked.
void writeLane (EP& out, const SceneBlock& source, const LaneBase& base, int target, float value, float positionA,
                float depth) noexcept
{
    const auto& write = rowWrites[(std::size_t) target];
    const auto blend = blendSceneCustomLane (target, positionA, source.sceneCustomRelativeControls, depth, value);

    switch (write.rule)
    {
        case Rule::off: break;
        case Rule::pitch: applyPitch (out, base, value, depth); break;
        case Rule::sculpt: applySculpt (out, source, base, blend, value, depth); break;
        case Rule::slotMix:
        {
            // Here the field is the slot index 0-15, which numFxSlots has to cover.
            const auto s = (std::size_t) write.field;
            out.fxSlots[s].mix = blend (base.slotMix[s]);
            break;
        }
        case Rule::filter1Cutoff:
            if (base.filter1FollowsScene)
                out.filter1CutoffHz = blend (base.fields[filter1Cutoff]);
            break;
        case Rule::filter2Cutoff:
            if (base.filter2FollowsScene)
                out.filter2CutoffHz = blend (base.fields[filter2Cutoff]);
            break;
        case Rule::plain:
        case Rule::decibels:
        case Rule::milliseconds:
            for (int i = 0; i < write.count; ++i)
            {
                // For a single-field row count is 1, so the stride plays no part.
                const int f = write.field + i * write.stride;
                const float from = base.fields[(std::size_t) f];
                float& to = out.*fieldMembers[f];
                if (write.rule == Rule::decibels)
                    to = throughDecibels (blend, from);
                else if (write.rule == Rule::milliseconds)
                    to = blend (from * 1000.0f) / 1000.0f;
                else
                    to = blend (from);
            }
            break;
    }
}

// Rejects "Off" and codes outside the table, which keeps both table lookups in range.
bool isLaneOn (const SceneCustomLaneSettings& lane) noexcept
{
    return lane.target >= 1 && lane.target < numSceneCustomTargets;
}
} // namespace

void applyCustomLanes (EP& out, const SceneBlock& source, const std::array<ScenePoint, 4>& points, float x, float y,
                       float depth) noexcept
{
    // Written as a negated test so that a depth which is not a number also leaves the record
    // unchanged.
    if (! (depth > 0.0f))
        return;

    const auto weights = computeSceneWeights (x, y, points);
    // The position weights are shared by the lanes and bent per lane by its own curve. The base
    // copy has to come before the loop, because the loop writes to the same record.
    const LaneBase base (out);

    for (const auto& lane : source.sceneCustomTargets)
    {
        if (! isLaneOn (lane))
            continue;

        // This is the global target table; the loop above runs over the scene block's member of
        // the same name, which holds the lane settings.
        const auto& row = sceneCustomTargets[(std::size_t) lane.target];
        const float value = laneValue (row, curvedSceneWeights (weights, lane.curve), lane);
        writeLane (out, source, base, lane.target, value, lane.pointValues[0], depth);
    }
}

// Writes only sceneGlobalSculptAmount, and leaves it as it was when no lane drives the sculpt
// amount. evaluateBank calls it after the lanes, with the same points, position and depth.
void applyGlobalSculpt (EP& out, const SceneBlock& source, const std::array<ScenePoint, 4>& points, float x, float y,
                        float depth) noexcept
{
    const auto weights = computeSceneWeights (x, y, points);

    // The lift is how far the blend sits above point A; the last sculpt lane stands.
    for (const auto& lane : source.sceneCustomTargets)
    {
        if (lane.target != customtarget::sculptAmount)
            continue;

        const auto w = curvedSceneWeights (weights, lane.curve);
        float blended = 0.0f;
        for (std::size_t k = 0; k < 4; ++k)
            blended += w[k] * lane.pointValues[k];
        // A blend of 0.5 over a point A value of 0.3 at depth 0.5 gives 0.2 x 3 x 0.5 = 0.3. At
        // full depth a lift of one third already reaches 1, and a blend below point A gives 0.
        out.sceneGlobalSculptAmount = std::clamp ((blended - lane.pointValues[0]) * 3.0f * depth, 0.0f, 1.0f);
    }
}
} // namespace kvane::scenedetail

/*
 * Turns an index of parameter values into fields that hold pointers, so that a setting can be read
 * through a struct member without looking up its ID. Tables pair an ID or ID pattern with a
 * pointer to member; a short-lived Taker walks them, asks the index for each cell and stores the
 * result in the named field. The two public methods divide the work, and envelope 1 is filled
 * partly by each, so both must run before the envelopes are complete. A parameter the index cannot
 * supply does not stop the run: its description is added to missingIds and its field points at one
 * shared zero. Neither method empties missingIds, so running one again appends to the list.
 */
#include "processor/ParameterPointers.h"

#include "params/RowCells.h"

#include <initializer_list>

namespace kvane
{
namespace
{
using PP = ParameterPointers;
using params::MemberRef;
using params::RowRef;

// One parameter outside any numbered group: its row (by ID, checked while
// compiling) and where its pointer goes.
template <class Group>
struct Row
{
    // Converted from a string literal in the tables below, or from a table and a literal where the
    // ID alone would not single out one row.
    RowRef row;
    // A pointer to member names the field without naming an object, so one table can be applied to
    // whichever Group the Taker is given.
    ParameterValue Group::* member;
};

// One setting of a numbered group (see MemberRef): its ID pattern, where its
// pointer goes, and the ID of member 1's row when that member kept an older
// unnumbered ID.
template <class Group>
struct MemberRow
{
    // Being consteval, this accepts only constant arguments, so a table entry cannot be built from
    // a string made at run time. Leaving firstId null means member 1 has no separate ID. For
    // example, "osc<N>Pan" with "pan" reads "pan" for oscillator 1 and the numbered pattern for
    // oscillators 2 to 4.
    consteval MemberRow (const char* pattern, ParameterValue Group::* m, const char* firstId = nullptr)
        : ref (pattern, firstId), member (m)
    {
    }

    // Set from the pattern and firstId together, so takeMember can ask for member n without
    // treating member 1 as a special case.
    MemberRef ref;
    ParameterValue Group::* member;
};

// A value that is never written: what a parameter the layout lacks reads.
std::atomic<float> missingParameterValue { 0.0f };

// Carries the index and the missing list through one filling run. The take functions each turn one
// parameter into a ParameterValue; rows, members, numbered and inner apply them to tables and
// arrays. It owns nothing, and the values it returns point into the index's parameters or at
// missingParameterValue, so they do not depend on the Taker's own lifetime.
class Taker
{
public:
    // Both arguments are kept as references and must outlive the Taker, which is why it is made as
    // a local inside each filling method.
    Taker (const ParameterValueIndex& v, juce::StringArray& missing) : values (v), missingIds (missing) {}

    // The pointer of one cell; ordinal and member only name a missing one.
    ParameterValue take (int cell, int ordinal, int member, int inner = 0)
    {
        // A null value pointer is the sign of a missing parameter. The default is fetched only
        // after this test, so it always belongs to a value that was found.
        if (auto* value = values.cellValue (cell))
            return ParameterValue (value, values.cellDefault (cell));

        // One entry is added per failed take, in the order the tables are walked, so a single run
        // reports each gap instead of stopping at the first.
        missingIds.add (describe (ordinal, member, inner));
        // The field still gets a usable address, so readers need no null check. Missing parameters
        // share this one atomic; a write through any of them would change what the others read, so
        // it must stay read-only.
        return ParameterValue (&missingParameterValue);
    }

    // Accepts a row in place of a cell number, so callers can pass an ID literal directly. Rows
    // without a loop variable use the zeros for member and inner; rows with one or two get the
    // values their IDs are numbered by.
    ParameterValue take (RowRef row, int member = 0, int inner = 0)
    {
        // The row's ordinal travels along with the cell because a cell number by itself gives
        // describe no ID to print.
        return take (row.cell (member, inner), row.ordinal, member, inner);
    }

    // Finds member n's cell through the MemberRef, which settles whether the pattern or a
    // separately written ID applies. The n passed here is the number used in the ID, not an array
    // index.
    ParameterValue takeMember (const MemberRef& ref, int n)
    {
        // Chooses the row that names a missing parameter; it has no effect on which cell is read.
        // The pattern's row comes first, then the first written row, then the second. Negative
        // means absent, so if all three are negative the result is negative too and describe
        // prints "?".
        const auto ordinal = ref.pattern >= 0 ? ref.pattern : ref.written[0] >= 0 ? ref.written[0] : ref.written[1];
        return take (ref.cell (n), ordinal, n);
    }

    // Extended effect settings are addressed by slot, kind and entry instead of by a row's cell,
    // so they need their own lookup. Success and failure otherwise work as in take.
    ParameterValue takeExtended (int slot, int kind, int entry)
    {
        if (auto* value = values.extendedValue (slot, kind, entry))
            return ParameterValue (value, values.extendedDefault (slot, kind, entry));

        // There is no row ordinal to describe here, so the three coordinates are written out. Slot
        // 3, kind 0, entry 2 gives "fxSlot3 extended kind 0 entry 2": the slot counts from 1 and
        // the kind from 0.
        missingIds.add ("fxSlot" + juce::String (slot) + " extended kind " + juce::String (kind) + " entry "
                        + juce::String (entry));
        return ParameterValue (&missingParameterValue);
    }

    // Group is deduced from the first argument alone, since the nested braces of a table give the
    // compiler nothing to deduce from. That lets callers write bare { id, field } pairs and have
    // them checked against the group's own type.
    template <class Group>
    void rows (Group& group, std::initializer_list<Row<Group>> table)
    {
        // These rows have no loop variable, so take runs with member and inner left at 0.
        for (const auto& row : table)
            group.*row.member = take (row.row);
    }

    // Members from..to (numbered as in the IDs) of a family whose member n is
    // groups[n - firstNumber].
    template <class Group, std::size_t size>
    void members (std::array<Group, size>& groups, int firstNumber, int from, int to,
                  std::initializer_list<MemberRow<Group>> table)
    {
        // Both ends are included, and from greater than to does nothing. There is no bounds check:
        // from must be at least firstNumber, and to - firstNumber must be below size.
        for (int n = from; n <= to; ++n)
        {
            // Separating firstNumber from from lets a call start partway through a family.
            // Envelopes 2 to 4 with firstNumber 1 land in groups[1] to groups[3] and leave
            // groups[0] untouched.
            auto& group = groups[(std::size_t) (n - firstNumber)];
            for (const auto& row : table)
                group.*row.member = takeMember (row.ref, n);
        }
    }

    // For a family with a single setting per member, stored as a plain array. The array's size
    // decides how many members are taken, so enlarging the array also asks the index for more of
    // them.
    template <std::size_t size>
    void numbered (std::array<ParameterValue, size>& pointers, const MemberRef& ref, int firstNumber = 1)
    {
        // The index counts from 0 and the IDs from firstNumber: with the default, pointers[0]
        // receives member 1.
        for (std::size_t i = 0; i < size; ++i)
            pointers[i] = takeMember (ref, (int) i + firstNumber);
    }

    // Inner values from..to of one member of a row looped twice ("mseg<N>Point<K>"),
    // into pointers[value - 1].
    template <std::size_t size>
    void inner (std::array<ParameterValue, size>& pointers, RowRef row, int member, int from, int to)
    {
        // Inner values count from 1, so from must be at least 1 and to at most size. The position
        // depends on k and not on from, so a row covering 9 to 32 starts at pointers[8], straight
        // after a row covering 1 to 8.
        for (int k = from; k <= to; ++k)
            pointers[(std::size_t) k - 1] = take (row, member, k);
    }

private:
    // Builds the text stored in missingIds. The pattern is kept unexpanded with the loop values
    // behind it, as in "sceneAnchor<B><P>X (2, 3)"; a value the row does not use shows as 0.
    static juce::String describe (int ordinal, int member, int inner)
    {
        // A negative ordinal must not reach rowOfOrdinal, so it is replaced by a question mark.
        const juce::String pattern = ordinal >= 0 ? params::rowOfOrdinal (ordinal).id : "?";
        return pattern + " (" + juce::String (member) + ", " + juce::String (inner) + ")";
    }

    // Only read here; the index itself is never changed while pointers are taken.
    const ParameterValueIndex& values;
    // Refers to the list in ParameterPointers, so what is added remains there after the Taker is
    // gone.
    juce::StringArray& missingIds;
};

// Fills one slot; n is the slot number from the IDs, counting from 1, and the caller must pass the
// matching slot object. The table is static constexpr, so the same entries serve each slot and
// only n changes between calls.
void takeSlot (Taker& t, FxSlotParameterPointers& slot, int n)
{
    using S = FxSlotParameterPointers;

    // The slot's own switches and levels, then the settings of the kinds 1-13.
    static constexpr MemberRow<S> rows[] {
        { "fxSlot<N>Type", &S::type }, { "fxSlot<N>TypeV2", &S::typeV2 }, { "fxSlot<N>TypeCode", &S::typeCode },
        { "fxSlot<N>Enabled", &S::enabled }, { "fxSlot<N>InputDb", &S::inputDb },
        { "fxSlot<N>OutputDb", &S::outputDb }, { "fxSlot<N>Mix", &S::mix }, { "fxSlot<N>HoldCc", &S::holdCc },
        { "fxSlot<N>HoldLatch", &S::holdLatch }, { "fxSlot<N>Quality", &S::quality },
        { "fxSlot<N>DistMode", &S::distMode }, { "fxSlot<N>DistDriveDb", &S::distDriveDb },
        { "fxSlot<N>DistOutputDb", &S::distOutputDb }, { "fxSlot<N>ChorusRateHz", &S::chorusRateHz },
        { "fxSlot<N>ChorusDepthMs", &S::chorusDepthMs }, { "fxSlot<N>ChorusDelayMs", &S::chorusDelayMs },
        { "fxSlot<N>ChorusFeedback", &S::chorusFeedback }, { "fxSlot<N>PhaserRateHz", &S::phaserRateHz },
        { "fxSlot<N>PhaserDepth", &S::phaserDepth }, { "fxSlot<N>PhaserFeedback", &S::phaserFeedback },
        { "fxSlot<N>DelayTimeLeftMs", &S::delayTimeLeftMs }, { "fxSlot<N>DelayTimeRightMs", &S::delayTimeRightMs },
        { "fxSlot<N>DelayFeedback", &S::delayFeedback }, { "fxSlot<N>DelayCrossFeedback", &S::delayCrossFeedback },
        { "fxSlot<N>DelayLowpassHz", &S::delayLowpassHz }, { "fxSlot<N>DelayRouting", &S::delayRouting },
        { "fxSlot<N>DelayTempoSync", &S::delayTempoSync },
        { "fxSlot<N>DelaySyncLeftDivision", &S::delaySyncLeftDivision },
        { "fxSlot<N>DelaySyncRightDivision", &S::delaySyncRightDivision }, { "fxSlot<N>ReverbSize", &S::reverbSize },
        { "fxSlot<N>ReverbDamping", &S::reverbDamping }, { "fxSlot<N>ReverbWidth", &S::reverbWidth },
        { "fxSlot<N>ReverbPreDelayMs", &S::reverbPreDelayMs }, { "fxSlot<N>ReverbInputMode", &S::reverbInputMode },
        { "fxSlot<N>ReverbPreDelaySync", &S::reverbPreDelaySync },
        { "fxSlot<N>ReverbPreDelayDivision", &S::reverbPreDelayDivision },
        { "fxSlot<N>DimensionRateHz", &S::dimensionRateHz }, { "fxSlot<N>DimensionDepthMs", &S::dimensionDepthMs },
        { "fxSlot<N>DimensionDelayMs", &S::dimensionDelayMs }, { "fxSlot<N>DimensionWidth", &S::dimensionWidth },
        { "fxSlot<N>FlangerRateHz", &S::flangerRateHz }, { "fxSlot<N>FlangerDepthMs", &S::flangerDepthMs },
        { "fxSlot<N>FlangerDelayMs", &S::flangerDelayMs }, { "fxSlot<N>FlangerFeedback", &S::flangerFeedback },
        { "fxSlot<N>FlangerStereoPhase", &S::flangerStereoPhase },
        { "fxSlot<N>EqLowFrequencyHz", &S::eqLowFrequencyHz }, { "fxSlot<N>EqLowGainDb", &S::eqLowGainDb },
        { "fxSlot<N>EqMidFrequencyHz", &S::eqMidFrequencyHz }, { "fxSlot<N>EqMidGainDb", &S::eqMidGainDb },
        { "fxSlot<N>EqMidQ", &S::eqMidQ }, { "fxSlot<N>EqHighFrequencyHz", &S::eqHighFrequencyHz },
        { "fxSlot<N>EqHighGainDb", &S::eqHighGainDb },
        { "fxSlot<N>CompressorThresholdDb", &S::compressorThresholdDb },
        { "fxSlot<N>CompressorRatio", &S::compressorRatio },
        { "fxSlot<N>CompressorAttackMs", &S::compressorAttackMs },
        { "fxSlot<N>CompressorReleaseMs", &S::compressorReleaseMs },
        { "fxSlot<N>CompressorKneeDb", &S::compressorKneeDb },
        { "fxSlot<N>CompressorMakeupDb", &S::compressorMakeupDb },
        { "fxSlot<N>LimiterThresholdDb", &S::limiterThresholdDb },
        { "fxSlot<N>LimiterCeilingDb", &S::limiterCeilingDb }, { "fxSlot<N>LimiterReleaseMs", &S::limiterReleaseMs },
        { "fxSlot<N>LimiterKneeDb", &S::limiterKneeDb }, { "fxSlot<N>ReactorTwist", &S::reactorTwist },
        { "fxSlot<N>ReactorBodyHz", &S::reactorBodyHz }, { "fxSlot<N>ReactorBite", &S::reactorBite },
        { "fxSlot<N>ReactorCoupling", &S::reactorCoupling }, { "fxSlot<N>ReactorKeepLow", &S::reactorKeepLow },
        { "fxSlot<N>ReactorCharacter", &S::reactorCharacter }, { "fxSlot<N>ReactorQuality", &S::reactorQuality },
        { "fxSlot<N>FerrixMetal", &S::ferrixMetal }, { "fxSlot<N>FerrixToneHz", &S::ferrixToneHz },
        { "fxSlot<N>FerrixAttack", &S::ferrixAttack }, { "fxSlot<N>FerrixRaw", &S::ferrixRaw },
        { "fxSlot<N>FerrixKeepLow", &S::ferrixKeepLow }, { "fxSlot<N>FerrixQuality", &S::ferrixQuality },
        { "fxSlot<N>ThermionHeat", &S::thermionHeat }, { "fxSlot<N>ThermionBody", &S::thermionBody },
        { "fxSlot<N>ThermionPressure", &S::thermionPressure }, { "fxSlot<N>ThermionToneHz", &S::thermionToneHz },
        { "fxSlot<N>ThermionKeepLow", &S::thermionKeepLow }, { "fxSlot<N>ThermionMode", &S::thermionMode },
    };
    // The same step as the inner loop of members, done directly because only one group is at hand
    // here, not its array.
    for (const auto& row : rows)
        slot.*row.member = t.takeMember (row.ref, n);

    // Extended kinds: Mode, P1 up to the kind's count, Sync and Division.
    using I = ParameterValueIndex;
    // Kinds count from 0 here, unlike slots. The same k selects the field, the descriptor and the
    // index entry, so slot.extended and extendedFxDescriptors must keep the same order.
    for (int k = 0; k < numExtendedFxKinds; ++k)
    {
        auto& kind = slot.extended[(std::size_t) k];
        kind.mode = t.takeExtended (n, k, I::modeEntry);
        // The number of settings differs by kind. Fields past the kind's count are neither
        // assigned nor reported as missing, so readers must respect the same parameterCount.
        for (int p = 0; p < extendedFxDescriptors[(std::size_t) k].parameterCount; ++p)
            kind.params[(std::size_t) p] = t.takeExtended (n, k, I::parameterEntry (p));
        // Sync and division are requested for each kind whatever its parameter count, so an index
        // without them yields two missing entries per kind.
        kind.sync = t.takeExtended (n, k, I::syncEntry);
        kind.division = t.takeExtended (n, k, I::divisionEntry);
    }
}

// Numbering differs between the families here: banks and their anchors pass values from 0, while
// custom lanes and scene points pass values from 1. Changing one loop to match another would ask
// for the wrong members.
void takeScenes (Taker& t, PP& p)
{
    for (int b = 0; b < 4; ++b)
    {
        auto& bank = p.sceneBanks[(std::size_t) b];
        bank.layerDepth = t.take ("sceneLayerDepth<B>", b);
        bank.positionX = t.take ("scenePosition<B>X", b);
        bank.positionY = t.take ("scenePosition<B>Y", b);
        // The anchor is the inner value. Bank 2 with anchor 3 reads row "sceneAnchor<B><P>X" at
        // (2, 3) into sceneBanks[2].anchorX[3], with no offset on either side.
        for (int a = 0; a < 4; ++a)
        {
            bank.anchorX[(std::size_t) a] = t.take ("sceneAnchor<B><P>X", b, a);
            bank.anchorY[(std::size_t) a] = t.take ("sceneAnchor<B><P>Y", b, a);
        }
    }

    // Lane and point both count from 1 and are shifted down when stored: K = 3 with C = 2 goes to
    // sceneCustom[2].points[1].
    for (int k = 1; k <= 8; ++k)
    {
        auto& lane = p.sceneCustom[(std::size_t) k - 1];
        lane.target = t.take ("sceneCustom<K>Target", k);
        lane.curve = t.take ("sceneCustom<K>Curve", k);
        for (int c = 1; c <= 4; ++c)
            lane.points[(std::size_t) c - 1] = t.take ("sceneCustom<K><C>", k, c);
    }

    // Lanes 1-4 of scene points A-D.
    static constexpr RowRef toneLanes[] { "sceneTone<C>1", "sceneTone<C>2", "sceneTone<C>3", "sceneTone<C>4" };
    // The lane digit is a fixed part of each ID and only <C> varies, so a lane is chosen by
    // picking a row from these arrays, not by passing a second loop value.
    static constexpr RowRef fxLanes[] { "sceneFx<C>1", "sceneFx<C>2", "sceneFx<C>3", "sceneFx<C>4" };
    for (int c = 1; c <= 4; ++c)
    {
        auto& point = p.scenePoints[(std::size_t) c - 1];
        for (std::size_t lane = 0; lane < 4; ++lane)
        {
            // Here lane is an array index from 0 and c a member number from 1: lane 0 with c = 2
            // reads "sceneTone<C>1" for the second point into scenePoints[1].tone[0].
            point.tone[lane] = t.take (toneLanes[lane], c);
            point.fx[lane] = t.take (fxLanes[lane], c);
        }
    }
}
} // namespace

// Takes the sound sources, filters, scenes, effects and performance settings, along with the first
// five fields of envelopes[0]. That envelope's hold, curve, retrigger and loop fields are left to
// takeModulationPointers.
void ParameterPointers::takeSoundAndPerformancePointers (const ParameterValueIndex& values)
{
    // Lives only for this call, but reports into the member list, so gaps found by both filling
    // methods end up together.
    Taker t (values, missingIds);
    using O = OscillatorParameterPointers;
    using F = FilterParameterPointers;
    using Op = FmOperatorParameterPointers;
    using Step = SequencerStepParameterPointers;

    // Oscillators, sub, noise, oscillator engines and FM.
    t.members (oscillators, 1, 1, 4, {
        { "osc<N>WavetablePosition", &O::wavetablePosition, "wavetablePosition" },
        { "osc<N>PhaseDegrees", &O::phaseDegrees, "phaseDegrees" },
        { "osc<N>Pan", &O::pan, "pan" },
        { "osc<N>CoarseSemitones", &O::coarseSemitones, "coarseSemitones" },
        { "osc<N>FineCents", &O::fineCents, "fineCents" },
        { "osc<N>Gain", &O::gain, "oscillatorGain" },
        { "osc<N>WarpMode", &O::warpMode },
        { "osc<N>WarpAmount", &O::warpAmount },
        { "osc<N>FilterRoute", &O::filterRoute },
        { "osc<N>Engine", &O::engine },
        { "osc<N>SourceShape", &O::sourceShape },
        { "osc<N>Character", &O::character },
        { "osc<N>Drift", &O::drift },
    });
    // Passing *this makes ParameterPointers itself the group, which is how settings that belong to
    // no numbered family reach its direct fields.
    t.rows (*this, {
        { "randomPhase", &PP::randomPhase }, { "unisonPhaseSpread", &PP::unisonPhaseSpread },
        { "unisonVoices", &PP::unisonVoices }, { "detuneCents", &PP::detuneCents }, { "stereoSpread", &PP::stereoSpread },
        { "unisonCurve", &PP::unisonCurve }, { "unisonRandomDetune", &PP::unisonRandomDetune },
        { "unisonRandomPan", &PP::unisonRandomPan },
        { "subWaveform", &PP::subWaveform }, { "subOctave", &PP::subOctave }, { "subGain", &PP::subGain },
        { "noiseGain", &PP::noiseGain }, { "noiseType", &PP::noiseType }, { "noiseExtension", &PP::noiseExtension },
        { "fm4Algorithm", &PP::fmAlgorithm }, { "fm4Index", &PP::fmIndex }, { "fm4Feedback", &PP::fmFeedback },
        { "fm4ModSource", &PP::fmModSource }, { "fm4ModDepth", &PP::fmModDepth },
    });
    t.members (fmOperators, 1, 1, 4, {
        { "fm4Op<N>Ratio", &Op::ratio }, { "fm4Op<N>Level", &Op::level }, { "fm4Op<N>Attack", &Op::attack },
        { "fm4Op<N>Decay", &Op::decay }, { "fm4Op<N>Sustain", &Op::sustain }, { "fm4Op<N>Release", &Op::release },
    });

    // Finish; filters, amplitude envelope, voice and output.
    t.rows (*this, {
        { "finishEnabled", &PP::finishEnabled }, { "finishBody", &PP::finishBody }, { "finishAir", &PP::finishAir },
        { "finishDensity", &PP::finishDensity }, { "finishWidth", &PP::finishWidth },
        { "finishMonoBass", &PP::finishMonoBass }, { "finishGainMatch", &PP::finishGainMatch },
        { "finishMix", &PP::finishMix }, { "finishTrim", &PP::finishTrim },
    });
    // Only the first five settings have a separate ID for filter 1. Cutoff is read from
    // "filterCutoffHz" for filter 1 and from the numbered pattern for filter 2, while settings
    // from Mix onwards use the pattern for both.
    t.members (filters, 1, 1, 2, {
        { "filter<N>Mode", &F::mode, "filterMode" },
        { "filter<N>CutoffHz", &F::cutoffHz, "filterCutoffHz" },
        { "filter<N>Resonance", &F::resonance, "filterResonance" },
        { "filter<N>DriveDb", &F::driveDb, "filterDriveDb" },
        { "filter<N>KeyTracking", &F::keyTracking, "filterKeyTracking" },
        { "filter<N>Mix", &F::mix }, { "filter<N>StereoEnabled", &F::stereoEnabled },
        { "filter<N>SceneCutoffEnabled", &F::sceneCutoffEnabled }, { "filter<N>CutoffSpread", &F::cutoffSpread },
        { "filter<N>Model", &F::model }, { "filter<N>DriveStyle", &F::driveStyle }, { "filter<N>ModelV2", &F::modelV2 },
        { "filter<N>ResponseV2", &F::responseV2 }, { "filter<N>SlopeV2", &F::slopeV2 },
        { "filter<N>VowelA", &F::vowelA }, { "filter<N>VowelB", &F::vowelB },
        { "filter<N>VowelMorph", &F::vowelMorph }, { "filter<N>FormantShift", &F::formantShift },
    });
    // The amplitude envelope's basic IDs follow no numbered pattern, so they are listed as plain
    // rows. Its sustain field comes from "sustainPercent" and those of envelopes 2 to 4 from
    // "env<N>Sustain"; these are separate rows, so check their ranges before treating the fields
    // alike.
    t.rows (envelopes[0], {
        { "attackMs", &EnvelopeParameterPointers::attackMs }, { "decayMs", &EnvelopeParameterPointers::decayMs },
        { "sustainPercent", &EnvelopeParameterPointers::sustain }, { "releaseMs", &EnvelopeParameterPointers::releaseMs },
        { "velocityAmount", &EnvelopeParameterPointers::velocity },
    });
    t.rows (*this, {
        { "filterRouting", &PP::filterRouting }, { "filterBalance", &PP::filterBalance },
        { "filterStereoSpread", &PP::filterStereoSpread }, { "filterSplitMode", &PP::filterSplitMode },
        { "filterStrictSerial", &PP::filterStrictSerial }, { "syncMode", &PP::syncMode }, { "fmAmount", &PP::fmAmount },
        { "ringAmount", &PP::ringAmount }, { "qualityMode", &PP::qualityMode }, { "voiceLimit", &PP::voiceLimit },
        { "fixedVelocityEnabled", &PP::fixedVelocityEnabled }, { "fixedVelocityLevel", &PP::fixedVelocityLevel },
        { "voiceMode", &PP::voiceMode }, { "glideMs", &PP::glideMs }, { "retriggerMode", &PP::retriggerMode },
        { "masterGain", &PP::masterGain },
    });

    // Vector, scenes, nebula and vector motion.
    t.rows (*this, {
        { "vectorX", &PP::vectorX }, { "vectorY", &PP::vectorY }, { "vectorAmount", &PP::vectorAmount },
        { "vectorSculptMode", &PP::vectorSculptMode }, { "vectorSculptAmount", &PP::vectorSculptAmount },
        { "soundDnaMass", &PP::soundDnaMass }, { "soundDnaGrain", &PP::soundDnaGrain },
        { "soundDnaMotion", &PP::soundDnaMotion }, { "homeSceneBank", &PP::homeSceneBank },
        { "sceneCustomEnabled", &PP::sceneCustomEnabled },
        { "sceneCustomRelativeControls", &PP::sceneCustomRelativeControls },
        { "sceneGlobalSculpt", &PP::sceneGlobalSculpt }, { "sceneLayered", &PP::sceneLayered },
        { "sceneRelativeTone", &PP::sceneRelativeTone }, { "sceneRelativeFx", &PP::sceneRelativeFx },
        { "sceneOwnXY", &PP::sceneOwnXY },
        { "nebulaAmount", &PP::nebulaAmount }, { "nebulaSize", &PP::nebulaSize },
        { "nebulaSpread", &PP::nebulaSpread }, { "nebulaTravel", &PP::nebulaTravel },
        { "vectorMotionEnabled", &PP::vectorMotionEnabled }, { "vectorMotionShape", &PP::vectorMotionShape },
        { "vectorMotionRateMode", &PP::vectorMotionRateMode }, { "vectorMotionRateHz", &PP::vectorMotionRateHz },
        { "vectorMotionSyncRate", &PP::vectorMotionSyncRate }, { "vectorMotionDepthX", &PP::vectorMotionDepthX },
        { "vectorMotionDepthY", &PP::vectorMotionDepthY },
        { "vectorMotionPhaseDegrees", &PP::vectorMotionPhaseDegrees },
        { "vectorMotionRetrigger", &PP::vectorMotionRetrigger },
        { "vectorMotionDirection", &PP::vectorMotionDirection },
    });
    takeScenes (t, *this);

    // Legacy fixed effects, the rack and its slots.
    t.rows (*this, {
        { "fxDistEnabled", &PP::fxDistEnabled }, { "fxDistMode", &PP::fxDistMode },
        { "fxDistDriveDb", &PP::fxDistDriveDb }, { "fxDistMix", &PP::fxDistMix },
        { "fxDistOutputDb", &PP::fxDistOutputDb },
        { "fxChorusEnabled", &PP::fxChorusEnabled }, { "fxChorusRateHz", &PP::fxChorusRateHz },
        { "fxChorusDepthMs", &PP::fxChorusDepthMs }, { "fxChorusDelayMs", &PP::fxChorusDelayMs },
        { "fxChorusFeedback", &PP::fxChorusFeedback }, { "fxChorusMix", &PP::fxChorusMix },
        { "fxPhaserEnabled", &PP::fxPhaserEnabled }, { "fxPhaserRateHz", &PP::fxPhaserRateHz },
        { "fxPhaserDepth", &PP::fxPhaserDepth }, { "fxPhaserFeedback", &PP::fxPhaserFeedback },
        { "fxPhaserMix", &PP::fxPhaserMix },
        { "fxDelayEnabled", &PP::fxDelayEnabled }, { "fxDelayTimeLeftMs", &PP::fxDelayTimeLeftMs },
        { "fxDelayTimeRightMs", &PP::fxDelayTimeRightMs }, { "fxDelayFeedback", &PP::fxDelayFeedback },
        { "fxDelayCrossFeedback", &PP::fxDelayCrossFeedback }, { "fxDelayLowpassHz", &PP::fxDelayLowpassHz },
        { "fxDelayMix", &PP::fxDelayMix },
        { "fxReverbEnabled", &PP::fxReverbEnabled }, { "fxReverbSize", &PP::fxReverbSize },
        { "fxReverbDamping", &PP::fxReverbDamping }, { "fxReverbWidth", &PP::fxReverbWidth },
        { "fxReverbPreDelayMs", &PP::fxReverbPreDelayMs }, { "fxReverbMix", &PP::fxReverbMix },
        { "fxRackMode", &PP::fxRackMode }, { "fxRackParallelMix", &PP::fxRackParallelMix },
        { "fxLevelMatch", &PP::fxLevelMatch }, { "fxSendDb", &PP::fxSendDb }, { "fxReturnDb", &PP::fxReturnDb },
        { "fxDryDb", &PP::fxDryDb },
    });
    // Slot n is stored at fxSlots[n - 1], while takeSlot still receives n itself because the IDs
    // use it. numFxSlots must not exceed the array's size.
    for (int n = 1; n <= numFxSlots; ++n)
        takeSlot (t, fxSlots[(std::size_t) n - 1], n);

    // MIDI, macros, performance, arpeggiator, chord and sequencer.
    t.rows (*this, {
        { "pitchBendRange", &PP::pitchBendRange }, { "midiInputMode", &PP::midiInputMode },
        { "midiInputChannel", &PP::midiInputChannel }, { "mpeMemberChannels", &PP::mpeMemberChannels },
        { "mpeMemberBendRange", &PP::mpeMemberBendRange }, { "mpeMasterBendRange", &PP::mpeMasterBendRange },
    });
    // No count is given: the sizes of macros and macroCc each set how many members are taken, so
    // the two arrays need equal sizes to describe the same macros.
    t.numbered (macros, "macro<N>");
    t.numbered (macroCc, "macro<N>CC");
    t.rows (*this, {
        { "performanceTempoBpm", &PP::performanceTempoBpm },
        { "arpEnabled", &PP::arpEnabled }, { "arpMode", &PP::arpMode }, { "arpRate", &PP::arpRate },
        { "arpOctaves", &PP::arpOctaves }, { "arpGate", &PP::arpGate }, { "arpSwing", &PP::arpSwing },
        { "chordEnabled", &PP::chordEnabled }, { "chordTranspose", &PP::chordTranspose },
        { "seqEnabled", &PP::seqEnabled }, { "seqRate", &PP::seqRate }, { "seqLength", &PP::seqLength },
    });
    t.numbered (chordIntervals, "chordInterval<N>");
    // Unlike the numbered calls, the count is written out here, so 32 must be kept in step with
    // the size of seqSteps.
    t.members (seqSteps, 1, 1, 32, {
        { "seq<N>Pitch", &Step::pitch }, { "seq<N>Velocity", &Step::velocity }, { "seq<N>Gate", &Step::gate },
        { "seq<N>Probability", &Step::probability }, { "seq<N>Ratchet", &Step::ratchet }, { "seq<N>Mod", &Step::mod },
    });
}

// Takes the LFOs, envelopes, MSEGs and modulation routes. It does not set the attack, decay,
// sustain, release or velocity of envelopes[0], which come from takeSoundAndPerformancePointers.
void ParameterPointers::takeModulationPointers (const ParameterValueIndex& values)
{
    Taker t (values, missingIds);
    using L = LfoParameterPointers;
    using E = EnvelopeParameterPointers;
    using M = MsegParameterPointers;
    using R = ModRouteParameterPointers;

    // The older rate, the second rate and the switch between them are each stored as they are. No
    // choice is made here, because the switch can change after the pointers have been taken.
    t.members (lfos, 1, 1, 4, {
        { "lfo<N>Wave", &L::wave }, { "lfo<N>RateHz", &L::rateHz }, { "lfo<N>PhaseDegrees", &L::phaseDegrees },
        { "lfo<N>Retrigger", &L::retrigger }, { "lfo<N>Scope", &L::scope },
        { "lfo<N>WaveExtension", &L::waveExtension }, { "lfo<N>TransportRetrigger", &L::transportRetrigger },
        { "lfo<N>RateHz2", &L::rateHz2 }, { "lfo<N>UseRateHz2", &L::useRateHz2 }, { "lfo<N>TempoSync", &L::tempoSync },
        { "lfo<N>SyncDivision", &L::syncDivision }, { "lfo<N>Polarity", &L::polarity }, { "lfo<N>DelayMs", &L::delayMs },
        { "lfo<N>FadeInMs", &L::fadeInMs }, { "lfo<N>SlewMs", &L::slewMs },
    });

    // Envelope 1 is the amplitude envelope ("ampEnv"), whose basic times
    // came with the sound and performance pointers.
    t.members (envelopes, 1, 2, 4, {
        { "env<N>AttackMs", &E::attackMs }, { "env<N>DecayMs", &E::decayMs }, { "env<N>Sustain", &E::sustain },
        { "env<N>ReleaseMs", &E::releaseMs }, { "<Env>Velocity", &E::velocity },
    });
    // This range starts at 1, not 2, because these settings use one pattern for all four
    // envelopes. Starting at 2 would leave these fields of envelopes[0] unset.
    t.members (envelopes, 1, 1, 4, {
        { "<Env>HoldMs", &E::holdMs }, { "<Env>AttackCurve", &E::attackCurve }, { "<Env>DecayCurve", &E::decayCurve },
        { "<Env>ReleaseCurve", &E::releaseCurve }, { "<Env>Retrigger", &E::retrigger }, { "<Env>Loop", &E::loop },
    });
    // A single value outside any family, so it is taken directly with member 0 instead of through
    // a one-row table.
    modMidiCcNumber = t.take ("modMidiCcNumber");

    t.members (msegs, 1, 1, 2, {
        { "mseg<N>Mode", &M::mode }, { "mseg<N>RateMode", &M::rateMode }, { "mseg<N>DurationMs", &M::durationMs },
        { "mseg<N>SyncRate", &M::syncRate }, { "mseg<N>Retrigger", &M::retrigger }, { "mseg<N>Scope", &M::scope },
        { "mseg<N>EnvelopeMode", &M::envelopeMode }, { "mseg<N>TransportRetrigger", &M::transportRetrigger },
        { "mseg<N>Polarity", &M::polarity }, { "mseg<N>PointCount", &M::pointCount },
        { "mseg<N>UsePointTimes", &M::usePointTimes }, { "mseg<N>LoopStart", &M::loopStart },
        { "mseg<N>LoopEnd", &M::loopEnd }, { "mseg<N>SustainPoint", &M::sustainPoint },
        { "mseg<N>SyncExtension", &M::syncExtension }, { "mseg<N>DurationMs2", &M::durationMs2 },
        { "mseg<N>UseDurationMs2", &M::useDurationMs2 },
    });
    // Points and curves came in two blocks: 1-8 and 1-7 with the MSEGs, the rest later.
    for (int n = 1; n <= 2; ++n)
    {
        auto& m = msegs[(std::size_t) n - 1];
        // The same pattern occurs in two tables, so the table is named to say which row is meant.
        // Each call must stay within the range its own row covers.
        t.inner (m.points, { params::msegRows, "mseg<N>Point<K>" }, n, 1, 8);
        t.inner (m.points, { params::msegExtensionRows, "mseg<N>Point<K>" }, n, 9, 32);
        // Times are one row covering 1 to 32, so the ID alone is enough and a single call fills
        // the array.
        t.inner (m.times, "mseg<N>Time<K>", n, 1, 32);
        // Curves belong to the gaps between points, so there is one fewer: 8 points have 7 curves
        // and 32 points have 31. That is why this split falls at 7 and 8 where the points split at
        // 8 and 9.
        t.inner (m.curves, { params::msegRows, "mseg<N>Curve<K>" }, n, 1, 7);
        t.inner (m.curves, { params::msegExtensionRows, "mseg<N>Curve<K>" }, n, 8, 31);
        // One type per gap, hence 31 like the curves, but held in a single row.
        t.inner (m.segmentTypes, "mseg<N>SegmentType<K>", n, 1, 31);
    }

    // A route has several target fields side by side, and each is stored without deciding which
    // one applies. Route n goes to modRoutes[n - 1], so the array must hold at least 64.
    t.members (modRoutes, 1, 1, 64, {
        { "mod<N>Source", &R::source }, { "mod<N>Destination", &R::destination },
        { "mod<N>SynthTargetCode", &R::synthTargetCode }, { "mod<N>FxTarget", &R::fxTarget },
        { "mod<N>FxTargetCode", &R::fxTargetCode }, { "mod<N>FxTargetWide", &R::fxTargetWide },
        { "mod<N>Amount", &R::amount }, { "mod<N>Enabled", &R::enabled }, { "mod<N>Via", &R::via },
        { "mod<N>Polarity", &R::polarity }, { "mod<N>Curve", &R::curve }, { "mod<N>CurveMode", &R::curveMode },
        { "mod<N>SmoothingMs", &R::smoothingMs },
    });
}
} // namespace kvane

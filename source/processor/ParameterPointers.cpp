#include "processor/ParameterPointers.h"

#include "params/Descriptors.h"

#include <initializer_list>
#include <string_view>

namespace kvane
{
namespace
{
using PP = ParameterPointers;

// Whether a descriptor row has this ID or ID pattern. A pattern of the pointer
// tables whose members keep IDs of their own ("filter<N>Mode" for "filterMode",
// "filter2Mode") counts when member 2 has a row.
consteval bool isDescribed (std::string_view id)
{
    if (id.empty()) // a family taken for its member 1 only, by firstId
        return true;

    const auto numbered = id.find ("<N>");
    const auto prefix = id.substr (0, numbered);
    const auto suffix = numbered == std::string_view::npos ? std::string_view {} : id.substr (numbered + 3);

    for (const auto& family : params::allFamilies)
        for (const auto& row : family)
        {
            const std::string_view rowId (row.id);
            if (rowId == id)
                return true;
            if (numbered != std::string_view::npos && rowId.size() == prefix.size() + 1 + suffix.size()
                && rowId.substr (0, prefix.size()) == prefix && rowId[prefix.size()] == '2'
                && rowId.substr (prefix.size() + 1) == suffix)
                return true;

            // The envelope rows are patterns over "ampEnv", "env2" ..: "<Env>HoldMs".
            constexpr std::string_view envelope ("<Env>");
            if (rowId.starts_with (envelope))
                for (std::string_view stem : { "env<N>", "ampEnv", "env2", "env3", "env4" })
                    if (id.starts_with (stem) && id.substr (stem.size()) == rowId.substr (envelope.size()))
                        return true;
        }
    return false;
}

// An ID or ID pattern of the tables below, checked against the parameter
// descriptors while compiling: a parameter renamed in its family table fails the
// build here instead of leaving a pointer at the missing value.
struct DescribedId
{
    consteval DescribedId (const char* id) : text (id)
    {
        if (id != nullptr && ! isDescribed (id))
            throw "no parameter descriptor has this ID";
    }

    const char* text;
};

// One parameter of a family: its ID pattern ("<N>" is the member number) and
// where its pointer goes. firstId, when set, is the ID of member 1, for the
// families whose first member kept an older unnumbered ID ("pan", "osc2Pan").
template <class Group>
struct Row
{
    DescribedId pattern;
    ParameterValue Group::* member;
    DescribedId firstId = nullptr;
};

// A value that is never written: what a missing ID reads.
std::atomic<float> missingParameterValue { 0.0f };

class Taker
{
public:
    Taker (juce::AudioProcessorValueTreeState& t, juce::StringArray& missing) : tree (t), missingIds (missing) {}

    ParameterValue take (const juce::String& id)
    {
        if (auto* value = tree.getRawParameterValue (id))
            return value;
        missingIds.add (id);
        return &missingParameterValue;
    }

    template <class Group>
    void rows (Group& group, std::initializer_list<Row<Group>> table)
    {
        for (const auto& row : table)
            group.*row.member = take (row.pattern.text);
    }

    // Members from..to (numbered as in the IDs) of a family whose member n is
    // groups[n - firstNumber].
    template <class Group, std::size_t size>
    void members (std::array<Group, size>& groups, int firstNumber, int from, int to, std::initializer_list<Row<Group>> table)
    {
        for (int n = from; n <= to; ++n)
        {
            auto& group = groups[(std::size_t) (n - firstNumber)];
            for (const auto& row : table)
            {
                const juce::String id = (n == 1 && row.firstId.text != nullptr)
                                            ? juce::String (row.firstId.text)
                                            : juce::String (row.pattern.text).replace ("<N>", juce::String (n));
                group.*row.member = take (id);
            }
        }
    }

    template <std::size_t size>
    void numbered (std::array<ParameterValue, size>& values, const char* pattern, int firstNumber = 1)
    {
        for (std::size_t i = 0; i < size; ++i)
            values[i] = take (juce::String (pattern).replace ("<N>", juce::String ((int) i + firstNumber)));
    }

private:
    juce::AudioProcessorValueTreeState& tree;
    juce::StringArray& missingIds;
};

void takeSlot (Taker& t, FxSlotParameterPointers& slot, int n)
{
    using S = FxSlotParameterPointers;
    const auto prefix = "fxSlot" + juce::String (n);

    // The slot's own switches and levels, then the settings of the kinds 1-13,
    // by the name that follows "fxSlot<N>" in the ID.
    static constexpr std::pair<const char*, ParameterValue S::*> names[] {
        { "Type", &S::type }, { "TypeV2", &S::typeV2 }, { "TypeCode", &S::typeCode }, { "Enabled", &S::enabled },
        { "InputDb", &S::inputDb }, { "OutputDb", &S::outputDb }, { "Mix", &S::mix }, { "HoldCc", &S::holdCc },
        { "HoldLatch", &S::holdLatch }, { "Quality", &S::quality },
        { "DistMode", &S::distMode }, { "DistDriveDb", &S::distDriveDb }, { "DistOutputDb", &S::distOutputDb },
        { "ChorusRateHz", &S::chorusRateHz }, { "ChorusDepthMs", &S::chorusDepthMs },
        { "ChorusDelayMs", &S::chorusDelayMs }, { "ChorusFeedback", &S::chorusFeedback },
        { "PhaserRateHz", &S::phaserRateHz }, { "PhaserDepth", &S::phaserDepth }, { "PhaserFeedback", &S::phaserFeedback },
        { "DelayTimeLeftMs", &S::delayTimeLeftMs }, { "DelayTimeRightMs", &S::delayTimeRightMs },
        { "DelayFeedback", &S::delayFeedback }, { "DelayCrossFeedback", &S::delayCrossFeedback },
        { "DelayLowpassHz", &S::delayLowpassHz }, { "DelayRouting", &S::delayRouting },
        { "DelayTempoSync", &S::delayTempoSync }, { "DelaySyncLeftDivision", &S::delaySyncLeftDivision },
        { "DelaySyncRightDivision", &S::delaySyncRightDivision },
        { "ReverbSize", &S::reverbSize }, { "ReverbDamping", &S::reverbDamping }, { "ReverbWidth", &S::reverbWidth },
        { "ReverbPreDelayMs", &S::reverbPreDelayMs }, { "ReverbInputMode", &S::reverbInputMode },
        { "ReverbPreDelaySync", &S::reverbPreDelaySync }, { "ReverbPreDelayDivision", &S::reverbPreDelayDivision },
        { "DimensionRateHz", &S::dimensionRateHz }, { "DimensionDepthMs", &S::dimensionDepthMs },
        { "DimensionDelayMs", &S::dimensionDelayMs }, { "DimensionWidth", &S::dimensionWidth },
        { "FlangerRateHz", &S::flangerRateHz }, { "FlangerDepthMs", &S::flangerDepthMs },
        { "FlangerDelayMs", &S::flangerDelayMs }, { "FlangerFeedback", &S::flangerFeedback },
        { "FlangerStereoPhase", &S::flangerStereoPhase },
        { "EqLowFrequencyHz", &S::eqLowFrequencyHz }, { "EqLowGainDb", &S::eqLowGainDb },
        { "EqMidFrequencyHz", &S::eqMidFrequencyHz }, { "EqMidGainDb", &S::eqMidGainDb }, { "EqMidQ", &S::eqMidQ },
        { "EqHighFrequencyHz", &S::eqHighFrequencyHz }, { "EqHighGainDb", &S::eqHighGainDb },
        { "CompressorThresholdDb", &S::compressorThresholdDb }, { "CompressorRatio", &S::compressorRatio },
        { "CompressorAttackMs", &S::compressorAttackMs }, { "CompressorReleaseMs", &S::compressorReleaseMs },
        { "CompressorKneeDb", &S::compressorKneeDb }, { "CompressorMakeupDb", &S::compressorMakeupDb },
        { "LimiterThresholdDb", &S::limiterThresholdDb }, { "LimiterCeilingDb", &S::limiterCeilingDb },
        { "LimiterReleaseMs", &S::limiterReleaseMs }, { "LimiterKneeDb", &S::limiterKneeDb },
        { "ReactorTwist", &S::reactorTwist }, { "ReactorBodyHz", &S::reactorBodyHz }, { "ReactorBite", &S::reactorBite },
        { "ReactorCoupling", &S::reactorCoupling }, { "ReactorKeepLow", &S::reactorKeepLow },
        { "ReactorCharacter", &S::reactorCharacter }, { "ReactorQuality", &S::reactorQuality },
        { "FerrixMetal", &S::ferrixMetal }, { "FerrixToneHz", &S::ferrixToneHz }, { "FerrixAttack", &S::ferrixAttack },
        { "FerrixRaw", &S::ferrixRaw }, { "FerrixKeepLow", &S::ferrixKeepLow }, { "FerrixQuality", &S::ferrixQuality },
        { "ThermionHeat", &S::thermionHeat }, { "ThermionBody", &S::thermionBody },
        { "ThermionPressure", &S::thermionPressure }, { "ThermionToneHz", &S::thermionToneHz },
        { "ThermionKeepLow", &S::thermionKeepLow }, { "ThermionMode", &S::thermionMode },
    };
    for (const auto& [name, member] : names)
        slot.*member = t.take (prefix + name);

    // Extended kinds: Mode, P1 up to the kind's count, Sync and Division.
    for (int k = 0; k < numExtendedFxKinds; ++k)
    {
        const auto& descriptor = extendedFxDescriptors[(std::size_t) k];
        auto& kind = slot.extended[(std::size_t) k];
        const auto stem = prefix + descriptor.id;
        kind.mode = t.take (stem + "Mode");
        for (int p = 0; p < descriptor.parameterCount; ++p)
            kind.params[(std::size_t) p] = t.take (stem + "P" + juce::String (p + 1));
        kind.sync = t.take (stem + "Sync");
        kind.division = t.take (stem + "Division");
    }
}

void takeScenes (Taker& t, PP& p)
{
    static constexpr const char* letters[] { "A", "B", "C", "D" };
    for (int b = 0; b < 4; ++b)
    {
        auto& bank = p.sceneBanks[(std::size_t) b];
        const juce::String number (b);
        bank.layerDepth = t.take ("sceneLayerDepth" + number);
        bank.positionX = t.take ("scenePosition" + number + "X");
        bank.positionY = t.take ("scenePosition" + number + "Y");
        for (int a = 0; a < 4; ++a)
        {
            bank.anchorX[(std::size_t) a] = t.take ("sceneAnchor" + number + juce::String (a) + "X");
            bank.anchorY[(std::size_t) a] = t.take ("sceneAnchor" + number + juce::String (a) + "Y");
        }
    }

    for (int k = 1; k <= 8; ++k)
    {
        auto& lane = p.sceneCustom[(std::size_t) k - 1];
        const auto stem = "sceneCustom" + juce::String (k);
        lane.target = t.take (stem + "Target");
        lane.curve = t.take (stem + "Curve");
        for (int c = 0; c < 4; ++c)
            lane.points[(std::size_t) c] = t.take (stem + letters[c]);
    }

    for (int c = 0; c < 4; ++c)
    {
        auto& point = p.scenePoints[(std::size_t) c];
        for (int lane = 1; lane <= 4; ++lane)
        {
            point.tone[(std::size_t) lane - 1] = t.take (juce::String ("sceneTone") + letters[c] + juce::String (lane));
            point.fx[(std::size_t) lane - 1] = t.take (juce::String ("sceneFx") + letters[c] + juce::String (lane));
        }
    }
}
} // namespace

void ParameterPointers::takeSoundAndPerformancePointers (juce::AudioProcessorValueTreeState& tree)
{
    Taker t (tree, missingIds);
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
    t.members (envelopes, 1, 1, 1, {
        { "", &EnvelopeParameterPointers::attackMs, "attackMs" },
        { "", &EnvelopeParameterPointers::decayMs, "decayMs" },
        { "", &EnvelopeParameterPointers::sustain, "sustainPercent" },
        { "", &EnvelopeParameterPointers::releaseMs, "releaseMs" },
        { "", &EnvelopeParameterPointers::velocity, "velocityAmount" },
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
    for (int n = 1; n <= numFxSlots; ++n)
        takeSlot (t, fxSlots[(std::size_t) n - 1], n);

    // MIDI, macros, performance, arpeggiator, chord and sequencer.
    t.rows (*this, {
        { "pitchBendRange", &PP::pitchBendRange }, { "midiInputMode", &PP::midiInputMode },
        { "midiInputChannel", &PP::midiInputChannel }, { "mpeMemberChannels", &PP::mpeMemberChannels },
        { "mpeMemberBendRange", &PP::mpeMemberBendRange }, { "mpeMasterBendRange", &PP::mpeMasterBendRange },
    });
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
    t.members (seqSteps, 1, 1, 32, {
        { "seq<N>Pitch", &Step::pitch }, { "seq<N>Velocity", &Step::velocity }, { "seq<N>Gate", &Step::gate },
        { "seq<N>Probability", &Step::probability }, { "seq<N>Ratchet", &Step::ratchet }, { "seq<N>Mod", &Step::mod },
    });
}

void ParameterPointers::takeModulationPointers (juce::AudioProcessorValueTreeState& tree)
{
    Taker t (tree, missingIds);
    using L = LfoParameterPointers;
    using E = EnvelopeParameterPointers;
    using M = MsegParameterPointers;
    using R = ModRouteParameterPointers;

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
        { "env<N>ReleaseMs", &E::releaseMs }, { "env<N>Velocity", &E::velocity },
    });
    t.members (envelopes, 1, 1, 4, {
        { "env<N>HoldMs", &E::holdMs, "ampEnvHoldMs" },
        { "env<N>AttackCurve", &E::attackCurve, "ampEnvAttackCurve" },
        { "env<N>DecayCurve", &E::decayCurve, "ampEnvDecayCurve" },
        { "env<N>ReleaseCurve", &E::releaseCurve, "ampEnvReleaseCurve" },
        { "env<N>Retrigger", &E::retrigger, "ampEnvRetrigger" },
        { "env<N>Loop", &E::loop, "ampEnvLoop" },
    });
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
    for (int n = 1; n <= 2; ++n)
    {
        auto& m = msegs[(std::size_t) n - 1];
        const auto stem = "mseg" + juce::String (n);
        t.numbered (m.points, (stem + "Point<N>").toRawUTF8());
        t.numbered (m.times, (stem + "Time<N>").toRawUTF8());
        t.numbered (m.curves, (stem + "Curve<N>").toRawUTF8());
        t.numbered (m.segmentTypes, (stem + "SegmentType<N>").toRawUTF8());
    }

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

// The snapshot fill of the effects: the fixed (legacy) chain, the rack's
// global settings and the 16 slots with the settings of every kind.

#include "processor/EngineParametersFill.h"

#include "effects/FxKinds.h"
#include "params/Descriptors.h"
#include "processor/EngineParametersFillRows.h"

namespace kvane
{
using namespace fill;
using params::highestOf;
using params::maximumOf;
using params::minimumOf;
using PP = ParameterPointers;
using EP = EngineParameters;
using SP = FxSlotParameterPointers;

namespace
{
// These are the limits for values stored as a 0..1 fraction. The parameters behind them are
// percentages, so a mix of 35 is divided by 100 and kept as 0.35.
constexpr float unitLo = 0.0f, unitHi = 1.0f;

// Fills the fixed chain from its own global parameters. fillEffects runs it on each call, whether
// or not rack mode is on, so the record always holds current settings for both. Unlike the slots,
// each effect here has its own enable switch and its own mix.
void fillLegacyChain (EP& p, const PP& pp, double tempo) noexcept
{
    auto& dist = p.legacyDistortion;
    dist.enabled = isOn (pp.fxDistEnabled);
    // The upper limit is looked up in the parameter descriptors by ID, so the string has to match
    // the ID of the parameter being read.
    dist.mode = truncated (pp.fxDistMode, 0, highestOf ("fxDistMode"));
    apply<PP, FxDistortionSettings> (pp, dist, {
        { &PP::fxDistDriveDb, &FxDistortionSettings::driveDb },
        { &PP::fxDistMix, &FxDistortionSettings::mix, Op::divide, 100.0f, unitLo, unitHi },
        { &PP::fxDistOutputDb, &FxDistortionSettings::outputDb },
    });

    p.legacyChorus.enabled = isOn (pp.fxChorusEnabled);
    // Feedback keeps its sign and is limited more tightly than a plain percentage: -90 would give
    // -0.9 and is held at -0.8. The chorus slots use the same limits, so change both together.
    apply<PP, FxChorusSettings> (pp, p.legacyChorus, {
        { &PP::fxChorusRateHz, &FxChorusSettings::rateHz },
        { &PP::fxChorusDepthMs, &FxChorusSettings::depthMs },
        { &PP::fxChorusDelayMs, &FxChorusSettings::delayMs },
        { &PP::fxChorusFeedback, &FxChorusSettings::feedback, Op::divide, 100.0f, -0.8f, 0.8f },
        { &PP::fxChorusMix, &FxChorusSettings::mix, Op::divide, 100.0f, unitLo, unitHi },
    });

    p.legacyPhaser.enabled = isOn (pp.fxPhaserEnabled);
    apply<PP, FxPhaserSettings> (pp, p.legacyPhaser, {
        { &PP::fxPhaserRateHz, &FxPhaserSettings::rateHz },
        { &PP::fxPhaserDepth, &FxPhaserSettings::depth, Op::divide, 100.0f, unitLo, unitHi },
        { &PP::fxPhaserFeedback, &FxPhaserSettings::feedback, Op::divide, 100.0f, -0.9f, 0.9f },
        { &PP::fxPhaserMix, &FxPhaserSettings::mix, Op::divide, 100.0f, unitLo, unitHi },
    });

    p.legacyDelay.enabled = isOn (pp.fxDelayEnabled);
    // Both feedback rows take their upper limit from the parameter's descriptor, divided by 100
    // like the value itself. A changed parameter range therefore carries through without an edit
    // here.
    apply<PP, FxDelaySettings> (pp, p.legacyDelay, {
        { &PP::fxDelayTimeLeftMs, &FxDelaySettings::timeLeftMs },
        { &PP::fxDelayTimeRightMs, &FxDelaySettings::timeRightMs },
        { &PP::fxDelayFeedback, &FxDelaySettings::feedback, Op::divide, 100.0f, 0.0f, maximumOf ("fxDelayFeedback") / 100.0f },
        { &PP::fxDelayCrossFeedback, &FxDelaySettings::crossFeedback, Op::divide, 100.0f, 0.0f,
          maximumOf ("fxDelayCrossFeedback") / 100.0f },
        { &PP::fxDelayLowpassHz, &FxDelaySettings::lowpassHz },
        { &PP::fxDelayMix, &FxDelaySettings::mix, Op::divide, 100.0f, unitLo, unitHi },
    });
    // The tempo is passed on as the block delivered it, with no limit applied. For the fixed delay
    // and reverb this function writes only the tempo, not a sync switch or a length in beats.
    p.legacyDelay.tempoBpm = tempo;

    p.legacyReverb.enabled = isOn (pp.fxReverbEnabled);
    apply<PP, FxReverbSettings> (pp, p.legacyReverb, {
        { &PP::fxReverbSize, &FxReverbSettings::size, Op::divide, 100.0f, unitLo, unitHi },
        { &PP::fxReverbDamping, &FxReverbSettings::damping, Op::divide, 100.0f, unitLo, unitHi },
        { &PP::fxReverbWidth, &FxReverbSettings::width, Op::divide, 100.0f, unitLo, unitHi },
        { &PP::fxReverbPreDelayMs, &FxReverbSettings::preDelayMs },
        { &PP::fxReverbMix, &FxReverbSettings::mix, Op::divide, 100.0f, unitLo, unitHi },
    });
    p.legacyReverb.tempoBpm = tempo;
}

// The settings of the kinds 1-13. Each base-kind record is switched on with its
// own mix at 1: the slot's mix applies instead.
void fillClassicKinds (FxSlotSettings& slot, const SP& s, double tempo) noexcept
{
    // All kinds are filled on every pass, not just the one the slot currently plays. The record is
    // then complete whatever slot.kind says, and does not depend on which kind was selected
    // before. The slot's quality switch read here is the same one fillExtendedKinds hands to the
    // extended kinds.
    auto& dist = slot.distortion;
    dist.highQuality = isOn (s.quality);
    dist.enabled = true;
    // The <N> in the ID stands for the slot number, so a single descriptor lookup gives the limit
    // for all the slots.
    dist.mode = truncated (s.distMode, 0, highestOf ("fxSlot<N>DistMode"));
    dist.mix = 1.0f;
    apply<SP, FxDistortionSettings> (s, dist, { { &SP::distDriveDb, &FxDistortionSettings::driveDb },
                                              { &SP::distOutputDb, &FxDistortionSettings::outputDb } });

    slot.chorus.enabled = true;
    slot.chorus.mix = 1.0f;
    apply<SP, FxChorusSettings> (s, slot.chorus, {
        { &SP::chorusRateHz, &FxChorusSettings::rateHz },
        { &SP::chorusDepthMs, &FxChorusSettings::depthMs },
        { &SP::chorusDelayMs, &FxChorusSettings::delayMs },
        { &SP::chorusFeedback, &FxChorusSettings::feedback, Op::divide, 100.0f, -0.8f, 0.8f },
    });

    slot.phaser.enabled = true;
    slot.phaser.mix = 1.0f;
    apply<SP, FxPhaserSettings> (s, slot.phaser, {
        { &SP::phaserRateHz, &FxPhaserSettings::rateHz },
        { &SP::phaserDepth, &FxPhaserSettings::depth, Op::divide, 100.0f, unitLo, unitHi },
        { &SP::phaserFeedback, &FxPhaserSettings::feedback, Op::divide, 100.0f, -0.9f, 0.9f },
    });

    slot.dimension.enabled = true;
    slot.dimension.mix = 1.0f;
    apply<SP, FxDimensionSettings> (s, slot.dimension, {
        { &SP::dimensionRateHz, &FxDimensionSettings::rateHz },
        { &SP::dimensionDepthMs, &FxDimensionSettings::depthMs },
        { &SP::dimensionDelayMs, &FxDimensionSettings::delayMs },
        { &SP::dimensionWidth, &FxDimensionSettings::width, Op::divide, 100.0f, unitLo, unitHi },
    });

    slot.flanger.enabled = true;
    slot.flanger.mix = 1.0f;
    // Stereo phase is a parameter in degrees where 180 is the full value, hence the different
    // divisor: 90 degrees becomes 0.5. Feedback may go up to 0.95 either way, further than the
    // chorus or phaser rows allow.
    apply<SP, FxFlangerSettings> (s, slot.flanger, {
        { &SP::flangerRateHz, &FxFlangerSettings::rateHz },
        { &SP::flangerDepthMs, &FxFlangerSettings::depthMs },
        { &SP::flangerDelayMs, &FxFlangerSettings::delayMs },
        { &SP::flangerFeedback, &FxFlangerSettings::feedback, Op::divide, 100.0f, -0.95f, 0.95f },
        { &SP::flangerStereoPhase, &FxFlangerSettings::stereoPhase, Op::divide, 180.0f, unitLo, unitHi },
    });

    // The equalizer, compressor and limiter have no mix of their own to set to 1. Their values are
    // handed over in the parameters' units (Hz, dB, ms, ratio), with no scaling or limit in the
    // rows.
    slot.eq.enabled = true;
    apply<SP, FxThreeBandEqSettings> (s, slot.eq, {
        { &SP::eqLowFrequencyHz, &FxThreeBandEqSettings::lowFrequencyHz }, { &SP::eqLowGainDb, &FxThreeBandEqSettings::lowGainDb },
        { &SP::eqMidFrequencyHz, &FxThreeBandEqSettings::midFrequencyHz }, { &SP::eqMidGainDb, &FxThreeBandEqSettings::midGainDb },
        { &SP::eqMidQ, &FxThreeBandEqSettings::midQ }, { &SP::eqHighFrequencyHz, &FxThreeBandEqSettings::highFrequencyHz },
        { &SP::eqHighGainDb, &FxThreeBandEqSettings::highGainDb },
    });

    slot.compressor.enabled = true;
    apply<SP, FxCompressorSettings> (s, slot.compressor, {
        { &SP::compressorThresholdDb, &FxCompressorSettings::thresholdDb },
        { &SP::compressorRatio, &FxCompressorSettings::ratio },
        { &SP::compressorAttackMs, &FxCompressorSettings::attackMs },
        { &SP::compressorReleaseMs, &FxCompressorSettings::releaseMs },
        { &SP::compressorKneeDb, &FxCompressorSettings::kneeDb },
        { &SP::compressorMakeupDb, &FxCompressorSettings::makeupDb },
    });

    slot.limiter.enabled = true;
    apply<SP, FxLimiterSettings> (s, slot.limiter, {
        { &SP::limiterThresholdDb, &FxLimiterSettings::thresholdDb },
        { &SP::limiterCeilingDb, &FxLimiterSettings::ceilingDb },
        { &SP::limiterReleaseMs, &FxLimiterSettings::releaseMs },
        { &SP::limiterKneeDb, &FxLimiterSettings::kneeDb },
    });

    auto& delay = slot.delay;
    delay.enabled = true;
    delay.mix = 1.0f;
    apply<SP, FxDelaySettings> (s, delay, {
        { &SP::delayTimeLeftMs, &FxDelaySettings::timeLeftMs },
        { &SP::delayTimeRightMs, &FxDelaySettings::timeRightMs },
        { &SP::delayFeedback, &FxDelaySettings::feedback, Op::divide, 100.0f, 0.0f,
          maximumOf ("fxSlot<N>DelayFeedback") / 100.0f },
        { &SP::delayCrossFeedback, &FxDelaySettings::crossFeedback, Op::divide, 100.0f, 0.0f,
          maximumOf ("fxSlot<N>DelayCrossFeedback") / 100.0f },
        { &SP::delayLowpassHz, &FxDelaySettings::lowpassHz },
    });
    // The beat lengths are written even while sync is off, next to the millisecond times filled
    // above. The record thus carries both forms, and the flag tells which one is meant.
    delay.tempoSync = isOn (s.delayTempoSync);
    delay.syncLeftBeats = syncDivisionBeats (truncated (s.delaySyncLeftDivision));
    delay.syncRightBeats = syncDivisionBeats (truncated (s.delaySyncRightDivision));
    delay.tempoBpm = tempo;
    delay.routing = truncated (s.delayRouting, 0, highestOf ("fxSlot<N>DelayRouting"));

    auto& reverb = slot.reverb;
    reverb.enabled = true;
    reverb.mix = 1.0f;
    apply<SP, FxReverbSettings> (s, reverb, {
        { &SP::reverbSize, &FxReverbSettings::size, Op::divide, 100.0f, unitLo, unitHi },
        { &SP::reverbDamping, &FxReverbSettings::damping, Op::divide, 100.0f, unitLo, unitHi },
        { &SP::reverbWidth, &FxReverbSettings::width, Op::divide, 100.0f, unitLo, unitHi },
        { &SP::reverbPreDelayMs, &FxReverbSettings::preDelayMs },
    });
    reverb.preDelaySync = isOn (s.reverbPreDelaySync);
    // Pre-delay divisions have their own conversion, separate from syncDivisionBeats used for the
    // delay. The same division index need not mean the same length in the two, so the calls are
    // not interchangeable.
    reverb.preDelayBeats = preDelayDivisionBeats (truncated (s.reverbPreDelayDivision));
    reverb.tempoBpm = tempo;
    reverb.inputMode = truncated (s.reverbInputMode, 0, highestOf ("fxSlot<N>ReverbInputMode"));

    auto& reactor = slot.phaseReactor;
    reactor.enabled = true;
    // These percentages are scaled but have no limits in their rows, so 50 becomes 0.5 and the
    // parameter's own range is what bounds the result. Body is a frequency and passes through
    // undivided.
    apply<SP, FxPhaseReactorSettings> (s, reactor, {
        { &SP::reactorTwist, &FxPhaseReactorSettings::twist, Op::divide, 100.0f },
        { &SP::reactorBodyHz, &FxPhaseReactorSettings::bodyHz },
        { &SP::reactorBite, &FxPhaseReactorSettings::bite, Op::divide, 100.0f },
        { &SP::reactorCoupling, &FxPhaseReactorSettings::coupling, Op::divide, 100.0f },
    });
    reactor.keepLow = isOn (s.reactorKeepLow);
    reactor.character = truncated (s.reactorCharacter);
    reactor.quality = isOn (s.reactorQuality);

    // The Ferrix and Thermion records get neither an enable flag nor a mix here; the slot's own
    // enabled and mix cover them.
    apply<SP, FxFerrixSettings> (s, slot.ferrix, {
        { &SP::ferrixMetal, &FxFerrixSettings::metal, Op::divide, 100.0f },
        { &SP::ferrixToneHz, &FxFerrixSettings::toneHz },
        { &SP::ferrixAttack, &FxFerrixSettings::attack, Op::divide, 100.0f },
        { &SP::ferrixRaw, &FxFerrixSettings::raw, Op::divide, 100.0f },
    });
    apply<SP, FxFerrixSettings> (s, slot.ferrix, { { &SP::ferrixKeepLow, &FxFerrixSettings::keepLow },
                                                 { &SP::ferrixQuality, &FxFerrixSettings::quality } });

    apply<SP, FxThermionSettings> (s, slot.thermion, {
        { &SP::thermionHeat, &FxThermionSettings::heat, Op::divide, 100.0f },
        { &SP::thermionBody, &FxThermionSettings::body, Op::divide, 100.0f },
        { &SP::thermionPressure, &FxThermionSettings::pressure, Op::divide, 100.0f },
        { &SP::thermionToneHz, &FxThermionSettings::toneHz },
    });
    apply<SP, FxThermionSettings> (s, slot.thermion, { { &SP::thermionKeepLow, &FxThermionSettings::keepLow },
                                                     { &SP::thermionMode, &FxThermionSettings::mode } });
}

// Copies the settings of all the extended kinds, in step with extendedFxDescriptors: entry k of
// the pointers, the descriptors and the record must describe the same kind.
void fillExtendedKinds (FxSlotSettings& slot, const SP& s, double tempo) noexcept
{
    // There is one quality switch per slot, so it is read once and copied into each extended kind.
    const bool highQuality = isOn (s.quality);
    for (int k = 0; k < numExtendedFxKinds; ++k)
    {
        const auto& from = s.extended[(std::size_t) k];
        auto& to = slot.extended[(std::size_t) k];
        to.mode = truncated (from.mode);
        // Only as many values as the kind's descriptor declares are copied, in the parameters' own
        // units. Entries past parameterCount are left as they were. One of these values may be
        // overwritten afterwards by the hold toggle in fillEffectsSlot.
        for (int i = 0; i < extendedFxDescriptors[(std::size_t) k].parameterCount; ++i)
            to.params[(std::size_t) i] = plain (from.params[(std::size_t) i]);
        to.sync = isOn (from.sync);
        to.division = truncated (from.division);
        to.tempoBpm = tempo;
        to.highQuality = highQuality;
    }
}

void fillSlot (FxSlotSettings& slot, const SP& s, double tempo) noexcept
{
    // Three type parameters together decide the kind, and resolveFxSlotKind settles which one
    // counts. The result is stored first because fillEffectsSlot later compares it with the kind
    // packed into the hold toggle.
    slot.kind = static_cast<std::int32_t> (resolveFxSlotKind (plain (s.typeCode), plain (s.typeV2), plain (s.type)));
    slot.enabled = isOn (s.enabled);
    slot.inputDb = std::clamp (plain (s.inputDb), minimumOf ("fxSlot<N>InputDb"), maximumOf ("fxSlot<N>InputDb"));
    slot.outputDb = std::clamp (plain (s.outputDb), minimumOf ("fxSlot<N>OutputDb"), maximumOf ("fxSlot<N>OutputDb"));
    // The division comes before the limit, so the limits are in fractions: 100 gives 1.0, and
    // anything above stays at 1.0. This is the mix that stands in for the per-kind mixes fixed at
    // 1.
    slot.mix = std::clamp (plain (s.mix) / 100.0f, unitLo, unitHi);
    fillClassicKinds (slot, s, tempo);
    fillExtendedKinds (slot, s, tempo);
}
} // namespace

void fillEffects (EP& p, const EngineParametersSources& sources) noexcept
{
    const auto& pp = sources.pointers;
    const double tempo = sources.tempoBpm;

    fillLegacyChain (p, pp, tempo);

    p.fxRackMode = isOn (pp.fxRackMode);
    // Topology, branches and order arrive as plain integers in the sources rather than as
    // parameters, so their range is enforced here: a topology of 5 becomes 2 and -1 becomes 0.
    p.fxRoutingMode = std::clamp (sources.routingTopology, 0, 2);
    p.fxRackParallelMix = std::clamp (plain (pp.fxRackParallelMix) / 100.0f, unitLo, unitHi);
    p.fxSendDb = plain (pp.fxSendDb);
    p.fxReturnDb = plain (pp.fxReturnDb);
    p.fxDryDb = plain (pp.fxDryDb);
    p.fxLevelMatch = isOn (pp.fxLevelMatch);

    for (std::size_t s = 0; s < (std::size_t) numFxSlots; ++s)
    {
        // Branch and order are written in this loop and not in fillEffectsSlot, so refilling one
        // slot alone leaves them untouched. A change to either needs the whole effects part.
        fillEffectsSlot (p, sources, (int) s);
        p.fxSlotBranches[s] = std::clamp (sources.slotBranches[s], 0, 2);
        // Each entry is limited on its own to a valid slot index, so 20 becomes 15. Repeated
        // entries are not resolved here.
        p.fxSlotOrder[s] = std::clamp (sources.slotOrder[s], 0, numFxSlots - 1);
    }
}

// Expects an index from 0 to 15, which is used directly on the pointers, the record and the hold
// toggles. The slot must be filled before the toggle is looked at, because the toggle is checked
// against the new kind and would otherwise be overwritten by the parameter.
void fillEffectsSlot (EP& p, const EngineParametersSources& sources, int index) noexcept
{
    const auto s = (std::size_t) index;
    auto& slot = p.fxSlots[s];
    fillSlot (slot, sources.pointers.fxSlots[s], sources.tempoBpm);

    // A hold pedal moved this block wins over the hold parameter until the
    // message thread has written the parameter.
    if (sources.holdToggles != nullptr)
    {
        // Kind and state share one word, so a single relaxed load always yields a matching pair.
        // For kind 20 held on, the word is 20 x 2 + 1 = 41; 41 / 2 gives back 20 and 41 % 2 gives
        // 1.
        const int word = (*sources.holdToggles)[s].load (std::memory_order_relaxed);
        const int holdIndex = holdParameterIndexOf (slot.kind);
        // The toggle counts only if one is set, if it was made for the kind now in the slot, and
        // if that kind has a hold parameter. A toggle left from an earlier kind is therefore
        // ignored rather than written into an unrelated setting.
        if (word > 0 && word / 2 == slot.kind && holdIndex >= 0)
            slot.extendedFor (slot.kind).params[(std::size_t) holdIndex] = static_cast<float> (word % 2);
    }
}
} // namespace kvane

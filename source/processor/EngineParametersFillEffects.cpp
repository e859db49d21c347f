// The snapshot fill of the effects: the fixed (legacy) chain, the rack's
// global settings and the 16 slots with the settings of every kind.

#include "processor/EngineParametersFill.h"

#include "effects/FxKinds.h"
#include "processor/EngineParametersFillRows.h"

namespace kvane
{
using namespace fill;
using PP = ParameterPointers;
using EP = EngineParameters;
using SP = FxSlotParameterPointers;

namespace
{
constexpr float unitLo = 0.0f, unitHi = 1.0f;

void fillLegacyChain (EP& p, const PP& pp, double tempo) noexcept
{
    auto& dist = p.legacyDistortion;
    dist.enabled = isOn (pp.fxDistEnabled);
    dist.mode = truncated (pp.fxDistMode, 0, 3);
    apply<PP, DistortionSettings> (pp, dist, {
        { &PP::fxDistDriveDb, &DistortionSettings::driveDb },
        { &PP::fxDistMix, &DistortionSettings::mix, Op::divide, 100.0f, unitLo, unitHi },
        { &PP::fxDistOutputDb, &DistortionSettings::outputDb },
    });

    p.legacyChorus.enabled = isOn (pp.fxChorusEnabled);
    apply<PP, ChorusSettings> (pp, p.legacyChorus, {
        { &PP::fxChorusRateHz, &ChorusSettings::rateHz },
        { &PP::fxChorusDepthMs, &ChorusSettings::depthMs },
        { &PP::fxChorusDelayMs, &ChorusSettings::delayMs },
        { &PP::fxChorusFeedback, &ChorusSettings::feedback, Op::divide, 100.0f, -0.8f, 0.8f },
        { &PP::fxChorusMix, &ChorusSettings::mix, Op::divide, 100.0f, unitLo, unitHi },
    });

    p.legacyPhaser.enabled = isOn (pp.fxPhaserEnabled);
    apply<PP, PhaserSettings> (pp, p.legacyPhaser, {
        { &PP::fxPhaserRateHz, &PhaserSettings::rateHz },
        { &PP::fxPhaserDepth, &PhaserSettings::depth, Op::divide, 100.0f, unitLo, unitHi },
        { &PP::fxPhaserFeedback, &PhaserSettings::feedback, Op::divide, 100.0f, -0.9f, 0.9f },
        { &PP::fxPhaserMix, &PhaserSettings::mix, Op::divide, 100.0f, unitLo, unitHi },
    });

    p.legacyDelay.enabled = isOn (pp.fxDelayEnabled);
    apply<PP, DelaySettings> (pp, p.legacyDelay, {
        { &PP::fxDelayTimeLeftMs, &DelaySettings::timeLeftMs },
        { &PP::fxDelayTimeRightMs, &DelaySettings::timeRightMs },
        { &PP::fxDelayFeedback, &DelaySettings::feedback, Op::divide, 100.0f, 0.0f, 0.94f },
        { &PP::fxDelayCrossFeedback, &DelaySettings::crossFeedback, Op::divide, 100.0f, 0.0f, 0.9f },
        { &PP::fxDelayLowpassHz, &DelaySettings::lowpassHz },
        { &PP::fxDelayMix, &DelaySettings::mix, Op::divide, 100.0f, unitLo, unitHi },
    });
    p.legacyDelay.tempoBpm = tempo;

    p.legacyReverb.enabled = isOn (pp.fxReverbEnabled);
    apply<PP, ReverbSettings> (pp, p.legacyReverb, {
        { &PP::fxReverbSize, &ReverbSettings::size, Op::divide, 100.0f, unitLo, unitHi },
        { &PP::fxReverbDamping, &ReverbSettings::damping, Op::divide, 100.0f, unitLo, unitHi },
        { &PP::fxReverbWidth, &ReverbSettings::width, Op::divide, 100.0f, unitLo, unitHi },
        { &PP::fxReverbPreDelayMs, &ReverbSettings::preDelayMs },
        { &PP::fxReverbMix, &ReverbSettings::mix, Op::divide, 100.0f, unitLo, unitHi },
    });
    p.legacyReverb.tempoBpm = tempo;
}

// The settings of the kinds 1-13. Each base-kind record is switched on with its
// own mix at 1: the slot's mix applies instead.
void fillClassicKinds (FxSlotSettings& slot, const SP& s, double tempo) noexcept
{
    auto& dist = slot.distortion;
    dist.highQuality = isOn (s.quality);
    dist.enabled = true;
    dist.mode = truncated (s.distMode, 0, 3);
    dist.mix = 1.0f;
    apply<SP, DistortionSettings> (s, dist, { { &SP::distDriveDb, &DistortionSettings::driveDb },
                                              { &SP::distOutputDb, &DistortionSettings::outputDb } });

    slot.chorus.enabled = true;
    slot.chorus.mix = 1.0f;
    apply<SP, ChorusSettings> (s, slot.chorus, {
        { &SP::chorusRateHz, &ChorusSettings::rateHz },
        { &SP::chorusDepthMs, &ChorusSettings::depthMs },
        { &SP::chorusDelayMs, &ChorusSettings::delayMs },
        { &SP::chorusFeedback, &ChorusSettings::feedback, Op::divide, 100.0f, -0.8f, 0.8f },
    });

    slot.phaser.enabled = true;
    slot.phaser.mix = 1.0f;
    apply<SP, PhaserSettings> (s, slot.phaser, {
        { &SP::phaserRateHz, &PhaserSettings::rateHz },
        { &SP::phaserDepth, &PhaserSettings::depth, Op::divide, 100.0f, unitLo, unitHi },
        { &SP::phaserFeedback, &PhaserSettings::feedback, Op::divide, 100.0f, -0.9f, 0.9f },
    });

    slot.dimension.enabled = true;
    slot.dimension.mix = 1.0f;
    apply<SP, DimensionSettings> (s, slot.dimension, {
        { &SP::dimensionRateHz, &DimensionSettings::rateHz },
        { &SP::dimensionDepthMs, &DimensionSettings::depthMs },
        { &SP::dimensionDelayMs, &DimensionSettings::delayMs },
        { &SP::dimensionWidth, &DimensionSettings::width, Op::divide, 100.0f, unitLo, unitHi },
    });

    slot.flanger.enabled = true;
    slot.flanger.mix = 1.0f;
    apply<SP, FlangerSettings> (s, slot.flanger, {
        { &SP::flangerRateHz, &FlangerSettings::rateHz },
        { &SP::flangerDepthMs, &FlangerSettings::depthMs },
        { &SP::flangerDelayMs, &FlangerSettings::delayMs },
        { &SP::flangerFeedback, &FlangerSettings::feedback, Op::divide, 100.0f, -0.95f, 0.95f },
        { &SP::flangerStereoPhase, &FlangerSettings::stereoPhase, Op::divide, 180.0f, unitLo, unitHi },
    });

    slot.eq.enabled = true;
    apply<SP, EqSettings> (s, slot.eq, {
        { &SP::eqLowFrequencyHz, &EqSettings::lowFrequencyHz }, { &SP::eqLowGainDb, &EqSettings::lowGainDb },
        { &SP::eqMidFrequencyHz, &EqSettings::midFrequencyHz }, { &SP::eqMidGainDb, &EqSettings::midGainDb },
        { &SP::eqMidQ, &EqSettings::midQ }, { &SP::eqHighFrequencyHz, &EqSettings::highFrequencyHz },
        { &SP::eqHighGainDb, &EqSettings::highGainDb },
    });

    slot.compressor.enabled = true;
    apply<SP, CompressorSettings> (s, slot.compressor, {
        { &SP::compressorThresholdDb, &CompressorSettings::thresholdDb },
        { &SP::compressorRatio, &CompressorSettings::ratio },
        { &SP::compressorAttackMs, &CompressorSettings::attackMs },
        { &SP::compressorReleaseMs, &CompressorSettings::releaseMs },
        { &SP::compressorKneeDb, &CompressorSettings::kneeDb },
        { &SP::compressorMakeupDb, &CompressorSettings::makeupDb },
    });

    slot.limiter.enabled = true;
    apply<SP, LimiterSettings> (s, slot.limiter, {
        { &SP::limiterThresholdDb, &LimiterSettings::thresholdDb },
        { &SP::limiterCeilingDb, &LimiterSettings::ceilingDb },
        { &SP::limiterReleaseMs, &LimiterSettings::releaseMs },
        { &SP::limiterKneeDb, &LimiterSettings::kneeDb },
    });

    auto& delay = slot.delay;
    delay.enabled = true;
    delay.mix = 1.0f;
    apply<SP, DelaySettings> (s, delay, {
        { &SP::delayTimeLeftMs, &DelaySettings::timeLeftMs },
        { &SP::delayTimeRightMs, &DelaySettings::timeRightMs },
        { &SP::delayFeedback, &DelaySettings::feedback, Op::divide, 100.0f, 0.0f, 0.94f },
        { &SP::delayCrossFeedback, &DelaySettings::crossFeedback, Op::divide, 100.0f, 0.0f, 0.9f },
        { &SP::delayLowpassHz, &DelaySettings::lowpassHz },
    });
    delay.tempoSync = isOn (s.delayTempoSync);
    delay.syncLeftBeats = syncDivisionBeats (truncated (s.delaySyncLeftDivision));
    delay.syncRightBeats = syncDivisionBeats (truncated (s.delaySyncRightDivision));
    delay.tempoBpm = tempo;
    delay.routing = truncated (s.delayRouting, 0, 1);

    auto& reverb = slot.reverb;
    reverb.enabled = true;
    reverb.mix = 1.0f;
    apply<SP, ReverbSettings> (s, reverb, {
        { &SP::reverbSize, &ReverbSettings::size, Op::divide, 100.0f, unitLo, unitHi },
        { &SP::reverbDamping, &ReverbSettings::damping, Op::divide, 100.0f, unitLo, unitHi },
        { &SP::reverbWidth, &ReverbSettings::width, Op::divide, 100.0f, unitLo, unitHi },
        { &SP::reverbPreDelayMs, &ReverbSettings::preDelayMs },
    });
    reverb.preDelaySync = isOn (s.reverbPreDelaySync);
    reverb.preDelayBeats = preDelayDivisionBeats (truncated (s.reverbPreDelayDivision));
    reverb.tempoBpm = tempo;
    reverb.inputMode = truncated (s.reverbInputMode, 0, 1);

    auto& reactor = slot.reactor;
    reactor.enabled = true;
    apply<SP, ReactorSettings> (s, reactor, {
        { &SP::reactorTwist, &ReactorSettings::twist, Op::divide, 100.0f },
        { &SP::reactorBodyHz, &ReactorSettings::bodyHz },
        { &SP::reactorBite, &ReactorSettings::bite, Op::divide, 100.0f },
        { &SP::reactorCoupling, &ReactorSettings::coupling, Op::divide, 100.0f },
    });
    reactor.keepLow = isOn (s.reactorKeepLow);
    reactor.character = truncated (s.reactorCharacter);
    reactor.quality = isOn (s.reactorQuality);

    apply<SP, FerrixSettings> (s, slot.ferrix, {
        { &SP::ferrixMetal, &FerrixSettings::metal, Op::divide, 100.0f },
        { &SP::ferrixToneHz, &FerrixSettings::toneHz },
        { &SP::ferrixAttack, &FerrixSettings::attack, Op::divide, 100.0f },
        { &SP::ferrixRaw, &FerrixSettings::raw, Op::divide, 100.0f },
    });
    apply<SP, FerrixSettings> (s, slot.ferrix, { { &SP::ferrixKeepLow, &FerrixSettings::keepLow },
                                                 { &SP::ferrixQuality, &FerrixSettings::quality } });

    apply<SP, ThermionSettings> (s, slot.thermion, {
        { &SP::thermionHeat, &ThermionSettings::heat, Op::divide, 100.0f },
        { &SP::thermionBody, &ThermionSettings::body, Op::divide, 100.0f },
        { &SP::thermionPressure, &ThermionSettings::pressure, Op::divide, 100.0f },
        { &SP::thermionToneHz, &ThermionSettings::toneHz },
    });
    apply<SP, ThermionSettings> (s, slot.thermion, { { &SP::thermionKeepLow, &ThermionSettings::keepLow },
                                                     { &SP::thermionMode, &ThermionSettings::modeFlag } });
}

void fillExtendedKinds (FxSlotSettings& slot, const SP& s, double tempo) noexcept
{
    const bool highQuality = isOn (s.quality);
    for (int k = 0; k < numExtendedFxKinds; ++k)
    {
        const auto& from = s.extended[(std::size_t) k];
        auto& to = slot.extended[(std::size_t) k];
        to.mode = truncated (from.mode);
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
    slot.kind = static_cast<std::int32_t> (resolveFxSlotKind (plain (s.typeCode), plain (s.typeV2), plain (s.type)));
    slot.enabled = isOn (s.enabled);
    slot.inputDb = std::clamp (plain (s.inputDb), -24.0f, 24.0f);
    slot.outputDb = std::clamp (plain (s.outputDb), -24.0f, 12.0f);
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
    p.fxRoutingMode = std::clamp (sources.routingTopology, 0, 2);
    p.fxRackParallelMix = std::clamp (plain (pp.fxRackParallelMix) / 100.0f, unitLo, unitHi);
    p.fxSendDb = plain (pp.fxSendDb);
    p.fxReturnDb = plain (pp.fxReturnDb);
    p.fxDryDb = plain (pp.fxDryDb);
    p.fxLevelMatch = isOn (pp.fxLevelMatch);

    for (std::size_t s = 0; s < (std::size_t) numFxSlots; ++s)
    {
        auto& slot = p.fxSlots[s];
        fillSlot (slot, pp.fxSlots[s], tempo);

        // A hold pedal moved this block wins over the hold parameter until the
        // message thread has written the parameter.
        if (sources.holdToggles != nullptr)
        {
            const int word = (*sources.holdToggles)[s].load (std::memory_order_relaxed);
            const int holdIndex = holdParameterIndexOf (slot.kind);
            if (word > 0 && word / 2 == slot.kind && holdIndex >= 0)
                slot.extendedFor (slot.kind).params[(std::size_t) holdIndex] = static_cast<float> (word % 2);
        }

        p.fxSlotBranches[s] = std::clamp (sources.slotBranches[s], 0, 2);
        p.fxSlotOrder[s] = std::clamp (sources.slotOrder[s], 0, numFxSlots - 1);
    }
}
} // namespace kvane

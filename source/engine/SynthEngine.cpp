#include "engine/SynthEngine.h"

#include "params/Descriptors.h"

#include "effects/FxKinds.h"
#include "engine/modulation/ModulatorSettings.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/scene/SceneModel.h"
#include "engine/sources/WavetableBank.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace kvane
{
namespace section = recordsection;

namespace
{
constexpr std::align_val_t voiceAlignment { 32 };

// What the voices are handed at a block start besides the settings reads
// these of the record alone (compared to the bit).
struct VoiceExpressionInputs
{
    std::array<float, 8> macros;
    float bendRange, memberBendRange, masterBendRange;
    std::int32_t mpe, controller;
};
static_assert (sizeof (VoiceExpressionInputs) == 13 * 4, "compared as plain bytes");

VoiceExpressionInputs voiceExpressionOf (const EngineParameters& p) noexcept
{
    return { p.macroValues, p.pitchBendRange, p.mpeMemberBendRange, p.mpeMasterBendRange, p.mpeEnabled ? 1 : 0,
             p.modMidiCcNumber };
}

// A voice as the constructor leaves it: zero-filled, then constructed.
void buildVoice (SynthVoice* at) noexcept
{
    std::memset (static_cast<void*> (at), 0, sizeof (SynthVoice));
    new (at) SynthVoice();
}

// One allocation for all voices, each built in place.
SynthVoice* allocateVoices (int count)
{
    const auto bytes = sizeof (SynthVoice) * (std::size_t) count;
    auto* block = static_cast<SynthVoice*> (::operator new (bytes, voiceAlignment));
    for (int i = 0; i < count; ++i)
        buildVoice (block + i);
    return block;
}
} // namespace

void SynthEngine::VoiceStorageDeleter::operator() (SynthVoice* block) const noexcept
{
    for (int i = 0; i < numVoices; ++i)
        block[i].~SynthVoice();
    ::operator delete (static_cast<void*> (block), voiceAlignment);
}

SynthEngine::SynthEngine()
    : voiceStorage (allocateVoices (numVoices))
{
    voices = voiceStorage.get();
    racks[0] = std::make_unique<FxRack>();
    racks[1] = std::make_unique<FxRack>();
    fxRack.store (racks[0].get());
    tailFxRack = racks[1].get();
    voiceSettings.takeFrom (parameters);
}

SynthEngine::~SynthEngine() = default;

//==============================================================================
void SynthEngine::prepare (double newSampleRate, int) noexcept
{
    sampleRate = newSampleRate >= 1.0 ? newSampleRate : 1.0; // NaN -> 1
    outputStage.setSampleRate (sampleRate);
    voiceSumDeclick.setSampleRate (sampleRate);

    const auto* factory = &WavetableBank::getFactoryBank();
    oscillatorBanks = { factory, factory, factory, factory };

    // Everything below is prepared from the record's starting values, not
    // from the last one applied: what the voices, modulators and racks take
    // here is kept (a filter's first response is taken without a fade, a
    // rack's gains jump to their first settings), and the first block's
    // record then moves them as it moves those of a new engine.
    parameters = EngineParameters {};
    voiceSettings.takeFrom (parameters);

    // Every voice starts over as built: a voice keeps much between notes
    // (its random generator, drift, modulator phases, oscillator and render
    // state), and a prepared instance must sound exactly as a new one.
    // SynthVoice is plain memory (voices are swapped as bytes), so this
    // allocates nothing.
    voiceTempo = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < numVoices; ++i)
    {
        voices[i].~SynthVoice();
        buildVoice (voices + i);
        voices[i].prepare (sampleRate, oscillatorBanks);
        voices[i].applySettings (parameters, voiceSettings);
    }

    arpeggiator.prepare (sampleRate);
    arpeggiator.setSettings (parameters);
    noteGate.prepare (sampleRate);
    vectorMotion.prepare (sampleRate);
    vectorMotion.setSettings (parameters);

    for (auto& lfo : globalLfos)
        lfo.prepare (sampleRate);
    for (auto& mseg : globalMsegs)
        mseg.prepare (sampleRate);
    modMatrix.prepare (sampleRate);

    applyModulatorSettings();
    applyGlobalModRoutes();

    // Both racks take the starting record before they prepare, so each
    // effect is prepared and cleared at its starting settings rather than
    // gliding away from the last ones it played.
    auto& current = *fxRack.load();
    current.applySettings (parameters.effects());
    tailFxRack->applySettings (parameters.effects());
    current.prepare (sampleRate);
    finishStage.prepare (sampleRate);
    finishStage.setSettings (parameters);
    tailFxRack->prepare (sampleRate);
    current.applySettings (parameters.effects());

    prepareDecimation();
    prepared = true;
    reset();
}

void SynthEngine::prepareFxSlotKinds (const std::array<int, 16>& kinds)
{
    for (auto& rack : racks)
        rack->prepareSlotKinds (kinds);
}

void SynthEngine::updateFxSlotBuffers (const std::array<int, 16>& kinds)
{
    // Should the audio thread swap the racks meanwhile, the worst outcome is a
    // kind made one poll later (its slot passes dry until then).
    const auto* current = fxRack.load (std::memory_order_acquire);
    for (auto& rack : racks)
        rack->prepareSlotKinds (rack.get() == current ? kinds : std::array<int, 16> {});
}

void SynthEngine::reset() noexcept
{
    killAllVoices();
    voiceSumDeclick.reset(); // silence now, no fade

    tailSamplesRemaining = 0;
    tailFxRack->reset();
    outputStage.reset(); // also lands the gain on its target
    hasRendered = false;
    appliedRecordInForce = false;

    arpeggiator.reset();
    noteGate.clear();
    heldInput.clear();
    heldInputOwed = false;
    renderedSamples = 0;
    vectorMotion.reset();
    vectorMotionOutput = {};
    for (auto& lfo : globalLfos)
        lfo.reset();
    transportPlaying = false;
    for (auto& mseg : globalMsegs)
        mseg.reset();
    modMatrix.reset();
    fxRack.load()->reset();
    finishStage.reset();
    finishGainMatchDb.store (0.0f, std::memory_order_relaxed);
    finishGainMatchShown = false;

    clearKeyTables();
    noteStartCounter = 0;
    keyOrderCounter = 0;

    modWheel = {};
    channelPressure = {};
    pitchBend = {};
    timbre = {};
    sustain = {};
    for (auto& channel : controllers)
        channel.fill (0.0f);
    lastModWheel = 0.0f;
    mpeMasterBend = 0.0f;

    liveMacroValues = parameters.macroValues;
    voiceExpressionMoved = true;

    scopeRing.fill (0.0f);
    scopeWritePosition = 0;
    scopeAccumulatedCount = 0;
    scopeAccumulatedSum = 0.0f;
    outputPeak = 0.0f;
    scopeWasEnabled = false;

    // A panic or a stop clears the editor's displays at once.
    if (uiSnapshotEnabled.load (std::memory_order_relaxed))
        uiSnapshot.publish (SceneEvaluationState {});
}

void SynthEngine::stopVoice (SynthVoice& voice) noexcept
{
    if (voice.isActive())
        voiceSumDeclick.request();
    voice.kill();
}

void SynthEngine::killAllVoices() noexcept
{
    for (int i = 0; i < numVoices; ++i)
        stopVoice (voices[i]);
    voicesMaybeActive = 0;
    // Killing a voice clears its decimation; with every voice gone so goes
    // the decimation of their sum.
    resetDecimation();
}

void SynthEngine::prepareDecimation() noexcept
{
    decimationQuality = parameters.qualityMode;
    decimationFactor = SynthVoice::oversamplingFor (decimationQuality);
    for (auto& d : voiceSumDecimation)
        d.prepare (sampleRate, decimationFactor);
}

void SynthEngine::resetDecimation() noexcept
{
    for (auto& d : voiceSumDecimation)
        d.reset();
}

std::uint64_t SynthEngine::findActiveVoices() noexcept
{
    // Only the voices that may be active are looked at: each voice is a large
    // record of its own, and touching all 64 every block costs more than an
    // idle block's whole render.
    std::uint64_t active = 0;
    for (auto bits = voicesMaybeActive; bits != 0; bits &= bits - 1)
    {
        const int i = std::countr_zero (bits);
        if (voices[i].isActive())
            active |= std::uint64_t { 1 } << i;
    }
    voicesMaybeActive = active;
    return active;
}

void SynthEngine::clearKeyTables() noexcept
{
    heldKeys.fill (false);
    keyVelocity.fill (0.0f);
    keyChannel.fill (1);
    keyOrder.fill (0);
}

//==============================================================================
bool SynthEngine::requestsDeclick (const EngineParameters& in, std::uint32_t slotsMayDiffer) const noexcept
{
    const auto& old = parameters;
    if (in.qualityMode != old.qualityMode || in.voiceCount != old.voiceCount || in.fxRoutingMode != old.fxRoutingMode)
        return true;
    // A reordered rack or a slot moved to another branch changes the signal
    // path at once: the output fades across it rather than jump.
    if (in.fxSlotOrder != old.fxSlotOrder || in.fxSlotBranches != old.fxSlotBranches)
        return true;

    // Each slot's record lies on its own cache lines: only those that may
    // differ are looked at.
    for (auto bits = slotsMayDiffer & ((1u << numFxSlots) - 1u); bits != 0; bits &= bits - 1)
    {
        const auto s = std::countr_zero (bits);
        const auto& a = old.fxSlots[(std::size_t) s];
        const auto& b = in.fxSlots[(std::size_t) s];
        if (a.kind != b.kind || a.distortion.mode != b.distortion.mode
            || a.distortion.highQuality != b.distortion.highQuality)
            return true;
        if (isExtendedFxKind (a.kind) && a.extendedFor (a.kind).mode != b.extendedFor (a.kind).mode)
            return true;
    }
    return false;
}

void SynthEngine::applyParameters (const EngineParameters& snapshot) noexcept
{
    incomingRecord = snapshot;
    incomingAddress = &snapshot;
    applySections (snapshot, { section::all, EngineParameterSections::allPieces });
}

void SynthEngine::applyParameters (const EngineParameters& snapshot, bool snapshotChanged) noexcept
{
    applyParameterPieces (snapshot, snapshotChanged ? EngineParameterSections::allPieces : 0);
}

void SynthEngine::applyParameterPieces (const EngineParameters& snapshot, std::uint64_t piecesMayDiffer) noexcept
{
    // The scene follows the vector motion, which moves every block; before the
    // first render a record also sets ramps and declick state.
    const bool inForce = appliedRecordInForce && hasRendered && ! snapshot.vectorMotionEnabled;
    if (&snapshot != incomingAddress)
    {
        piecesMayDiffer = EngineParameterSections::allPieces;
        incomingAddress = &snapshot;
    }
    if (piecesMayDiffer == 0 && inForce)
    {
        applyKeptRecord();
        return;
    }

    auto changes = recordSections.takeChanged (snapshot, incomingRecord, piecesMayDiffer);

    // The engine's copy is evaluated by the scenes. While they change nothing
    // outside their own fields, those fields follow from themselves alone and
    // a record that moved elsewhere needs no new evaluation; otherwise the
    // record goes whole.
    const bool byParts = inForce && (changes.sections & (section::vector | section::scene | section::vectorMotion)) == 0
                         && sceneEvaluationKeepsSound (snapshot);
    if (! byParts)
        changes.sections = section::all;
    if (changes.sections == 0)
        applyKeptRecord();
    else
        applySections (snapshot, changes);
}

void SynthEngine::applySections (const EngineParameters& snapshot, const EngineParameterSections::Changes& changes) noexcept
{
    // Every step below runs as for the whole record unless it follows only
    // from sections that did not change, whose state it then already holds.
    const auto changed = changes.sections;
    const bool whole = changed == section::all;

    const auto oldVoiceMode = parameters.voiceMode;
    const auto oldInputMode = parameters.midiInputMode;
    const auto oldInputChannel = parameters.midiInputChannel;
    const auto oldMemberChannels = parameters.mpeMemberChannels;
    const auto oldExpression = voiceExpressionOf (parameters);

    // What requestsDeclick compares lies in these sections alone, and of the
    // slots, in those the moved pieces hold (the slots' kinds and modes are
    // no scene's target, so the engine's copy of a kept slot is the record's).
    if ((changed & (section::voiceAndFm | section::routing | section::effects)) != 0
        && requestsDeclick (snapshot, whole ? fxrackpart::all : recordSections.rackPartsOf (changes.pieces)))
        outputStage.requestDeclick();
    if (! hasRendered)
        outputStage.cancelDeclick();

    const int oldLimit = parameters.voiceCount;
    if (whole)
        parameters = snapshot;
    else
        recordSections.copy (changes, snapshot, parameters);

    if ((changed & section::finish) != 0)
        finishStage.setSettings (parameters);
    if (! hasRendered || soundSwitchOwed)
        finishStage.reset();

    parameters.voiceCount = std::clamp (snapshot.voiceCount, 1, numVoices);
    limitVoices (oldLimit, parameters.voiceCount);

    if (whole)
        evaluateSceneState (parameters, snapshot, vectorMotionOutput.x, vectorMotionOutput.y);

    // The clamps give a clamped value back unchanged, so they run on the
    // sections kept too.
    auto& p = parameters;
    p.pitchBendRange = std::clamp (p.pitchBendRange, 1.0f, 96.0f);
    p.mpeMemberBendRange = std::clamp (p.mpeMemberBendRange, params::minimumOf ("mpeMemberBendRange"),
                                       params::maximumOf ("mpeMemberBendRange"));
    p.mpeMasterBendRange = std::clamp (p.mpeMasterBendRange, params::minimumOf ("mpeMasterBendRange"),
                                       params::maximumOf ("mpeMasterBendRange"));
    p.midiInputMode = std::clamp (p.midiInputMode, 0, params::highestOf ("midiInputMode"));
    p.midiInputChannel = std::clamp (p.midiInputChannel, params::midiChannelNumbers.first, params::midiChannelNumbers.last);
    p.mpeMemberChannels = std::clamp (p.mpeMemberChannels, params::mpeMemberChannelNumbers.first,
                                      params::mpeMemberChannelNumbers.last);
    for (auto& m : p.macroValues)
        m = std::clamp (m, 0.0f, 1.0f);
    liveMacroValues = p.macroValues;
    const auto expression = voiceExpressionOf (p);
    if (std::memcmp (&expression, &oldExpression, sizeof expression) != 0)
        voiceExpressionMoved = true;

    // The record is final here: nothing writes parameters until the next apply.
    // The voices read every section but the routes (which their matrices take
    // straight from the record), the arpeggiator, the effects and the finish.
    constexpr auto voiceSections
        = section::all & ~(section::modRoutes | section::arpeggiator | section::effects | section::finish);
    // What the voices holding the last settings find changed is found once.
    const auto voicesChanged = changed & (voiceSections | section::modRoutes);
    const auto heldGeneration = recordGeneration;
    if ((changed & voiceSections) != 0)
    {
        // Only the groups of the settings that the moved sections feed are
        // taken again, and only they are compared with what they held (the
        // held copy's other groups are never read).
        const auto groups = whole ? VoiceSettings::allGroups : VoiceSettings::groupsTakenFrom (changed);
        VoiceSettings::copyGroups (voiceSettings, heldVoiceSettings, groups);
        voiceSettings.takeGroups (p, groups);
        voiceSettingsChanges = VoiceSettingsChanges::between (heldVoiceSettings, voiceSettings, groups);
    }
    else
    {
        voiceSettingsChanges = VoiceSettingsChanges::none();
    }
    if (voicesChanged != 0)
        ++recordGeneration;

    // The notes of another voice mode or MIDI input cannot be let go in the
    // new one (a note-off may no longer pass the input, the mono key table
    // means nothing to Poly): everything stops, and the arpeggiator forgets
    // its keys too, as a switch of its own makes it, so that notes held on
    // purpose (the on-screen latch's) are played again into the new set-up.
    if (p.voiceMode != oldVoiceMode || p.midiInputMode != oldInputMode || p.midiInputChannel != oldInputChannel
        || p.mpeMemberChannels != oldMemberChannels)
    {
        killAllVoices();
        clearKeyTables();
        noteGate.clear();
        if (hasRendered)
            arpeggiator.startAfresh();
    }
    // Keys held under another input may not hear their note-offs in this one:
    // a switch does not strike them again, and nothing later does.
    if (p.midiInputMode != oldInputMode || p.midiInputChannel != oldInputChannel
        || p.mpeMemberChannels != oldMemberChannels)
        heldInput.clear();

    applyToVoices (voicesChanged, heldGeneration);
    // The voices took a new quality (and cleared their decimation) with it.
    if (p.qualityMode != decimationQuality)
        prepareDecimation();

    // A stepping arpeggiator rebuilds its note pool from every settings call.
    if ((changed & section::arpeggiator) != 0 || p.arpEnabled || p.seqEnabled)
        arpeggiator.setSettings (p);
    if ((changed & section::vectorMotion) != 0)
        vectorMotion.setSettings (p);
    if ((changed & section::modulators) != 0)
        applyModulatorSettings();
    if ((changed & (section::modulators | section::modRoutes)) != 0)
        applyGlobalModRoutes();

    // The rack holds the effects as last applied: of a record taken by
    // parts, it need look only at those the moved pieces hold.
    auto& current = *fxRack.load();
    if ((changed & section::effects) != 0)
        current.applySettings (p.effects(), whole ? fxrackpart::all : recordSections.rackPartsOf (changes.pieces));
    if (! hasRendered || soundSwitchOwed)
        current.updateGainTargets();
    soundSwitchOwed = false;
    appliedRecordInForce = true;
}

void SynthEngine::applyKeptRecord() noexcept
{
    // The kept record is already evaluated and clamped. What the full apply
    // does besides that: voices over the limit go, the macros drop what MIDI
    // moved since, the playing voices take the settings and the channel state.
    limitVoices (parameters.voiceCount, parameters.voiceCount);
    liveMacroValues = parameters.macroValues;
    applyToVoices (0, recordGeneration);

    // A stepping arpeggiator rebuilds its note pool from every settings call
    // (which also clamps its note index); settings that are not stepping
    // leave the pool alone until they change.
    if (parameters.arpEnabled || parameters.seqEnabled)
        arpeggiator.setSettings (parameters);
}

void SynthEngine::applyToVoices (std::uint32_t changed, std::uint32_t heldGeneration) noexcept
{
    // Every playing voice holds the routes and modulator settings of the
    // record as it was before this one: it took them when it started or at
    // the last apply. Those that did not change need not be compared again,
    // unless a new quality re-prepares the voice's matrix and modulators.
    const auto& p = parameters;
    const bool keepRoutes = (changed & (section::modRoutes | section::routing)) == 0;
    const bool keepModulators = (changed & (section::modulators | section::routing)) == 0;
    const bool pushExpression = std::exchange (voiceExpressionMoved, false);
    for (auto bits = voicesMaybeActive; bits != 0; bits &= bits - 1)
    {
        auto& voice = voices[std::countr_zero (bits)];
        if (! voice.isActive())
            continue;
        auto& taken = voiceRecordGeneration[(std::size_t) (&voice - voices)];
        if (changed == 0 && taken == recordGeneration)
        {
            // It holds exactly these settings already.
            voice.refreshAtBlockStart();
        }
        else
        {
            if (keepRoutes)
                voice.keepRoutesAtNextSettings();
            if (keepModulators)
                voice.keepModulatorsAtNextSettings();
            // A voice holding the settings of the last record is told what
            // differs; any other compares for itself.
            if (taken == heldGeneration && taken != 0)
                voice.applySettings (p, voiceSettings, voiceSettingsChanges);
            else
                voice.applySettings (p, voiceSettings);
            taken = recordGeneration;
        }
        if (pushExpression && voice.isActive())
        {
            applyVoiceExpression (voice);
            // The voice has just brought its pitch up to date with the bend it
            // holds: the same bend again (to the bit) would recompute nothing.
            const float bend = bendSemitonesFor (voice.getChannel());
            if (std::bit_cast<std::uint32_t> (bend) != std::bit_cast<std::uint32_t> (voice.getPitchBend()))
                voice.setPitchBend (bend);
        }
    }
}

void SynthEngine::limitVoices (int oldLimit, int newLimit) noexcept
{
    if (newLimit < oldLimit)
    {
        // Clear voices until the limit holds: the quietest releasing voice
        // first, else the oldest.
        for (;;)
        {
            int active = 0;
            int quietest = -1, oldest = -1;
            for (int i = 0; i < numVoices; ++i)
            {
                const auto& v = voices[i];
                if (! v.isActive())
                    continue;
                ++active;
                if (v.isReleasing() && (quietest < 0 || v.getLevel() < voices[quietest].getLevel()))
                    quietest = i;
                if (oldest < 0 || v.getStartOrder() < voices[oldest].getStartOrder())
                    oldest = i;
            }
            if (active <= newLimit)
                break;
            voices[quietest >= 0 ? quietest : oldest].kill();
        }

        // Move the survivors below the limit.
        for (int i = 0; i < newLimit; ++i)
        {
            if (voices[i].isActive())
                continue;
            for (int j = newLimit; j < numVoices; ++j)
            {
                if (voices[j].isActive())
                {
                    SynthVoice::swapStates (voices[i], voices[j]);
                    voicesMaybeActive |= std::uint64_t { 1 } << i;
                    break;
                }
            }
        }
    }

    const auto belowLimit = newLimit >= numVoices ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << newLimit) - 1;
    for (auto bits = voicesMaybeActive & ~belowLimit; bits != 0; bits &= bits - 1)
        voices[std::countr_zero (bits)].kill();
}

void SynthEngine::applyModulatorSettings() noexcept
{
    for (std::size_t i = 0; i < globalLfos.size(); ++i)
        applyLfoSettings (globalLfos[i], parameters.lfos[i]);
    for (std::size_t i = 0; i < globalMsegs.size(); ++i)
        globalMsegs[i].setShape (parameters.msegs[i]);
}

void SynthEngine::applyGlobalModRoutes() noexcept
{
    // The global matrix drives only FX targets, and only from routes that run
    // globally; synth destinations are evaluated by each voice's own matrix.
    // LFOs and MSEGs are per voice or global as their scope setting says.
    const auto scopeIsPoly = [this] (int source)
    {
        switch (static_cast<ModSource> (source))
        {
            case ModSource::Lfo1:  return parameters.lfos[0].perVoice;
            case ModSource::Lfo2:  return parameters.lfos[1].perVoice;
            case ModSource::Lfo3:  return parameters.lfos[2].perVoice;
            case ModSource::Lfo4:  return parameters.lfos[3].perVoice;
            case ModSource::Mseg1: return parameters.msegs[0].perVoice != 0;
            case ModSource::Mseg2: return parameters.msegs[1].perVoice != 0;
            default:               return false;
        }
    };

    globalRoutes = parameters.modRoutes;
    for (auto& route : globalRoutes)
    {
        const bool poly = isModRoutePoly (route.source, scopeIsPoly (route.source), route.via, scopeIsPoly (route.via));
        if (! canModRouteReachFxTarget (route.fxTarget, poly))
            route.enabled = false;
        route.destination = 0;
    }
    modMatrix.setRoutes (globalRoutes);
}

float SynthEngine::bendSemitonesFor (int channel) const noexcept
{
    const auto& p = parameters;
    const float bend = pitchBend[(std::size_t) std::clamp (channel, 1, 16) - 1];
    const float range = p.mpeEnabled ? p.mpeMemberBendRange : p.pitchBendRange;
    return bend * range + (p.mpeEnabled ? mpeMasterBend * p.mpeMasterBendRange : 0.0f);
}

void SynthEngine::applyVoiceExpression (SynthVoice& voice) noexcept
{
    const auto c = (std::size_t) std::clamp (voice.getChannel(), 1, 16) - 1;
    const auto cc = (std::size_t) std::clamp (parameters.modMidiCcNumber, 0, 127);
    voice.setChannelExpression (modWheel[c], channelPressure[c], timbre[c], controllers[c][cc], liveMacroValues);
}

//==============================================================================
void SynthEngine::setMasterGain (float linearGain) noexcept
{
    outputStage.setGain (linearGain);
    // Nothing sounded since the reset: the first sample is at the gain set,
    // not ramping from whatever gain the engine had before (unity when new),
    // so a new and a reset engine start alike.
    if (! hasRendered)
        outputStage.landGain();
}

void SynthEngine::setTempo (double bpm) noexcept
{
    arpeggiator.setTempo (bpm);
    vectorMotion.setTempo (bpm);
    for (auto& lfo : globalLfos)
        lfo.setTempo (bpm);
    for (auto& mseg : globalMsegs)
        mseg.setTempo (bpm);
    setVoiceTempo (bpm);
}

void SynthEngine::setVoiceTempo (double bpm) noexcept
{
    // Each voice modulator takes a tempo only from here and ignores the one it
    // already has, so the same tempo as last time changes nothing.
    if (bpm == voiceTempo)
        return;
    voiceTempo = bpm;
    for (int i = 0; i < numVoices; ++i)
        voices[i].setTempo (bpm);
}

void SynthEngine::setTransport (double bpm, double position, bool playing) noexcept
{
    const bool started = playing && ! transportPlaying;
    transportPlaying = playing;

    arpeggiator.setTransport (bpm, position, playing);
    vectorMotion.setTempo (bpm);
    for (auto& lfo : globalLfos)
        lfo.setTempo (bpm);
    for (auto& mseg : globalMsegs)
        mseg.setTempo (bpm);
    setVoiceTempo (bpm);

    if (started)
    {
        for (auto& lfo : globalLfos)
            lfo.retriggerFromTransport();
        for (auto& mseg : globalMsegs)
            mseg.retriggerFromTransport();
        for (int i = 0; i < numVoices; ++i)
            voices[i].restartTransportModulators();
    }
}

void SynthEngine::clearTransport() noexcept
{
    arpeggiator.clearTransport();
    transportPlaying = false;
}

void SynthEngine::resetArpeggiator() noexcept
{
    arpeggiator.reset();
    transportPlaying = false;
}

void SynthEngine::setOscillatorBanks (const WavetableBank* a, const WavetableBank* b, const WavetableBank* c,
                                      const WavetableBank* d) noexcept
{
    const auto* factory = &WavetableBank::getFactoryBank();
    const std::array<const WavetableBank*, 4> banks { a != nullptr ? a : factory, b != nullptr ? b : factory,
                                                      c != nullptr ? c : factory, d != nullptr ? d : factory };
    if (banks == oscillatorBanks)
        return;

    oscillatorBanks = banks;
    for (int i = 0; i < numVoices; ++i)
        voices[i].setOscillatorBanks (oscillatorBanks);
}

void SynthEngine::beginFxRackChange (bool preserveTails) noexcept
{
    if (! hasRendered)
        return;

    outputStage.requestDeclick();
    if (! preserveTails)
        return;

    const auto& p = parameters;
    bool canRing = false;
    if (p.fxRackMode)
    {
        for (const auto& slot : p.fxSlots)
            canRing = canRing || (slot.enabled && slot.kind != 0);
    }
    else
    {
        canRing = p.legacyDistortion.enabled || p.legacyChorus.enabled || p.legacyPhaser.enabled
                  || p.legacyDelay.enabled || p.legacyReverb.enabled;
    }
    if (! canRing)
        return;

    // The rack that played becomes the tail and keeps its delay lines and
    // reverb state; the new sound starts on the other one, cleared. A tail
    // that still rang is cut.
    auto* previous = fxRack.load();
    auto* next = tailFxRack;
    next->reset();
    appliedRecordInForce = false; // the new current rack still holds what it last received
    // The render hands the current rack the global matrix's record only when
    // it changes: the new current rack takes the one in force now.
    next->setModulation (globalModulation.fx);
    fxRack.store (next, std::memory_order_release);
    tailFxRack = previous;
    rackModulationIsZero = false; // the new current rack still holds what it last received

    tailSettings = p.effects();
    tailSettings.releaseHolds();
    tailFxRack->applySettings (tailSettings);
    tailSamplesRemaining = static_cast<std::int32_t> (sampleRate * 30.0);
}

void SynthEngine::resetFxTails() noexcept
{
    fxRack.load()->reset();
    tailFxRack->reset();
    tailSamplesRemaining = 0;
    outputStage.requestDeclick();
    appliedRecordInForce = false;
}

void SynthEngine::switchSound (bool preserveTails) noexcept
{
    if (! hasRendered)
        return; // nothing sounds: the new sound starts as after the reset

    // The old sound's voices would play on in the new settings (another
    // unison count, other wavetables, filters and gains than the level they
    // were heard at), which can put out more than either sound. They stop;
    // the step goes through the output declick alone, as the rack the voices
    // fed is cleared (or handed over) and must not repeat it.
    killAllVoices();
    voiceSumDeclick.reset();
    clearKeyTables();
    arpeggiator.startAfresh();
    // Without the tail hand-over the old delay lines, reverbs and resonators
    // would play on in the new settings the same way.
    if (! preserveTails)
    {
        fxRack.load()->reset();
        tailFxRack->reset();
        tailSamplesRemaining = 0;
    }
    outputStage.requestDeclick();
    appliedRecordInForce = false;
    soundSwitchOwed = true;
    // The hands did not move: what they hold sounds again, in the new sound.
    heldInputOwed = true;
}

int SynthEngine::getActiveVoiceCount() const noexcept
{
    int count = 0;
    for (auto bits = voicesMaybeActive; bits != 0; bits &= bits - 1)
        count += voices[std::countr_zero (bits)].isActive() ? 1 : 0;
    return count;
}
} // namespace kvane

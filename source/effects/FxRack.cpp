#include "effects/FxRack.h"

#include "effects/FxDsp.h"
#include "effects/FxRackLatency.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace kvane
{
namespace
{
constexpr int branchA = 0, branchB = 1, branchPost = 2, notPost = 3;

float levelGain (float db) noexcept
{
    return fxDbToGain (std::clamp (db, -60.0f, 12.0f));
}

int alignmentLength (double sampleRate) noexcept
{
    return std::max (1024, static_cast<int> (std::ceil (0.005 * sampleRate)));
}
} // namespace

FxRack::FxRack() noexcept
{
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i].bind (settings.fxSlots[i]);
}

void FxRack::prepare (double newSampleRate)
{
    const std::lock_guard<std::mutex> guard (slotBufferLock);
    sampleRate = newSampleRate >= 1.0 ? newSampleRate : 1.0;
    powerCoef = static_cast<float> (1.0 - std::exp (-1.0 / (0.5 * sampleRate)));

    sendRamp.reset (sampleRate, 0.015f);
    returnRamp.reset (sampleRate, 0.015f);
    dryRamp.reset (sampleRate, 0.015f);
    returnOnRamp.reset (sampleRate, 0.015f);

    legacyDistortion.prepare (sampleRate);
    legacyChorus.prepare (sampleRate);
    legacyPhaser.prepare (sampleRate);
    legacyDelay.prepare (sampleRate);
    legacyReverb.prepare (sampleRate);

    parallelMixRamp.reset (sampleRate, 0.020f);

    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        slots[i].prepare (sampleRate);
        slots[i].updateBuffers (settings.fxSlots[i].kind);
    }
    const int fadeSamples = std::max (1, static_cast<int> (0.010 * sampleRate));
    alignA.resize (numFxSlots * alignmentLength (sampleRate), fadeSamples);
    alignB.resize (numFxSlots * alignmentLength (sampleRate), fadeSamples);

    applySettings (settings); // targets and latencies at the new rate
    for (auto& slot : slots)
        slot.resetAllInstances();
    reset();
}

void FxRack::prepareSlotKinds (const std::array<int, numFxSlots>& kinds)
{
    const std::lock_guard<std::mutex> guard (slotBufferLock);
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i].updateBuffers (kinds[i]);
}

void FxRack::prepareSlotKinds (const FxRackSettings& kindsOf)
{
    std::array<int, numFxSlots> kinds {};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        kinds[i] = kindsOf.fxSlots[i].kind;
    prepareSlotKinds (kinds);
}

bool FxRack::isSlotKindReady (int slot, int kind) const noexcept
{
    return slot >= 0 && slot < numFxSlots && slots[(std::size_t) slot].isKindReady (kind);
}

void FxRack::reset() noexcept
{
    inputPower = outputPower = 0.0f;
    levelMatchGain = 1.0f;

    resetLegacyChain();

    meters.clear();
    alignA.restart();
    alignB.restart();
    alignA.settle (alignA.getDelay());
    alignB.settle (alignB.getDelay());
    jumpRackRamps();
    for (auto& slot : slots)
        slot.reset();
    refreshActiveSlots();
}

void FxRack::resetLegacyChain() noexcept
{
    legacyDistortion.reset();
    legacyChorus.reset();
    legacyPhaser.reset();
    legacyDelay.reset();
    legacyReverb.reset();
}

void FxRack::jumpRackRamps() noexcept
{
    parallelMixRamp.setCurrentAndTargetValue (std::clamp (settings.fxRackParallelMix, 0.0f, 1.0f));
    sendRamp.setCurrentAndTargetValue (levelGain (settings.fxSendDb));
    returnRamp.setCurrentAndTargetValue (levelGain (settings.fxReturnDb));
    dryRamp.setCurrentAndTargetValue (levelGain (settings.fxDryDb));
    returnOnRamp.setCurrentAndTargetValue (returnActive ? 1.0f : 0.0f);
}

void FxRack::updateGainTargets() noexcept
{
    jumpRackRamps();
    alignA.settle (alignA.getDelay()); // nothing has played since the reset: no move to make
    alignB.settle (alignB.getDelay());
    for (auto& slot : slots)
        slot.updateGainTargets();
    refreshActiveSlots();
}

void FxRack::repairOrder() noexcept
{
    std::array<bool, numFxSlots> used {};
    for (auto& entry : settings.fxSlotOrder)
    {
        if (entry < 0 || entry >= numFxSlots || used[(std::size_t) entry])
        {
            int lowest = 0;
            while (used[(std::size_t) lowest])
                ++lowest;
            entry = lowest;
        }
        used[(std::size_t) entry] = true;
    }
}

namespace
{
// Byte-wise: the records are plain data, and a difference in padding alone
// only costs an apply that changes nothing.
template <typename Record>
bool sameRecord (const Record& a, const Record& b) noexcept
{
    static_assert (std::is_trivially_copyable_v<Record>);
    return std::memcmp (&a, &b, sizeof (Record)) == 0;
}

// What a slot's part of applySettings reads of its record: the kind, switch
// and levels, the classic kinds' records (their instances follow them
// whatever the slot holds) and the record of the extended kind it holds.
// The other extended kinds' records are read only once the slot switches to
// one of them, which changes the kind, and then the record is taken whole.
bool sameSlotRecord (const FxSlotSettings& incoming, const FxSlotSettings& held) noexcept
{
    static_assert (std::is_trivially_copyable_v<FxSlotSettings> && std::is_standard_layout_v<FxSlotSettings>);
    if (std::memcmp (&incoming, &held, offsetof (FxSlotSettings, extended)) != 0)
        return false;
    return ! isExtendedFxKind (incoming.kind) || sameRecord (incoming.extendedFor (incoming.kind), held.extendedFor (incoming.kind));
}

// A record just copied into the rack and repaired by its slot (which
// touches only the kind, the levels and the mix): whether it is still the
// record as given.
bool slotRepairKeptRecord (const FxSlotSettings& given, const FxSlotSettings& held) noexcept
{
    return given.kind == held.kind && std::bit_cast<std::uint32_t> (given.inputDb) == std::bit_cast<std::uint32_t> (held.inputDb)
           && std::bit_cast<std::uint32_t> (given.outputDb) == std::bit_cast<std::uint32_t> (held.outputDb)
           && std::bit_cast<std::uint32_t> (given.mix) == std::bit_cast<std::uint32_t> (held.mix);
}

template <typename Effect, typename Record>
void applyIfChanged (Effect& effect, Record& held, const Record& incoming, bool whole) noexcept
{
    if (whole || ! sameRecord (incoming, held))
    {
        held = incoming;
        effect.applySettings (held);
    }
}
} // namespace

void FxRack::applySettings (const FxRackSettings& newSettings, std::uint32_t partsMayDiffer) noexcept
{
    // A host may move one parameter in every block, and blocks may be a few
    // samples long: only the records that differ from what the rack holds
    // are taken and applied again (sixteen slots' instances and the legacy
    // chain applied whole cost more than the samples of a small block), and
    // parts the caller knows unchanged are not even compared.
    // Called with its own settings (prepare), everything is applied again.
    const bool whole = &newSettings == &settings;
    // What the alignment lines run: while it stays, a changed latency moves
    // them by a crossfade; a changed path (which the engine fades the output
    // across) sets them at once.
    const bool pathKept = settings.fxRackMode == newSettings.fxRackMode
                          && settings.fxRoutingMode == newSettings.fxRoutingMode
                          && settings.fxSlotBranches == newSettings.fxSlotBranches
                          && settings.fxSlotOrder == newSettings.fxSlotOrder;
    int alignmentWait = 0;
    // The chain and the rack's globals, as the caller names them; what
    // follows from them and from the slots' kinds and switches (the
    // latencies, the alignment, the return) is worked out again only when
    // one of those moved, since the same inputs give what the rack holds.
    const bool chainMoved = whole || (partsMayDiffer & fxrackpart::chain) != 0;
    bool pathInputsMoved = chainMoved;

    if (chainMoved)
    {
        applyIfChanged (legacyDistortion, settings.legacyDistortion, newSettings.legacyDistortion, whole);
        applyIfChanged (legacyChorus, settings.legacyChorus, newSettings.legacyChorus, whole);
        applyIfChanged (legacyPhaser, settings.legacyPhaser, newSettings.legacyPhaser, whole);
        applyIfChanged (legacyDelay, settings.legacyDelay, newSettings.legacyDelay, whole);
        applyIfChanged (legacyReverb, settings.legacyReverb, newSettings.legacyReverb, whole);

        if (! whole)
        {
            settings.fxRackMode = newSettings.fxRackMode;
            settings.fxRoutingMode = newSettings.fxRoutingMode;
            settings.fxRackParallelMix = newSettings.fxRackParallelMix;
            settings.fxSendDb = newSettings.fxSendDb;
            settings.fxReturnDb = newSettings.fxReturnDb;
            settings.fxDryDb = newSettings.fxDryDb;
            settings.fxLevelMatch = newSettings.fxLevelMatch;
            settings.fxSlotBranches = newSettings.fxSlotBranches;
            settings.fxSlotOrder = newSettings.fxSlotOrder;
        }

        settings.fxRoutingMode = std::clamp (settings.fxRoutingMode, 0, 2);
        settings.fxRackParallelMix = std::clamp (settings.fxRackParallelMix, 0.0f, 1.0f);
        parallelMixRamp.setTargetValue (settings.fxRackParallelMix);
        for (auto& branch : settings.fxSlotBranches)
            branch = std::clamp (branch, branchA, branchPost);
        repairOrder();
    }

    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        // An unchanged record is skipped; a slot whose kind still waits for
        // its buffers takes them if they are offered by now. A record that is
        // the one given last, held as given, is unchanged without a look.
        const auto bit = 1u << i;
        const bool known = (partsMayDiffer & bit) == 0 && (slotsHeldAsGiven & bit) != 0;
        if (! whole && (known || sameSlotRecord (newSettings.fxSlots[i], settings.fxSlots[i])))
        {
            // Found equal, it holds the record as given: while the caller
            // names it unchanged, it is not compared again.
            slotsHeldAsGiven |= bit;
            slots[i].takeReadyBuffers();
            continue;
        }
        const int oldKind = settings.fxSlots[i].kind;
        const bool wasEnabled = settings.fxSlots[i].enabled;
        // Of the instances' records, only those that moved are applied again
        // (a slot's mix or level moved alone leaves every instance as it is).
        auto kindsMoved = FxSlot::allKinds;
        if (! whole)
        {
            kindsMoved = FxSlot::classicKindsDiffering (newSettings.fxSlots[i], settings.fxSlots[i]);
            settings.fxSlots[i] = newSettings.fxSlots[i];
        }
        slots[i].applySettings (settings.fxSlots[i], kindsMoved);
        // A slot that starts running a latent kind keeps its dry path on the
        // old alignment until its own line holds the new latency; the rack's
        // lines wait as long, so the branches move together.
        if (settings.fxSlots[i].kind != oldKind && ! isExtendedFxKind (oldKind))
            alignmentWait = std::max (alignmentWait, slots[i].getLatencySamples());
        pathInputsMoved = pathInputsMoved || settings.fxSlots[i].kind != oldKind || settings.fxSlots[i].enabled != wasEnabled;
        if (! whole && slotRepairKeptRecord (newSettings.fxSlots[i], settings.fxSlots[i]))
            slotsHeldAsGiven |= bit;
        else
            slotsHeldAsGiven &= ~bit;
    }

    if (pathInputsMoved)
        applyPath (whole || ! pathKept, alignmentWait);
    // A slot whose levels started to move is to be run; the fixed chain runs
    // no slot (a way into the slot rack moves the chain's part, which
    // refreshes them).
    if (pathInputsMoved || settings.fxRackMode)
        refreshActiveSlots();
}

void FxRack::applyPath (bool settle, int alignmentWait) noexcept
{
    std::array<int, numFxSlots> slotLatency {};
    for (std::size_t i = 0; i < slots.size(); ++i)
        slotLatency[i] = slots[i].getLatencySamples();
    const auto latency = fxRackLatency (settings.fxRackMode, settings.fxRoutingMode, settings.fxSlotBranches, slotLatency);
    latencyA = latency.perBranch[branchA];
    latencyB = latency.perBranch[branchB];
    latencyPost = latency.perBranch[branchPost];
    preLatency = latency.beforePost;
    latencySamples = latency.total;

    const int delayA = settings.fxRoutingMode == 2 ? latencyB : preLatency - latencyA;
    const int delayB = settings.fxRoutingMode == 2 ? 0 : preLatency - latencyB;
    if (settle)
    {
        alignA.settle (delayA);
        alignB.settle (delayB);
    }
    else
    {
        alignA.moveTo (delayA, alignmentWait);
        alignB.moveTo (delayB, alignmentWait);
    }

    sendRamp.setTargetValue (levelGain (settings.fxSendDb));
    returnRamp.setTargetValue (levelGain (settings.fxReturnDb));
    dryRamp.setTargetValue (levelGain (settings.fxDryDb));

    returnActive = returnHeld = false;
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        const bool filledB = settings.fxSlotBranches[i] == branchB && settings.fxSlots[i].kind != 0;
        returnHeld = returnHeld || filledB;
        returnActive = returnActive || (filledB && settings.fxSlots[i].enabled);
    }
    returnOnRamp.setTargetValue (returnActive ? 1.0f : 0.0f);
}

void FxRack::refreshActiveSlots() noexcept
{
    activeCount = {};
    for (const auto index : settings.fxSlotOrder)
    {
        const auto i = (std::size_t) index;
        if (settings.fxSlots[i].kind == 0 && ! slots[i].rampsMoving())
            continue;
        const auto branch = (std::size_t) settings.fxSlotBranches[i];
        activeSlots[branch][(std::size_t) activeCount[branch]++] = static_cast<std::int8_t> (index);
        if (branch != (std::size_t) branchPost)
            activeSlots[notPost][(std::size_t) activeCount[notPost]++] = static_cast<std::int8_t> (index);
    }
}

bool FxRack::isAtRestForSilence() const noexcept
{
    if (! settings.fxRackMode)
        return ! legacyChainOn();

    // LINEAR only: the other routings run alignment delays on every sample.
    return settings.fxRoutingMode == 0 && activeCount[(std::size_t) notPost] == 0
           && activeCount[(std::size_t) branchPost] == 0 && ! parallelMixRamp.isSmoothing() && inputPower == 0.0f
           && outputPower == 0.0f && (settings.fxLevelMatch || levelMatchGain == 1.0f) && levelMatchGain >= 0.0f && std::isfinite (levelMatchGain);
}

void FxRack::beginBlock() noexcept
{
    meters.beginBlock();
    // Only the slot rack reads the active slots, and the fixed chain moves no
    // slot ramp: every way into the slot rack (settings, reset, gain targets)
    // refreshes them, so the fixed chain skips looking at all sixteen slots.
    if (settings.fxRackMode)
    {
        for (auto& slot : slots)
            slot.takeReadyBuffers();
        refreshActiveSlots();
    }
}

void FxRack::processSlot (int slot, float& left, float& right) noexcept
{
    if (slot < 0 || slot >= numFxSlots)
        return;
    const auto i = (std::size_t) slot;
    const bool forceWet = settings.fxRoutingMode == 2 && settings.fxSlotBranches[i] == branchB;
    auto& peak = meters.blockPeak;
    slots[i].process (left, right, modulation, slot, forceWet,
                      { peak.slotInput[i], peak.slotOutput[i], peak.slotGainReduction[i] }, forceWet && returnFadingOut);
}

void FxRack::processGroup (int group, float& left, float& right) noexcept
{
    const auto& list = activeSlots[(std::size_t) group];
    for (int k = 0; k < activeCount[(std::size_t) group]; ++k)
        processSlot (list[(std::size_t) k], left, right);
}

void FxRack::process (float& left, float& right) noexcept
{
    // The input is cleaned once here, so that no effect of the chain or a
    // slot sees a non-finite or absurd value (a NaN in a recursive state
    // would mute it for good). A chain with every effect off passes the pair
    // untouched, as processBlock does.
    if (! settings.fxRackMode)
    {
        if (! legacyChainOn())
        {
            FxRackMeters::capture (meters.blockPeak.rack[2], fxPairPeak (left, right));
            return;
        }
        left = fxCleanInput (left);
        right = fxCleanInput (right);
        legacyDistortion.process (left, right);
        legacyChorus.process (left, right);
        legacyPhaser.process (left, right);
        legacyDelay.process (left, right);
        legacyReverb.process (left, right);
        if (! (fxIsFinite (left) & fxIsFinite (right))) [[unlikely]]
        {
            // A state went beyond float range all the same (extreme
            // settings): the chain starts clean rather than staying silent.
            resetLegacyChain();
            left = right = 0.0f;
        }
        FxRackMeters::capture (meters.blockPeak.rack[2], fxPairPeak (left, right));
        return;
    }

    left = fxCleanInput (left);
    right = fxCleanInput (right);
    const float inPower = (left * left + right * right) * 0.5f;

    switch (settings.fxRoutingMode)
    {
        case 1: processParallel (left, right); break;
        case 2: processSendReturn (left, right); break;
        default:
            parallelMixRamp.getNextValue();
            processGroup (notPost, left, right);
            FxRackMeters::capture (meters.blockPeak.rack[0], fxPairPeak (left, right));
            break;
    }

    processGroup (branchPost, left, right);
    applyLevelMatch (inPower, left, right);
    FxRackMeters::capture (meters.blockPeak.rack[2], fxPairPeak (left, right));
}

void FxRack::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (settings.fxRackMode && settings.fxRoutingMode != 1 && settings.fxRoutingMode != 2)
    {
        processSeriesBlock (left, right, numSamples);
        return;
    }
    const bool legacyOff = ! settings.fxRackMode && ! legacyChainOn();
    if (! legacyOff)
    {
        for (int k = 0; k < numSamples; ++k)
            process (left[k], right[k]);
        return;
    }

    // Disabled legacy effects return before touching their state, so the
    // block only feeds the output meter.
    float& peak = meters.blockPeak.rack[2];
    peak = FxRackMeters::captureBlock (peak, left, right, numSamples);
}

void FxRack::processGroupBlock (int group, float* left, float* right, int numSamples) noexcept
{
    const auto& list = activeSlots[(std::size_t) group];
    auto& peak = meters.blockPeak;
    for (int k = 0; k < activeCount[(std::size_t) group]; ++k)
    {
        const int slot = list[(std::size_t) k];
        if (slot < 0 || slot >= numFxSlots)
            continue;
        const auto i = (std::size_t) slot;
        // Slots in series share no state, so running each over the whole
        // block in turn gives what running them sample by sample gives.
        slots[i].processBlock (left, right, numSamples, modulation, slot, false,
                               { peak.slotInput[i], peak.slotOutput[i], peak.slotGainReduction[i] });
    }
}

void FxRack::processSeriesBlock (float* left, float* right, int numSamples) noexcept
{
    // The slot rack in series, a stretch at a time: the input is cleaned and
    // its power kept per sample, each slot runs over the stretch, then the
    // level match follows sample by sample, as process does per sample.
    static constexpr int stretch = 64;
    float inPower[stretch];
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int n = std::min (stretch, numSamples - start);
        float* l = left + start;
        float* r = right + start;
        for (int k = 0; k < n; ++k)
        {
            l[k] = fxCleanInput (l[k]);
            r[k] = fxCleanInput (r[k]);
            inPower[k] = (l[k] * l[k] + r[k] * r[k]) * 0.5f;
            parallelMixRamp.getNextValue();
        }
        processGroupBlock (notPost, l, r, n);
        auto& series = meters.blockPeak.rack[0];
        series = FxRackMeters::captureBlock (series, l, r, n);
        processGroupBlock (branchPost, l, r, n);
        for (int k = 0; k < n; ++k)
        {
            applyLevelMatch (inPower[k], l[k], r[k]);
            FxRackMeters::capture (meters.blockPeak.rack[2], fxPairPeak (l[k], r[k]));
        }
    }
}

void FxRack::processParallel (float& left, float& right) noexcept
{
    float aL = left, aR = right, bL = left, bR = right;
    processGroup (branchA, aL, aR);
    processGroup (branchB, bL, bR);
    FxRackMeters::capture (meters.blockPeak.rack[0], fxPairPeak (aL, aR));
    FxRackMeters::capture (meters.blockPeak.rack[1], fxPairPeak (bL, bR));

    alignA.process (aL, aR);
    alignB.process (bL, bR);

    const float t = std::clamp (parallelMixRamp.getNextValue(), 0.0f, 1.0f);
    left = flushToZero ((1.0f - t) * aL + t * bL);
    right = flushToZero ((1.0f - t) * aR + t * bR);
}

void FxRack::processSendReturn (float& left, float& right) noexcept
{
    processGroup (branchA, left, right);

    const float s = sendRamp.getNextValue();
    const float r = returnRamp.getNextValue();
    const float d = dryRamp.getNextValue();
    const float on = returnOnRamp.getNextValue();
    // Once no slot of B is on, the return fades out with what its effects
    // still give as their crossfades run out, never with the send itself:
    // an empty slot, or the dry share of one switched off, would pass the
    // unprocessed send at the return's gain. With no slot in B at all
    // nothing is left to fade: the return is cut.
    returnFadingOut = ! returnActive && on > 0.0f;

    float sendL = s * left, sendR = s * right;
    processGroup (branchB, sendL, sendR);

    alignA.process (left, right);
    FxRackMeters::capture (meters.blockPeak.rack[0], fxPairPeak (left, right));
    FxRackMeters::capture (meters.blockPeak.rack[1], fxPairPeak (sendL, sendR));

    // A return fully on adds r x send, to the bit as one without the fade.
    const float returnGain = returnFadingOut && ! returnHeld ? 0.0f : on * r;
    left = flushToZero (d * left + (returnGain != 0.0f ? returnGain * sendL : 0.0f));
    right = flushToZero (d * right + (returnGain != 0.0f ? returnGain * sendR : 0.0f));
    parallelMixRamp.getNextValue();
}

void FxRack::applyLevelMatch (float inPower, float& left, float& right) noexcept
{
    inputPower += (inPower - inputPower) * powerCoef;
    outputPower += ((left * left + right * right) * 0.5f - outputPower) * powerCoef;

    if (! settings.fxLevelMatch)
    {
        levelMatchGain += (1.0f - levelMatchGain) * powerCoef;
    }
    else if (inPower > 1.0e-8f && inputPower > 1.0e-6f && outputPower > 1.0e-6f)
    {
        const float target = std::clamp (std::sqrt (inputPower / outputPower), 0.25f, 4.0f);
        levelMatchGain += (target - levelMatchGain) * powerCoef;
    }

    left *= levelMatchGain;
    right *= levelMatchGain;
}

void FxRack::updateMeters (int numSamples) noexcept
{
    meters.update (numSamples, sampleRate);
}
} // namespace kvane

#pragma once

#include "dsp/LinearSmoother.h"
#include "effects/FxDelay.h"
#include "effects/FxDistortion.h"
#include "effects/FxLatencyDelay.h"
#include "effects/FxMeters.h"
#include "effects/FxModulationBlock.h"
#include "effects/FxModulationEffects.h"
#include "effects/FxRackSettings.h"
#include "effects/FxSlot.h"

#include <array>
#include <mutex>

namespace kvane
{
// The effects rack the engine runs the voice sum through: the fixed legacy
// chain (Distortion, Chorus, Phaser, Delay, Reverb) or the 16-slot rack, by
// the settings' fxRackMode. The slot rack runs LINEAR, PARALLEL A/B or
// SEND / RETURN, always followed by the POST slots and the level match.
//
// The engine owns two (the current one and one that lets a previous sound ring
// out) and only ever swaps them. Everything runs on the audio thread except
// getMeterLevels; nothing after prepare allocates, locks or fails.
class FxRack
{
public:
    FxRack() noexcept;
    FxRack (const FxRack&) = delete;
    FxRack& operator= (const FxRack&) = delete;

    // Sizes the rack for the rate; of the slots' large buffers it makes only
    // those of the kinds its stored settings hold (the rest come with
    // prepareSlotKinds).
    void prepare (double newSampleRate);
    void reset() noexcept;

    // Not on the audio thread (the processor's message-thread poll, or its
    // prepare): makes the buffers of the given kind in each slot, so that the
    // audio thread can take the kind over at its next block, and frees the
    // buffers of other kinds that the audio thread has given back (a slot
    // keeps what the kind it runs needs, so a tail rack keeps its kinds).
    // Kinds outside 1-29 want nothing. Serialised with prepare by a lock the
    // audio thread never takes.
    void prepareSlotKinds (const std::array<int, numFxSlots>& kinds);
    // The same for the kinds a settings record holds.
    void prepareSlotKinds (const FxRackSettings& kindsOf);
    bool isSlotKindReady (int slot, int kind) const noexcept;
    const FxSlot& getSlot (int slot) const noexcept { return slots[(std::size_t) slot]; }

    // Takes a copy of the FX part of a snapshot, repairs it and recomputes the
    // targets and the latency. partsMayDiffer (fxrackpart bits): the parts of
    // newSettings that may differ from the record given last; the others are
    // promised equal to it and are not compared again.
    void applySettings (const FxRackSettings& newSettings, std::uint32_t partsMayDiffer = fxrackpart::all) noexcept;
    // Levels and mixes jump to their settings (before the first render after a reset).
    void updateGainTargets() noexcept;
    void setModulation (const FxModulationBlock& newModulation) noexcept { modulation = newModulation; }

    void beginBlock() noexcept;
    void process (float& left, float& right) noexcept;
    // The same as process on each of numSamples samples in turn. The legacy
    // chain with every effect off passes the block through untouched and only
    // takes its output peak, in one pass.
    void processBlock (float* left, float* right, int numSamples) noexcept;
    void processSlot (int slot, float& left, float& right) noexcept;
    void updateMeters (int numSamples) noexcept;
    // Message thread, any time: the held meter values in dB.
    FxMeterReadout getMeterLevels() const noexcept { return meters.read(); }

    // Whether processing a silent (+0) sample would give a silent sample and
    // change nothing: every effect in the path off or empty with its ramps at
    // rest, and the level match settled. A rack whose effects may still ring
    // is never at rest. Valid from beginBlock until the next processed sample.
    bool isAtRestForSilence() const noexcept;

    int getLatencySamples() const noexcept { return latencySamples; }
    double getSampleRate() const noexcept { return sampleRate; }
    const FxRackSettings& getSettings() const noexcept { return settings; }
    const FxModulationBlock& getModulation() const noexcept { return modulation; }
    float getLevelMatchGain() const noexcept { return levelMatchGain; }

private:
    void processParallel (float& left, float& right) noexcept;
    void processSendReturn (float& left, float& right) noexcept;
    void processGroup (int group, float& left, float& right) noexcept;
    void processGroupBlock (int group, float* left, float* right, int numSamples) noexcept;
    void processSeriesBlock (float* left, float* right, int numSamples) noexcept;
    void applyLevelMatch (float inPower, float& left, float& right) noexcept;
    void repairOrder() noexcept;
    void jumpRackRamps() noexcept;
    void resetLegacyChain() noexcept;
    bool legacyChainOn() const noexcept
    {
        return settings.legacyDistortion.enabled || settings.legacyChorus.enabled || settings.legacyPhaser.enabled
               || settings.legacyDelay.enabled || settings.legacyReverb.enabled;
    }
    void refreshActiveSlots() noexcept;
    // The latencies, the alignment lines (set at once, or moved after
    // alignmentWait samples), the send, return and dry targets and whether
    // the return runs, from the settings held.
    void applyPath (bool settleAlignment, int alignmentWait) noexcept;

    FxRackSettings settings;
    // Bit s: slot s holds its record exactly as it was given (a slot repairs
    // what it takes, and a repaired record is compared again each time).
    std::uint32_t slotsHeldAsGiven = 0;
    FxModulationBlock modulation;
    double sampleRate = 44100.0;

    FxDistortion legacyDistortion;
    FxChorus legacyChorus;
    FxPhaser legacyPhaser;
    FxDelay legacyDelay;
    FxReverb legacyReverb;

    std::array<FxSlot, numFxSlots> slots;
    std::mutex slotBufferLock; // prepare against prepareSlotKinds; never the audio thread

    LinearSmoother parallelMixRamp;
    // PARALLEL: each branch delayed to the longer one's latency; SEND /
    // RETURN: alignA delays the dry path to the return's latency.
    FxAlignmentLine alignA, alignB;
    std::int32_t latencyA = 0, latencyB = 0, latencyPost = 0;
    std::int32_t preLatency = 0;
    LinearSmoother sendRamp, returnRamp, dryRamp;
    // SEND / RETURN: the return fades in and out as branch B gets or loses
    // its last running slot, instead of cutting in.
    LinearSmoother returnOnRamp;

    float inputPower = 0.0f, outputPower = 0.0f, levelMatchGain = 1.0f, powerCoef = 0.0f;
    std::int32_t latencySamples = 0;

    // Per block: the slots with work to do (a kind, or level ramps still
    // moving) in rack order, grouped as branch A, branch B, POST and all
    // non-POST slots. Empty slots at rest are skipped, which keeps an idle
    // rack nearly free.
    std::array<std::array<std::int8_t, numFxSlots>, 4> activeSlots {};
    std::array<std::int32_t, 4> activeCount {};
    bool returnActive = false;
    bool returnHeld = false;      // a slot of B holds a kind, on or off
    bool returnFadingOut = false; // this sample: no slot of B is on and the return still fades

    FxRackMeters meters;
};
} // namespace kvane

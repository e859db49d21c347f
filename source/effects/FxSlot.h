#pragma once

#include "dsp/LinearSmoother.h"
#include "effects/FxDelay.h"
#include "effects/FxDistortion.h"
#include "effects/FxDynamics.h"
#include "effects/FxFerrix.h"
#include "effects/FxKinds.h"
#include "effects/FxLatencyDelay.h"
#include "effects/FxMeters.h"
#include "effects/FxModulationBlock.h"
#include "effects/FxModulationEffects.h"
#include "effects/FxPhaseReactor.h"
#include "effects/FxRackSettings.h"
#include "effects/FxThermion.h"
#include "effects/extended/ExtendedFxProcessor.h"

#include <array>
#include <atomic>
#include <type_traits>

namespace kvane
{
// Stands in for a kind whose effect class is not in the slot: takes any
// settings and passes audio unchanged.
struct FxPassThrough
{
    void prepare (double) noexcept {}
    template <typename Settings>
    void applySettings (const Settings&) noexcept {}
    template <typename Settings>
    void applySettings (int, const Settings&) noexcept {}
    void reset() noexcept {}
    void process (float&, float&) noexcept {}
};

// What one slot measured in one sample, for the rack's meters.
struct FxSlotPeaks
{
    float& input;
    float& output;
    float& gainReduction;
};

// One place of the 16-slot rack. It owns an instance of every effect kind, so
// a kind change never allocates, and wraps the selected one in a common frame:
// input gain, output gain, dry/wet mix, an enable crossfade, per-sample level
// modulation and, for latent kinds, alignment of the dry path.
//
// Every operation on "the instance of a kind" goes through visitKind, the one
// place that maps a kind number to its member and its settings record; what a
// kind needs beyond prepare/applySettings/reset/process (four modulation
// values and bypassReset, a gain-reduction reading, a latency, a 16-value
// modulation input, a block form) is detected from the class, so a kind joins
// the slot with one member and one case in visitKind.
//
// The block form, `void processBlock (float* left, float* right, int n,
// float& gainReductionPeak) noexcept`, must give bit for bit what n calls of
// process give, and capture (FxRackMeters::capture) into gainReductionPeak the
// reading the slot would take after each of those samples. The slot hands the
// kind its modulation once per block, which holds over it.
//
// Memory: the kinds that own large buffers (the classic Chorus, Delay, Reverb,
// Dimension and Flanger lines, the extended kinds' history, tank, spectral and
// crystal groups) get them only while the slot is asked to run that kind. Each
// such buffer is a resource with an atomic state: absent, ready (made by the
// message thread, offered), live (taken by the audio thread) or released (given
// back by the audio thread). Only the side that holds a resource touches it:
// the message thread makes an absent one and frees a ready or released one it
// has won back by compare-exchange; the audio thread takes a ready or released
// one by compare-exchange at the start of a block and gives back, at the next
// block start, every resource its kind no longer needs. No lock, no wait and no
// allocation on the audio thread. While its kind's resources are not all live,
// the slot passes its input dry, exactly as a disabled slot whose crossfade has
// ended (with the kind's dry alignment, so the latency the host sees holds),
// and it fades the effect in once they are.
class FxSlot
{
public:
    FxSlot() noexcept;

    // The record the slot reads; the rack binds its own settings copy once.
    void bind (const FxSlotSettings& slotSettings) noexcept { settings = &slotSettings; }

    // Prepares every kind without large buffers and frees the others' buffers
    // (while no audio runs).
    void prepare (double sampleRate);
    // Not on the audio thread (one caller at a time, never during prepare):
    // makes the buffers the wanted kind needs and frees every other buffer the
    // audio thread does not hold. Kinds outside 1-29 want nothing.
    void updateBuffers (int wantedKind);
    // The kind's buffers exist and are offered or in use (always true for kind
    // 0 and the kinds without large buffers).
    bool isKindReady (int kind) const noexcept;
    static bool kindOwnsLargeBuffers (int kind) noexcept { return resourcesFor (kind) != 0; }
    // The slot's part of the rack's applySettings; repairs `s` in place (it is
    // the record bound to this slot). kindsMoved (bit k for kind k): the kinds
    // whose records may differ from those the slot held at its last apply;
    // an instance that took its record since it came live and whose record
    // did not move is not given it again.
    void applySettings (FxSlotSettings& s, std::uint32_t kindsMoved = allKinds) noexcept;
    static constexpr std::uint32_t allKinds = ~std::uint32_t { 0 };
    // The classic kinds (bit k for kind k) whose records differ between the two.
    static std::uint32_t classicKindsDiffering (const FxSlotSettings& a, const FxSlotSettings& b) noexcept;
    // At a block start: when the kind the slot holds could not run for want
    // of its buffers and the message thread has offered them since, takes
    // them and fades the kind in. Costs one comparison otherwise.
    void takeReadyBuffers() noexcept
    {
        if (settings->kind != runnableKind)
            takeOfferedBuffers();
    }
    void reset() noexcept;
    void updateGainTargets() noexcept;
    void resetKind (int kind) noexcept;
    void resetAllInstances() noexcept;

    // One stereo sample through the slot. forceWet: the slot runs fully wet
    // (branch B of SEND / RETURN). dryIsSilence: where the slot would pass its
    // input (switched off, and its crossfade's dry share) it gives silence
    // (a return fading out once no slot of B is on).
    void process (float& left, float& right, const FxModulationBlock& modulation, int slotIndex, bool forceWet,
                  FxSlotPeaks peaks, bool dryIsSilence = false) noexcept;
    // process on each of numSamples samples in turn, with the same results
    // bit for bit; the slot's own work runs over the block where nothing in
    // it changes from sample to sample. The peaks are captured as process
    // captures them.
    void processBlock (float* left, float* right, int numSamples, const FxModulationBlock& modulation, int slotIndex,
                       bool forceWet, FxSlotPeaks peaks) noexcept;
    // Only the four level ramps advance (an Empty slot).
    void advanceRamps() noexcept;
    bool rampsMoving() const noexcept;

    // Samples of latency that the selected kind adds (extended kinds only),
    // whether or not its instance is ready yet.
    int getLatencySamples() noexcept;
    int getCurrentKind() const noexcept { return currentKind; }
    bool wasKindUsed (int kind) const noexcept { return kind >= 0 && kind < numFxKinds && kindUsed[(std::size_t) kind]; }

    const ExtendedFxProcessor& getExtendedProcessor() const noexcept { return extendedFx; }

private:
    struct NoSettings {};

    enum ResourceState : std::uint8_t { resourceAbsent, resourceReady, resourceLive, resourceReleased };
    static constexpr int numResources = 10; // five classic kinds, five extended groups
    // The resource bits a kind needs.
    static unsigned resourcesFor (int kind) noexcept;
    void makeResource (int resource);
    void freeResource (int resource) noexcept;
    // Audio thread: gives back what the kind does not need, takes what it
    // needs and is offered; true when the kind can run.
    bool takeResources (int kind) noexcept;
    // Every buffer the kind lacks is offered (ready or released).
    bool buffersOffered (int kind) const noexcept;
    void takeOfferedBuffers() noexcept;
    // applySettings after the record's repair.
    void applyRepaired (const FxSlotSettings& s, std::uint32_t kindsMoved) noexcept;
    static constexpr int maxChunk = 64;
    void processChunk (float* left, float* right, int n, const FxModulationBlock& modulation, int slotIndex, bool forceWet,
                       FxSlotPeaks peaks) noexcept;
    template <typename Effect>
    bool runKindBlock (Effect& effect, int kind, float* wetL, float* wetR, int n, bool enabled, const float* enable,
                       const FxModulationBlock& modulation, int slotIndex, FxSlotPeaks peaks) noexcept;
    int dryDelayOf (int kind) const noexcept;
    void moveDryAlignment (int newKind) noexcept;
    void settleDryAlignment (int delay) noexcept;
    bool isLive (int kind) const noexcept
    {
        return kind >= 0 && kind < numFxKinds && (resourcesFor (kind) & ~liveResources) == 0;
    }
    float enableTarget (const FxSlotSettings& s) const noexcept
    {
        return s.enabled && s.kind != 0 && isLive (s.kind) ? 1.0f : 0.0f;
    }

    template <typename Visitor>
    decltype (auto) visitKind (int kind, Visitor&& visit)
    {
        const auto& s = *settings;
        switch (kind)
        {
            case 1: return visit (distortion, s.distortion);
            case 2: return visit (chorus, s.chorus);
            case 3: return visit (phaser, s.phaser);
            case 4: return visit (delay, s.delay);
            case 5: return visit (reverb, s.reverb);
            case 6: return visit (dimension, s.dimension);
            case 7: return visit (flanger, s.flanger);
            case 8: return visit (eq, s.eq);
            case 9: return visit (compressor, s.compressor);
            case 10: return visit (limiter, s.limiter);
            case 11: return visit (phaseReactor, s.phaseReactor);
            case 12: return visit (ferrix, s.ferrix);
            case 13: return visit (thermion, s.thermion);
            case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21:
            case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29:
                return visit (extendedFx, s.extendedFor (kind));
            default: return visit (passThrough, noSettings);
        }
    }

    const FxSlotSettings* settings = nullptr;
    std::int32_t currentKind = 0;
    std::array<bool, numFxKinds> kindUsed {};
    std::array<std::atomic<std::uint8_t>, numResources> resourceState {};
    unsigned liveResources = 0; // the audio thread's own record of what it holds
    int runnableKind = -1;      // the kind that could run at the last applySettings
    // Bit k: the classic instance of kind k is live and holds the record the
    // slot held at its last apply (a slot's mix moved in every block leaves
    // the instances alone).
    std::uint32_t classicKindsHeld = 0;
    double preparedRate = 44100.0;

    FxDistortion distortion;
    FxChorus chorus;
    FxPhaser phaser;
    FxPhaseReactor phaseReactor;
    FxFerrix ferrix;
    FxThermion thermion;
    FxDimension dimension;
    FxFlanger flanger;
    FxThreeBandEq eq;
    FxCompressor compressor;
    FxLimiter limiter;
    FxDelay delay;
    FxReverb reverb;
    ExtendedFxProcessor extendedFx; // kinds 14-29
    FxPassThrough passThrough;
    NoSettings noSettings;

    FxLatencyDelay dryAlign;
    // After a kind change that moves the dry path's alignment: the dry path
    // crossfades (10 ms) from dryFromDelay to dryDelay while dryFade < 1, and
    // the wet is held out for wetHold more samples (the new kind's latency).
    std::int32_t dryDelay = 0, dryFromDelay = 0, wetHold = 0;
    float dryFade = 1.0f, dryFadeStep = 0.0f;
    LinearSmoother inputGainRamp, outputGainRamp, mixRamp, enableRamp;
};
} // namespace kvane

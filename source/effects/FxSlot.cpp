#include "effects/FxSlot.h"

#include "effects/FxDsp.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kvane
{
namespace
{
const FxSlotSettings& defaultSlotSettings()
{
    static const FxSlotSettings defaults;
    return defaults;
}

// The record an instance receives inside a slot: enabled and fully wet, since
// the slot's own enable and mix take those roles. Records without such fields
// pass as they are.
template <typename Record>
Record insideSlot (Record record) noexcept
{
    if constexpr (requires { record.enabled = true; })
        record.enabled = true;
    if constexpr (requires { record.mix = 1.0f; })
        record.mix = 1.0f;
    return record;
}

template <typename Effect, typename Record>
void applyRecord (Effect& effect, const Record& record, int kind) noexcept
{
    if constexpr (std::is_same_v<Record, ExtendedFxSettings>)
        effect.applySettings (kind, record);
    else
        effect.applySettings (insideSlot (record));
}

// The slot's meter value of an effect's gain reduction: the Compressor and
// the Limiter keep theirs as 0 dB or below and show its depth; the other
// kinds that report one already give it as shown.
template <typename Effect>
float gainReductionOf (const Effect& effect, int kind) noexcept
{
    float g = 0.0f;
    if constexpr (requires { effect.getGainReductionDb(); })
        g = effect.getGainReductionDb();
    else if constexpr (requires { effect.gainReductionDb; })
        g = effect.gainReductionDb;
    else
        return 0.0f;

    if (kind == static_cast<int> (FxKind::Compressor) || kind == static_cast<int> (FxKind::Limiter))
        return g < 0.0f ? -g : 0.0f;
    return g;
}
} // namespace

FxSlot::FxSlot() noexcept
    : settings (&defaultSlotSettings())
{
}

namespace
{
// The classic kinds with delay lines, resources 0-4; the extended kinds'
// buffer groups follow as resources 5-9.
constexpr std::array<int, 5> lazyClassicKinds { 2, 4, 5, 6, 7 };
constexpr int firstGroupResource = 5;
} // namespace

unsigned FxSlot::resourcesFor (int kind) noexcept
{
    for (std::size_t i = 0; i < lazyClassicKinds.size(); ++i)
        if (lazyClassicKinds[i] == kind)
            return 1u << i;
    if (isExtendedFxKind (kind))
        return extendedFxBuffersFor (kind) << firstGroupResource;
    return 0;
}

void FxSlot::makeResource (int resource)
{
    if (resource >= firstGroupResource)
    {
        extendedFx.allocateBuffer (static_cast<ExtendedFxBuffer> (1u << (resource - firstGroupResource)));
        return;
    }
    visitKind (lazyClassicKinds[(std::size_t) resource], [this] (auto& effect, const auto&) { effect.prepare (preparedRate); });
}

void FxSlot::freeResource (int resource) noexcept
{
    if (resource >= firstGroupResource)
    {
        extendedFx.freeBuffer (static_cast<ExtendedFxBuffer> (1u << (resource - firstGroupResource)));
        return;
    }
    visitKind (lazyClassicKinds[(std::size_t) resource], [] (auto& effect, const auto&) {
        using Effect = std::decay_t<decltype (effect)>;
        if constexpr (std::is_move_assignable_v<Effect>)
            effect = Effect {}; // frees its lines
    });
}

void FxSlot::prepare (double sampleRate)
{
    preparedRate = sampleRate;
    classicKindsHeld = 0; // prepared anew, every instance takes its record again
    for (int kind = 1; kind < firstExtendedFxKind; ++kind)
        if (resourcesFor (kind) == 0)
            visitKind (kind, [sampleRate] (auto& effect, const auto&) { effect.prepare (sampleRate); });
    for (int r = 0; r < firstGroupResource; ++r)
        freeResource (r);
    extendedFx.prepareWithoutBuffers (sampleRate); // frees the groups

    for (auto& state : resourceState)
        state.store (resourceAbsent, std::memory_order_release);
    liveResources = 0;
    runnableKind = -1;

    dryAlign.resize (std::max (1024, static_cast<int> (std::ceil (0.005 * sampleRate))));
    inputGainRamp.reset (sampleRate, 0.010f);
    outputGainRamp.reset (sampleRate, 0.010f);
    mixRamp.reset (sampleRate, 0.015f);
    enableRamp.reset (sampleRate, 0.012f);
    dryFadeStep = static_cast<float> (1.0 / std::max (1.0, 0.010 * sampleRate));
    settleDryAlignment (0);
}

void FxSlot::updateBuffers (int wantedKind)
{
    const unsigned wanted = wantedKind >= 1 && wantedKind < numFxKinds ? resourcesFor (wantedKind) : 0;
    for (int r = 0; r < numResources; ++r)
    {
        auto& state = resourceState[(std::size_t) r];
        auto current = state.load (std::memory_order_acquire);
        if ((wanted & (1u << r)) != 0)
        {
            if (current == resourceAbsent)
            {
                makeResource (r);
                state.store (resourceReady, std::memory_order_release);
            }
            else if (current == resourceReleased)
            {
                // Offered again as it is; if the audio thread took it back
                // meanwhile, that is as good.
                state.compare_exchange_strong (current, resourceReady, std::memory_order_acq_rel);
            }
        }
        else if (current == resourceReady || current == resourceReleased)
        {
            // Won back only if the audio thread did not take it meanwhile.
            if (state.compare_exchange_strong (current, resourceAbsent, std::memory_order_acq_rel))
                freeResource (r);
        }
    }
}

bool FxSlot::isKindReady (int kind) const noexcept
{
    if (kind < 0 || kind >= numFxKinds)
        return true;
    const unsigned needed = resourcesFor (kind);
    for (int r = 0; r < numResources; ++r)
    {
        if ((needed & (1u << r)) == 0)
            continue;
        const auto state = resourceState[(std::size_t) r].load (std::memory_order_acquire);
        if (state != resourceReady && state != resourceLive)
            return false;
    }
    return true;
}

bool FxSlot::takeResources (int kind) noexcept
{
    const unsigned needed = resourcesFor (kind);
    const unsigned giveBack = liveResources & ~needed;
    for (int r = 0; r < numResources; ++r)
        if ((giveBack & (1u << r)) != 0)
            resourceState[(std::size_t) r].store (resourceReleased, std::memory_order_release);
    liveResources &= needed;

    for (int r = 0; r < numResources; ++r)
    {
        if ((needed & ~liveResources & (1u << r)) == 0)
            continue;
        auto& state = resourceState[(std::size_t) r];
        auto expected = static_cast<std::uint8_t> (resourceReady);
        if (state.compare_exchange_strong (expected, resourceLive, std::memory_order_acq_rel)
            || (expected == resourceReleased && state.compare_exchange_strong (expected, resourceLive, std::memory_order_acq_rel)))
            liveResources |= 1u << r;
    }
    extendedFx.setUsableBuffers (liveResources >> firstGroupResource);
    return (needed & ~liveResources) == 0;
}

void FxSlot::applySettings (FxSlotSettings& s, std::uint32_t kindsMoved) noexcept
{
    // Only these four fields are repaired in place (the rack, which compares
    // what it holds with what it was given, relies on it).
    if (s.kind < 0 || s.kind >= numFxKinds)
        s.kind = 0;
    s.inputDb = std::clamp (s.inputDb, -24.0f, 24.0f);
    s.outputDb = std::clamp (s.outputDb, -24.0f, 12.0f);
    s.mix = std::clamp (s.mix, 0.0f, 1.0f);
    applyRepaired (s, kindsMoved);
}

std::uint32_t FxSlot::classicKindsDiffering (const FxSlotSettings& a, const FxSlotSettings& b) noexcept
{
    // Byte-wise, as the rack compares: a difference in padding alone costs
    // an apply that changes nothing.
    const auto differs = [] (const auto& x, const auto& y)
    {
        static_assert (std::is_trivially_copyable_v<std::decay_t<decltype (x)>>);
        return std::memcmp (&x, &y, sizeof (x)) != 0;
    };
    const auto bit = [] (FxKind kind) { return 1u << static_cast<int> (kind); };
    std::uint32_t kinds = 0;
    kinds |= differs (a.distortion, b.distortion) ? bit (FxKind::Distortion) : 0u;
    kinds |= differs (a.chorus, b.chorus) ? bit (FxKind::Chorus) : 0u;
    kinds |= differs (a.phaser, b.phaser) ? bit (FxKind::Phaser) : 0u;
    kinds |= differs (a.delay, b.delay) ? bit (FxKind::Delay) : 0u;
    kinds |= differs (a.reverb, b.reverb) ? bit (FxKind::Reverb) : 0u;
    kinds |= differs (a.dimension, b.dimension) ? bit (FxKind::Dimension) : 0u;
    kinds |= differs (a.flanger, b.flanger) ? bit (FxKind::Flanger) : 0u;
    kinds |= differs (a.eq, b.eq) ? bit (FxKind::ThreeBandEq) : 0u;
    kinds |= differs (a.compressor, b.compressor) ? bit (FxKind::Compressor) : 0u;
    kinds |= differs (a.limiter, b.limiter) ? bit (FxKind::Limiter) : 0u;
    kinds |= differs (a.phaseReactor, b.phaseReactor) ? bit (FxKind::VadevAzedaza) : 0u;
    kinds |= differs (a.ferrix, b.ferrix) ? bit (FxKind::Ferrix) : 0u;
    kinds |= differs (a.thermion, b.thermion) ? bit (FxKind::Thermion) : 0u;
    static_assert (firstExtendedFxKind == static_cast<int> (FxKind::Thermion) + 1, "every classic kind is compared above");
    return kinds;
}

bool FxSlot::buffersOffered (int kind) const noexcept
{
    const unsigned missing = resourcesFor (kind) & ~liveResources;
    for (int r = 0; r < numResources; ++r)
    {
        if ((missing & (1u << r)) == 0)
            continue;
        const auto state = resourceState[(std::size_t) r].load (std::memory_order_acquire);
        if (state != resourceReady && state != resourceReleased)
            return false;
    }
    return true;
}

void FxSlot::takeOfferedBuffers() noexcept
{
    // A host may set a kind and then leave every parameter alone, so the
    // record, and with it applySettings, may not come again: the buffers the
    // message thread made meanwhile are taken here, at a block start.
    const int kind = settings->kind;
    if (kind < 0 || kind >= numFxKinds || ! buffersOffered (kind))
        return;
    applyRepaired (*settings, 0); // no record moved; a kind coming live takes its own
}

void FxSlot::applyRepaired (const FxSlotSettings& s, std::uint32_t kindsMoved) noexcept
{
    // A kind whose buffers were just handed over starts from its settings and
    // a clean state, not from a glide to them or an old state.
    const bool runnable = takeResources (s.kind);
    const bool adopted = runnable && resourcesFor (s.kind) != 0 && runnableKind != s.kind;
    runnableKind = runnable ? s.kind : -1;

    inputGainRamp.setTargetValue (fxDbToGain (s.inputDb));
    outputGainRamp.setTargetValue (fxDbToGain (s.outputDb));
    mixRamp.setTargetValue (s.mix);
    enableRamp.setTargetValue (enableTarget (s));
    if (! runnable)
        enableRamp.setCurrentAndTargetValue (0.0f); // dry now, faded in once ready

    // Every classic instance that exists follows its record whatever the slot
    // holds, so a kind switched to later starts from its own settings. One
    // that already holds its record is not given it again; one that is not
    // live holds nothing (its buffers may be made anew before it runs).
    for (int kind = 1; kind < firstExtendedFxKind; ++kind)
    {
        const auto bit = 1u << kind;
        if (! isLive (kind))
        {
            classicKindsHeld &= ~bit;
            continue;
        }
        if ((classicKindsHeld & bit) != 0 && (kindsMoved & bit) == 0)
            continue;
        visitKind (kind, [kind] (auto& effect, const auto& record) { applyRecord (effect, record, kind); });
        classicKindsHeld |= bit;
    }
    if (isExtendedFxKind (s.kind) && runnable)
        visitKind (s.kind, [kind = s.kind] (auto& effect, const auto& record) { applyRecord (effect, record, kind); });

    if (s.kind != currentKind)
    {
        const bool character = s.kind >= static_cast<int> (FxKind::VadevAzedaza) && s.kind <= static_cast<int> (FxKind::Thermion);
        if (kindUsed[(std::size_t) s.kind] || character || adopted)
            resetKind (s.kind);
        moveDryAlignment (s.kind);
    }
    else if (adopted)
    {
        resetKind (s.kind);
    }
    currentKind = s.kind;
    if (wetHold > 0)
        enableRamp.setCurrentAndTargetValue (0.0f); // until the new kind's first output arrives
}

int FxSlot::dryDelayOf (int kind) const noexcept
{
    return isExtendedFxKind (kind) ? extendedFxLatencySamples (kind, extendedFx.getSampleRate()) : 0;
}

void FxSlot::moveDryAlignment (int newKind) noexcept
{
    // The dry path must not drop out while a kind with another latency takes
    // over: it stays on its old alignment until the line holds the new one,
    // then crossfades to it, and a new kind with latency (whose output starts
    // only after it) is faded in once that output has arrived.
    const bool lineRunning = isExtendedFxKind (currentKind) || dryFade < 1.0f;
    const int to = dryDelayOf (newKind);
    int from = 0;
    if (lineRunning)
        from = dryFade < 0.5f ? dryFromDelay : dryDelay;
    else
        dryAlign.restart(); // what it holds is from an earlier time

    if (newKind == 0 || from == to)
    {
        settleDryAlignment (to);
        return;
    }
    dryFromDelay = from;
    dryDelay = to;
    dryFade = 0.0f;
    wetHold = to;
}

void FxSlot::settleDryAlignment (int delay) noexcept
{
    dryDelay = dryFromDelay = delay;
    dryFade = 1.0f;
    wetHold = 0;
}

void FxSlot::resetKind (int kind) noexcept
{
    if (kind >= 0 && kind < numFxKinds)
        kindUsed[(std::size_t) kind] = false;
    if (kind >= 1 && isLive (kind))
        visitKind (kind, [] (auto& effect, const auto&) { effect.reset(); });
}

void FxSlot::resetAllInstances() noexcept
{
    for (int kind = 1; kind < firstExtendedFxKind; ++kind)
        if (isLive (kind))
            visitKind (kind, [] (auto& effect, const auto&) { effect.reset(); });
    extendedFx.reset(); // clears only the buffer groups that exist
    kindUsed.fill (false); // every instance is as clean as one never used
}

void FxSlot::updateGainTargets() noexcept
{
    const auto& s = *settings;
    inputGainRamp.setCurrentAndTargetValue (fxDbToGain (std::clamp (s.inputDb, -24.0f, 24.0f)));
    outputGainRamp.setCurrentAndTargetValue (fxDbToGain (std::clamp (s.outputDb, -24.0f, 12.0f)));
    mixRamp.setCurrentAndTargetValue (std::clamp (s.mix, 0.0f, 1.0f));
    enableRamp.setCurrentAndTargetValue (enableTarget (s));
    settleDryAlignment (dryDelay); // nothing has played since the reset: no transition to make
}

void FxSlot::reset() noexcept
{
    const int kind = (settings->kind >= 0 && settings->kind < numFxKinds) ? settings->kind : 0;
    resetKind (kind);
    currentKind = kind;
    dryAlign.restart();
    settleDryAlignment (dryDelayOf (kind));
    updateGainTargets();
}

int FxSlot::getLatencySamples() noexcept
{
    // By the kind alone, so a slot waiting for its kind's buffers already
    // aligns its dry path as the kind will.
    if (! isExtendedFxKind (settings->kind))
        return 0;
    return extendedFxLatencySamples (settings->kind, extendedFx.getSampleRate());
}

void FxSlot::advanceRamps() noexcept
{
    inputGainRamp.getNextValue();
    outputGainRamp.getNextValue();
    mixRamp.getNextValue();
    enableRamp.getNextValue();
}

bool FxSlot::rampsMoving() const noexcept
{
    return inputGainRamp.isSmoothing() || outputGainRamp.isSmoothing() || mixRamp.isSmoothing() || enableRamp.isSmoothing();
}

void FxSlot::process (float& left, float& right, const FxModulationBlock& modulation, int slotIndex, bool forceWet,
                      FxSlotPeaks peaks, bool dryIsSilence) noexcept
{
    const auto& set = *settings;
    const int kind = set.kind;
    if (kind == 0)
    {
        advanceRamps();
        return;
    }
    const bool runnable = isLive (kind);
    if (runnable)
        kindUsed[(std::size_t) kind] = true;

    const auto s = (std::size_t) slotIndex;
    float dryL = left, dryR = right;
    if (dryFade < 1.0f) [[unlikely]]
    {
        // Moving to another alignment after a kind change.
        if (dryAlign.holds (dryDelay))
            dryFade = std::min (1.0f, dryFade + dryFadeStep);
        dryAlign.processBetween (dryL, dryR, dryFromDelay, dryDelay, dryFade);
    }
    else if (isExtendedFxKind (kind))
    {
        dryAlign.process (dryL, dryR, getLatencySamples());
    }

    const float modIn = modulation.inputGainDb[s];
    const float modOut = modulation.outputGainDb[s];
    const float inGain = inputGainRamp.getNextValue() * (modIn == 0.0f ? 1.0f : fxDbToGain (modIn));
    const float outGain = outputGainRamp.getNextValue() * (modOut == 0.0f ? 1.0f : fxDbToGain (modOut));
    float m = std::clamp (mixRamp.getNextValue() + modulation.mix[s], 0.0f, 1.0f);
    if (forceWet)
        m = 1.0f;
    float e = enableRamp.getNextValue();
    if (wetHold > 0) [[unlikely]]
    {
        e = 0.0f;
        if (--wetHold == 0)
            enableRamp.setTargetValue (enableTarget (set));
    }
    if (! runnable)
        e = 0.0f; // its instance is not ready: the slot passes dry

    const float xL = inGain * left, xR = inGain * right;
    FxRackMeters::capture (peaks.input, fxPairPeak (xL, xR));

    // Switched off, the effect keeps its input until the crossfade to dry has
    // run out: fed silence at once, an effect without a tail would drop out
    // of a wet slot before the dry path is back, a dip in the output.
    const bool fed = set.enabled || e > 0.0f;
    float wetL = fed ? xL : 0.0f;
    float wetR = fed ? xR : 0.0f;

    const float reduction = ! runnable ? 0.0f : visitKind (kind, [&] (auto& effect, const auto&) -> float {
        if constexpr (requires { effect.bypassReset(); })
        {
            // The character kinds clear themselves while bypassed and faded
            // out, so re-enabling starts from silence.
            if (! set.enabled && e <= 0.0f)
            {
                effect.bypassReset();
                wetL = wetR = 0.0f;
                return gainReductionOf (effect, kind);
            }
            const auto first = 3 + 4 * (kind - static_cast<int> (FxKind::VadevAzedaza));
            const auto& mod = modulation;
            effect.setModulation (mod.perSlotField (first)[s], mod.perSlotField (first + 1)[s],
                                  mod.perSlotField (first + 2)[s], mod.perSlotField (first + 3)[s]);
        }
        if constexpr (requires { effect.modulation[0] = 0.0f; })
        {
            for (std::size_t p = 0; p < 16; ++p)
                effect.modulation[p] = modulation.genericParameters[s * 16 + p];
        }
        effect.process (wetL, wetR);
        return gainReductionOf (effect, kind);
    });
    FxRackMeters::capture (peaks.gainReduction, reduction);

    if (! (fxIsFinite (wetL) & fxIsFinite (wetR))) [[unlikely]]
    {
        // The effect's state went beyond float range and would stay there:
        // it starts clean, and this sample's wet is silence.
        resetKind (kind);
        wetL = wetR = 0.0f;
    }

    wetL = flushToZero (wetL * outGain);
    wetR = flushToZero (wetR * outGain);
    if (dryIsSilence)
        dryL = dryR = 0.0f;

    const float outL = flushToZero ((1.0f - e) * dryL + e * ((1.0f - m) * dryL + m * wetL));
    const float outR = flushToZero ((1.0f - e) * dryR + e * ((1.0f - m) * dryR + m * wetR));
    left = outL;
    right = outR;
    FxRackMeters::capture (peaks.output, fxPairPeak (outL, outR));
}

namespace
{
// flushToZero on four lanes.
inline __m128 flushToZero4 (__m128 v) noexcept
{
    const __m128i exponent = _mm_and_si128 (_mm_castps_si128 (v), _mm_set1_epi32 (0x7f800000));
    const __m128i gone = _mm_or_si128 (_mm_cmpeq_epi32 (exponent, _mm_setzero_si128()), _mm_cmpeq_epi32 (exponent, _mm_set1_epi32 (0x7f800000)));
    return _mm_andnot_ps (_mm_castsi128_ps (gone), v);
}

// The ramp's values of the coming samples (times a fixed factor), one step
// per sample while it moves.
inline void rampValues (LinearSmoother& ramp, float factor, float* out, int n) noexcept
{
    int k = 0;
    for (; k < n && ramp.isSmoothing(); ++k)
        out[k] = ramp.getNextValue() * factor;
    const float held = ramp.getCurrentValue() * factor;
    for (; k < n; ++k)
        out[k] = held;
}
} // namespace

void FxSlot::processBlock (float* left, float* right, int numSamples, const FxModulationBlock& modulation, int slotIndex,
                           bool forceWet, FxSlotPeaks peaks) noexcept
{
    if (settings->kind == 0)
    {
        for (int k = 0; k < numSamples && rampsMoving(); ++k)
            advanceRamps();
        return;
    }
    // A kind change still moving the dry alignment or holding the wet back
    // changes the slot's state from sample to sample: one at a time.
    int done = 0;
    while (done < numSamples && (wetHold > 0 || dryFade < 1.0f))
    {
        process (left[done], right[done], modulation, slotIndex, forceWet, peaks);
        ++done;
    }
    while (done < numSamples)
    {
        const int n = std::min (numSamples - done, maxChunk);
        processChunk (left + done, right + done, n, modulation, slotIndex, forceWet, peaks);
        done += n;
    }
}

// A kind with a block form runs the chunk in one call, with the results of
// n calls of process: its modulation holds over the chunk, so it is handed
// over once. Not taken while a disabled slot's crossfade may reach zero
// inside the chunk (the kind's bypass reset is per sample). A sample that
// comes out non-finite resets the kind, its wet is silence, and the rest of
// the chunk runs again from the kept input on the clean state, as process
// would have run it.
template <typename Effect>
bool FxSlot::runKindBlock (Effect& effect, int kind, float* wetL, float* wetR, int n, bool enabled, const float* enable,
                           const FxModulationBlock& modulation, int slotIndex, FxSlotPeaks peaks) noexcept
{
    if constexpr (requires { effect.bypassReset(); })
    {
        if (! enabled)
            for (int k = 0; k < n; ++k)
                if (enable[k] <= 0.0f)
                    return false;
        const auto s = (std::size_t) slotIndex;
        const auto first = 3 + 4 * (kind - static_cast<int> (FxKind::VadevAzedaza));
        effect.setModulation (modulation.perSlotField (first)[s], modulation.perSlotField (first + 1)[s],
                              modulation.perSlotField (first + 2)[s], modulation.perSlotField (first + 3)[s]);
    }
    alignas (16) float keptL[maxChunk], keptR[maxChunk];
    std::copy (wetL, wetL + n, keptL);
    std::copy (wetR, wetR + n, keptR);
    int from = 0;
    while (from < n)
    {
        const int count = n - from;
        float reduction = peaks.gainReduction;
        effect.processBlock (wetL + from, wetR + from, count, reduction);
        int bad = 0;
        while (bad < count && (fxIsFinite (wetL[from + bad]) & fxIsFinite (wetR[from + bad])))
            ++bad;
        if (bad == count)
        {
            peaks.gainReduction = reduction;
            return true;
        }
        resetKind (kind);
        kindUsed[(std::size_t) kind] = true;
        wetL[from + bad] = wetR[from + bad] = 0.0f;
        from += bad + 1;
        std::copy (keptL + from, keptL + n, wetL + from);
        std::copy (keptR + from, keptR + n, wetR + from);
    }
    return true;
}

// process on n samples, in passes over the chunk: the dry path, the gains,
// the kind's samples, then the mix. Every value is the one process gives, in
// the same order of operations. Only called with the dry alignment settled
// and no wet held back, which a chunk cannot change.
void FxSlot::processChunk (float* left, float* right, int n, const FxModulationBlock& modulation, int slotIndex, bool forceWet,
                           FxSlotPeaks peaks) noexcept
{
    const auto& set = *settings;
    const int kind = set.kind;
    const bool runnable = isLive (kind);
    if (runnable)
        kindUsed[(std::size_t) kind] = true;
    const auto s = (std::size_t) slotIndex;

    alignas (16) float dryL[maxChunk], dryR[maxChunk], wetL[maxChunk], wetR[maxChunk];
    alignas (16) float inGain[maxChunk], outGain[maxChunk], mix[maxChunk], enable[maxChunk];

    std::copy (left, left + n, dryL);
    std::copy (right, right + n, dryR);
    if (isExtendedFxKind (kind))
    {
        const int latency = getLatencySamples();
        for (int k = 0; k < n; ++k)
            dryAlign.process (dryL[k], dryR[k], latency);
    }

    const float modIn = modulation.inputGainDb[s];
    const float modOut = modulation.outputGainDb[s];
    rampValues (inputGainRamp, modIn == 0.0f ? 1.0f : fxDbToGain (modIn), inGain, n);
    rampValues (outputGainRamp, modOut == 0.0f ? 1.0f : fxDbToGain (modOut), outGain, n);
    const float modMix = modulation.mix[s];
    {
        int k = 0;
        for (; k < n && mixRamp.isSmoothing(); ++k)
            mix[k] = std::clamp (mixRamp.getNextValue() + modMix, 0.0f, 1.0f);
        const float held = std::clamp (mixRamp.getCurrentValue() + modMix, 0.0f, 1.0f);
        for (; k < n; ++k)
            mix[k] = held;
        if (forceWet)
            std::fill (mix, mix + n, 1.0f);
    }
    rampValues (enableRamp, 1.0f, enable, n);
    if (! runnable)
        std::fill (enable, enable + n, 0.0f); // its instance is not ready: the slot passes dry

    // The effect is fed while the slot is on or its crossfade to dry runs, as in process.
    const __m128 enabled = _mm_castsi128_ps (_mm_set1_epi32 (set.enabled ? -1 : 0));
    int k4 = 0;
    for (; k4 + 4 <= n; k4 += 4)
    {
        const __m128 g = _mm_load_ps (inGain + k4);
        const __m128 xL = _mm_mul_ps (g, _mm_loadu_ps (left + k4));
        const __m128 xR = _mm_mul_ps (g, _mm_loadu_ps (right + k4));
        const __m128 fed = _mm_or_ps (enabled, _mm_cmpgt_ps (_mm_load_ps (enable + k4), _mm_setzero_ps()));
        _mm_storeu_ps (left + k4, xL); // the gained input, for its peak
        _mm_storeu_ps (right + k4, xR);
        _mm_store_ps (wetL + k4, _mm_and_ps (fed, xL));
        _mm_store_ps (wetR + k4, _mm_and_ps (fed, xR));
    }
    for (; k4 < n; ++k4)
    {
        left[k4] *= inGain[k4];
        right[k4] *= inGain[k4];
        const bool fed = set.enabled || enable[k4] > 0.0f;
        wetL[k4] = fed ? left[k4] : 0.0f;
        wetR[k4] = fed ? right[k4] : 0.0f;
    }
    peaks.input = FxRackMeters::captureBlock (peaks.input, left, right, n);

    if (! runnable)
    {
        FxRackMeters::capture (peaks.gainReduction, 0.0f);
    }
    else
    {
        visitKind (kind, [&] (auto& effect, const auto&) {
            if constexpr (requires { effect.modulation[0] = 0.0f; })
            {
                for (std::size_t p = 0; p < 16; ++p)
                    effect.modulation[p] = modulation.genericParameters[s * 16 + p];
            }
            if constexpr (requires (float* b, float& g) { effect.processBlock (b, b, n, g); })
            {
                if (runKindBlock (effect, kind, wetL, wetR, n, set.enabled, enable, modulation, slotIndex, peaks))
                    return;
            }
            for (int k = 0; k < n; ++k)
            {
                if constexpr (requires { effect.bypassReset(); })
                {
                    if (! set.enabled && enable[k] <= 0.0f)
                    {
                        effect.bypassReset();
                        wetL[k] = wetR[k] = 0.0f;
                        FxRackMeters::capture (peaks.gainReduction, gainReductionOf (effect, kind));
                        continue;
                    }
                    const auto first = 3 + 4 * (kind - static_cast<int> (FxKind::VadevAzedaza));
                    effect.setModulation (modulation.perSlotField (first)[s], modulation.perSlotField (first + 1)[s],
                                          modulation.perSlotField (first + 2)[s], modulation.perSlotField (first + 3)[s]);
                }
                effect.process (wetL[k], wetR[k]);
                FxRackMeters::capture (peaks.gainReduction, gainReductionOf (effect, kind));
                if (! (fxIsFinite (wetL[k]) & fxIsFinite (wetR[k]))) [[unlikely]]
                {
                    // As process: the kind starts clean and this sample's wet is silence.
                    resetKind (kind);
                    if (k + 1 < n)
                        kindUsed[(std::size_t) kind] = true;
                    wetL[k] = wetR[k] = 0.0f;
                }
            }
        });
    }

    // out = (1 - e) dry + e ((1 - m) dry + m wet), as process computes it.
    const __m128 one = _mm_set1_ps (1.0f);
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const __m128 e = _mm_load_ps (enable + k), m = _mm_load_ps (mix + k), g = _mm_load_ps (outGain + k);
        const __m128 oneMinusE = _mm_sub_ps (one, e), oneMinusM = _mm_sub_ps (one, m);
        const __m128 dl = _mm_load_ps (dryL + k), dr = _mm_load_ps (dryR + k);
        const __m128 wl = flushToZero4 (_mm_mul_ps (_mm_load_ps (wetL + k), g));
        const __m128 wr = flushToZero4 (_mm_mul_ps (_mm_load_ps (wetR + k), g));
        const __m128 ol = flushToZero4 (_mm_add_ps (_mm_mul_ps (oneMinusE, dl), _mm_mul_ps (e, _mm_add_ps (_mm_mul_ps (oneMinusM, dl), _mm_mul_ps (m, wl)))));
        const __m128 orr = flushToZero4 (_mm_add_ps (_mm_mul_ps (oneMinusE, dr), _mm_mul_ps (e, _mm_add_ps (_mm_mul_ps (oneMinusM, dr), _mm_mul_ps (m, wr)))));
        _mm_storeu_ps (left + k, ol);
        _mm_storeu_ps (right + k, orr);
    }
    for (; k < n; ++k)
    {
        const float e = enable[k], m = mix[k];
        const float wl = flushToZero (wetL[k] * outGain[k]);
        const float wr = flushToZero (wetR[k] * outGain[k]);
        left[k] = flushToZero ((1.0f - e) * dryL[k] + e * ((1.0f - m) * dryL[k] + m * wl));
        right[k] = flushToZero ((1.0f - e) * dryR[k] + e * ((1.0f - m) * dryR[k] + m * wr));
    }
    peaks.output = FxRackMeters::captureBlock (peaks.output, left, right, n);
}
} // namespace kvane

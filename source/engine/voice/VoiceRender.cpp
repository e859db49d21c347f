// The voice's signal path: one host-rate sample from oversampled internal
// samples, and within an internal sample the per-voice modulation, vector
// gains and sculpting, the sources (VoiceSources.cpp), the filters and the
// amplifier.

#include "engine/voice/SynthVoice.h"

#include "engine/modulation/ModulationTargets.h"
#include "dsp/SampleSanitise.h"
#include "engine/scene/SceneModel.h"
#include "engine/modulation/RepeatedAddition.h"
#include "engine/modulation/VectorMotion.h"
#include "engine/voice/VoiceDecimation.h"
#include "engine/voice/VoiceFilterGlide.h"
#include "engine/voice/VoiceMath.h"
#include "engine/voice/VoiceRunAheadSample.h"
#include "engine/voice/VoiceSourceRamp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace kvane
{
namespace
{
using Sum = ModDestinationValues;
constexpr double twoPi = 6.283185307179586476925286766559;

// Oscillator drift: a slow sine whose rate rises with the amount (Hz = amount
// x driftRateSpan + driftRateFloor) and whose depth is a share of the table
// position. Oscillators 2-4 follow it at their own share and sign, so stacked
// oscillators wander apart instead of in lock-step.
constexpr double driftRateSpan = 0.42;
constexpr double driftRateFloor = 0.08;
constexpr float driftDepth = 0.28f;
constexpr float osc2DriftShare = 0.83f; // against the direction of oscillator 1
constexpr float osc3DriftShare = 0.67f;
constexpr float osc4DriftShare = 0.51f; // against the direction of oscillator 1

// Output normaliser of the summed oscillators: more headroom the more of
// oscillators 3 and 4 sound, easing back to the lower pair's level as the
// vector morph opens.
constexpr float normaliserBothUpperOscillators = 0.12f;
constexpr float normaliserOneUpperOscillator = 0.135f;
constexpr float normaliserLowerPairOnly = 0.16f;

float clamp01 (float v) noexcept { return std::clamp (v, 0.0f, 1.0f); }
float clamp02 (float v) noexcept { return std::clamp (v, 0.0f, 2.0f); }

// The sums the oscillators' state and the sources' levels read (bits over sum
// positions), compared in six groups of four that hold them all.
constexpr std::uint64_t sumBit (Sum::Sum s) noexcept { return std::uint64_t { 1 } << s; }
constexpr std::uint64_t stateSums =
    sumBit (Sum::osc1WtPos) | sumBit (Sum::osc2WtPos) | sumBit (Sum::osc3WtPos) | sumBit (Sum::osc4WtPos)
    | sumBit (Sum::allOscWtPos) | sumBit (Sum::osc1Level) | sumBit (Sum::osc2Level) | sumBit (Sum::osc3Level)
    | sumBit (Sum::osc4Level) | sumBit (Sum::fmAmount) | sumBit (Sum::ringAmount) | sumBit (Sum::osc1Warp)
    | sumBit (Sum::osc2Warp) | sumBit (Sum::osc3Warp) | sumBit (Sum::osc4Warp) | sumBit (Sum::allOscWarp)
    | sumBit (Sum::vectorX) | sumBit (Sum::vectorY) | sumBit (Sum::vectorMorph) | sumBit (Sum::subLevel)
    | sumBit (Sum::noiseLevel);
constexpr std::array<int, 6> stateSumGroups { 0, 14, 20, 24, 28, 32 };
// Lane l of group g as bit 4g + l, where it is one of the state's sums.
constexpr int stateSumLanes = []
{
    std::uint64_t covered = 0;
    int lanes = 0;
    for (std::size_t g = 0; g < stateSumGroups.size(); ++g)
        for (int l = 0; l < 4; ++l)
        {
            const int at = stateSumGroups[g] + l;
            covered |= std::uint64_t { 1 } << at;
            if (((stateSums >> at) & 1) != 0)
                lanes |= 1 << (4 * (int) g + l);
        }
    return (stateSums & ~covered) == 0 && stateSumGroups.back() + 4 <= numModDestinationSums ? lanes : -1;
}();
static_assert (stateSumLanes > 0, "the groups hold every sum the state reads");
// The state takes each kind's four sums, and the warps' four smoothers, as one register.
static_assert (Sum::osc4WtPos == Sum::osc1WtPos + 3 && Sum::osc4Level == Sum::osc1Level + 3
               && Sum::osc4Warp == Sum::osc1Warp + 3 && voicesmoother::warp4 == voicesmoother::warp1 + 3);

// Whether a and b differ bit for bit in group g of the sums the state reads.
bool stateSumsApartIn (const ModDestinationValues& a, const ModDestinationValues& b, std::size_t g) noexcept
{
    const auto at = (std::size_t) stateSumGroups[g];
    const __m128i x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (a.sums.data() + at));
    const __m128i y = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (b.sums.data() + at));
    const int lanes = ~_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (x, y))) & 0xf;
    return (lanes & (stateSumLanes >> (4 * (int) g))) != 0;
}

// Whether a and b agree on every group but apart, which they agree on; a
// group they differ in becomes apart.
[[gnu::noinline]] bool stateSumsAlikeBesides (const ModDestinationValues& a, const ModDestinationValues& b,
                                             std::uint8_t& apart) noexcept
{
    for (std::size_t g = 0; g < stateSumGroups.size(); ++g)
        if (g != apart && stateSumsApartIn (a, b, g))
        {
            apart = (std::uint8_t) g;
            return false;
        }
    return true;
}

// Whether a and b agree bit for bit on every sum the state reads. Modulation
// that moves the state mostly goes on moving the same sums from sample to
// sample (an LFO on the positions, an MSEG on the vector), so the group in
// which they were last found apart (apart, which this keeps up to date) is
// looked at first, in line, and the answer mostly comes from that one.
[[gnu::always_inline]] inline bool stateSumsAlike (const ModDestinationValues& a, const ModDestinationValues& b,
                                                   std::uint8_t& apart) noexcept
{
    return ! stateSumsApartIn (a, b, apart) && stateSumsAlikeBesides (a, b, apart);
}

// The state's lane of sum s (its bit in stateSumLanes).
constexpr int stateLaneBit (Sum::Sum s) noexcept
{
    for (std::size_t g = 0; g < stateSumGroups.size(); ++g)
        if (s >= stateSumGroups[g] && s < stateSumGroups[g] + 4)
            return 1 << (4 * (int) g + (s - stateSumGroups[g]));
    return 0;
}
// The lanes of the sums that reach only the wavetable positions, and only
// the warp amounts: a move of these alone moves nothing else of the state.
constexpr int positionLanes = stateLaneBit (Sum::osc1WtPos) | stateLaneBit (Sum::osc2WtPos) | stateLaneBit (Sum::osc3WtPos)
                            | stateLaneBit (Sum::osc4WtPos) | stateLaneBit (Sum::allOscWtPos);
constexpr int warpLanes = stateLaneBit (Sum::osc1Warp) | stateLaneBit (Sum::osc2Warp) | stateLaneBit (Sum::osc3Warp)
                        | stateLaneBit (Sum::osc4Warp) | stateLaneBit (Sum::allOscWarp);
// The vector position's own sums: with the default corners and no morph
// they reach only the sculpt amounts.
constexpr int vectorLanes = stateLaneBit (Sum::vectorX) | stateLaneBit (Sum::vectorY);
static_assert (std::popcount (static_cast<unsigned> (positionLanes)) == 5 && std::popcount (static_cast<unsigned> (warpLanes)) == 5
               && std::popcount (static_cast<unsigned> (vectorLanes)) == 2
               && ((positionLanes | warpLanes | vectorLanes) & ~stateSumLanes) == 0);
constexpr std::size_t keptStateSums = 4 * stateSumGroups.size();

// The smoothers the state, the oscillators' gains and the normaliser read,
// and of them those that move only the warp amounts or the sculpt weights
// (and their total, while it stays above 0 or not).
constexpr std::uint64_t smootherBits (std::initializer_list<int> indices) noexcept
{
    std::uint64_t bits = 0;
    for (const int i : indices)
        bits |= std::uint64_t { 1 } << i;
    return bits;
}
constexpr std::uint64_t warpSmoothers =
    smootherBits ({ voicesmoother::warp1, voicesmoother::warp2, voicesmoother::warp3, voicesmoother::warp4 });
constexpr std::uint64_t sculptSmoothers =
    smootherBits ({ voicesmoother::sculpt1, voicesmoother::sculpt2, voicesmoother::sculpt3, voicesmoother::sculpt4 });
constexpr std::uint64_t vectorSmoothers = smootherBits ({ voicesmoother::vectorX, voicesmoother::vectorY });
constexpr std::uint64_t stateSmoothers =
    warpSmoothers | sculptSmoothers | vectorSmoothers
    | smootherBits ({ voicesmoother::gain1, voicesmoother::gain2, voicesmoother::gain3, voicesmoother::gain4,
                      voicesmoother::fmAmount, voicesmoother::ringAmount, voicesmoother::vectorAmount });

// The state's lanes in which a's sums and kept (the groups one after the
// other, as keepStateSums leaves them) differ bit for bit.
// Most samples of a modulated sound ask this, so the six groups' comparisons
// are narrowed to one byte a lane (all ones where equal, which the saturating
// packs keep) and read as two masks, not one mask and shift per group.
int stateLanesMoved (const ModDestinationValues& a, const float* kept) noexcept
{
    static_assert (stateSumGroups.size() == 6);
    const auto equal = [&a, kept] (std::size_t g)
    {
        const __m128i x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (a.sums.data() + stateSumGroups[g]));
        return _mm_cmpeq_epi32 (x, _mm_load_si128 (reinterpret_cast<const __m128i*> (kept + 4 * g)));
    };
    const __m128i first = _mm_packs_epi16 (_mm_packs_epi32 (equal (0), equal (1)), _mm_packs_epi32 (equal (2), equal (3)));
    const __m128i last = _mm_packs_epi32 (equal (4), equal (5));
    const int same = _mm_movemask_epi8 (first) | ((_mm_movemask_epi8 (_mm_packs_epi16 (last, last)) & 0xff) << 16);
    return ~same & stateSumLanes;
}

void keepStateSums (const ModDestinationValues& a, float* kept) noexcept
{
    for (std::size_t g = 0; g < stateSumGroups.size(); ++g)
        _mm_store_ps (kept + 4 * g, _mm_loadu_ps (a.sums.data() + stateSumGroups[g]));
}

// A host sample's vector motion as raw bits (x, then y).
std::uint64_t rawMotionOf (const VoiceHostInputs& in) noexcept
{
    static_assert (offsetof (VoiceHostInputs, motionY) == offsetof (VoiceHostInputs, motionX) + sizeof (float));
    std::uint64_t raw;
    std::memcpy (&raw, reinterpret_cast<const unsigned char*> (&in) + offsetof (VoiceHostInputs, motionX), sizeof raw);
    return raw;
}

// The first of host samples from..to-1 whose motion has other bits than raw
// (to if none has): every voice of a block looks ahead over the same inputs,
// where the motion mostly holds, so four are compared at a time.
int firstMotionChange (const VoiceHostInputs* inputs, int from, int to, std::uint64_t raw) noexcept
{
    int h = from;
    for (; h + 4 <= to; h += 4)
        if (((rawMotionOf (inputs[h]) ^ raw) | (rawMotionOf (inputs[h + 1]) ^ raw) | (rawMotionOf (inputs[h + 2]) ^ raw)
             | (rawMotionOf (inputs[h + 3]) ^ raw))
            != 0)
            break;
    for (; h < to; ++h)
        if (rawMotionOf (inputs[h]) != raw)
            break;
    return h;
}

bool endRunsAtControlUpdates = false;
bool replayFilterGlides = true;
bool quietStretches = true;
bool keepSetUp = true;
bool buildMovedOnly = true;
} // namespace

void SynthVoice::setBuildMovedStateOnly (bool movedOnly) noexcept { buildMovedOnly = movedOnly; }

void SynthVoice::setEndRunsAtControlUpdates (bool end) noexcept { endRunsAtControlUpdates = end; }
void SynthVoice::setReplayFilterGlides (bool replay) noexcept { replayFilterGlides = replay; }
void SynthVoice::setQuietStretches (bool on) noexcept { quietStretches = on; }
void SynthVoice::setKeepSetUpBetweenCalls (bool keep) noexcept { keepSetUp = keep; }
bool SynthVoice::keepsSetUpBetweenCalls() noexcept { return keepSetUp; }

bool SynthVoice::setUpHolds() const noexcept
{
    return keepSetUp && ! setUpMoved && controlSettled;
}

// Settings, note events and controllers change only between these calls, so
// what a call's passes hold within it (the oscillators' state, the velocity's
// gain, the settled control update) is set up once at its start, not at every
// pass. The state and the settled update carry on from the last call while
// nothing outside the render moved what they read (setUpMoved): every input
// that moves within a call is compared or tracked where it is read, so the
// call then goes on exactly as one longer call would.
void SynthVoice::beginVoiceBlock() noexcept
{
    ampAhead.drop();
    beginModulationBlock (setUpMoved);
    if (setUpMoved || ! keepSetUp)
    {
        stateCacheValid = false;
        stateSumsKept = false;
        controlSettled = false;
        setUpMoved = false;
        sourceRunCarried = false;
    }
    blockVelocityGain = settings.fixedVelocityEnabled ? velocity
                                                      : settings.velocityAmount * velocity + (1.0f - settings.velocityAmount);
}

void SynthVoice::renderSample (float& left, float& right, bool publish) noexcept
{
    beginVoiceBlock();
    renderHostSamples (&left, &right, 1, nullptr, publish ? 0 : -1, true);
    finishModulationBlock();
}

void SynthVoice::renderBlock (float* left, float* right, int numSamples, const VoiceHostInputs* inputs, int publishAt,
                              bool idleRenders) noexcept
{
    beginVoiceBlock();
    renderedHostSamples = 0;
    while (numSamples > 0)
    {
        const int n = std::min (numSamples, maxBlockSamples);
        const bool whole = renderHostSamples (left, right, n, inputs, publishAt, idleRenders);
        renderedHostSamples += chunkHostSamples;
        if (! whole)
            break;
        left += n;
        right += n;
        if (inputs != nullptr) // none: the inputs the voice holds
            inputs += n;
        publishAt -= n;
        numSamples -= n;
    }
    finishModulationBlock();
}

void SynthVoice::renderInternalBlock (float* internalL, float* internalR, int numSamples, const VoiceHostInputs* inputs,
                                      int publishAt, bool idleRenders) noexcept
{
    handsBackInternalRun = true;
    beginVoiceBlock();
    renderedHostSamples = 0;
    const int step = oversampling;
    while (numSamples > 0)
    {
        const int n = std::min (numSamples, maxBlockSamples);
        const bool whole = renderHostSamples (internalL, internalR, n, inputs, publishAt, idleRenders);
        renderedHostSamples += chunkHostSamples;
        if (! whole)
            break;
        internalL += n * step;
        internalR += n * step;
        if (inputs != nullptr) // none: the inputs the voice holds
            inputs += n;
        publishAt -= n;
        numSamples -= n;
    }
    finishModulationBlock();
    handsBackInternalRun = false;
}

bool SynthVoice::renderHostSamples (float* left, float* right, int numSamples, const VoiceHostInputs* inputs,
                                    int publishAt, bool idleRenders, ChunkScratch* deferred) noexcept
{
    using namespace voicesmoother;

    // The chain runs in three passes over the block: every internal sample up
    // to the filters' inputs (modulation, sources, mixing, routing, the
    // amplifier's gain), then the filters and the amplifier over runs of
    // samples that share the filters' settings, then the decimation. A run
    // ends where a control update changes what the filters read (the update
    // ends it, prepareInternalSample; one that moves only the run's sums and
    // the vector path's coefficients cuts it instead, see ChainCut), or after
    // each sample while one of the smoothers the filters read is moving, so
    // every sample sees exactly the state it would see sample by sample.
    constexpr std::uint64_t filterSmoothers = (std::uint64_t { 1 } << filter1Drive) | (std::uint64_t { 1 } << filter2Drive)
                                            | (std::uint64_t { 1 } << filter1Mix) | (std::uint64_t { 1 } << filter2Mix)
                                            | (std::uint64_t { 1 } << filterBalance)
                                            | (std::uint64_t { 1 } << filterStereoSpread);
    ChunkScratch own;
    auto& scratch = deferred != nullptr ? *deferred : own;
    // The runs' rows of this call, which end with it (see RowsOfCall).
    RowsOfCall rows;
    const CallRowsInUse rowsInUse (*this, rows);
    auto& chain = scratch.chain;
    auto& internalL = scratch.internalL;
    auto& internalR = scratch.internalR;

    if (envelopes[0].isActive())
        updateDriftStep (driftAmount.getCurrentValue());

    int hostSamples = 0;
    auto& pending = pendingChain;
    pending = { chain.data(), internalL.data(), internalR.data(), 0, 0 };
    bool alive = true;
    const int step = oversampling;
    // The internal sample the telemetry reads, which no quiet stretch takes.
    const int publishSample = publishAt >= 0 && publishAt < numSamples ? publishAt * step + step - 1 : -1;
    const int blockSamples = numSamples * step;
    // The filters' smoothers as they stand, kept for pending samples from to to.
    const auto keepShares = [this] (int from, int to)
    {
        std::array<float, chainShareCount> now;
        for (int i = 0; i < chainShareCount; ++i)
            now[(std::size_t) i] = smoothers[(std::size_t) (filter1Drive + i)].getCurrentValue();
        for (int j = from; j < to; ++j)
            chainShares[(std::size_t) j] = now;
    };
    // A host sample's remaining repetitions run even after the voice ended on
    // one of them (they come out silent).
    for (int k = 0, repetition = 0; k < numSamples && (alive || repetition != 0);)
    {
        if (repetition == 0)
        {
            if (! envelopes[0].isActive())
            {
                if (idleRenders)
                    note = -1;
                break;
            }
            if (inputs != nullptr)
            {
                const auto& in = inputs[k];
                setVectorMotionOffset (in.motionX, in.motionY);
                setGlobalModulatorValues (in.global[0], in.global[1], in.global[2], in.global[3], in.global[4], in.global[5]);
            }
            ++hostSamples;
        }

        const int index = k * step + repetition;
        publishTelemetry = index == publishSample;
        // Modulation that something reads or a moving smoother rules a
        // stretch out (see quietStretchLength), as on most samples of a
        // modulated sound: that much is asked here, without the call.
        if (quietStretches && ! publishTelemetry && modulationQuiet && smoothersMoving == 0)
        {
            const int limit = (publishSample > index ? publishSample : blockSamples) - index;
            int n = quietStretchLength (&chain[(std::size_t) pending.end], limit);
            // The stretch ends before a later host sample whose motion moves
            // what the oscillators are given. Host sample k's motion gives the
            // held offset (a stretch begins only then), and so does any
            // motion with the same bits as the last one that gave it.
            if (n > 1 && inputs != nullptr)
            {
                // Host samples k + 1 .. lastHost - 1 begin inside the stretch,
                // the first of them after step - repetition of its samples.
                const int firstCovered = step - repetition;
                const int lastHost = n > firstCovered ? k + 1 + (n - firstCovered + step - 1) / step : k + 1;
                auto heldRaw = rawMotionOf (inputs[k]);
                for (int h = k + 1; h < lastHost; ++h)
                {
                    h = firstMotionChange (inputs, h, lastHost, heldRaw);
                    if (h == lastHost)
                        break;
                    const auto motion = motionOffsetFor (inputs[h].motionX, inputs[h].motionY);
                    if (std::bit_cast<std::uint64_t> (motion) != std::bit_cast<std::uint64_t> (stateCacheMotion))
                    {
                        n = firstCovered + (h - k - 1) * step;
                        break;
                    }
                    heldRaw = rawMotionOf (inputs[h]);
                }
            }
            if (n > 1)
            {
                const int taken = prepareQuietStretch (&chain[(std::size_t) pending.end], n);
                // Nothing moves in a stretch: in a run that replays, its
                // samples keep the values as they stand.
                if (chainReplays)
                    keepShares (pending.end, pending.end + taken);
                pending.end += taken;
                alive = chain[(std::size_t) pending.end - 1].state != ChainSample::silent;
                // Host samples begun inside the stretch: the stretch reads
                // none of their inputs (the motion is the held one, the
                // modulators go unread), so only the last one's are set, as
                // they would stand after it.
                const int begun = (repetition + taken - 1) / step;
                if (begun > 0)
                {
                    hostSamples += begun;
                    if (inputs != nullptr)
                    {
                        const auto& in = inputs[k + begun];
                        setVectorMotionOffset (in.motionX, in.motionY);
                        setGlobalModulatorValues (in.global[0], in.global[1], in.global[2], in.global[3], in.global[4],
                                                  in.global[5]);
                    }
                }
                k += (repetition + taken) / step;
                repetition = (repetition + taken) % step;
                continue;
            }
        }

        if (endRunsAtControlUpdates && controlCountdown <= 1)
            endChainRun();
        const std::uint64_t filtersGliding = smoothersMoving & filterSmoothers;
        if (filtersGliding != 0 && ! replayFilterGlides)
            endChainRun();
        // A ramp too fine to move its value (a target set anew a hair from
        // where it stands) leaves the filters reading what they read up to
        // its last step: the run replays only from a step that moves one.
        const bool replays = replayFilterGlides && filtersGliding != 0
                          && smootherSteps.stepMoves (smoothers, filtersGliding, smoothersMoving);
        // The pending samples before a glide begins read the values as they
        // stand: none of the filters' smoothers moved on them. The run
        // replays from here, also where a control update within the sample
        // ends it after the step.
        if (replays && ! chainReplays)
        {
            keepShares (pending.start, pending.end);
            chainReplays = true;
        }
        // The sample joins the pending run once prepared: a control update
        // within it may first run the samples before it.
        auto& c = chain[(std::size_t) pending.end];
        prepareInternalSample (c);
        // What its filters read of the smoothers, as they stand once it is
        // prepared (see chainShares).
        if (replays)
            chainReplays = true;
        if (chainReplays)
            keepShares (pending.end, pending.end + 1);
        ++pending.end;
        alive = c.state != ChainSample::silent;
        if (++repetition == step)
        {
            repetition = 0;
            ++k;
        }
    }
    publishTelemetry = false;
    // The settings between calls retarget the smoothers from their counts.
    smootherSteps.settle (smoothers);
    endStretchSources();
    chunkHostSamples = hostSamples;
    // The group's filters take a run at one set of shares only.
    if (chainReplays)
        endChainRun();
    if (deferred != nullptr)
    {
        // ... and at one set of sums and coefficients.
        if (chainCutCount > 0)
            runChainCuts (false);
        deferredHostSamples = hostSamples;
        deferredLeft = left;
        deferredRight = right;
        return hostSamples == numSamples;
    }
    endChainRun();
    pending = {};

    // The engine takes the internal-rate run and decimates the sum of its
    // voices; a voice on its own decimates its output itself. Internal samples
    // after the voice fell silent within its last host sample hold zeros.
    if (handsBackInternalRun)
    {
        const int internalSamples = hostSamples * oversampling;
        for (int i = 0; i < internalSamples; ++i)
        {
            left[i] += internalL[(std::size_t) i];
            right[i] += internalR[(std::size_t) i];
        }
        // The decimation beside the filters takes these with the next chunk.
        if (auto* beside = filterQuad.besideDecimation())
            beside->ready += hostSamples;
        return hostSamples == numSamples;
    }
    voicedecimation::decimateAdd (decimation, oversampling, internalL.data(), internalR.data(), hostSamples, left, right);
    return hostSamples == numSamples;
}

void SynthVoice::finishDeferredChunk (int filteredAlready) noexcept
{
    auto& pending = pendingChain;
    if (pending.end != pending.start)
    {
        const int start = pending.start;
        runChain (pending.samples + start, pending.end - start, pending.outL + start, pending.outR + start, filteredAlready);
    }
    const float* internalL = pending.outL;
    const float* internalR = pending.outR;
    pending = {};
    const int hostSamples = deferredHostSamples;
    if (handsBackInternalRun)
    {
        const int internalSamples = hostSamples * oversampling;
        for (int i = 0; i < internalSamples; ++i)
        {
            deferredLeft[i] += internalL[i];
            deferredRight[i] += internalR[i];
        }
        return;
    }
    voicedecimation::decimateAdd (decimation, oversampling, internalL, internalR, hostSamples, deferredLeft, deferredRight);
}

void SynthVoice::endChainRun() noexcept
{
    auto& pending = pendingChain;
    const bool replays = chainReplays;
    chainReplays = false;
    if (pending.end == pending.start)
        return;
    flushSourceRun();
    if (chainCutCount > 0)
        runChainCuts (replays);
    runPendingChain (replays);
}

void SynthVoice::runPendingChain (bool replays) noexcept
{
    auto& pending = pendingChain;
    const int start = pending.start;
    if (! replays)
    {
        runChain (pending.samples + start, pending.end - start, pending.outL + start, pending.outR + start);
        pending.start = pending.end;
        return;
    }
    // Each sample with the filters' smoothers as it left them (held in place
    // of the live ones meanwhile): the run each sample would have been on its
    // own. The parallel arrangement on the vector path takes the whole run in
    // one pass, each sample at its values, and leaves the drive gains as the
    // last filtered one would; anything else runs sample by sample.
    using namespace voicesmoother;
    std::array<LinearSmoother, chainShareCount> live;
    for (int i = 0; i < chainShareCount; ++i)
        live[(std::size_t) i] = smoothers[(std::size_t) (filter1Drive + i)];
    const auto holdShares = [this] (int j)
    {
        for (int i = 0; i < chainShareCount; ++i)
            smoothers[(std::size_t) (filter1Drive + i)].setCurrentAndTargetValue (chainShares[(std::size_t) j][(std::size_t) i]);
    };
    int filtered = pending.end - start;
    while (filtered > 0 && pending.samples[start + filtered - 1].state == ChainSample::silent)
        --filtered;
    if (filtered > 0)
        takeFilterRouting();
    const bool parallel = settings.filterRouting == 0 || settings.filterRouting == 3;
    const auto& first = pending.samples[start];
    // The blocks off the vector path take the run in one pass as well:
    // ladders, OTAs and combs in lanes, the rest sample by sample.
    const voicefilterglide::Run run { &first.aL, &first.dL, static_cast<int> (sizeof (ChainSample) / sizeof (float)),
                                      pending.outL + start, pending.outR + start, filtered, chainShares.data() + start,
                                      settings.filters[0].driveStyle, settings.filters[1].driveStyle };
    if (filtered > 0 && parallel && crossfadeLeft == 0
        && (filterQuadActive ? voicefilterglide::run (filterQuad, controlModulation, run)
                             : voicefilterglide::runBlocks (filters.data(), controlModulation, run)))
    {
        holdShares (start + filtered - 1);
        updateDriveGains();
        runChain (pending.samples + start, pending.end - start, pending.outL + start, pending.outR + start, filtered);
    }
    else
        for (int j = start; j < pending.end; ++j)
        {
            holdShares (j);
            runChain (pending.samples + j, 1, pending.outL + j, pending.outR + j);
        }
    for (int i = 0; i < chainShareCount; ++i)
        smoothers[(std::size_t) (filter1Drive + i)] = live[(std::size_t) i];
    pending.start = pending.end;
}

void SynthVoice::runChain (const ChainSample* samples, int count, float* outL, float* outR, int filteredAlready) noexcept
{
    // Samples after the voice ended run nothing. A run's states never go back
    // (sounding, then at most one filtersOnly, then silent), so the silent
    // ones are found from the end, where there are usually none.
    int filtered = count;
    while (filtered > 0 && samples[filtered - 1].state == ChainSample::silent)
        --filtered;
    for (int i = filtered; i < count; ++i)
        outL[i] = outR[i] = 0.0f;

    if (filteredAlready > 0)
    {
        // The group loop ran the first samples as processFilterRun would
        // have; the rest take the voice's own path from there.
        lastFilterOutput = { outL[filteredAlready - 1], outR[filteredAlready - 1] };
        if (filteredAlready < filtered)
            processFilterRun (samples + filteredAlready, filtered - filteredAlready, outL + filteredAlready,
                              outR + filteredAlready);
    }
    else if (! processFilterRun (samples, filtered, outL, outR))
        for (int i = 0; i < filtered; ++i)
        {
            const auto& c = samples[i];
            processFilters (c.aL, c.aR, c.bL, c.bR, c.dL, c.dR, outL[i], outR[i]);
        }

    // With no declick running (both offsets +0, which the decay keeps at +0)
    // the amplifier is the gain and the +0 offset alone.
    const bool declickAtRest = ! retriggerPending && std::bit_cast<std::uint32_t> (declickOffset[0]) == 0
                            && std::bit_cast<std::uint32_t> (declickOffset[1]) == 0;
    int i = 0;
    if (declickAtRest)
    {
        const int sounding = filtered > 0 && samples[filtered - 1].state != ChainSample::sounding ? filtered - 1 : filtered;
        // Four samples at a time: each lane is the scalar product and sum.
        using voicemath::F4;
        const F4 zero;
        // A sample's gain and state are read as a pair, two samples a load.
        const auto gainsAt = [samples] (int at)
        {
            const auto pair = [] (__m128 into, const ChainSample& c, bool high)
            {
                const auto* p = reinterpret_cast<const __m64*> (&c.gain);
                return high ? _mm_loadh_pi (into, p) : _mm_loadl_pi (into, p);
            };
            const __m128 zeros = _mm_setzero_ps();
            const __m128 first = pair (pair (zeros, samples[at], false), samples[at + 1], true);
            const __m128 second = pair (pair (zeros, samples[at + 2], false), samples[at + 3], true);
            return F4 (_mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0)));
        };
        for (; i + 4 <= sounding; i += 4)
        {
            const F4 gain = gainsAt (i);
            (gain * F4::load (outL + i) + zero).store (outL + i);
            (gain * F4::load (outR + i) + zero).store (outR + i);
        }
        for (; i < sounding; ++i)
        {
            outL[i] = samples[i].gain * outL[i] + 0.0f;
            outR[i] = samples[i].gain * outR[i] + 0.0f;
        }
        if (i > 0)
            lastOutput = { outL[i - 1], outR[i - 1] };
    }

    for (; i < filtered; ++i)
    {
        const auto& c = samples[i];
        if (c.state != ChainSample::sounding)
        {
            outL[i] = outR[i] = 0.0f;
            continue;
        }

        float l = c.gain * outL[i];
        float r = c.gain * outR[i];
        if (retriggerPending)
        {
            declickOffset = { lastOutput[0] - l, lastOutput[1] - r };
            retriggerPending = false;
        }
        l += declickOffset[0];
        r += declickOffset[1];
        lastOutput = { l, r };
        for (auto& offset : declickOffset)
        {
            offset *= declickCoefficient;
            if (std::abs (offset) < 1.0e-12f)
                offset = 0.0f;
        }
        outL[i] = l;
        outR[i] = r;
    }
}

// In line in the one sample loop that calls it: a vector that moves takes it
// on every internal sample, and the call's frame cost about what it does.
[[gnu::always_inline]] inline void SynthVoice::computeSculpt (SampleState& state) const noexcept
{
    const auto& s = settings;
    float x = state.vectorX, y = state.vectorY;

    const bool customEngaged = s.sceneLayered ? s.sceneLayerDepths[3] > 0.0f : (s.sceneBank == 3 && s.sceneDepth > 0.0f);
    if (s.sceneLayered)
    {
        std::size_t bank = 0;
        if (customEngaged && s.customLaneTargetsSculpt && ! s.sceneGlobalSculpt)
            bank = 3;
        else if (s.sceneLayerDepths[1] > 0.0f && std::abs (s.sceneSculptAmountDelta) > 1.0e-6f)
            bank = 1;
        x = clamp01 (s.scenePositions[bank].x + motionOffset[0]);
        y = clamp01 (s.scenePositions[bank].y + motionOffset[1]);
    }

    // Corners A top left, B top right, C bottom left, D bottom right, each
    // the scalar product in its lane.
    using voicemath::F4;
    const float left = 1.0f - x, below = 1.0f - y;
    F4 sculpt = F4 (left, x, left, x) * F4 (y, y, below, below);
    if (s.sceneGlobalSculpt && customEngaged)
        sculpt = sculpt + (F4 (1.0f) - sculpt) * F4 (s.sceneGlobalSculptAmount);
    sculpt.store (state.sculpt.data());
}

std::array<float, 4> SynthVoice::sculptWeights() const noexcept
{
    using namespace voicesmoother;
    return { smoothers[sculpt1].getCurrentValue(), smoothers[sculpt2].getCurrentValue(),
             smoothers[sculpt3].getCurrentValue(), smoothers[sculpt4].getCurrentValue() };
}

// Inline into the one sample loop that calls it: with the vector position
// moving, a voice takes it on every internal sample.
inline void SynthVoice::updateCornerGains (const SampleState& state) noexcept
{
    if (defaultCorners && state.morph == 0.0f)
    {
        cornerGains = { 1.0f, 1.0f, 1.0f, 1.0f };
        return;
    }

    // Compared and kept value by value: a key put together on the stack and
    // copied whole would be read back wider than it was written, which stalls
    // on every sample the vector moves.
    auto& key = cornerCacheKey;
    if (cornerCacheValid && key[0] == state.vectorX && key[1] == state.vectorY && key[2] == state.morph)
        return;
    key[0] = state.vectorX;
    key[1] = state.vectorY;
    key[2] = state.morph;
    cornerCacheValid = true;

    if (defaultCorners)
    {
        cornerGains = computeVectorCornerGains (state.vectorX, state.vectorY, state.morph);
        return;
    }

    const auto w = computeSceneWeights (state.vectorX, state.vectorY, settings.activeSceneAnchors);
    for (std::size_t k = 0; k < 4; ++k)
        cornerGains[k] = (std::sqrt (w[k]) - 1.0f) * state.morph + 1.0f;
}

float SynthVoice::nextNoiseSample() noexcept
{
    return noise.next (settings.noiseType, randomState);
}

void SynthVoice::writeTelemetry (const SampleState& state) noexcept
{
    using namespace voicesmoother;
    auto& t = telemetry;

    // Destinations that act at the control rate show the value in force.
    for (int d = 1; d < numModDestinations; ++d)
    {
        const auto& info = getModDestinationInfo (d);
        const auto slot = (std::size_t) info.sumPosition;
        t.destinationValues.sums[slot] = info.rate == ModRate::control ? controlModulation.sums[slot] : modulation.sums[slot];
    }

    const std::array<Sum::Sum, 4> pans { Sum::osc1Pan, Sum::osc2Pan, Sum::osc3Pan, Sum::osc4Pan };
    for (std::size_t k = 0; k < 4; ++k)
    {
        t.wavetablePositions[k] = state.position[k];
        t.oscillatorLevels[k] = smoothers[gain1 + k].getCurrentValue() * state.level[k] * cornerGains[k];
        t.oscillatorPans[k] = std::clamp (smoothers[pan1 + k].getCurrentValue() + controlModulation[pans[k]], -1.0f, 1.0f);
        t.warpAmounts[k] = state.warp[k];
        t.sculptWeights[k] = smoothers[sculpt1 + k].getCurrentValue();
        t.coarseSemitones[k] = static_cast<float> (settings.coarseSemitones[k]);
        t.fineCents[k] = settings.fineCents[k];
    }
    t.displayVectorX = state.vectorX;
    t.displayVectorY = state.vectorY;
    t.vectorSculptMode = settings.vectorSculptMode;
    t.fmAmount = state.fm;
    t.ringAmount = state.ring;
    t.pitchBendSemitones = pitchBend;
}

void SynthVoice::updateDriftStep (float drift) noexcept
{
    if (! (drift == driftStepAmount && internalRate == driftStepRate))
    {
        // The steps owed were made at the step in force.
        settleDriftPhase();
        driftStep = (drift * driftRateSpan + driftRateFloor) / internalRate;
        driftStepAmount = drift;
        driftStepRate = internalRate;
    }
}

void SynthVoice::prepareInternalSample (ChainSample& out) noexcept
{
    using namespace voicesmoother;
    auto& amp = envelopes[0];
    if (! amp.isActive())
    {
        note = -1;
        out.state = ChainSample::silent;
        return;
    }

    const auto& s = settings;

    // Smoothers; most of the time none is moving.
    const std::uint64_t advancing = smoothersMoving;
    const bool smoothersAdvance = advancing != 0;
    if (smoothersAdvance)
        smootherSteps.step (smoothers, smoothersMoving);

    if (glideSamplesLeft > 0)
    {
        controlSettled = false;
        --glideSamplesLeft;
        currentNote = glideSamplesLeft == 0 ? targetNote : currentNote + glideStep;
        if (glideSamplesLeft % controlInterval == 0)
        {
            flushSourceRun();
            updatePitch();
        }
    }

    // The slow drift: a 0.08-0.5 Hz wander of the wavetable positions.
    // The step changes only while the amount glides (a settled amount's step
    // is brought up to date at the start of the block); the division is kept.
    float drift;
    if (driftAmount.isSmoothing())
    {
        controlSettled = false;
        drift = driftAmount.getNextValue();
        updateDriftStep (drift);
    }
    else
    {
        drift = driftAmount.getCurrentValue();
    }
    // Only a control update with some drift reads the phase: without, the
    // step is only counted.
    if (drift > 0.0f || ! keepSetUp)
    {
        settleDriftPhase();
        driftPhase += driftStep;
        if (driftPhase >= 1.0)
            driftPhase -= std::floor (driftPhase);
    }
    else
    {
        oweDriftSteps (1);
    }

    evaluateModulation();
    if (smoothersAdvance || ! modulationIsZero)
        controlSettled = false;

    bool controlUpdated = --controlCountdown < 1;
    if (controlUpdated && controlSettled && controlUpdatesPass())
    {
        // The update would change nothing (see quietStretchLength).
        controlCountdown = controlInterval;
        controlUpdated = false;
    }
    if (controlUpdated)
    {
        // An update that recomputes what the runs already hold ends neither
        // run: the filters' run ends here only if what the filters read
        // changes in more than a cut carries, the sources' run only if a pan
        // or a pitch changes (which updateUnisonPan and updatePitch see) or
        // the state the oscillators are given does (which takeSources sees).
        if (endRunsAtControlUpdates)
            flushSourceRun();
        const auto filterKeyNow = makeFilterKey (modulation);
        const auto change = filterChangeAt (modulation, filterKeyNow);
        const bool filtersChange = change != FilterChange::none;
        if (change == FilterChange::reload || (filtersChange && ! cutChainRun()))
            endChainRun();
        controlModulation = modulation;
        stateSumsMoveMore = false;
        driftValue = drift > 0.0f ? drift * driftDepth * static_cast<float> (std::sin (twoPi * driftPhase)) : 0.0f;
        updateUnisonPan();
        updatePitch();
        // The key stands: controlModulation is now the modulation it was
        // made from, and nothing else it reads moved since.
        if (filtersChange || endRunsAtControlUpdates)
            updateFilterCoefficients (filterKeyNow);
        controlCountdown = controlInterval;
        // With zero modulation and no drift, the next update takes the same
        // inputs as long as nothing clears this on the way.
        controlSettled = modulationIsZero && std::bit_cast<std::uint32_t> (driftValue) == 0;
    }

    const auto& D = modulation;
    // What the oscillators are given holds still while no modulation they
    // read, smoother, drift (a control update) or vector motion moves it: then
    // the last sample's values are taken as they are. Routes from sources
    // that hold still within a block (macros, velocity, controllers) or that
    // their via holds at 0 give nonzero sums that stay put: every control
    // update builds the state (and takes controlModulation), so a state built
    // from the sums controlModulation holds (stateCacheValid) answers to any
    // later sample whose sums are still those, until the next update. A move
    // between zero and nonzero modulation drops the cache (see
    // evaluateModulationInFull).
    const bool stateHolds = stateCacheValid && ! smoothersAdvance && ! controlUpdated
                         && std::bit_cast<std::uint64_t> (motionOffset) == std::bit_cast<std::uint64_t> (stateCacheMotion)
                         && (modulationIsZero || stateSumsAlike (modulation, controlModulation, sumsApartGroup));
    // The state is built in place in the cache, which the oscillators then
    // read, whether it was just built or holds.
    auto& st = stateCache;
    // Modulation that moves only wavetable positions or warp amounts (an LFO
    // on a position, say), and smoothers that move only warp amounts, the
    // sculpt weights or what the state does not read (a filter's), leave the
    // rest of the state, the gains and the normaliser as the last sample
    // built them while nothing else they read moved: no other smoother, no
    // control update (the drift), no vector motion (but see below), none of
    // the state's other sums, and the sculpt total on the same side of 0.
    // Then only what moved is built again, from the same values in the same
    // order, and the sources take the sample as one further step of their
    // ramp (alongRamp).
    static_assert (std::tuple_size_v<decltype (stateCacheSums)> == keptStateSums);
    // A move of the vector position (its sums, its smoothers, the vector
    // motion) moves the vector and the sculpt amounts, and is built along the
    // ramp as well. With the default corners and the morph at 0 (as the last
    // whole build left it, while nothing it is made from moves) the corner
    // gains are 1 wherever the vector stands, so that is all it moves; under
    // a morph or a corner moved (a pad's slow vector motion) the corner gains
    // and the oscillators' gains follow the vector, while the rest of the
    // state and the normaliser (the morph and the gain smoothers hold) stay
    // the last sample's.
    // Modulation that moves more than that (the levels under an envelope,
    // say) mostly goes on doing so: after such a sample the sums are compared
    // again only from the next control update on (which clears
    // stateSumsMoveMore), and the samples up to it ask nothing more.
    int lanesMoved = stateSumLanes;
    constexpr int alongLanes = positionLanes | warpLanes | vectorLanes;
    bool motionMoved = false;
    bool compare = ! stateHolds && stateSumsKept && ! stateSumsMoveMore && buildMovedOnly && ! controlUpdated;
    if (compare)
    {
        motionMoved = std::bit_cast<std::uint64_t> (motionOffset) != std::bit_cast<std::uint64_t> (stateCacheMotion);
        compare = (advancing & stateSmoothers & ~(warpSmoothers | sculptSmoothers | vectorSmoothers)) == 0;
    }
    float sculptTotal = stateCache.sculptTotal;
    if (compare && (advancing & sculptSmoothers) != 0)
    {
        sculptTotal = smoothers[sculpt1].getCurrentValue() + smoothers[sculpt2].getCurrentValue()
                    + smoothers[sculpt3].getCurrentValue() + smoothers[sculpt4].getCurrentValue();
        compare = (sculptTotal > 0.0f) == (stateCache.sculptTotal > 0.0f);
    }
    if (compare)
    {
        lanesMoved = stateLanesMoved (D, stateCacheSums.data());
        stateSumsMoveMore = (lanesMoved & ~alongLanes) != 0;
    }
    const bool alongRamp = ! stateHolds && (lanesMoved & ~alongLanes) == 0;
    // Along the ramp, the vector moved where the corner gains follow it.
    bool gainsFollow = false;
    if (! stateHolds)
    {
        // The four oscillators' positions, levels and warps side by side in
        // the lanes, each lane the scalar sum in its order: the sums of each
        // kind lie in groups of four, and the state's arrays are written whole,
        // so the sources' run reads them back a register at a time.
        using voicemath::F4;
        const F4 zero, one (1.0f), two (2.0f);
        const auto sums = [&D] (Sum::Sum first) { return F4::load (D.sums.data() + first); };
        const auto current = [this] (int first)
        {
            return F4 (smoothers[(std::size_t) first].getCurrentValue(), smoothers[(std::size_t) first + 1].getCurrentValue(),
                       smoothers[(std::size_t) first + 2].getCurrentValue(), smoothers[(std::size_t) first + 3].getCurrentValue());
        };
        const auto buildPositions = [&]
        {
            // w - s d is w + (-s) d exactly, and 1 d is d.
            const F4 drift = F4 (1.0f, -osc2DriftShare, osc3DriftShare, -osc4DriftShare) * F4 (driftValue);
            voicemath::clamp (F4::load (s.wavetablePosition.data()) + drift + sums (Sum::osc1WtPos) + F4 (D[Sum::allOscWtPos]),
                              zero, one)
                .store (st.position.data());
        };
        const auto buildWarps = [&]
        {
            voicemath::clamp (sums (Sum::osc1Warp) + current (warp1) + F4 (D[Sum::allOscWarp]), zero, one).store (st.warp.data());
        };
        const auto buildVector = [&]
        {
            st.vectorX = clamp01 (D[Sum::vectorX] + smoothers[vectorX].getCurrentValue() + motionOffset[0]);
            st.vectorY = clamp01 (D[Sum::vectorY] + smoothers[vectorY].getCurrentValue() + motionOffset[1]);
            stateCacheMotion = motionOffset;
        };
        if (alongRamp)
        {
            if ((lanesMoved & positionLanes) != 0)
                buildPositions();
            if ((lanesMoved & warpLanes) != 0 || (advancing & warpSmoothers) != 0)
                buildWarps();
            st.sculptTotal = sculptTotal;
            // The sculpt amounts follow the vector where anything sculpts (a
            // total not above 0 left them at 0, and it stays on its side).
            if (motionMoved || (lanesMoved & vectorLanes) != 0 || (advancing & vectorSmoothers) != 0)
            {
                buildVector();
                if (sculptTotal > 0.0f)
                    computeSculpt (st);
                gainsFollow = ! (defaultCorners && st.morph == 0.0f);
            }
        }
        else
        {
            buildPositions();
            voicemath::clamp (one + sums (Sum::osc1Level), zero, two).store (st.level.data());
            st.fm = clamp01 (D[Sum::fmAmount] + smoothers[fmAmount].getCurrentValue());
            st.ring = clamp01 (D[Sum::ringAmount] + smoothers[ringAmount].getCurrentValue());
            buildWarps();
            buildVector();
            st.morph = clamp01 (D[Sum::vectorMorph] + smoothers[vectorAmount].getCurrentValue());
            st.sculptTotal = smoothers[sculpt1].getCurrentValue() + smoothers[sculpt2].getCurrentValue()
                           + smoothers[sculpt3].getCurrentValue() + smoothers[sculpt4].getCurrentValue();
            if (st.sculptTotal > 0.0f)
                computeSculpt (st);
            else
                st.sculpt = {};
        }
        // After sums that moved more than a ramp carries none are compared
        // up to the next control update, which keeps its own: a vector
        // moving under a morph would copy them on every sample for nothing.
        stateSumsKept = ! stateSumsMoveMore;
        if (compare && lanesMoved == 0)
        {
            // The sums are the kept ones, lane for lane: the copy stands, and
            // so does how it compares with controlModulation, which only an
            // update moves (and an update keeps its own sums).
            if (! modulationIsZero && keptSumsAlike < 0)
                keptSumsAlike = stateSumsAlike (modulation, controlModulation, sumsApartGroup) ? 1 : 0;
            stateCacheValid = modulationIsZero || keptSumsAlike > 0;
        }
        else
        {
            if (stateSumsKept)
                keepStateSums (D, stateCacheSums.data());
            // A control update has just taken these very sums as controlModulation.
            if (controlUpdated)
                keptSumsAlike = 1;
            else if (modulationIsZero)
                keptSumsAlike = -1;
            else
                keptSumsAlike = stateSumsAlike (modulation, controlModulation, sumsApartGroup) ? 1 : 0;
            stateCacheValid = modulationIsZero || keptSumsAlike > 0;
        }
    }
    // Corner gains, oscillator gains and the normaliser read only the state
    // and the (then still) gain smoothers, so while the state holds, or moves
    // along a ramp, they are the last sample's; but for the corner and the
    // oscillators' gains where they follow the vector.
    if (! stateHolds && (! alongRamp || gainsFollow))
    {
        updateCornerGains (st);
        using voicemath::F4;
        const F4 gains (smoothers[gain1].getCurrentValue(), smoothers[gain2].getCurrentValue(),
                        smoothers[gain3].getCurrentValue(), smoothers[gain4].getCurrentValue());
        (gains * F4::load (st.level.data()) * F4::load (cornerGains.data())).store (heldOscillatorGain.data());
    }
    if (! stateHolds && ! alongRamp)
    {
        const bool level3 = smoothers[gain3].getCurrentValue() > audibleOscillatorGain;
        const bool level4 = smoothers[gain4].getCurrentValue() > audibleOscillatorGain;
        const float base = (level3 && level4) ? normaliserBothUpperOscillators
                         : ((level3 || level4) ? normaliserOneUpperOscillator : normaliserLowerPairOnly);
        heldNormaliser = base + (normaliserLowerPairOnly - base) * st.morph;
    }
    if (publishTelemetry)
        writeTelemetry (st);

    const float cloudBlend = nebulaAmount.getNextValue();
    // Gains that followed the vector are compared where the sources take them.
    takeSources (st, stateHolds, alongRamp && ! gainsFollow, cloudBlend, heldOscillatorGain, out);

    // Amplifier. The envelope reads nothing the filters produce, so its step
    // is taken here; the filters still run on the sample the voice ends on.
    const float env = ampAhead.next (amp);
    if (! (amp.isActive() || env > 0.0f))
    {
        note = -1;
        out.state = ChainSample::filtersOnly;
        return;
    }

    // With no modulation the level term is exactly 1, and a product with 1 is
    // exact, so it is left out.
    if (modulationIsZero)
        out.gain = blockVelocityGain * env * heldNormaliser;
    else
        out.gain = blockVelocityGain * env * clamp02 (1.0f + D[Sum::ampLevel]) * heldNormaliser;
    out.state = ChainSample::sounding;
}

// A quiet stretch: no smoother, glide or drift amount moving, modulation that
// nothing reads (so it stays zero), the oscillators' state and the vector
// motion held, no cloud blend, and the sources' run going on with its FM
// index (or the last stretch's run carried, which the stretch's first sample
// would take on: see endStretchSources). Then, up to the sample before the
// next control update and the end of the sources' run, an internal sample
// only steps the drift phase, counts a deferred modulator step, joins the run
// and takes the amplifier's step: what prepareInternalSample does for it, in
// one pass.
//
// A control update on the way changes nothing either while the last one is
// settled and the drift is off: it would take zero modulation and a zero
// drift value again, find every pan, pitch and filter input as it left them,
// and rebuild the oscillators' state, gains and normaliser from the same
// values (the clouds, whose pitches it would also refresh, are off). Then the
// stretch passes over it, and only the countdown restarts.
bool SynthVoice::controlUpdatesPass() const noexcept
{
    return ! endRunsAtControlUpdates && ! (driftAmount.getCurrentValue() > 0.0f) && ! (settings.nebulaAmount > 0.0f);
}

int SynthVoice::quietStretchLength (const ChainSample* out, int limit) const noexcept
{
    const auto& run = sourceRun;
    if (! (envelopes[0].isActive() && smoothersMoving == 0 && glideSamplesLeft <= 0 && ! driftAmount.isSmoothing()
           && modulationQuiet && stateCacheValid && modulationIsZero
           && std::bit_cast<std::uint64_t> (motionOffset) == std::bit_cast<std::uint64_t> (stateCacheMotion)
           && ! nebulaAmount.isSmoothing() && ! (nebulaAmount.getCurrentValue() > 0.0f)
           && (run.count > 0 ? run.first + run.count == out : sourceRunCarried)
           && std::bit_cast<std::uint32_t> (fmIndexModulation) == std::bit_cast<std::uint32_t> (run.fmIndex)))
        return 0;
    const bool passUpdates = controlSettled && controlUpdatesPass();
    return std::min ({ limit, passUpdates ? limit : controlCountdown - 1, maxSourceRun - run.count });
}

void SynthVoice::stepDriftPhase (int steps) noexcept
{
    // The steps short of a wrap in one go (the same doubles as one addition
    // per sample), each wrap on its own.
    for (int left = steps; left > 0;)
    {
        left -= addRepeatedly (driftPhase, driftStep, left, 1.0);
        if (left > 0)
        {
            driftPhase += driftStep;
            if (driftPhase >= 1.0)
                driftPhase -= std::floor (driftPhase);
            --left;
        }
    }
}

void SynthVoice::oweDriftSteps (int steps) noexcept
{
    // Taken in parts, the steps leave the same phase: a long silence of the
    // drift costs one pass now and then.
    constexpr int largestOwed = 1 << 24;
    driftStepsOwed += steps;
    if (driftStepsOwed >= largestOwed)
        settleDriftPhase();
}

void SynthVoice::settleDriftPhase() noexcept
{
    if (driftStepsOwed > 0)
        stepDriftPhase (std::exchange (driftStepsOwed, 0));
}

int SynthVoice::prepareQuietStretch (ChainSample* out, int count) noexcept
{
    std::array<float, maxSourceRun> env;
    auto& amp = envelopes[0];
    // A held sustain gives every sample the same level, and so the same gain.
    float held = 0.0f;
    // The stretch steps the amplifier itself: the levels made ahead of it go.
    ampAhead.drop();
    const bool sustained = amp.takeHeldSteps (held);
    const int taken = sustained ? count : amp.getNextValues (env.data(), count);

    if (driftAmount.getCurrentValue() > 0.0f || ! keepSetUp)
    {
        settleDriftPhase();
        stepDriftPhase (taken);
    }
    else
    {
        oweDriftSteps (taken);
    }
    if (deferredModulators != 0)
        modulatorBacklog += taken;
    // As --controlCountdown < 1 restarting it at controlInterval would leave it
    // after taken samples.
    controlCountdown -= taken;
    if (controlCountdown < 1)
        controlCountdown = controlInterval - (-controlCountdown) % controlInterval;
    // The stretch's first sample takes the last stretch's run on (see
    // quietStretchLength) where none runs yet.
    if (sourceRun.count == 0)
        resumeSourceRun (*out);
    sourceRun.count += taken;

    // Each sample's gain and state are neighbours: four samples' products
    // at a time, each stored with its state in one go.
    static_assert (offsetof (ChainSample, state) == offsetof (ChainSample, gain) + sizeof (float));
    const __m128 velocityGain = _mm_set1_ps (blockVelocityGain), normaliser = _mm_set1_ps (heldNormaliser);
    const __m128 sounding = _mm_castsi128_ps (_mm_set1_epi32 (ChainSample::sounding));
    int i = 0;
    if (sustained)
    {
        const __m128 pair = _mm_unpacklo_ps (_mm_set_ss (blockVelocityGain * held * heldNormaliser), sounding);
        for (; i < taken; ++i)
            _mm_storel_pi (reinterpret_cast<__m64*> (&out[i].gain), pair);
    }
    for (; i + 4 <= taken; i += 4)
    {
        const __m128 gain = _mm_mul_ps (_mm_mul_ps (velocityGain, _mm_loadu_ps (env.data() + i)), normaliser);
        const __m128 low = _mm_unpacklo_ps (gain, sounding), high = _mm_unpackhi_ps (gain, sounding);
        _mm_storel_pi (reinterpret_cast<__m64*> (&out[i].gain), low);
        _mm_storeh_pi (reinterpret_cast<__m64*> (&out[i + 1].gain), low);
        _mm_storel_pi (reinterpret_cast<__m64*> (&out[i + 2].gain), high);
        _mm_storeh_pi (reinterpret_cast<__m64*> (&out[i + 3].gain), high);
    }
    for (; i < taken; ++i)
    {
        out[i].gain = blockVelocityGain * env[(std::size_t) i] * heldNormaliser;
        out[i].state = ChainSample::sounding;
    }
    // The voice ends on the stretch's last sample after its filters.
    if (! (amp.isActive() || (sustained ? held : env[(std::size_t) taken - 1]) > 0.0f))
    {
        note = -1;
        out[taken - 1].state = ChainSample::filtersOnly;
    }
    return taken;
}
} // namespace kvane

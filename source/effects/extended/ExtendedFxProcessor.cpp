/*
 * Runs sixteen effect kinds, numbered 14 to 29, on a stereo stream, one kind at a time. Preparing
 * fixes the sample rate and buffer sizes, and applySettings clamps the incoming settings, picks
 * the history ring and gives the smoothers their targets. For each sample, process turns smoothed
 * and modulated rows into `effective`, records the input and hands over to the kind's method.
 * processBlock offers whole runs to some kinds, with beginHeldRun, recordWithFeedback and
 * closeHeldRun covering per-sample bookkeeping. Large memory is kept in groups tracked by two
 * masks: a group is first allocated, then made usable, so allocation can stay apart from audio
 * work.
 */
#include "effects/extended/ExtendedFxProcessor.h"

#include "effects/FxMeters.h"
#include "effects/FxRackSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kvane
{
namespace
{

// The kinds that read the envelope followers: Space only in "Gated" and
// "Ducked", Echo only in "Ducked", Motion, Fuzz, Dynamics and CompV2 (a kind
// or mode change clears the followers, so a mode that never reads them need
// not keep them).
bool kindFollowsEnvelopes (int kind, int mode) noexcept
{
    switch (kind)
    {
        case 14: return mode == 8 || mode == 10;
        case 15: return mode == 5; // "Ducked" only
        case 18: case 19: case 27: case 28: return true;
        default: return false;
    }
}

// Gives the share of the remaining gap that a one-pole follower closes per sample, so that after
// `seconds` it has covered 1 - 1/e, about 63 %, of a step. For 2 ms at 48 kHz that is 1 - exp (-1
// / 96), about 0.0104.
double followerCoefficient (double seconds, double rate) noexcept
{
    return 1.0 - std::exp (-1.0 / (seconds * rate));
}
} // namespace

// The phase arrays hold unit vectors, so their rest value is { 1, 0 }, an angle of 0. A { 0, 0 }
// entry would have no direction and would stay zero through any rotation.
void SpectralChannel::clear() noexcept
{
    input.fill (0.0f);
    output.fill (0.0f);
    spectrum.fill ({});
    heldMagnitude.fill (0.0f);
    lastPhase.fill ({ 1.0f, 0.0f });
    synthesisPhase.fill ({ 1.0f, 0.0f });
    phaseAdvance.fill ({ 1.0f, 0.0f });
    captured = false;
}

// Fills settings and effective with the defaults of the initial kind, so both hold in-range rows
// before the first applySettings. No buffer is made here; that waits for the prepare calls.
ExtendedFxProcessor::ExtendedFxProcessor() noexcept
{
    const auto& d = getExtendedFxDescriptor (kind);
    for (int k = 0; k < ExtendedFxDescriptor::maxParameters; ++k)
        settings.params[(std::size_t) k] = d.parameters[(std::size_t) k].defaultValue;
    effective = settings.params;
}

// Returns a mask with one bit per buffer group, which allocateBuffersFor and selectHistory both
// read, so a kind that starts to use a group must be listed here. Kind 21 takes longHistory in
// place of history. A kind with neither ring gets historyLength 0, which switches recording off in
// process.
unsigned extendedFxBuffersFor (int kind) noexcept
{
    constexpr auto history = static_cast<unsigned> (ExtendedFxBuffer::history);
    switch (kind)
    {
        case 14: return history | static_cast<unsigned> (ExtendedFxBuffer::spaceTank);
        case 16: return history | static_cast<unsigned> (ExtendedFxBuffer::crystal);
        case 21: return static_cast<unsigned> (ExtendedFxBuffer::longHistory);
        case 22: return static_cast<unsigned> (ExtendedFxBuffer::spectral);
        // Fuzz, Sweep, ParamEQ, Dynamics and CompV2 never read the history.
        case 19: case 24: case 26: case 27: case 28: return 0;
        default: return history;
    }
}

// The finite test has to come first, because std::clamp hands a NaN straight back. An infinite
// rate therefore gives 48000 and not the upper limit, while 0 or a negative rate gives 8000.
double extendedFxClampedRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
}

// Needs no processor, so a host can ask before one is prepared. It clamps the rate just as the
// processor does, which keeps the two answers equal. Kind 22 is fixed in samples, while kind 29 is
// fixed in time and rounded up: 44100 Hz gives 220.5, so 221.
std::int32_t extendedFxLatencySamples (int kind, double sampleRate) noexcept
{
    if (kind == 22)
        return 1024;
    if (kind == 29)
        return (std::int32_t) std::ceil (extendedFxClampedRate (sampleRate) * 0.005);
    return 0;
}

// Makes the buffers of all the kinds at once, so a later kind change finds its memory in place.
// Groups shared between kinds are made once, since allocateBuffersFor skips those already there.
// It allocates a lot and does not belong on the audio thread.
void ExtendedFxProcessor::prepare (double newSampleRate)
{
    prepareWithoutBuffers (newSampleRate);
    for (int k = 14; k <= 29; ++k)
        allocateBuffersFor (k);
    // The copy keeps applySettings from reading its argument out of the member it is overwriting.
    // The call is needed although the ring is already selected: historyReadLimit is set there, and
    // for kind 21 it is the ring's length, which was still 0 at the previous call.
    const auto stored = settings;
    applySettings (kind, stored); // picks up the history just made
    reset();
}

// Sets up what depends on the sample rate and gives back every buffer group, since their sizes
// depend on it too. Until allocateBuffersFor has run, the kinds have no history ring. The
// limiter's look-ahead arrays are the exception: they are allocated here whatever the kind.
void ExtendedFxProcessor::prepareWithoutBuffers (double newSampleRate)
{
    sampleRate = extendedFxClampedRate (newSampleRate);
    prepared = true;

    // The usable mask and the ring pointers are dropped before the memory goes, so nothing still
    // points into a freed vector.
    usableBuffers = 0;
    historyData = {};
    historyLength = 0;
    for (int g = 0; g < numExtendedFxBuffers; ++g)
        freeBuffer (static_cast<ExtendedFxBuffer> (1u << g));

    for (auto& filter : antiAliasFilters)
        filter.prepare (sampleRate, 4);

    // Every kind reads at most 4.1 s back, except the granular kind's loops,
    // which replay a segment captured up to six loop lengths earlier ("Stutter"
    // with the longest, tempo-synced, 3 s loop); that kind gets its own longer
    // history.
    historyReadLimitBase = (std::int32_t) ((std::size_t) (4.1 * sampleRate) + 8);

    // Eight spare slots cover the difference in rounding from the latency, which is rounded up
    // while this is cut down: at 44100 Hz there are 220 + 8 = 228 slots for a latency of 221.
    const auto lookAhead = (std::size_t) (0.005 * sampleRate) + 8;
    limiterPeaks.assign (lookAhead, 0.0f);
    limiterTimes.assign (lookAhead, 0);
    limiterLatency = extendedFxLatencySamples (29, sampleRate);

    // Whole-number divisor that brings the rate down to 6 kHz or somewhat above: 48000 gives 8,
    // and 44100 gives 7, which is 6300 Hz.
    trackerDecimation = std::max (1, (int) (sampleRate / 6000.0));

    envelopeFastAttack = followerCoefficient (0.002, sampleRate);
    envelopeFastRelease = followerCoefficient (0.120, sampleRate);
    envelopeTransientAttack = followerCoefficient (0.0005, sampleRate);
    envelopeTransientRelease = followerCoefficient (0.025, sampleRate);

    for (auto& smoother : smoothers)
        smoother.reset (sampleRate, 0.03f);

    // These caches may hold results for the old rate. No real length or size is -1, so the Space
    // entries cannot match by chance.
    coefficientMemos.fill (CoefficientMemo {});
    spaceGainLength.fill (-1);
    spaceLengthSize = -1.0f;
    spaceLengthLineSize = -1;

    // applySettings resets only when the kind, mode or ring changes, and none of them may have
    // changed here, so reset is called outright.
    const auto stored = settings;
    applySettings (kind, stored);
    reset();
}

// Allocates and zeroes one group, then marks it in allocatedBuffers only. The group stays out of
// the usable mask until setUsableBuffers is called, so it can be filled while audio runs without
// it. historyReadLimitBase and sampleRate must be set first, as they give the sizes.
void ExtendedFxProcessor::allocateBuffer (ExtendedFxBuffer group)
{
    switch (group)
    {
        case ExtendedFxBuffer::history:
            // Two samples beyond the readable 4.1 s, so that a read at the
            // limit still has the neighbours of its cubic interpolation.
            for (auto& channel : inputHistory)
                channel.assign ((std::size_t) historyReadLimitBase + 2, 0.0f);
            break;
        case ExtendedFxBuffer::longHistory:
        {
            // Six loops of 3 s outweigh the 4.1 s limit: at 48 kHz that is 6 * 144000 + 16 =
            // 864016 samples per channel against roughly 196800.
            const auto longestLoop = (std::size_t) (int) (3.0 * sampleRate);
            const auto length = std::max ((std::size_t) historyReadLimitBase + 2, 6 * longestLoop + 16);
            for (auto& channel : longHistory)
                channel.assign (length, 0.0f);
            break;
        }
        case ExtendedFxBuffer::spaceTank:
            for (auto& line : spaceLines)
            {
                line.samples.assign ((std::size_t) (0.4 * sampleRate) + 8, 0.0f);
                line.reset();
            }
            break;
        case ExtendedFxBuffer::spectral:
            spectralChannels.assign (2, SpectralChannel {});
            break;
        case ExtendedFxBuffer::crystal:
        {
            // The crystal echo's closing reverb runs with fixed settings.
            crystalReverb.prepare (sampleRate);
            FxReverbSettings crystal;
            crystal.enabled = true;
            crystal.size = 0.78f;
            crystal.damping = 0.35f;
            crystal.width = 0.9f;
            crystal.preDelayMs = 0.0f;
            crystal.mix = 0.35f;
            crystal.preDelaySync = false;
            crystal.preDelayBeats = 0.03125f;
            crystal.tempoBpm = 120.0;
            crystal.inputMode = 1;
            crystalReverb.applySettings (crystal);
            crystalReverb.reset();
            break;
        }
    }
    allocatedBuffers |= static_cast<unsigned> (group);
}

// Swapping with an empty temporary really returns the memory, where clear() would keep the
// capacity. The usable mask and historyData are not touched here, so a caller must withdraw the
// group first, as prepareWithoutBuffers does.
void ExtendedFxProcessor::freeBuffer (ExtendedFxBuffer group) noexcept
{
    switch (group)
    {
        case ExtendedFxBuffer::history:
            for (auto& channel : inputHistory)
                std::vector<float>().swap (channel);
            break;
        case ExtendedFxBuffer::longHistory:
            for (auto& channel : longHistory)
                std::vector<float>().swap (channel);
            break;
        case ExtendedFxBuffer::spaceTank:
            for (auto& line : spaceLines)
                std::vector<float>().swap (line.samples);
            break;
        case ExtendedFxBuffer::spectral: std::vector<SpectralChannel>().swap (spectralChannels); break;
        case ExtendedFxBuffer::crystal: crystalReverb = FxReverb {}; break;
    }
    allocatedBuffers &= ~static_cast<unsigned> (group);
}

// The argument hides the member of the same name, so buffers can be made for a kind before it is
// selected. Groups already allocated keep their contents, and everything allocated then becomes
// usable in one step.
void ExtendedFxProcessor::allocateBuffersFor (int kind)
{
    const unsigned needed = extendedFxBuffersFor (kind);
    for (int g = 0; g < numExtendedFxBuffers; ++g)
        if ((needed & (1u << g)) != 0 && (allocatedBuffers & (1u << g)) == 0)
            allocateBuffer (static_cast<ExtendedFxBuffer> (1u << g));
    setUsableBuffers (allocatedBuffers);
}

// Switches the set of groups the processing may touch, without allocating or freeing. The other
// effect state is kept: only a change of ring empties the history counters, because positions and
// run-ahead counts worked out on the old ring mean nothing on the new one.
void ExtendedFxProcessor::setUsableBuffers (unsigned groups) noexcept
{
    if (groups == usableBuffers)
        return;
    usableBuffers = groups;
    const auto* previous = historyData[0];
    selectHistory(); // never left pointing at a group given back
    if (historyData[0] != previous)
    {
        historyWrite = historyFilled = 0; // a new ring starts empty
        ensembleAheadCount = spaceAheadCount = echoAheadCount = sweepAheadCount = combAheadCount = 0;
        historyFrozen = false;
    }
}

// Points historyData at the ring the current kind needs, if that ring is usable. Otherwise the
// pointers are null and the length 0, and process then writes no history. The pointers lead
// straight into the vectors, so they must be chosen again after any reallocation.
void ExtendedFxProcessor::selectHistory() noexcept
{
    const unsigned needed = extendedFxBuffersFor (kind);
    std::array<std::vector<float>, 2>* chosen = nullptr;
    if ((needed & static_cast<unsigned> (ExtendedFxBuffer::longHistory)) != 0 && hasBuffer (ExtendedFxBuffer::longHistory))
        chosen = &longHistory;
    else if ((needed & static_cast<unsigned> (ExtendedFxBuffer::history)) != 0 && hasBuffer (ExtendedFxBuffer::history))
        chosen = &inputHistory;

    if (chosen == nullptr)
    {
        historyData = {};
        historyLength = 0;
        return;
    }
    historyData = { (*chosen)[0].data(), (*chosen)[1].data() };
    historyLength = (*chosen)[0].size();
}

// Brings all running state back to silence while keeping the settings, the sample rate and the
// memory. It allocates nothing, so applySettings can call it on a kind or mode change.
void ExtendedFxProcessor::reset() noexcept
{
    sampleCounter = 0;
    historyWrite = 0;
    historyFilled = 0;
    historyFrozen = false;
    envelopeFast = envelopeTransient = 0.0f;
    lfoPhase = carrierPhase = 0.0;
    voicePhases.fill (0.0);
    gainReductionDb = 0.0f;
    // A fixed seed makes the noise start with the same sequence after every reset.
    noiseState = 0x913724AFu;

    // Buffers are cleared only where they exist: a group still being made off
    // the audio thread is not ours to touch.
    if (hasBuffer (ExtendedFxBuffer::spaceTank))
        for (auto& line : spaceLines)
            line.reset();
    sweepStages.fill (0.0f);
    diffusionStates.fill (0.0f);
    spaceDamp.fill (0.0f);
    lowCutStates.fill (0.0f);

    echoToneStates.fill (0.0f);
    echoBandStates.fill (0.0f);
    bufferLoopSize = bufferCounter = 0;
    bufferPosition = 0.0;
    grainTimer = 0;
    grains.fill (ExtendedFxGrain {});

    trackerRing.fill (0.0f);
    trackerWrite = trackerCount = 0;
    trackedNote = 57.0f;
    crystalToneStates.fill (0.0f);
    if (hasBuffer (ExtendedFxBuffer::crystal))
        crystalReverb.reset();

    spectralIndex = 0;
    if (hasBuffer (ExtendedFxBuffer::spectral))
        for (auto& channel : spectralChannels)
            channel.clear();

    bandStates.fill (0.0f);
    for (auto& w : wahStates)
        w.fill (0.0f);
    for (auto& ring : hilbertRings)
        ring.fill (0.0f);

    for (auto& f : fuzzFilterStates)
        f.fill (0.0f);
    for (auto& f : fuzzPrevious)
        f.fill (0.0f);
    for (auto& filter : antiAliasFilters)
        filter.reset();
    lofiHold.fill (0.0f);
    lofiToneStates.fill (0.0f);
    crackle = 0.0f;

    sweepFeedback.fill (0.0f);

    // Only the delay memories z1 and z2 go. The rest of each section stays, as do the coefficient
    // memos, because a reset does not change the settings.
    for (auto& channel : eqSections)
        for (auto& section : channel)
            section.z1 = section.z2 = 0.0f;
    for (auto& s : splitStates)
        s.fill (0.0f);
    dynamicsEnvelopes.fill (0.0f);
    compressorEnvelope = 0.0f;
    limiterGain = 0.0f;
    for (auto& h : limiterHistory)
        h.fill (0.0f);
    // Filling in place keeps the size chosen in prepareWithoutBuffers, so nothing is allocated.
    std::fill (limiterPeaks.begin(), limiterPeaks.end(), 0.0f);
    std::fill (limiterTimes.begin(), limiterTimes.end(), std::uint64_t { 0 });
    limiterHead = limiterTail = 0;
    limiterHeadAt = limiterTailAt = 0;

    // The rows jump to their targets, so no ramp from old values is heard after a reset.
    for (std::size_t k = 0; k < smoothers.size(); ++k)
    {
        effective[k] = settings.params[k];
        smoothers[k].setCurrentAndTargetValue (settings.params[k]);
    }
    // Forces a full pass over the rows on the next sample, which brings in modulation and tempo
    // sync that the plain targets lack.
    effectiveSteady = false;
    ensembleAheadCount = spaceAheadCount = echoAheadCount = sweepAheadCount = combAheadCount = 0;
    combAheadRetry = 0;
}

// Takes any kind and any values and clamps them into range. A change of kind, mode or ring resets
// everything, while a changed row only starts a ramp and lets the sound carry on. It makes no
// buffers: those the kind needs must be usable already, or its ring stays null.
void ExtendedFxProcessor::applySettings (int newKind, const ExtendedFxSettings& newSettings) noexcept
{
    const int k = std::clamp (newKind, 14, 29);
    const auto& d = getExtendedFxDescriptor (k);
    // An index past the end falls on the last mode: with 6 modes, 9 becomes 5. The comparison
    // below uses the clamped value, so sending the same out-of-range mode again causes no reset.
    const int mode = std::clamp (newSettings.mode, 0, d.modeCount - 1);
    const bool resetNeeded = k != kind || mode != settings.mode;

    // A quality change is not a full reset, so delay and reverb tails go on. Only the anti-alias
    // filters, the fuzz's previous samples and the running grains are dropped.
    if (newSettings.highQuality != settings.highQuality)
    {
        for (auto& filter : antiAliasFilters)
            filter.reset();
        for (auto& f : fuzzPrevious)
            f.fill (0.0f);
        for (auto& grain : grains)
            grain.active = false;
    }

    // Must be read before settings is overwritten; the sync comparison after the rows needs the
    // old value.
    const bool wasSynced = settings.sync;
    kind = k;
    descriptor = &d;
    settings = newSettings;
    settings.mode = mode;
    if (! std::isfinite (settings.tempoBpm))
        settings.tempoBpm = 120.0;
    settings.tempoBpm = std::clamp (settings.tempoBpm, 20.0, 400.0);
    settings.division = std::clamp (settings.division, 0, 12);

    for (int row = 0; row < d.parameterCount; ++row)
    {
        const auto& p = d.parameters[(std::size_t) row];
        float v = settings.params[(std::size_t) row];
        if (! std::isfinite (v))
            v = p.defaultValue;
        v = std::clamp (v, p.minimum, p.maximum);
        settings.params[(std::size_t) row] = v;
        auto& smoother = smoothers[(std::size_t) row];
        // Comparing targets lets a repeat of the same settings leave effectiveSteady alone, so
        // sending them for every block does not interrupt held rows.
        const float before = smoother.getTargetValue();
        smoother.setTargetValue (v);
        if (smoother.getTargetValue() != before)
            effectiveSteady = false; // a ramp starts (or the row jumps)
    }
    // Sync on or off changes row 0 with no ramp: held rows would keep the
    // synced (or the unsynced) value.
    if (newSettings.sync != wasSynced)
        effectiveSteady = false;

    ensembleAheadCount = spaceAheadCount = echoAheadCount = sweepAheadCount = combAheadCount = 0; // worked out with the settings before
    combAheadRetry = 0;
    followsEnvelopes = kindFollowsEnvelopes (kind, settings.mode);

    const auto* previousHistory = historyData[0];
    selectHistory();
    // Kind 21 may read back over its whole ring. The others stop at 4.1 s, two samples short of
    // the ring's end, which leaves room for interpolation.
    historyReadLimit = kind == 21 ? (std::int32_t) historyLength : historyReadLimitBase;

    // A history of a different length means a new ring: start it clean.
    if (resetNeeded || historyData[0] != previousHistory)
        reset();
}

std::int32_t ExtendedFxProcessor::getLatencySamples() const noexcept
{
    return extendedFxLatencySamples (kind, sampleRate);
}

// Counts vector capacity, that is memory held and not merely used, so a group given back by
// freeBuffer drops out. The reverb's share is worked out from its line lengths, with the pre-delay
// counted twice. Arrays stored inside the object itself are left out.
std::size_t ExtendedFxProcessor::getAllocatedBytes() const noexcept
{
    std::size_t bytes = 0;
    for (const auto& channel : inputHistory)
        bytes += channel.capacity() * sizeof (float);
    for (const auto& channel : longHistory)
        bytes += channel.capacity() * sizeof (float);
    for (const auto& line : spaceLines)
        bytes += line.samples.capacity() * sizeof (float);
    bytes += limiterPeaks.capacity() * sizeof (float) + limiterTimes.capacity() * sizeof (std::uint64_t);
    bytes += spectralChannels.capacity() * sizeof (SpectralChannel);
    std::size_t reverbSamples = 2 * (std::size_t) crystalReverb.getPreDelayLength();
    for (int i = 0; i < 8; ++i)
        reverbSamples += (std::size_t) crystalReverb.getCombLength (i);
    for (int i = 0; i < 4; ++i)
        reverbSamples += (std::size_t) crystalReverb.getAllPassLength (i);
    bytes += reverbSamples * sizeof (float);
    return bytes;
}

// Overwrites row 0 after smoothing and modulation, so neither has any effect on it while sync is
// on. It must therefore run after the rows on each synced sample.
void ExtendedFxProcessor::applyTempoSync() noexcept
{
    // The kinds offer the first 13 sync divisions, 1/64 to 1/4.
    const double ms = (float) (60000.0 / settings.tempoBpm) * syncDivisionBeats (std::clamp (settings.division, 0, 12));
    // For kinds 15 and 21 row 0 is a time in ms, for the others a rate in Hz. A division of one
    // beat at 120 BPM lasts 500 ms, which gives 500 or 2 Hz. At the slowest tempo, 20 BPM, one
    // beat lasts 3000 ms, just the cap and the longest loop allocateBuffer makes room for.
    if (kind == 15 || kind == 21)
        effective[0] = (float) std::min (3000.0, ms);
    else
        effective[0] = (float) (1000.0 / ms);
}

// Processes one stereo sample in place; before preparation it leaves the sample as it is. The
// input is sanitized first because it goes into the history, where one NaN could be read back
// again and again through feedback.
void ExtendedFxProcessor::process (float& left, float& right) noexcept
{
    if (! prepared)
        return;

    left = sanitizeSample (left);
    right = sanitizeSample (right);

    const auto& d = *descriptor;
    // While no row ramps and nothing modulates, the rows keep last sample's values.
    rowsHeld = effectiveSteady && modulationIsZero();
    if (! rowsHeld)
    {
        bool moving = false;
        for (int row = 0; row < d.parameterCount; ++row)
        {
            const auto r = (std::size_t) row;
            const auto& p = d.parameters[r];
            // Asked before the smoother advances, so the last step of a ramp still counts as
            // moving. The rows are held only once a later pass has found every smoother at rest.
            moving = moving || smoothers[r].isSmoothing();
            const float current = smoothers[r].getNextValue();
            const float m = modulation[r];
            if (m == 0.0f || ! std::isfinite (m))
            {
                effective[r] = current; // ramps run between clamped values
                continue;
            }
            moving = true;
            float v = current;
            {
                // Frequencies move in octaves (4 per unit), everything else linearly over its range.
                const bool isFrequency = p.unit[0] == ' ' && p.unit[1] == 'H' && p.unit[2] == 'z' && p.unit[3] == '\0';
                // With m = 0.5 a frequency of 440 Hz moves up two octaves to 1760 Hz, while a row
                // from 0 to 1 standing at 0.3 moves to 0.8. The clamp below catches whatever
                // leaves the range.
                v = isFrequency ? current * std::exp2 (4.0f * m) : current + (p.maximum - p.minimum) * m;
            }
            effective[r] = std::clamp (v, p.minimum, p.maximum);
        }
        // Tempo sync writes row 0 after the rows, so a synced sample is never steady.
        effectiveSteady = ! moving && ! (settings.sync && d.tempoSync);
    }

    if (settings.sync && d.tempoSync)
        applyTempoSync();

    // Only the kinds (and Space modes) that read the followers keep them; any
    // other kind leaves them at the zero of its last reset.
    if (followsEnvelopes)
        updateEnvelopes (std::max (std::abs (left), std::abs (right)));

    // Freezing waits until the ring holds more than two loops, so there is enough material to
    // repeat: a 500 ms loop at 48 kHz is 24000 samples and freezes once more than 48000 are
    // filled. Recording goes on until then, and resumes as soon as the condition ends.
    if (kind == 21 && (effective[5] >= 0.5f || settings.mode == 5))
    {
        const int loop = std::max (32, (int) ((float) (sampleRate * 0.001) * effective[0]));
        if (historyFilled > 2 * loop)
            historyFrozen = true;
    }
    else
    {
        historyFrozen = false;
    }

    const bool recording = ! historyFrozen && historyLength > 0;
    if (recording)
    {
        historyData[0][historyWrite] = left;
        historyData[1][historyWrite] = right;
        // Stops at length - 1, the age of the oldest sample in a full ring.
        historyFilled = std::min (historyFilled + 1, (std::int32_t) historyLength - 1);
    }

    // applySettings keeps kind within 14 to 29, so default stands for 29 alone.
    switch (kind)
    {
        case 14: processSpace (left, right); break;
        case 15: processEcho (left, right); break;
        case 16: processPitch (left, right); break;
        case 17: processStereo (left, right); break;
        case 18: processMotion (left, right); break;
        case 19: processFuzz (left, right); break;
        case 20: processLoFi (left, right); break;
        case 21: processBuffer (left, right); break;
        case 22: processSpectral (left, right); break;
        case 23: processEnsemble (left, right); break;
        case 24: processSweep (left, right); break;
        case 25: processComb (left, right); break;
        case 26: processParamEq (left, right); break;
        case 27: processDynamics (left, right); break;
        case 28: processCompressor (left, right); break;
        default: processLimiter (left, right); break;
    }

    left = sanitizeSample (left);
    right = sanitizeSample (right);

    // The position moves on only after the kind has run, so during its method historyWrite is the
    // slot of the current input and a delay of d samples lies d slots behind it.
    if (recording)
        historyWrite = historyWrite + 1 == (std::int32_t) historyLength ? 0 : historyWrite + 1;
    ++sampleCounter;
}

// Tells whether the coming samples can share one set of rows, and if so prepares those rows. On
// false nothing has changed and the samples have to go through process. Sanitizing the input, the
// followers and the recording are not done here.
bool ExtendedFxProcessor::beginHeldRun() noexcept
{
    if (! prepared || ! (effectiveSteady && modulationIsZero()))
        return false;
    rowsHeld = true;
    // Tempo sync writes the same row 0 on every sample while the settings hold.
    if (settings.sync && descriptor->tempoSync)
        applyTempoSync();
    return true;
}

// Writes input plus scaled feedback into the ring for a stretch that starts `from` samples after
// historyWrite, without moving historyWrite; closeHeldRun does that. The source arrays are read
// from index 0. The start is wrapped once, so historyWrite + from must stay below twice the ring's
// length.
void ExtendedFxProcessor::recordWithFeedback (int from, int count, const float* left, const float* right, const float* backLeft,
                                              const float* backRight, float amount) noexcept
{
    using namespace extendedlanes;
    const auto length = (std::int32_t) historyLength;
    int w = historyWrite + from;
    if (w >= length)
        w -= length;
    const __m128 a = _mm_set1_ps (amount);
    int k = 0;
    while (k < count)
    {
        // Up to the end of the ring, then on from its start.
        const int end = std::min (count, k + (length - w));
        // Shifting the base by w - k lets j index both the sources and the ring. With length 100,
        // w = 95 and count = 10, the first pass fills slots 95 to 99 with samples 0 to 4, and the
        // second fills slots 0 to 4 with samples 5 to 9.
        float* h0 = historyData[0] + w - k;
        float* h1 = historyData[1] + w - k;
        int j = k;
        for (; j + 4 <= end; j += 4)
        {
            _mm_storeu_ps (h0 + j, sanitize4 (_mm_add_ps (_mm_loadu_ps (left + j), _mm_mul_ps (_mm_loadu_ps (backLeft + j), a))));
            _mm_storeu_ps (h1 + j, sanitize4 (_mm_add_ps (_mm_loadu_ps (right + j), _mm_mul_ps (_mm_loadu_ps (backRight + j), a))));
        }
        // Takes the up to three samples left before the ring's end or the run's end. sanitize4
        // matches sanitizeSample bit for bit, so where the run is split does not alter the result.
        for (; j < end; ++j)
        {
            h0[j] = sanitizeSample (left[j] + backLeft[j] * amount);
            h1[j] = sanitizeSample (right[j] + backRight[j] * amount);
        }
        w = 0;
        k = end;
    }
}

// Does for a whole run what process does after a kind's method: sanitizes the output, then moves
// the history position and the sample counter on by n.
void ExtendedFxProcessor::closeHeldRun (float* left, float* right, int n) noexcept
{
    sanitizeRun (left, right, n);
    if (historyLength > 0 && n > 0)
    {
        const auto length = (std::int32_t) historyLength;
        historyFilled = std::min (historyFilled + n - 1, length - 1);
        // A single subtraction is enough only while n is no longer than the ring.
        historyWrite += n;
        if (historyWrite >= length)
            historyWrite -= length;
    }
    sampleCounter += (std::uint64_t) n;
}

// Gives the same kind of in-place processing for n samples, in stretches of at most maxRunAhead.
// When a block form declines, one sample goes through process and the block form is asked again,
// so a ramp that ends in mid-block still lets the rest run as a block. Each pass handles at least
// one sample, so the loop ends.
void ExtendedFxProcessor::processBlock (float* left, float* right, int n, float& gainReductionPeak) noexcept
{
    int done = 0;
    while (done < n)
    {
        // A kind's block form returns how many samples it ran (0: none now).
        int ran = 0;
        const int most = std::min (n - done, maxRunAhead);
        switch (kind)
        {
            case 15: ran = processEchoBlock (left + done, right + done, most); break;
            case 21: ran = processBufferBlock (left + done, right + done, most); break;
            case 23: ran = processEnsembleBlock (left + done, right + done, most); break;
            case 25: ran = processCombBlock (left + done, right + done, most); break;
            case 19: ran = processFuzzBlock (left + done, right + done, most); break;
            default:
                // No block form: the rest goes through process in one plain loop.
                for (; done < n; ++done)
                {
                    process (left[done], right[done]);
                    FxRackMeters::capture (gainReductionPeak, gainReductionDb);
                }
                return;
        }
        if (ran == 0)
        {
            process (left[done], right[done]);
            FxRackMeters::capture (gainReductionPeak, gainReductionDb);
            ran = 1;
        }
        else
        {
            // These kinds leave the gain reduction as it is: every sample of the run reads the same.
            FxRackMeters::capture (gainReductionPeak, gainReductionDb);
        }
        done += ran;
    }
}
} // namespace kvane

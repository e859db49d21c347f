// The voice's modulation on every internal sample: the per-voice LFOs,
// envelopes 2-4 and MSEGs, the FM index smoother, the source values and the
// voice's pass through the modulation matrix.

#include "engine/voice/SynthVoice.h"

#include "dsp/SampleSanitise.h"
#include "engine/modulation/ModMatrixSteps.h"
#include "engine/modulation/ViaScale.h"
#include "engine/voice/VoiceRunAheadSample.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace kvane
{
namespace
{
// The voice's sources as indices into ModSourceValues, named after ModSource.
enum SourceIndex : std::size_t
{
    lfo1 = ModSourceValues::indexOf (ModSource::Lfo1),
    lfo2 = ModSourceValues::indexOf (ModSource::Lfo2),
    env2 = ModSourceValues::indexOf (ModSource::Env2),
    env3 = ModSourceValues::indexOf (ModSource::Env3),
    velocitySource = ModSourceValues::indexOf (ModSource::Velocity),
    modWheelSource = ModSourceValues::indexOf (ModSource::ModWheel),
    aftertouch = ModSourceValues::indexOf (ModSource::Aftertouch),
    macro1 = ModSourceValues::indexOf (ModSource::Macro1),
    mseg1 = ModSourceValues::indexOf (ModSource::Mseg1),
    mseg2 = ModSourceValues::indexOf (ModSource::Mseg2),
    ampEnv = ModSourceValues::indexOf (ModSource::AmpEnv),
    keyTrack = ModSourceValues::indexOf (ModSource::KeyTrack),
    noteRandomSource = ModSourceValues::indexOf (ModSource::NoteRandom),
    gate = ModSourceValues::indexOf (ModSource::Gate),
    pitchBendSource = ModSourceValues::indexOf (ModSource::PitchBend),
    channelPressureSource = ModSourceValues::indexOf (ModSource::ChannelPressure),
    polyPressureSource = ModSourceValues::indexOf (ModSource::PolyPressure),
    vectorMotionX = ModSourceValues::indexOf (ModSource::VectorMotionX),
    vectorMotionY = ModSourceValues::indexOf (ModSource::VectorMotionY),
    mpeTimbre = ModSourceValues::indexOf (ModSource::MpeTimbre),
    lfo3 = ModSourceValues::indexOf (ModSource::Lfo3),
    lfo4 = ModSourceValues::indexOf (ModSource::Lfo4),
    env4 = ModSourceValues::indexOf (ModSource::Env4),
    releaseVelocitySource = ModSourceValues::indexOf (ModSource::ReleaseVelocity),
    midiCcSource = ModSourceValues::indexOf (ModSource::MidiCc),
    mpePressureSource = ModSourceValues::indexOf (ModSource::MpePressure)
};

// The per-voice modulators as bits of a set: LFO 1-4, ENV 2-4, MSEG 1-2.
constexpr std::uint32_t lfoBit (std::size_t i) noexcept { return 1u << i; }
constexpr std::uint32_t envelopeBit (std::size_t e) noexcept { return 1u << (4 + e); } // ENV e + 2
constexpr std::uint32_t msegBit (std::size_t m) noexcept { return 1u << (7 + m); }
constexpr std::array<ModSource, 4> lfoSources { ModSource::Lfo1, ModSource::Lfo2, ModSource::Lfo3, ModSource::Lfo4 };
constexpr std::array<ModSource, 3> envelopeSources { ModSource::Env2, ModSource::Env3, ModSource::Env4 };
constexpr std::array<ModSource, 2> msegSources { ModSource::Mseg1, ModSource::Mseg2 };

// The source values evaluateModulationInFull writes on every sample; the
// others it writes only once a block.
constexpr std::uint64_t indexBit (std::size_t index) noexcept
{
    return std::uint64_t { 1 } << index;
}
constexpr std::uint64_t movingSourceIndices = indexBit (lfo1) | indexBit (lfo2) | indexBit (lfo3) | indexBit (lfo4)
                                            | indexBit (env2) | indexBit (env3) | indexBit (env4) | indexBit (mseg1)
                                            | indexBit (mseg2) | indexBit (ampEnv) | indexBit (keyTrack)
                                            | indexBit (vectorMotionX) | indexBit (vectorMotionY);

// Where each modulator bit's value sits in ModSourceValues, and the bits of
// the modulators that have a global form (LFOs and MSEGs).
constexpr std::array<std::size_t, 9> modulatorIndices { lfo1, lfo2, lfo3, lfo4, env2, env3, env4, mseg1, mseg2 };
constexpr std::uint32_t globalModulatorBits = lfoBit (0) | lfoBit (1) | lfoBit (2) | lfoBit (3) | msegBit (0) | msegBit (1);

// The modulators a voice runs itself: every envelope, and the LFOs and MSEGs
// whose scope is the voice.
std::uint32_t findPerVoiceModulators (const VoiceSettings& s) noexcept
{
    std::uint32_t perVoice = envelopeBit (0) | envelopeBit (1) | envelopeBit (2);
    for (std::size_t i = 0; i < 4; ++i)
        if (s.lfoPerVoice[i])
            perVoice |= lfoBit (i);
    for (std::size_t m = 0; m < 2; ++m)
        if (s.msegPerVoice[m])
            perVoice |= msegBit (m);
    return perVoice;
}

constexpr std::uint64_t sourceBit (ModSource source) noexcept
{
    return std::uint64_t { 1 } << static_cast<int> (source);
}

// The modulator bit of a per-voice modulator's source, 0 for any other source.
std::uint32_t modulatorBitOf (int source) noexcept
{
    for (std::size_t i = 0; i < 4; ++i)
        if (source == static_cast<int> (lfoSources[i]))
            return lfoBit (i);
    for (std::size_t e = 0; e < 3; ++e)
        if (source == static_cast<int> (envelopeSources[e]))
            return envelopeBit (e);
    for (std::size_t m = 0; m < 2; ++m)
        if (source == static_cast<int> (msegSources[m]))
            return msegBit (m);
    return 0;
}

// Whether a route's via scales it by exactly 0 on every sample of the call:
// a via among the values written once a call (a moving one may open on any
// sample), whose value the matrix takes as a scale of 0.
bool viaHoldsClosed (int via, const ModSourceValues& sources) noexcept
{
    if (via == 0)
        return false;
    float w = 0.0f; // the matrix reads a source outside the value block as 0
    if (via >= 1 && via <= numModSourceValues)
    {
        const auto index = (std::size_t) via - 1;
        if ((movingSourceIndices & indexBit (index)) != 0)
            return false;
        w = sources.values[index];
    }
    if (! std::isfinite (w))
        w = 0.0f;
    return viaScale (w, getModSourceInfo (via).nativeUnipolar) == 0.0f;
}

// Of the candidates (modulators the voice runs that only routes read), those
// that routes read only each through a via held closed for the call. Such a
// route gives 0 whatever its source's value (its smoothing glides to 0 alike,
// and the matrix does not wake it for a move of its source), so the
// modulator's steps can be counted and taken in one go like an unread one's.
// A modulator that a route takes as its via is read.
std::uint32_t findClosedModulators (const ModMatrix& matrix, const ModSourceValues& sources, std::uint32_t candidates) noexcept
{
    if (candidates == 0)
        return 0;
    std::uint32_t read = 0;
    for (const auto& route : matrix.getRoutes())
    {
        if (! ModMatrix::isActive (route))
            continue;
        read |= modulatorBitOf (route.via);
        if (const auto bit = modulatorBitOf (route.source); bit != 0 && ! viaHoldsClosed (route.via, sources))
            read |= bit;
    }
    return candidates & ~read;
}

// The global modulators (LFOs and MSEGs) whose values the FM index or the
// routes read: as a via, or as a source unless the route's via holds closed
// for the call (see findClosedModulators). A global value nobody reads is not
// copied, so the matrix sees it hold and does not compare it again.
std::uint32_t findReadGlobalModulators (const ModMatrix& matrix, const ModSourceValues& sources, int fmSource) noexcept
{
    std::uint32_t read = fmSource >= 1 && fmSource <= 4 ? lfoBit ((std::size_t) fmSource - 1) : 0u;
    for (const auto& route : matrix.getRoutes())
    {
        if (! ModMatrix::isActive (route))
            continue;
        read |= modulatorBitOf (route.via);
        if (! viaHoldsClosed (route.via, sources))
            read |= modulatorBitOf (route.source);
    }
    return read & globalModulatorBits;
}

// Runs shorter than this save too little over single steps to pay for
// keeping the states they start from.
constexpr int shortestRun = 4;

// The matrix takes the run of the live modulators from its sample first on,
// where it can (ModMatrix::startRunAhead).
bool startRoutesAhead (ModMatrix& matrix, const VoiceModulatorRuns& runs, int first) noexcept
{
    static_assert (VoiceModulatorRuns::length == ModMatrixRunAhead::length);
    std::array<std::int32_t, modulatorIndices.size()> indices {};
    std::array<const float*, modulatorIndices.size()> values {};
    int count = 0;
    for (auto bits = runs.modulators; bits != 0; bits &= bits - 1)
    {
        const auto k = (std::size_t) std::countr_zero (bits);
        indices[(std::size_t) count] = static_cast<std::int32_t> (modulatorIndices[k]);
        values[(std::size_t) count++] = runs.values[k].data();
    }
    return matrix.startRunAhead (indices.data(), values.data(), count, first, runs.filled);
}

std::uint32_t shortcutSwitches = 0; // how often the shortcuts were switched
} // namespace

void SynthVoice::setModulationShortcuts (bool on) noexcept
{
    modulationShortcuts = on;
    ++shortcutSwitches;
}

void SynthVoice::beginModulationBlock (bool setUpMovedSinceLastCall) noexcept
{
    // A call of one sample or a few fills no run: the check stays cheap for it.
    if (modulatorRuns.filled != 0)
        dropModulatorRuns();
    modulatorRuns.callSamples = 0;
    modulationHeld = false;
    // Which modulators go unread, and whether nothing reads any, follow from
    // the routes, the FM index's source and the scopes alone: what moves them
    // between calls marks the set-up moved or the plan stale itself.
    if (setUpMovedSinceLastCall || ! keepsSetUpBetweenCalls() || planSwitches != shortcutSwitches)
    {
        modulationPlanStale = true;
        modulationQuiet = false;
        planSwitches = shortcutSwitches;
    }
}

// With lean, the last sample took the routes alone and nothing since began a
// call, moved the plan or switched the shortcuts (evaluateRoutesAlone), so
// the answers those fix are known; the telemetry does not look. Both forms
// take the same steps otherwise.
template <bool lean>
[[gnu::always_inline]] inline void SynthVoice::evaluateModulationAs() noexcept
{
    const auto& s = settings;
    if constexpr (! lean)
    {
        modulationQuiet = false;
        modulationLean = false;
        modulationHeld = false;
    }

    // The per-voice modulators advance on every sample, read or not; a value
    // only the matrix or the telemetry reads is not worked out when neither
    // looks (the FM index source is read whenever it is chosen).
    const bool routes = lean || matrix.hasActiveRoutes();
    const bool sourcesRead = routes || publishTelemetry;
    const int chosen = s.fmModSource;

    // The source values other than the moving ones change only between calls
    // (note events, controllers, settings): written on a call's first
    // evaluation, before the plan, which reads the vias among them. The matrix compares only the values written
    // since its last call with that call's.
    auto& v = sourceValues.values;
    const bool newCall = ! lean && steadySourcesStale;
    // With routes and without the telemetry the modulators' values go to the
    // routes alone (see below), and those values come from runs worked out
    // ahead. Whatever else reads or steps the modulators, or picks which of
    // them run, finds them where the samples taken left them.
    const bool routesAlone = lean || (routes && ! publishTelemetry && modulationShortcuts);
    if (! lean && modulatorRuns.filled != 0 && (! routesAlone || modulationPlanStale || newCall))
        dropModulatorRuns();
    std::uint64_t written = movingSourceIndices;
    if (! lean && (steadySourcesStale || ! modulationShortcuts))
    {
        written = ~std::uint64_t { 0 };
        v[velocitySource] = velocity;
        v[modWheelSource] = modWheel;
        v[aftertouch] = std::max (polyPressure, channelPressure);
        for (std::size_t m = 0; m < 8; ++m)
            v[macro1 + m] = macros[m];
        v[noteRandomSource] = std::clamp (2.0f * noteRandom, -1.0f, 1.0f);
        v[gate] = keyHeld ? 1.0f : 0.0f;
        const float bendRange = s.mpeEnabled ? s.mpeMemberBendRange : s.pitchBendRange;
        v[pitchBendSource] = std::clamp (pitchBend / std::max (bendRange, 1.0f), -1.0f, 1.0f);
        v[channelPressureSource] = channelPressure;
        v[polyPressureSource] = polyPressure;
        v[mpeTimbre] = timbre;
        v[releaseVelocitySource] = releaseVelocity;
        v[midiCcSource] = midiCc;
        v[mpePressureSource] = mpePressure;
        steadySourcesStale = false;
    }

    // A modulator that neither the routes, the FM index nor the telemetry
    // reads has its steps only counted; they are taken in one go when it is
    // read or the block ends, which leaves the state stepping each sample
    // leaves. Which ones nobody reads can change only between calls (a route
    // whose via holds at 0 for the call reads nothing), or on a sample the
    // telemetry reads every source.
    if (! lean && (modulationPlanStale || newCall))
    {
        if (modulationPlanStale)
            perVoiceModulators = findPerVoiceModulators (s);
        readGlobalModulators = findReadGlobalModulators (matrix, sourceValues, chosen);
        unreadModulators = 0;
        if (modulationShortcuts)
        {
            // The FM index reads its source on every sample, whatever the routes do.
            std::uint32_t indexSource = 0;
            if (chosen >= 1 && chosen <= 4)
                indexSource = lfoBit ((std::size_t) chosen - 1);
            else if (chosen >= 5 && chosen <= 7)
                indexSource = envelopeBit ((std::size_t) chosen - 5);
            const std::uint32_t unread = findUnreadModulators();
            unreadModulators = unread | findClosedModulators (matrix, sourceValues, perVoiceModulators & ~unread & ~indexSource);
        }
        modulationPlanStale = false;
    }
    const std::uint32_t unread = ! lean && publishTelemetry ? 0u : unreadModulators;
    if (! lean && unread != deferredModulators)
    {
        settleModulators();
        deferredModulators = unread;
    }
    if (unread != 0)
        ++modulatorBacklog;

    // A lean sample of a run the matrix took ahead, without an FM index to
    // move, was taken before this call (takeRunAheadSample).

    // Nothing reads any of them: only the FM index smoother can move.
    if (! sourcesRead && modulationShortcuts && ! (chosen >= 1 && chosen <= 7))
    {
        if (chosen != 0 || fmIndexModulation != 0.0f)
        {
            float fmSource = 0.0f;
            if (chosen >= 8 && chosen <= 15)
                fmSource = macros[(std::size_t) chosen - 8];
            else if (chosen == 16)
                fmSource = velocity;
            fmIndexModulation = flushToZero (fmIndexModulation + (fmSource * s.fmModDepth - fmIndexModulation) * fmIndexCoefficient);
        }
        if (! modulationIsZero)
        {
            modulation = {};
            modulationIsZero = true;
            stateCacheValid = false;
        }
        // Without a chosen source and with the index at rest, every further
        // sample of the block without the telemetry is this one again.
        modulationQuiet = chosen == 0 && fmIndexModulation == 0.0f && ! publishTelemetry;
        return;
    }

    std::array<float, 4> lfo {};
    std::array<float, 3> env {};
    std::array<float, 2> msegValue { globalModulatorValues[4], globalModulatorValues[5] };
    // The run's sample this one takes (-1 for none) and the values it wrote.
    int runSample = -1;
    std::uint64_t runWritten = 0;
    // With routes and without the telemetry the modulators' values go to the
    // routes alone: those the voice runs and somebody reads step and give
    // their values, the global ones are copied, and the unread ones' values,
    // which nobody looks at, are left as they are. Which is which holds while
    // the plan does.
    if (routesAlone)
    {
        const std::uint32_t perVoice = perVoiceModulators;
        const std::uint32_t live = perVoice & ~unread;
        auto& runs = modulatorRuns;
        // On a lean sample the matrix is told of the values written here
        // alone: one left as it is cannot have moved since its last call.
        if constexpr (lean)
            written = 0;
        if (runs.taken < runs.filled && runs.modulators != live)
            dropModulatorRuns();
        // A new run is as long as the last call says this one still goes on
        // (up to a whole run); past that length, or with only a few samples
        // left, the modulators step once a sample instead. With none live
        // (the routes read only global or steady sources) there is nothing
        // to run.
        if (live != 0)
        {
            bool fromRun = runs.taken < runs.filled;
            if (! fromRun)
            {
                const int left = runs.lastCallSamples - runs.callSamples;
                fromRun = left >= shortestRun;
                if (fromRun)
                    fillModulatorRuns (live, std::min (left, VoiceModulatorRuns::length));
                else
                {
                    stepLiveModulators (live);
                    written |= movingSourceIndices; // a call's last few samples
                }
            }
            ++runs.callSamples;
            if (fromRun)
            {
                const auto j = (std::size_t) runs.taken++;
                runSample = (int) j;
                for (auto bits = live; bits != 0; bits &= bits - 1)
                {
                    const auto k = (std::size_t) std::countr_zero (bits);
                    v[modulatorIndices[k]] = runs.values[k][j];
                    runWritten |= indexBit (modulatorIndices[k]);
                }
                written |= runWritten;
            }
        }
        for (auto global = globalModulatorBits & ~perVoice & readGlobalModulators; global != 0; global &= global - 1)
        {
            const auto k = (std::size_t) std::countr_zero (global);
            v[modulatorIndices[k]] = globalModulatorValues[k < 4 ? k : k - 3];
            written |= indexBit (modulatorIndices[k]);
        }
        // A global modulator that neither reads keeps the value it last took
        // here: the matrix compares only the values its routes read, and a
        // route whose via holds closed gives 0 whatever its source's value.
        // The FM index's source is read (never unread) when it is one of them.
        if (chosen >= 1 && chosen <= 4)
            lfo[(std::size_t) chosen - 1] = v[modulatorIndices[(std::size_t) chosen - 1]];
        else if (chosen >= 5 && chosen <= 7)
            env[(std::size_t) chosen - 5] = v[modulatorIndices[(std::size_t) chosen - 1]];
    }
    else
    {
        for (std::size_t i = 0; i < 4; ++i)
        {
            if (! s.lfoPerVoice[i])
                lfo[i] = globalModulatorValues[i];
            else if ((unread & lfoBit (i)) != 0)
                continue;
            else if (sourcesRead || chosen == static_cast<int> (i) + 1)
                lfo[i] = lfos[i].getNextValue();
            else
                lfos[i].advance();
        }
        for (std::size_t e = 0; e < 3; ++e)
        {
            if ((unread & envelopeBit (e)) != 0)
                continue;
            const float depth = s.envelopeVelocity[e];
            env[e] = envelopes[e + 1].getNextValue() * (depth * velocity + 1.0f - depth);
        }
        for (std::size_t m = 0; m < 2; ++m)
        {
            if (! s.msegPerVoice[m] || (unread & msegBit (m)) != 0)
                continue;
            if (sourcesRead)
                msegValue[m] = msegs[m].getNextValue();
            else
                msegs[m].advance();
        }
    }

    // The FM index modulation: one chosen source, smoothed over 15 ms.
    if (chosen != 0 || fmIndexModulation != 0.0f)
    {
        float fmSource = 0.0f;
        if (chosen >= 1 && chosen <= 4)
            fmSource = lfo[(std::size_t) chosen - 1];
        else if (chosen >= 5 && chosen <= 7)
            fmSource = env[(std::size_t) chosen - 5];
        else if (chosen >= 8 && chosen <= 15)
            fmSource = macros[(std::size_t) chosen - 8];
        else if (chosen == 16)
            fmSource = velocity;
        fmIndexModulation = flushToZero (fmIndexModulation + (fmSource * s.fmModDepth - fmIndexModulation) * fmIndexCoefficient);
    }

    if (! sourcesRead)
    {
        if (! modulationIsZero)
        {
            modulation = {};
            modulationIsZero = true;
            stateCacheValid = false;
        }
        return;
    }

    // The values of unread modulators are left out (the matrix does not read
    // them, and the telemetry reads on samples where none is unread).
    if (! routesAlone)
    {
        v[lfo1] = lfo[0];
        v[lfo2] = lfo[1];
        v[lfo3] = lfo[2];
        v[lfo4] = lfo[3];
        v[env2] = env[0];
        v[env3] = env[1];
        v[env4] = env[2];
        v[mseg1] = msegValue[0];
        v[mseg2] = msegValue[1];
    }
    // The other moving values are worked out only for a reader: the routes
    // (whose ModSource numbers start at 1, where indices start at 0) or the
    // telemetry.
    const std::uint64_t wanted =
        ! lean && (publishTelemetry || ! modulationShortcuts) ? ~std::uint64_t { 0 } : matrix.getSourcesRead() >> 1;
    if ((wanted & indexBit (ampEnv)) != 0)
    {
        v[ampEnv] = envelopes[0].getLevel();
        written |= indexBit (ampEnv);
    }
    // The glide moves the note within a block; the value answers to keyTrackNote.
    if ((wanted & indexBit (keyTrack)) != 0 && (! (currentNote == keyTrackNote) || (! lean && ! modulationShortcuts)))
    {
        v[keyTrack] = std::clamp (static_cast<float> ((currentNote - 60.0) / 60.0), -1.0f, 1.0f);
        keyTrackNote = currentNote;
        written |= indexBit (keyTrack);
    }
    // The vector motion offset comes with every host sample.
    if ((wanted & (indexBit (vectorMotionX) | indexBit (vectorMotionY))) != 0)
    {
        v[vectorMotionX] = std::clamp (2.0f * motionOffset[0], -1.0f, 1.0f);
        v[vectorMotionY] = std::clamp (2.0f * motionOffset[1], -1.0f, 1.0f);
        written |= indexBit (vectorMotionX) | indexBit (vectorMotionY);
    }

    if (! lean && publishTelemetry)
        telemetry.sourceValues = sourceValues;

    constexpr std::uint64_t followers =
        indexBit (ampEnv) | indexBit (keyTrack) | indexBit (vectorMotionX) | indexBit (vectorMotionY);
    if (routes)
    {
        // The sums of control-rate destinations are read only by the control
        // update that follows this evaluation when the countdown runs out.
        if (lean || modulationShortcuts)
        {
            // The lean samples, nearly every sample of a call, take the
            // matrix's pass inline.
            // A lean sample of a run on which only the run's values moved
            // takes the sums the matrix worked out for the run ahead.
            if constexpr (lean)
            {
                if (runSample >= 0 && ! modulationIsZero
                    && (matrix.runAheadTakes (runSample)
                        || (! matrix.runAheadTried() && (written & ~runWritten) == 0
                            && (wanted & followers) == 0 && startRoutesAhead (matrix, modulatorRuns, runSample))))
                    matrix.passRunAhead (runSample, modulation, controlCountdown <= 1);
                else
                    matrix.passVoice (sourceValues, modulation, controlCountdown <= 1, written, ! modulationIsZero);
            }
            else
                matrix.processVoice (sourceValues, modulation, controlCountdown <= 1, written, ! modulationIsZero);
            modulationLean = routesAlone;
            // Nothing written here moves (no modulator runs or is copied, the
            // routes read none of the values that follow the note, the
            // envelope or the motion) and the matrix has nothing left to
            // glide or owe: the next samples of the call would write the same
            // values and evaluate nothing.
            // (A lean sample begins with modulationHeld false: a held one
            // does not come here.)
            if constexpr (lean)
                if (written == 0 && (wanted & followers) == 0 && chosen == 0 && fmIndexModulation == 0.0f
                    && matrix.holdsStill())
                    modulationHeld = true;
        }
        else
        {
            matrix.processVoiceInFull (sourceValues, modulation);
            // The plain evaluation, which the shortcuts answer to, has the
            // state built afresh on every sample it modulates.
            stateCacheValid = false;
        }
        // The oscillators' state kept from zero modulation holds while it
        // stays zero, and one kept from nonzero modulation while its sums
        // stay those of the last control update (prepareInternalSample): a
        // move between the two drops it.
        if (modulationIsZero)
            stateCacheValid = false;
        modulationIsZero = false;
    }
    else if (! modulationIsZero)
    {
        modulation = {};
        modulationIsZero = true;
        stateCacheValid = false;
    }
}

void SynthVoice::evaluateModulationInFull() noexcept
{
    evaluateModulationAs<false>();
}

void SynthVoice::evaluateRoutesAlone() noexcept
{
    // What ends the lean form's premise between two samples: a call's start
    // (its steady sources to write, the plan to make), a move of the plan,
    // the shortcuts switched, the routes gone.
    if (steadySourcesStale || modulationPlanStale || ! modulationShortcuts || unreadModulators != deferredModulators
        || ! matrix.hasActiveRoutes())
        evaluateModulationAs<false>();
    else
        evaluateModulationAs<true>();
}

namespace
{
// count steps of an envelope, as many getNextValue() calls give them.
void stepEnvelope (Envelope& envelope, float* values, int count) noexcept
{
    for (int j = envelope.getNextValues (values, count); j < count; ++j)
        values[j] = envelope.getNextValue();
}
} // namespace

void SynthVoice::stepLiveModulators (std::uint32_t live) noexcept
{
    auto& v = sourceValues.values;
    for (auto bits = live; bits != 0; bits &= bits - 1)
    {
        const auto k = (std::size_t) std::countr_zero (bits);
        if (k < 4)
        {
            v[modulatorIndices[k]] = lfos[k].getNextValue();
        }
        else if (k < 7)
        {
            const float depth = settings.envelopeVelocity[k - 4];
            v[modulatorIndices[k]] = envelopes[k - 3].getNextValue() * (depth * velocity + 1.0f - depth);
        }
        else
        {
            v[modulatorIndices[k]] = msegs[k - 7].getNextValue();
        }
    }
}

void SynthVoice::fillModulatorRuns (std::uint32_t live, int length) noexcept
{
    auto& runs = modulatorRuns;
    matrix.endRunAhead();
    for (auto bits = live; bits != 0; bits &= bits - 1)
    {
        const auto k = (std::size_t) std::countr_zero (bits);
        float* values = runs.values[k].data();
        if (k < 4)
        {
            runs.lfoStarts[k] = lfos[k];
            lfos[k].getNextValues (values, length);
        }
        else if (k < 7)
        {
            auto& envelope = envelopes[k - 3];
            runs.envelopeStarts[k - 4] = envelope;
            stepEnvelope (envelope, values, length);
            const float depth = settings.envelopeVelocity[k - 4];
            const float scale = depth * velocity + 1.0f - depth;
            for (int i = 0; i < length; ++i)
                values[i] *= scale;
        }
        else
        {
            runs.msegStarts[k - 7] = msegs[k - 7].getPosition();
            msegs[k - 7].getNextValues (values, length);
        }
    }
    runs.modulators = live;
    runs.taken = 0;
    runs.filled = length;
}

void SynthVoice::dropModulatorRuns() noexcept
{
    auto& runs = modulatorRuns;
    matrix.endRunAhead();
    const int taken = runs.taken;
    if (taken < runs.filled)
    {
        // Back to the run's start, then the steps the samples took (the
        // values again go to the run's own scratch space).
        for (auto bits = runs.modulators; bits != 0; bits &= bits - 1)
        {
            const auto k = (std::size_t) std::countr_zero (bits);
            float* values = runs.values[k].data();
            if (k < 4)
            {
                lfos[k] = runs.lfoStarts[k];
                lfos[k].getNextValues (values, taken);
            }
            else if (k < 7)
            {
                envelopes[k - 3] = runs.envelopeStarts[k - 4];
                stepEnvelope (envelopes[k - 3], values, taken);
            }
            else
            {
                msegs[k - 7].restorePosition (runs.msegStarts[k - 7]);
                for (int i = 0; i < taken; ++i)
                    msegs[k - 7].advance();
            }
        }
    }
    runs.modulators = 0;
    runs.taken = 0;
    runs.filled = 0;
}

std::uint32_t SynthVoice::findUnreadModulators() const noexcept
{
    const auto& s = settings;
    std::uint64_t reads = matrix.getSourcesRead();
    const int chosen = s.fmModSource;
    if (chosen >= 1 && chosen <= 4)
        reads |= sourceBit (lfoSources[(std::size_t) chosen - 1]);
    else if (chosen >= 5 && chosen <= 7)
        reads |= sourceBit (envelopeSources[(std::size_t) chosen - 5]);

    std::uint32_t unread = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (s.lfoPerVoice[i] && (reads & sourceBit (lfoSources[i])) == 0)
            unread |= lfoBit (i);
    for (std::size_t e = 0; e < 3; ++e)
        if ((reads & sourceBit (envelopeSources[e])) == 0)
            unread |= envelopeBit (e);
    for (std::size_t m = 0; m < 2; ++m)
        if (s.msegPerVoice[m] && (reads & sourceBit (msegSources[m])) == 0)
            unread |= msegBit (m);
    return unread;
}

void SynthVoice::settleModulators() noexcept
{
    const int steps = modulatorBacklog;
    if (steps == 0)
        return;
    modulatorBacklog = 0;

    const auto deferred = deferredModulators;
    std::array<Lfo*, 4> group {};
    int count = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if ((deferred & lfoBit (i)) != 0)
            group[(std::size_t) count++] = &lfos[i];
    Lfo::advanceBy (group.data(), count, steps);
    for (std::size_t e = 0; e < 3; ++e)
        if ((deferred & envelopeBit (e)) != 0)
            envelopes[e + 1].advanceBy (steps);
    for (std::size_t m = 0; m < 2; ++m)
        if ((deferred & msegBit (m)) != 0)
            msegs[m].advanceBy (steps);
}

Envelope SynthVoice::settledEnvelope (std::size_t e) const noexcept
{
    auto envelope = envelopes[e];
    if (e > 0 && (deferredModulators & envelopeBit (e - 1)) != 0)
        envelope.advanceBy (modulatorBacklog);
    return envelope;
}

Envelope SynthVoice::getEnvelope (int index) const noexcept
{
    return settledEnvelope ((std::size_t) index);
}

void SynthVoice::finishModulationBlock() noexcept
{
    // The steps owed stay owed into the next call (see settleModulators), so
    // short calls in a row share one jump, until maxModulatorBacklog of them
    // are owed: taken in parts they leave the same state, and a looping
    // envelope or a slewed LFO costs about a step per sample owed, which a
    // later read or settle would otherwise pay all at once. The plan of which
    // modulators go unread carries on too (beginModulationBlock).
    if (modulatorRuns.filled != 0)
        dropModulatorRuns();
    modulationHeld = false;
    modulatorRuns.lastCallSamples = modulatorRuns.callSamples;
    modulatorRuns.callSamples = 0;
    if (! keepsSetUpBetweenCalls() || modulatorBacklog >= maxModulatorBacklog)
        settleModulators();
    steadySourcesStale = true;
    // Between calls the sums read as a whole evaluation of the last sample
    // left them, the control-rate ones included.
    if (! modulationIsZero)
        matrix.bringControlRateUpToDate (modulation);
}
} // namespace kvane

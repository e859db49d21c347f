// The render loop: one block of stereo output, sample by sample. Events take
// effect at their sample offsets, every modulator and voice advances one
// sample, and the voice sum passes the FX racks, the finish stage, the output
// gain ramp and the declick before it is written.

#include "engine/SynthEngine.h"

#include "engine/modulation/CurveBend.h"
#include "engine/voice/VoiceDecimation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>
#include <immintrin.h>

namespace kvane
{
namespace
{
constexpr ModSource lfoSources[] { ModSource::Lfo1, ModSource::Lfo2, ModSource::Lfo3, ModSource::Lfo4 };

// +0 exactly: the value an idle stage turns silence into (a -0 may not stay -0).
inline bool isPositiveZero (float v) noexcept
{
    return v == 0.0f && ! std::signbit (v);
}
} // namespace

void SynthEngine::render (float* left, float* right, int numSamples, const EngineEvent* events, int numEvents) noexcept
{
    if (left == nullptr || numSamples < 1)
        return;
    // The voices' curved ramps share their bends for the block.
    const curvebends::Scope sharedBends;

    auto& rack = *fxRack.load (std::memory_order_relaxed);
    rack.beginBlock();

    const bool publishing = uiSnapshotEnabled.load (std::memory_order_relaxed);
    if (publishing && ! scopeWasEnabled)
    {
        scopeRing.fill (0.0f);
        scopeWritePosition = 0;
        scopeAccumulatedCount = 0;
        scopeAccumulatedSum = 0.0f;
        outputPeak = 0.0f;
    }
    scopeWasEnabled = publishing;

    // The scope's decimation only while the editor reads it (the division
    // would otherwise be a good share of an idle block).
    const int decimation = publishing ? std::max (1, static_cast<int> (sampleRate / 12000.0)) : 1;
    const float tailFadeLength = static_cast<float> (0.2 * sampleRate);
    const bool poly = parameters.voiceMode == 0;
    float blockPeak = 0.0f;
    int nextEvent = 0;
    numEvents = events != nullptr ? std::max (0, numEvents) : 0;

    // Voices start only from events, so while none is active and no event has
    // come in this block, the poly voice loop would find nothing to render.
    // Between events the stretches visit only the voices found active here.
    bool voicesAtRest = poly && findActiveVoices() == 0;

    bool rackAtRest = rack.isAtRestForSilence();
    const bool arpeggiatorAtRest = arpeggiator.isAtRest();
    const bool finishBypassed = finishStage.isBypassed();
    const bool motionMuted = vectorMotion.isMuted();
    if (motionMuted)
        vectorMotionOutput.x = vectorMotionOutput.y = 0.0f;

    // A block nobody would hear and that changes nothing but the running
    // modulators: no event, no voice, no reader of the global values and every
    // stage after the voices at rest. The output stays at +0 (as the sample
    // loop would leave it) and each modulator moves on by the whole block
    // alone; none of them reads another, so the order does not matter.
    // The block's samples on the note gate's clock.
    const std::int64_t blockStart = renderedSamples;
    renderedSamples += numSamples;

    // After a sound switch, the keys and pedals still held are struck again
    // at this block's first sample, before its own events.
    bool strikeHeldInput = std::exchange (heldInputOwed, false) && heldInput.any();

    const bool idleBlock = ! strikeHeldInput && numEvents == 0 && ! noteGate.isDue (blockStart + numSamples - 1) && voicesAtRest && arpeggiatorAtRest && motionMuted && ! publishing
                           && ! modMatrix.hasActiveRoutes() && rackModulationIsZero && rackAtRest
                           && tailSamplesRemaining == 0 && finishBypassed && outputStage.isAtRestForSilence()
                           && voiceSumDeclick.isAtRest();
    // What every block ends with: the muted motion's steps taken and its
    // output settled, the meters and the gain match's reading, the editor's state.
    const auto finishBlock = [&] (int motionSteps, float peak)
    {
        if (motionMuted)
        {
            vectorMotion.advanceMutedBy (motionSteps);
            vectorMotionOutput = vectorMotion.settleMuted();
        }

        rack.updateMeters (numSamples);
        // The dB the editor reads follows the gain alone: a log only when it moved.
        const auto matchGainBits = std::bit_cast<std::uint32_t> (finishStage.getGainMatchGain());
        if (! finishGainMatchShown || matchGainBits != finishGainMatchGainBits)
        {
            finishGainMatchDb.store (finishStage.getGainMatchDb(), std::memory_order_relaxed);
            finishGainMatchGainBits = matchGainBits;
            finishGainMatchShown = true;
        }
        hasRendered = true;

        if (publishing)
            publishLiveState (numSamples, peak);
    };

    if (idleBlock)
    {
        voiceSumDeclick.reset(); // the voices' sum is +0 throughout
        std::fill (left, left + numSamples, 0.0f);
        if (right != nullptr)
            std::fill (right, right + numSamples, 0.0f);
        for (std::size_t i = 0; i < 4; ++i)
            if (! parameters.lfos[i].perVoice)
                globalLfos[i].advanceBy (numSamples);
        for (std::size_t i = 0; i < 2; ++i)
            if (parameters.msegs[i].perVoice == 0)
                globalMsegs[i].advanceBy (numSamples);
        // The sample loop has nothing to do; the motion is muted (see idleBlock).
        finishBlock (numSamples, 0.0f);
        return;
    }

    // The voices run voice by voice over stretches of samples without events
    // (each voice's state stays in cache for the stretch); the sum then passes
    // the global matrix and the FX sample by sample. Events, the global
    // modulators and the voices keep the order of a sample-by-sample loop:
    // a stretch ends before a sample with events, and the voices are summed
    // in voice order on every sample.
    auto& inputs = stretchInputs;
    alignas (16) std::array<float, maxStretch> voiceL, voiceR;
    int stretchStart = 0, stretchLength = 0;

    // Global LFOs and MSEGs that run here rather than in each voice.
    std::array<bool, 4> lfoGlobal;
    for (std::size_t i = 0; i < 4; ++i)
        lfoGlobal[i] = ! parameters.lfos[i].perVoice;
    const std::array<bool, 2> msegGlobal { parameters.msegs[0].perVoice == 0, parameters.msegs[1].perVoice == 0 };
    const bool anyGlobalModulator = lfoGlobal[0] || lfoGlobal[1] || lfoGlobal[2] || lfoGlobal[3] || msegGlobal[0]
                                 || msegGlobal[1];
    // Without a global LFO or MSEG every sample's global values are zero;
    // what an earlier block wrote there is cleared once.
    if (anyGlobalModulator)
        stretchInputsHoldGlobals = true;
    else if (stretchInputsHoldGlobals)
    {
        for (auto& in : inputs)
            in.global = {};
        stretchInputsHoldGlobals = false;
    }

    // The voices hand back their internal-rate samples, summed here and
    // decimated once per stretch (a voice at another factor, which a quality
    // change makes only between blocks, decimates its own).
    static_assert (SynthVoice::oversamplingFor (2) <= maxOversampling);
    const bool sharedDecimation = decimationFactor > 1 && ! decimateVoicesSeparately;

    // The global sources the matrix reads on a sample (and the editor shows).
    const auto globalSourcesOf = [&] (const VoiceHostInputs& in)
    {
        ModSourceValues sources;
        for (std::size_t i = 0; i < 4; ++i)
            sources.set (lfoSources[i], in.global[i]);
        sources.set (ModSource::Mseg1, in.global[4]);
        sources.set (ModSource::Mseg2, in.global[5]);
        sources.set (ModSource::ModWheel, lastModWheel);
        for (int m = 0; m < 8; ++m)
            sources.set (static_cast<int> (ModSource::Macro1) + m, liveMacroValues[(std::size_t) m]);
        sources.set (ModSource::VectorMotionX, std::clamp (2.0f * in.motionX, -1.0f, 1.0f));
        sources.set (ModSource::VectorMotionY, std::clamp (2.0f * in.motionY, -1.0f, 1.0f));
        return sources;
    };

    const auto renderStretch = [&]
    {
        if (stretchLength == 0)
            return;
        for (std::size_t k = 0; k < (std::size_t) stretchLength; k += 4)
        {
            _mm_store_ps (voiceL.data() + k, _mm_setzero_ps());
            _mm_store_ps (voiceR.data() + k, _mm_setzero_ps());
        }
        const int publishAt = publishing && stretchStart + stretchLength == numSamples ? stretchLength - 1 : -1;
        bool internalRun = false;
        // Where the voices handing back their runs stopped: once none sounds
        // on, the shared decimation stops at the end of the stage piece the
        // last of them ended in, as if the stretch had ended there.
        int internalEnd = 0;
        bool internalSoundsOn = false;
        const auto noteInternal = [&] (const SynthVoice& voice)
        {
            internalEnd = std::max (internalEnd, voice.getRenderedHostSamples());
            internalSoundsOn = internalSoundsOn || voice.isActive();
        };
        const auto renderVoice = [&] (SynthVoice& voice)
        {
            if (sharedDecimation && voice.isActive() && voice.getOversamplingFactor() == decimationFactor)
            {
                if (! internalRun)
                {
                    std::fill_n (internalL.begin(), stretchLength * decimationFactor, 0.0f);
                    std::fill_n (internalR.begin(), stretchLength * decimationFactor, 0.0f);
                    internalRun = true;
                }
                voice.renderInternalBlock (internalL.data(), internalR.data(), stretchLength, inputs.data(), publishAt,
                                           ! poly);
                noteInternal (voice);
            }
            else
            {
                voice.renderBlock (voiceL.data(), voiceR.data(), stretchLength, inputs.data(), publishAt, ! poly);
            }
        };
        // A voice rendering alone through the shared decimation: its filter
        // kernel decimates each chunk it handed back as it filters the next
        // (see voicedecimation::Beside), the same samples in the same order.
        voicedecimation::Beside beside;
        SynthVoice* loneVoice = nullptr;
        if (sharedDecimation && voicedecimation::Beside::takes (decimationFactor) && (! poly || ! voicesAtRest))
        {
            // Mono and Legato render voice 0 alone; Poly its active voices.
            int sounding = 0;
            if (! poly)
                sounding = voices[0].isActive() ? 1 : 0;
            for (auto bits = poly ? voicesMaybeActive : 0; bits != 0 && sounding < 2; bits &= bits - 1)
                if (auto& voice = voices[std::countr_zero (bits)]; voice.isActive())
                {
                    loneVoice = &voice;
                    ++sounding;
                }
            if (! poly)
                loneVoice = &voices[0];
            if (sounding != 1 || loneVoice->getOversamplingFactor() != decimationFactor)
                loneVoice = nullptr;
            if (loneVoice != nullptr)
            {
                beside.begin (voiceSumDecimation, decimationFactor, internalL.data(), internalR.data(), voiceL.data(),
                              voiceR.data());
                loneVoice->setBesideDecimation (&beside);
            }
        }
        // A stretch ends before the events that could start a voice, so a
        // stretch that began at rest has no voice to render.
        const int groupWidth = SynthVoice::groupWidth();
        if (poly && ! voicesAtRest && groupWidth > 1)
        {
            // Voices side by side: consecutive active voices that render the
            // same way (handed back or decimated alone, at one factor) go as
            // a group, in voice order, so every sample sums them as before.
            std::array<SynthVoice*, 4> group {};
            int grouped = 0;
            bool groupInternal = false;
            int groupFactor = 0;
            // Voices whose filters take the ladder lanes go four at a time
            // (SynthVoice::groupWidthOfKind), the others groupWidth.
            int groupLimit = groupWidth;
            const auto renderGrouped = [&]
            {
                if (grouped == 0)
                    return;
                if (groupInternal && ! internalRun)
                {
                    std::fill_n (internalL.begin(), stretchLength * decimationFactor, 0.0f);
                    std::fill_n (internalR.begin(), stretchLength * decimationFactor, 0.0f);
                    internalRun = true;
                }
                if (groupInternal)
                {
                    SynthVoice::renderGroup (group.data(), grouped, internalL.data(), internalR.data(), stretchLength,
                                             inputs.data(), publishAt, false, true);
                    for (int g = 0; g < grouped; ++g)
                        noteInternal (*group[(std::size_t) g]);
                }
                else
                    SynthVoice::renderGroup (group.data(), grouped, voiceL.data(), voiceR.data(), stretchLength,
                                             inputs.data(), publishAt, false, false);
                grouped = 0;
            };
            for (auto bits = voicesMaybeActive; bits != 0; bits &= bits - 1)
            {
                const int v = std::countr_zero (bits);
                auto& voice = voices[v];
                if (! voice.isActive())
                {
                    voicesMaybeActive &= ~(std::uint64_t { 1 } << v);
                    continue;
                }
                const int factor = voice.getOversamplingFactor();
                const bool internal = sharedDecimation && factor == decimationFactor;
                const int limit = std::min (voice.groupWidthOfKind(), (int) group.size());
                if (grouped > 0 && (internal != groupInternal || factor != groupFactor || limit != groupLimit))
                    renderGrouped();
                groupInternal = internal;
                groupFactor = factor;
                groupLimit = limit;
                group[(std::size_t) grouped++] = &voice;
                if (grouped == groupLimit)
                    renderGrouped();
            }
            renderGrouped();
        }
        else if (poly && ! voicesAtRest)
        {
            for (auto bits = voicesMaybeActive; bits != 0; bits &= bits - 1)
            {
                const int v = std::countr_zero (bits);
                auto& voice = voices[v];
                if (voice.isActive())
                    renderVoice (voice);
                else
                    voicesMaybeActive &= ~(std::uint64_t { 1 } << v);
            }
        }
        else if (! poly)
        {
            // Mono and Legato render voice 0 even while it is idle.
            renderVoice (voices[0]);
            if (voices[0].isActive())
                voicesMaybeActive |= 1;
        }
        if (loneVoice != nullptr)
            loneVoice->setBesideDecimation (nullptr);
        // Where no voice sounded, what the decimation still held is cut, as a
        // voice's own is when the voice ends.
        if (internalRun)
        {
            const int decimated = internalSoundsOn ? stretchLength
                                                   : std::min (stretchLength, std::max (1, (internalEnd + stagePiece - 1) / stagePiece)
                                                                                  * stagePiece);
            if (loneVoice != nullptr)
                beside.finish (voiceSumDecimation, decimated);
            else
                voicedecimation::decimateAdd (voiceSumDecimation, decimationFactor, internalL.data(), internalR.data(),
                                              decimated, voiceL.data(), voiceR.data());
            if (decimated < stretchLength)
                resetDecimation();
        }
        else
        {
            resetDecimation();
        }
        voiceSumDeclick.process (voiceL.data(), voiceR.data(), stretchLength);

        // Without a running matrix nothing changes the rack's record inside
        // the stretch, so each stage after the voices takes the whole stretch
        // in turn: every stage sees the same samples in the same order as in
        // the sample-by-sample loop below, and none reads another's state.
        if (! (modMatrix.hasActiveRoutes() || ! rackModulationIsZero))
        {
            const int captureAt = publishing ? numSamples - 1 - stretchStart : -1;
            if (captureAt >= 0 && captureAt < stretchLength && inputs[(std::size_t) captureAt].globalsRead)
                lastGlobalSources = globalSourcesOf (inputs[(std::size_t) captureAt]);

            for (int piece = 0; piece < stretchLength; piece += stagePiece)
            {
                float* l = voiceL.data() + piece;
                float* r = voiceR.data() + piece;
                const int n = std::min (stagePiece, stretchLength - piece);

                // A rack at rest turns +0 samples into +0 without a change of
                // state, until it has processed anything else.
                int first = 0;
                if (rackAtRest)
                    while (first < n && isPositiveZero (l[first]) && isPositiveZero (r[first]))
                        ++first;
                if (first < n)
                {
                    rack.processBlock (l + first, r + first, n - first);
                    rackAtRest = false;
                }

                for (int k = 0; k < n && tailSamplesRemaining > 0; ++k)
                {
                    float tl = 0.0f, tr = 0.0f;
                    tailFxRack->process (tl, tr);
                    const float fade = std::min (1.0f, static_cast<float> (tailSamplesRemaining) / tailFadeLength);
                    --tailSamplesRemaining;
                    l[k] += fade * tl;
                    r[k] += fade * tr;
                }

                if (! finishBypassed)
                    for (int k = 0; k < n; ++k)
                        finishStage.process (l[k], r[k]);

                outputStage.processBlock (l, r, n);

                if (publishing)
                {
                    for (int k = 0; k < n; ++k)
                    {
                        ++scopeAccumulatedCount;
                        scopeAccumulatedSum += (l[k] + r[k]) * 0.5f;
                        blockPeak = std::max ({ blockPeak, std::abs (l[k]), std::abs (r[k]) });
                        if (scopeAccumulatedCount >= decimation)
                        {
                            scopeRing[(std::size_t) (scopeWritePosition % scopeRing.size())] =
                                scopeAccumulatedSum / static_cast<float> (scopeAccumulatedCount);
                            ++scopeWritePosition;
                            scopeAccumulatedCount = 0;
                            scopeAccumulatedSum = 0.0f;
                        }
                    }
                }

                std::copy_n (l, n, left + stretchStart + piece);
                if (right != nullptr)
                    std::copy_n (r, n, right + stretchStart + piece);
            }
        }
        else
        {
            for (int k = 0; k < stretchLength; ++k)
            {
                const int j = stretchStart + k;
                float l = voiceL[(std::size_t) k], r = voiceR[(std::size_t) k];
                const auto& in = inputs[(std::size_t) k];
                const bool capture = publishing && j == numSamples - 1;

                // The global matrix drives the FX targets of this same sample.
                // Without active routes the result is zero on every sample: once the
                // rack holds a zero record, handing it another changes nothing, and
                // the source values are needed only for the editor's capture. The
                // current rack holds the matrix's last record (a rack that becomes
                // the current one is handed it then), so it takes only a record
                // that changed.
                if (in.globalsRead)
                {
                    const ModSourceValues sources = globalSourcesOf (in);
                    if (modMatrix.hasActiveRoutes() || ! rackModulationIsZero)
                    {
                        if (modMatrix.processGlobalChanges (sources, globalModulation))
                            rack.setModulation (globalModulation.fx);
                        rackModulationIsZero = ! modMatrix.hasActiveRoutes();
                    }
                    if (capture)
                        lastGlobalSources = sources;
                }

                // A rack at rest turns a +0 sample into +0 without a change of state,
                // until it has processed anything else.
                if (! (rackAtRest && isPositiveZero (l) && isPositiveZero (r)))
                {
                    rack.process (l, r);
                    rackAtRest = false;
                }

                if (tailSamplesRemaining > 0)
                {
                    float tl = 0.0f, tr = 0.0f;
                    tailFxRack->process (tl, tr);
                    const float fade = std::min (1.0f, static_cast<float> (tailSamplesRemaining) / tailFadeLength);
                    --tailSamplesRemaining;
                    l += fade * tl;
                    r += fade * tr;
                }

                if (! finishBypassed)
                    finishStage.process (l, r);

                if (! (isPositiveZero (l) && isPositiveZero (r) && outputStage.isAtRestForSilence()))
                    outputStage.process (l, r);

                if (publishing)
                {
                    ++scopeAccumulatedCount;
                    scopeAccumulatedSum += (l + r) * 0.5f;
                    blockPeak = std::max ({ blockPeak, std::abs (l), std::abs (r) });
                    if (scopeAccumulatedCount >= decimation)
                    {
                        scopeRing[(std::size_t) (scopeWritePosition % scopeRing.size())] =
                            scopeAccumulatedSum / static_cast<float> (scopeAccumulatedCount);
                        ++scopeWritePosition;
                        scopeAccumulatedCount = 0;
                        scopeAccumulatedSum = 0.0f;
                    }
                }

                left[j] = l;
                if (right != nullptr)
                    right[j] = r;
            }
        }
        stretchStart += stretchLength;
        stretchLength = 0;
    };

    // The inputs of count samples from sample j on, none of which has an
    // event: what the sample loop would make for each in turn. The global
    // modulators and the vector motion are taken one at a time over the
    // samples; none of them reads another, so the order does not matter.
    int mutedMotionSteps = 0;
    const auto fillInputs = [&] (int j, int count)
    {
        VoiceHostInputs* in = inputs.data() + stretchLength;

        // Global modulators advance before the voices, which read them. A
        // muted vector motion has outputs of 0 (set before the loop) and
        // nobody reads its cycle until an event or the block's end: its
        // steps are counted and taken together then.
        if (motionMuted)
        {
            mutedMotionSteps += count;
            for (int k = 0; k < count; ++k)
            {
                in[k].motionX = vectorMotionOutput.x;
                in[k].motionY = vectorMotionOutput.y;
            }
        }
        else
        {
            for (int k = 0; k < count; ++k)
            {
                vectorMotionOutput = vectorMotion.tick();
                in[k].motionX = vectorMotionOutput.x;
                in[k].motionY = vectorMotionOutput.y;
            }
        }

        // Without a voice, a running matrix or the editor's capture, nobody
        // reads a sample's global values: they only move on. Nothing between
        // events changes whether the matrix runs.
        const bool runMatrix = modMatrix.hasActiveRoutes() || ! rackModulationIsZero;
        for (int k = 0; k < count; ++k)
            in[k].globalsRead = runMatrix || (publishing && j + k == numSamples - 1);

        // While every LFO and MSEG runs in the voices, the inputs keep zeros.
        if (! anyGlobalModulator)
            return;
        for (std::size_t i = 0; i < 6; ++i)
        {
            const bool global = i < 4 ? lfoGlobal[i] : msegGlobal[i - 4];
            for (int k = 0; k < count; ++k)
            {
                float value = 0.0f;
                if (voicesAtRest && ! in[k].globalsRead)
                {
                    if (global)
                        i < 4 ? globalLfos[i].advance() : globalMsegs[i - 4].advance();
                }
                else if (global)
                {
                    value = i < 4 ? globalLfos[i].getNextValue() : globalMsegs[i - 4].getNextValue();
                }
                in[k].global[i] = value;
            }
        }
    };

    const int samplesToLoop = numSamples;
    // Whether an event has reached the arpeggiator in this block (from the
    // block's list or held back by the note gate).
    bool eventsBegun = false;
    const auto toArpeggiator = [&] (const EngineEvent& e)
    {
        arpeggiator.handleEvent (e, sampleEvents);
        eventsBegun = true;
    };
    for (int j = 0; j < samplesToLoop;)
    {
        // Events: through the note gate and the arpeggiator into this
        // sample's list, then to dispatch. The note-offs the gate held back
        // that fall due go first: their notes began before this sample's. A
        // resting arpeggiator leaves rest only through an event, so until
        // one is due a sample has no list to make.
        const std::int64_t now = blockStart + j;
        if ((nextEvent < numEvents && events[nextEvent].sampleOffset <= j) || noteGate.isDue (now)
            || ! (arpeggiatorAtRest && ! eventsBegun) || strikeHeldInput)
        {
            sampleEvents.clear();
            noteGate.releaseDue (now, toArpeggiator);
            if (std::exchange (strikeHeldInput, false))
            {
                // What this sample lets go is not struck again first.
                for (int e = nextEvent; e < numEvents && events[e].sampleOffset <= j; ++e)
                    heldInput.takeRelease (events[e]);
                heldInput.strikeAgain ([&] (const EngineEvent& e) { noteGate.pass (e, now, toArpeggiator); });
            }
            while (nextEvent < numEvents && events[nextEvent].sampleOffset <= j)
            {
                heldInput.take (events[nextEvent]);
                noteGate.pass (events[nextEvent++], now, toArpeggiator);
            }
            if (! (arpeggiatorAtRest && ! eventsBegun))
                arpeggiator.processSample (sampleEvents);
            if (sampleEvents.count > 0)
            {
                vectorMotion.advanceMutedBy (std::exchange (mutedMotionSteps, 0));
                renderStretch();
                for (const auto& e : sampleEvents)
                    handleEvent (e);
                voicesAtRest = false;
                if (poly)
                    findActiveVoices();
            }
        }

        // This sample and those after it up to the next event (or the
        // stretch's end) take their inputs together. Once events have begun
        // or the arpeggiator steps, every sample looks for events.
        int count = 1;
        if (arpeggiatorAtRest && ! eventsBegun)
        {
            int eventAt = nextEvent < numEvents ? events[nextEvent].sampleOffset : samplesToLoop;
            if (const auto due = noteGate.nextDue(); due < blockStart + eventAt)
                eventAt = static_cast<int> (std::max<std::int64_t> (due - blockStart, j + 1));
            count = std::min ({ eventAt - j, maxStretch - stretchLength, samplesToLoop - j });
        }
        fillInputs (j, count);
        j += count;
        stretchLength += count;
        if (stretchLength == maxStretch)
            renderStretch();
    }
    renderStretch();

    finishBlock (mutedMotionSteps, blockPeak);
}
} // namespace kvane

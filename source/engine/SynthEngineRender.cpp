// The render loop: one block of stereo output, sample by sample. Events take
// effect at their sample offsets, every modulator and voice advances one
// sample, and the voice sum passes the FX racks, the finish stage, the output
// gain ramp and the declick before it is written.

#include "engine/SynthEngine.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kvane
{
namespace
{
enum : int
{
    sourceLfo1 = 1,
    sourceLfo2 = 2,
    sourceModWheel = 6,
    sourceMacro1 = 8,
    sourceMseg1 = 16,
    sourceMseg2 = 17,
    sourceVectorMotionX = 25,
    sourceVectorMotionY = 26,
    sourceLfo3 = 28,
    sourceLfo4 = 29
};

constexpr int lfoSources[] { sourceLfo1, sourceLfo2, sourceLfo3, sourceLfo4 };
} // namespace

void SynthEngine::render (float* left, float* right, int numSamples, const EngineEvent* events, int numEvents) noexcept
{
    if (left == nullptr || numSamples < 1)
        return;

    std::fill (left, left + numSamples, 0.0f);
    if (right != nullptr)
        std::fill (right, right + numSamples, 0.0f);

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

    const int decimation = std::max (1, static_cast<int> (sampleRate / 12000.0));
    const float tailFadeLength = static_cast<float> (0.2 * sampleRate);
    const bool poly = parameters.voiceMode == 0;
    float blockPeak = 0.0f;
    int nextEvent = 0;
    numEvents = events != nullptr ? std::max (0, numEvents) : 0;

    EngineEventList sampleEvents;

    // The voices run voice by voice over stretches of samples without events
    // (each voice's state stays in cache for the stretch); the sum then passes
    // the global matrix and the FX sample by sample. Events, the global
    // modulators and the voices keep the order of a sample-by-sample loop:
    // a stretch ends before a sample with events, and the voices are summed
    // in voice order on every sample.
    constexpr int maxStretch = 32;
    std::array<VoiceHostInputs, maxStretch> inputs;
    std::array<float, maxStretch> voiceL, voiceR;
    int stretchStart = 0, stretchLength = 0;

    const auto renderStretch = [&]
    {
        if (stretchLength == 0)
            return;
        std::fill_n (voiceL.begin(), stretchLength, 0.0f);
        std::fill_n (voiceR.begin(), stretchLength, 0.0f);
        const int publishAt = publishing && stretchStart + stretchLength == numSamples ? stretchLength - 1 : -1;
        const int voicesToRender = poly ? numVoices : 1;
        for (int v = 0; v < voicesToRender; ++v)
        {
            // Mono and Legato render voice 0 even while it is idle.
            auto& voice = voices[v];
            if (poly && ! voice.isActive())
                continue;
            voice.renderBlock (voiceL.data(), voiceR.data(), stretchLength, inputs.data(), publishAt, ! poly);
        }

        for (int k = 0; k < stretchLength; ++k)
        {
            const int j = stretchStart + k;
            float l = voiceL[(std::size_t) k], r = voiceR[(std::size_t) k];
            const auto& globalValues = inputs[(std::size_t) k].global;
            const bool capture = publishing && j == numSamples - 1;

            // The global matrix drives the FX targets of this same sample.
            ModSourceValues sources;
            for (std::size_t i = 0; i < 4; ++i)
                sources.set (lfoSources[i], globalValues[i]);
            sources.set (sourceMseg1, globalValues[4]);
            sources.set (sourceMseg2, globalValues[5]);
            sources.set (sourceModWheel, lastModWheel);
            for (int m = 0; m < 8; ++m)
                sources.set (sourceMacro1 + m, liveMacroValues[(std::size_t) m]);
            sources.set (sourceVectorMotionX, std::clamp (2.0f * inputs[(std::size_t) k].motionX, -1.0f, 1.0f));
            sources.set (sourceVectorMotionY, std::clamp (2.0f * inputs[(std::size_t) k].motionY, -1.0f, 1.0f));
            // Without active routes the result is zero on every sample: once the
            // rack holds a zero record, handing it another changes nothing.
            if (modMatrix.hasActiveRoutes() || ! rackModulationIsZero)
            {
                modMatrix.processGlobal (sources, globalModulation);
                rack.setModulation (globalModulation.fx);
                rackModulationIsZero = ! modMatrix.hasActiveRoutes();
            }
            if (capture)
                lastGlobalSources = sources;

            rack.process (l, r);

            if (tailSamplesRemaining > 0)
            {
                float tl = 0.0f, tr = 0.0f;
                tailFxRack->process (tl, tr);
                const float fade = std::min (1.0f, static_cast<float> (tailSamplesRemaining) / tailFadeLength);
                --tailSamplesRemaining;
                l += fade * tl;
                r += fade * tr;
            }

            finishStage.process (l, r);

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
        stretchStart += stretchLength;
        stretchLength = 0;
    };

    for (int j = 0; j < numSamples; ++j)
    {
        // Events: through the arpeggiator into this sample's list, then to dispatch.
        sampleEvents.clear();
        while (nextEvent < numEvents && events[nextEvent].sampleOffset <= j)
            arpeggiator.handleEvent (events[nextEvent++], sampleEvents);
        arpeggiator.processSample (sampleEvents);
        if (sampleEvents.count > 0)
        {
            renderStretch();
            for (const auto& e : sampleEvents)
                handleEvent (e);
        }

        // Global modulators advance before the voices, which read them.
        vectorMotionOutput = vectorMotion.tick();
        auto& in = inputs[(std::size_t) stretchLength];
        in.motionX = vectorMotionOutput.x;
        in.motionY = vectorMotionOutput.y;
        for (std::size_t i = 0; i < 4; ++i)
            in.global[i] = parameters.lfos[i].perVoice ? 0.0f : globalLfos[i].getNextValue();
        for (std::size_t i = 0; i < 2; ++i)
            in.global[4 + i] = parameters.msegs[i].perVoice != 0 ? 0.0f : globalMsegs[i].getNextValue();

        if (++stretchLength == maxStretch)
            renderStretch();
    }
    renderStretch();

    rack.updateMeters (numSamples);
    finishGainMatchDb.store (finishStage.getGainMatchDb(), std::memory_order_relaxed);
    hasRendered = true;

    if (publishing)
        publishLiveState (numSamples, blockPeak);
}
} // namespace kvane

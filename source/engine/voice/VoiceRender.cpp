// The voice's signal path: one host-rate sample from oversampled internal
// samples, and within an internal sample the per-voice modulation, the
// oscillators with unison, phase and ring modulation, vector gains and
// sculpting, the clouds, sub and noise, the filters and the amplifier.

#include "engine/voice/SynthVoice.h"

#include "engine/modulation/ModulationTargets.h"
#include "dsp/SampleSanitise.h"
#include "engine/scene/SceneModel.h"
#include "engine/modulation/VectorMotion.h"
#include "engine/voice/VoiceDecimation.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kvane
{
namespace
{
using Sum = ModDestinationValues;
constexpr float equalPower = 0.70710677f;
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

// Below this smoothed gain oscillators 3 and 4 count as silent for the output
// normaliser.
constexpr float audibleOscillatorGain = 1.0e-6f;

bool skipSilentSources = true;

float clamp01 (float v) noexcept { return std::clamp (v, 0.0f, 1.0f); }
float clamp02 (float v) noexcept { return std::clamp (v, 0.0f, 2.0f); }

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
} // namespace

void SynthVoice::setSkipSilentSources (bool skip) noexcept { skipSilentSources = skip; }

void SynthVoice::renderSample (float& left, float& right, bool publish) noexcept
{
    renderHostSamples (&left, &right, 1, nullptr, publish ? 0 : -1, true);
}

void SynthVoice::renderBlock (float* left, float* right, int numSamples, const VoiceHostInputs* inputs, int publishAt,
                              bool idleRenders) noexcept
{
    while (numSamples > 0)
    {
        const int n = std::min (numSamples, maxBlockSamples);
        if (! renderHostSamples (left, right, n, inputs, publishAt, idleRenders))
            return;
        left += n;
        right += n;
        inputs += n;
        publishAt -= n;
        numSamples -= n;
    }
}

void SynthVoice::renderInternalBlock (float* internalL, float* internalR, int numSamples, const VoiceHostInputs* inputs,
                                      int publishAt, bool idleRenders) noexcept
{
    handsBackInternalRun = true;
    const int step = oversampling;
    while (numSamples > 0)
    {
        const int n = std::min (numSamples, maxBlockSamples);
        if (! renderHostSamples (internalL, internalR, n, inputs, publishAt, idleRenders))
            break;
        internalL += n * step;
        internalR += n * step;
        inputs += n;
        publishAt -= n;
        numSamples -= n;
    }
    handsBackInternalRun = false;
}

bool SynthVoice::renderHostSamples (float* left, float* right, int numSamples, const VoiceHostInputs* inputs,
                                    int publishAt, bool idleRenders) noexcept
{
    using namespace voicesmoother;

    // The chain runs in three passes over the block: every internal sample up
    // to the filters' inputs (modulation, sources, mixing, routing, the
    // amplifier's gain), then the filters and the amplifier over runs of
    // samples that share the filters' settings, then the decimation. A run
    // ends where a control update may change the filters, or after each
    // sample while one of the smoothers the filters read is moving, so every
    // sample sees exactly the state it would see sample by sample.
    constexpr std::uint64_t filterSmoothers = (std::uint64_t { 1 } << filter1Drive) | (std::uint64_t { 1 } << filter2Drive)
                                            | (std::uint64_t { 1 } << filter1Mix) | (std::uint64_t { 1 } << filter2Mix)
                                            | (std::uint64_t { 1 } << filterBalance)
                                            | (std::uint64_t { 1 } << filterStereoSpread);
    std::array<ChainSample, maxBlockSamples * maxOversampling> chain;
    alignas (16) std::array<float, maxBlockSamples * maxOversampling> internalL, internalR;

    // Settings may have changed since the last block.
    stateCacheValid = false;
    int hostSamples = 0;
    int count = 0, runStart = 0;
    bool alive = true;
    for (int k = 0; k < numSamples && alive; ++k)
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
        for (int repetition = 0; repetition < oversampling; ++repetition)
        {
            publishTelemetry = k == publishAt && repetition == oversampling - 1;
            if (count > runStart && (controlCountdown <= 1 || (smoothersMoving & filterSmoothers) != 0))
            {
                runChain (chain.data() + runStart, count - runStart, internalL.data() + runStart, internalR.data() + runStart);
                runStart = count;
            }
            auto& c = chain[(std::size_t) count++];
            prepareInternalSample (c);
            alive = c.state != ChainSample::silent;
        }
    }
    publishTelemetry = false;
    if (count > runStart)
        runChain (chain.data() + runStart, count - runStart, internalL.data() + runStart, internalR.data() + runStart);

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
        return hostSamples == numSamples;
    }
    voicedecimation::decimateAdd (decimation, oversampling, internalL.data(), internalR.data(), hostSamples, left, right);
    return hostSamples == numSamples;
}

void SynthVoice::runChain (const ChainSample* samples, int count, float* outL, float* outR) noexcept
{
    // Samples after the voice ended (only ever at the end of a run) run nothing.
    int filtered = 0;
    while (filtered < count && samples[filtered].state != ChainSample::silent)
        ++filtered;
    for (int i = filtered; i < count; ++i)
        outL[i] = outR[i] = 0.0f;

    if (! processFilterRun (samples, filtered, outL, outR))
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
        for (; i < filtered && samples[i].state == ChainSample::sounding; ++i)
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

void SynthVoice::evaluateModulation() noexcept
{
    const auto& s = settings;

    // The per-voice modulators advance on every sample, read or not; a value
    // only the matrix or the telemetry reads is not worked out when neither
    // looks (the FM index source is read whenever it is chosen).
    const bool routes = matrix.hasActiveRoutes();
    const bool sourcesRead = routes || publishTelemetry;
    const int chosen = s.fmModSource;
    std::array<float, 4> lfo {};
    for (std::size_t i = 0; i < 4; ++i)
    {
        if (! s.lfoPerVoice[i])
            lfo[i] = globalModulatorValues[i];
        else if (sourcesRead || chosen == static_cast<int> (i) + 1)
            lfo[i] = lfos[i].getNextValue();
        else
            lfos[i].advance();
    }
    std::array<float, 3> env;
    for (std::size_t e = 0; e < 3; ++e)
    {
        const float depth = s.envelopeVelocity[e];
        env[e] = envelopes[e + 1].getNextValue() * (depth * velocity + 1.0f - depth);
    }
    float mseg1Value = globalModulatorValues[4], mseg2Value = globalModulatorValues[5];
    if (s.msegPerVoice[0])
    {
        if (sourcesRead)
            mseg1Value = msegs[0].getNextValue();
        else
            msegs[0].advance();
    }
    if (s.msegPerVoice[1])
    {
        if (sourcesRead)
            mseg2Value = msegs[1].getNextValue();
        else
            msegs[1].advance();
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
        }
        return;
    }

    auto& v = sourceValues.values;
    v[lfo1] = lfo[0];
    v[lfo2] = lfo[1];
    v[lfo3] = lfo[2];
    v[lfo4] = lfo[3];
    v[env2] = env[0];
    v[env3] = env[1];
    v[env4] = env[2];
    v[velocitySource] = velocity;
    v[modWheelSource] = modWheel;
    v[aftertouch] = std::max (polyPressure, channelPressure);
    for (std::size_t m = 0; m < 8; ++m)
        v[macro1 + m] = macros[m];
    v[mseg1] = mseg1Value;
    v[mseg2] = mseg2Value;
    v[ampEnv] = envelopes[0].getLevel();
    v[keyTrack] = std::clamp (static_cast<float> ((currentNote - 60.0) / 60.0), -1.0f, 1.0f);
    v[noteRandomSource] = std::clamp (2.0f * noteRandom, -1.0f, 1.0f);
    v[gate] = keyHeld ? 1.0f : 0.0f;
    const float bendRange = s.mpeEnabled ? s.mpeMemberBendRange : s.pitchBendRange;
    v[pitchBendSource] = std::clamp (pitchBend / std::max (bendRange, 1.0f), -1.0f, 1.0f);
    v[channelPressureSource] = channelPressure;
    v[polyPressureSource] = polyPressure;
    v[vectorMotionX] = std::clamp (2.0f * motionOffset[0], -1.0f, 1.0f);
    v[vectorMotionY] = std::clamp (2.0f * motionOffset[1], -1.0f, 1.0f);
    v[mpeTimbre] = timbre;
    v[releaseVelocitySource] = releaseVelocity;
    v[midiCcSource] = midiCc;
    v[mpePressureSource] = mpePressure;

    if (publishTelemetry)
        telemetry.sourceValues = sourceValues;

    if (routes)
    {
        matrix.processVoice (sourceValues, modulation);
        modulationIsZero = false;
    }
    else if (! modulationIsZero)
    {
        modulation = {};
        modulationIsZero = true;
    }
}

void SynthVoice::computeSculpt (SampleState& state) const noexcept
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

    // Corners A top left, B top right, C bottom left, D bottom right.
    state.sculpt = { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };
    if (s.sceneGlobalSculpt && customEngaged)
        for (auto& a : state.sculpt)
            a = a + (1.0f - a) * s.sceneGlobalSculptAmount;
}

float SynthVoice::sculptSample (float m, float a, float) const noexcept
{
    using namespace voicesmoother;
    if (! (a > 0.0f))
        return m;

    const float w1 = smoothers[sculpt1].getCurrentValue();
    const float w2 = smoothers[sculpt2].getCurrentValue();
    const float w3 = smoothers[sculpt3].getCurrentValue();
    const float w4 = smoothers[sculpt4].getCurrentValue();
    const float n = std::clamp (m, -1.0f, 1.0f);
    const float o = std::clamp (1.8f * n, -1.0f, 1.0f);
    const float n3 = n * n * n;
    const float o3 = o * o * o;
    return m + a * (w1 * (n3 - m) + w2 * (1.5f * n - 0.5f * n3 - m) + w3 * (1.5f * o - 0.5f * o3 - m) + w4 * (-n - m));
}

void SynthVoice::updateCornerGains (const SampleState& state) noexcept
{
    if (defaultCorners && state.morph == 0.0f)
    {
        cornerGains = { 1.0f, 1.0f, 1.0f, 1.0f };
        return;
    }

    const std::array<float, 3> key { state.vectorX, state.vectorY, state.morph };
    if (cornerCacheValid && key == cornerCacheKey)
        return;
    cornerCacheKey = key;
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

float SynthVoice::renderSources (const SampleState& st, bool sculpting, const std::array<float, 4>& oscillatorGain,
                                 CopySamples& samples) noexcept
{
    using namespace voicesmoother;
    const auto& s = settings;
    const auto& D = modulation;

    // An oscillator whose gain is exactly 0 and that feeds nothing (ring,
    // phase modulation of osc1) only steps its phases on: its sum would be
    // +-0, which the routing sums below wash out, so skipping it is
    // bit-identical to rendering it. The gains do not change within the sample.
    const int n = s.unisonVoices;
    const bool ringHeard = st.ring != 0.0f || ! skipSilentSources;
    const auto heard = [&] (std::size_t k)
    { return oscillatorGain[k] != 0.0f || ! oscillators[k].canSkip (n) || ! skipSilentSources; };
    const bool render1 = heard (0) || ringHeard;
    const bool fmFeeds = st.fm != 0.0f && render1;
    const bool render2 = heard (1) || ringHeard || fmFeeds;
    const bool sync = s.syncMode == 1;
    // Each oscillator's copies in one run (they are independent), then the
    // panned sums four copies at a time.
    // Cleared with vector stores: the value-initialisation became a string
    // store whose start-up cost showed up on every internal sample.
    static_assert (maxUnison % 4 == 0);
    for (auto& row : samples)
        for (std::size_t c = 0; c < static_cast<std::size_t> (maxUnison); c += 4)
            _mm_store_ps (row.data() + c, _mm_setzero_ps());
    {
        const auto run = [&] (std::size_t k, bool render, const float* phaseOffsets)
        {
            auto& bank = oscillators[k];
            if (! render)
                return bank.skipSilent (n, st.position[k], s.warpMode[k], st.warp[k]);
            auto* out = samples[k].data();
            const unsigned wraps = bank.render (n, st.position[k], phaseOffsets, s.warpMode[k], st.warp[k],
                                                fmIndexModulation, out);
            if (sculpting)
                for (int i = 0; i < n; ++i)
                    out[i] = sculptSample (out[i], st.sculpt[k], st.sculptTotal);
            return wraps;
        };

        // osc2 first, because it phase-modulates osc1.
        run (1, render2, nullptr);

        alignas (16) std::array<float, maxUnison> offsets;
        if (fmFeeds)
            for (std::size_t i = 0; i < static_cast<std::size_t> (maxUnison); ++i)
                offsets[i] = st.fm * samples[1][i] * 0.25f;
        const unsigned wraps1 = run (0, render1, fmFeeds ? offsets.data() : nullptr);
        if (sync)
            for (unsigned w = wraps1; w != 0; w &= w - 1)
            {
                const int i = std::countr_zero (w);
                oscillators[1].resetPhase (i, oscillatorStartPhase (1, i));
            }

        // Oscillators 3 and 4 sleep, phases held, while their level is at
        // or below the audible floor (unless they run FM operators): a
        // sleeping oscillator wakes where it stopped, not where it would be.
        const auto awake = [&] (std::size_t k, int gain)
        {
            return smoothers[(std::size_t) gain].getCurrentValue() > audibleOscillatorGain
                || s.engines[k].engine == WavetableOscillator::fmOperators;
        };
        if (awake (2, gain3))
            run (2, heard (2), nullptr);
        if (awake (3, gain4))
            run (3, heard (3), nullptr);
    }

    // The sub and the noise at gain 0 give +-0 as well: the sub only steps its
    // phase, white noise only its generator (the voice draws its per-note
    // randoms from the same state, so the draw still happens). The coloured
    // kinds carry filter state and always run.
    const float subLevel = clamp02 (1.0f + D[Sum::subLevel]);
    float sub = 0.0f;
    if (s.subGain != 0.0f || std::isnan (subLevel) || ! skipSilentSources || ! subOscillator.runsPlainWavetable())
        sub = subOscillator.renderSample (s.subWaveform == 1 ? 1.0f : 0.0f, 0.0, 0, 0.0f, 0.0f) * s.subGain * subLevel
            * equalPower;
    else
        subOscillator.advanceSilently();
    const float noiseLevel = clamp02 (1.0f + D[Sum::noiseLevel]);
    float noiseSample = 0.0f;
    if (s.noiseGain != 0.0f || std::isnan (noiseLevel) || ! skipSilentSources || std::clamp (s.noiseType, 0, VoiceNoise::numKinds - 1) != VoiceNoise::white)
        noiseSample = nextNoiseSample() * s.noiseGain * noiseLevel * equalPower;
    else
        VoiceNoise::whiteFrom (randomState);
    return sub + noiseSample;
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
    const bool smoothersAdvance = smoothersMoving != 0;
    for (auto moving = smoothersMoving; moving != 0; moving &= moving - 1)
    {
        const int i = std::countr_zero (moving);
        auto& smoother = smoothers[(std::size_t) i];
        smoother.getNextValue();
        if (! smoother.isSmoothing())
            smoothersMoving &= ~(std::uint64_t { 1 } << i);
    }

    if (glideSamplesLeft > 0)
    {
        --glideSamplesLeft;
        currentNote = glideSamplesLeft == 0 ? targetNote : currentNote + glideStep;
        if (glideSamplesLeft % controlInterval == 0)
            updatePitch();
    }

    // The slow drift: a 0.08-0.5 Hz wander of the wavetable positions.
    const float drift = driftAmount.getNextValue();
    // The step changes only while the amount glides; the division is kept.
    if (! (drift == driftStepAmount && internalRate == driftStepRate))
    {
        driftStep = (drift * driftRateSpan + driftRateFloor) / internalRate;
        driftStepAmount = drift;
        driftStepRate = internalRate;
    }
    driftPhase += driftStep;
    if (driftPhase >= 1.0)
        driftPhase -= std::floor (driftPhase);

    evaluateModulation();

    const bool controlUpdated = --controlCountdown < 1;
    if (controlUpdated)
    {
        controlModulation = modulation;
        driftValue = drift > 0.0f ? drift * driftDepth * static_cast<float> (std::sin (twoPi * driftPhase)) : 0.0f;
        updateUnisonPan();
        updatePitch();
        updateFilterCoefficients();
        controlCountdown = controlInterval;
    }

    const auto& D = modulation;
    // What the oscillators are given holds still while no modulation, smoother,
    // drift (a control update) or vector motion moves it: then the last
    // sample's values are taken as they are.
    const bool stateHolds = stateCacheValid && modulationIsZero && ! smoothersAdvance && ! controlUpdated
                         && std::bit_cast<std::uint64_t> (motionOffset) == std::bit_cast<std::uint64_t> (stateCacheMotion);
    SampleState st;
    if (stateHolds)
    {
        st = stateCache;
    }
    else
    {
        const float allPosition = D[Sum::allOscWtPos];
        st.position = { clamp01 (s.wavetablePosition[0] + driftValue + D[Sum::osc1WtPos] + allPosition),
                        clamp01 (s.wavetablePosition[1] - osc2DriftShare * driftValue + D[Sum::osc2WtPos] + allPosition),
                        clamp01 (s.wavetablePosition[2] + osc3DriftShare * driftValue + D[Sum::osc3WtPos] + allPosition),
                        clamp01 (s.wavetablePosition[3] - osc4DriftShare * driftValue + D[Sum::osc4WtPos] + allPosition) };
        st.level = { clamp02 (1.0f + D[Sum::osc1Level]), clamp02 (1.0f + D[Sum::osc2Level]),
                     clamp02 (1.0f + D[Sum::osc3Level]), clamp02 (1.0f + D[Sum::osc4Level]) };
        st.fm = clamp01 (D[Sum::fmAmount] + smoothers[fmAmount].getCurrentValue());
        st.ring = clamp01 (D[Sum::ringAmount] + smoothers[ringAmount].getCurrentValue());
        const float allWarp = D[Sum::allOscWarp];
        st.warp = { clamp01 (D[Sum::osc1Warp] + smoothers[warp1].getCurrentValue() + allWarp),
                    clamp01 (D[Sum::osc2Warp] + smoothers[warp2].getCurrentValue() + allWarp),
                    clamp01 (D[Sum::osc3Warp] + smoothers[warp3].getCurrentValue() + allWarp),
                    clamp01 (D[Sum::osc4Warp] + smoothers[warp4].getCurrentValue() + allWarp) };
        st.vectorX = clamp01 (D[Sum::vectorX] + smoothers[vectorX].getCurrentValue() + motionOffset[0]);
        st.vectorY = clamp01 (D[Sum::vectorY] + smoothers[vectorY].getCurrentValue() + motionOffset[1]);
        st.morph = clamp01 (D[Sum::vectorMorph] + smoothers[vectorAmount].getCurrentValue());
        st.sculptTotal = smoothers[sculpt1].getCurrentValue() + smoothers[sculpt2].getCurrentValue()
                       + smoothers[sculpt3].getCurrentValue() + smoothers[sculpt4].getCurrentValue();
        if (st.sculptTotal > 0.0f)
            computeSculpt (st);
        stateCache = st;
        stateCacheMotion = motionOffset;
        stateCacheValid = modulationIsZero;
    }
    const bool sculpting = st.sculptTotal > 0.0f;

    updateCornerGains (st);
    if (publishTelemetry)
        writeTelemetry (st);

    const float cloudBlend = nebulaAmount.getNextValue();

    std::array<float, 4> oscillatorGain {};
    for (std::size_t k = 0; k < 4; ++k)
        oscillatorGain[k] = smoothers[gain1 + k].getCurrentValue() * st.level[k] * cornerGains[k];
    alignas (32) CopySamples samples;
    const float mono = renderSources (st, sculpting, oscillatorGain, samples);

    std::array<float, 4> sumL {}, sumR {};
    float ringL = 0.0f, ringR = 0.0f;
    {
        using voicemath::F4;
        // Copies beyond n hold 0, so whole groups of four can be summed.
        const auto horizontal = [] (F4 v)
        {
            const __m128 pairs = _mm_add_ps (v.v, _mm_shuffle_ps (v.v, v.v, _MM_SHUFFLE (2, 3, 0, 1)));
            return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_movehl_ps (pairs, pairs)));
        };
        // The copies were just written one float at a time. With one group of
        // four the sums follow at once, and reading them back as single floats
        // lets each read take its value straight from the store, where one
        // wide read of four fresh stores would stall; with two groups the
        // stores have had time to land and the wide read is the cheaper.
        const auto fresh = [] (const float* p)
        {
            const __m128 low = _mm_unpacklo_ps (_mm_load_ss (p), _mm_load_ss (p + 1));
            const __m128 high = _mm_unpacklo_ps (_mm_load_ss (p + 2), _mm_load_ss (p + 3));
            return F4 (_mm_movelh_ps (low, high));
        };
        const std::size_t groups = s.unisonVoices > 4 ? 2 : 1;
        F4 accL[4], accR[4], ringAccL, ringAccR;
        for (std::size_t g = 0; g < groups; ++g)
        {
            const std::size_t c = g * 4;
            for (std::size_t k = 0; k < 4; ++k)
            {
                const F4 x = groups == 1 ? fresh (&samples[k][c]) : F4::load (&samples[k][c]);
                accL[k] = accL[k] + F4::load (&unisonPanGains[(k * 2) * maxUnison + c]) * x;
                accR[k] = accR[k] + F4::load (&unisonPanGains[(k * 2 + 1) * maxUnison + c]) * x;
            }
            const F4 product = groups == 1 ? fresh (&samples[0][c]) * fresh (&samples[1][c])
                                           : F4::load (&samples[0][c]) * F4::load (&samples[1][c]);
            const F4 half (0.5f);
            ringAccL = ringAccL + half * (F4::load (&unisonPanGains[0 * maxUnison + c]) + F4::load (&unisonPanGains[2 * maxUnison + c])) * product;
            ringAccR = ringAccR + half * (F4::load (&unisonPanGains[1 * maxUnison + c]) + F4::load (&unisonPanGains[3 * maxUnison + c])) * product;
        }
        for (std::size_t k = 0; k < 4; ++k)
        {
            sumL[k] = horizontal (accL[k]);
            sumR[k] = horizontal (accR[k]);
        }
        ringL = horizontal (ringAccL);
        ringR = horizontal (ringAccR);
    }

    for (std::size_t k = 0; k < 4; ++k)
    {
        const float g = oscillatorGain[k] * unisonNormaliser;
        sumL[k] *= g;
        sumR[k] *= g;
    }
    const float ringGain = unisonNormaliser * st.ring * 0.5f;
    ringL *= ringGain;
    ringR *= ringGain;

    // The clouds replace their oscillator by the blend amount.
    if (cloudBlend > 0.0f)
    {
        const std::array<Sum::Sum, 4> pans { Sum::osc1Pan, Sum::osc2Pan, Sum::osc3Pan, Sum::osc4Pan };
        for (std::size_t k = 0; k < 4; ++k)
        {
            const float b = oscillatorGain[k];
            if (! (b > 1.0e-6f))
                continue;
            float cL = 0.0f, cR = 0.0f;
            const float pan = smoothers[pan1 + k].getCurrentValue() + controlModulation[pans[k]];
            clouds[k].render (*banks[k], nebulaBaseFrequencies[k], st.position[k], pan, cL, cR);
            if (sculpting)
            {
                cL = sculptSample (cL, st.sculpt[k], st.sculptTotal);
                cR = sculptSample (cR, st.sculpt[k], st.sculptTotal);
            }
            sumL[k] += (b * cL - sumL[k]) * cloudBlend;
            sumR[k] += (b * cR - sumR[k]) * cloudBlend;
        }
    }

    // Routing into the two filters and the direct path.
    const bool split = s.filterRouting == VoiceSettings::filterRoutingSplit;
    float aL = 0.0f, aR = 0.0f, bL = 0.0f, bR = 0.0f, dL = 0.0f, dR = 0.0f;
    for (std::size_t k = 0; k < 4; ++k)
    {
        switch (s.filterRoute[k])
        {
            case 0: aL += sumL[k]; aR += sumR[k]; break;
            case 1: bL += sumL[k]; bR += sumR[k]; break;
            case 2:
                if (split)
                {
                    aL += sumL[k];
                    aR += sumR[k];
                }
                else
                {
                    aL += 0.5f * sumL[k];
                    aR += 0.5f * sumR[k];
                    bL += 0.5f * sumL[k];
                    bR += 0.5f * sumR[k];
                }
                break;
            case 3: dL += sumL[k]; dR += sumR[k]; break;
            default: break;
        }
    }
    const float monoL = mono + ringL, monoR = mono + ringR;
    if (split)
    {
        aL += monoL;
        aR += monoR;
    }
    else
    {
        aL += 0.5f * monoL;
        aR += 0.5f * monoR;
        bL += 0.5f * monoL;
        bR += 0.5f * monoR;
    }

    out.aL = aL;
    out.aR = aR;
    out.bL = bL;
    out.bR = bR;
    out.dL = dL;
    out.dR = dR;

    // Amplifier. The envelope reads nothing the filters produce, so its step
    // is taken here; the filters still run on the sample the voice ends on.
    const float env = amp.getNextValue();
    if (! (amp.isActive() || env > 0.0f))
    {
        note = -1;
        out.state = ChainSample::filtersOnly;
        return;
    }

    const bool level3 = smoothers[gain3].getCurrentValue() > audibleOscillatorGain;
    const bool level4 = smoothers[gain4].getCurrentValue() > audibleOscillatorGain;
    const float base = (level3 && level4) ? normaliserBothUpperOscillators
                     : ((level3 || level4) ? normaliserOneUpperOscillator : normaliserLowerPairOnly);
    const float normaliser = base + (normaliserLowerPairOnly - base) * st.morph;
    const float velocityGain = s.fixedVelocityEnabled ? velocity : s.velocityAmount * velocity + (1.0f - s.velocityAmount);
    out.gain = velocityGain * env * clamp02 (1.0f + D[Sum::ampLevel]) * normaliser;
    out.state = ChainSample::sounding;
}
} // namespace kvane

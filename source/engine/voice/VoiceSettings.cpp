// How a voice takes a parameter snapshot: its clamped settings, the smoother
// targets, quality, oscillator engines, envelopes, modulators, routes, unison,
// pitch and filters.

#include "engine/voice/SynthVoice.h"

#include "engine/snapshot/EngineParameters.h"
#include "engine/modulation/ModulatorSettings.h"
#include "engine/sources/WavetableBank.h"
#include "params/Descriptors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace kvane
{
namespace
{
// A parameter's range in the engine's unit, read from its descriptor: the voice
// clamps to the range the parameter itself has wherever the two agree. The
// literal limits that remain are the engine's own: wider than the parameter's
// range (gains, filter cutoff, drive and key tracking, unison detune, amplitude
// envelope times, glide), or for values no parameter holds.
struct Limits
{
    float low, high;
};

consteval Limits plain (std::string_view id)
{
    return { params::minimumOf (id), params::maximumOf (id) };
}

// Percent as a fraction.
consteval Limits fraction (std::string_view id)
{
    return { params::minimumOf (id) / 100.0f, params::maximumOf (id) / 100.0f };
}

// Clamped, with a value that is not a number taken as the low end (or the
// given fallback).
float clampF (float v, float low, float high) noexcept
{
    return std::isnan (v) ? low : std::clamp (v, low, high);
}

float clampF (float v, Limits limits) noexcept
{
    return clampF (v, limits.low, limits.high);
}

float clampFiniteOr (float v, float low, float high, float fallback) noexcept
{
    return std::isfinite (v) ? std::clamp (v, low, high) : fallback;
}

float clampFiniteOr (float v, Limits limits, float fallback) noexcept
{
    return clampFiniteOr (v, limits.low, limits.high, fallback);
}

float wrapTurns (float v) noexcept
{
    if (! std::isfinite (v))
        return 0.0f;
    const float w = v - std::floor (v);
    return w < 1.0f ? w : 0.0f;
}

bool sameBits (float a, float b) noexcept
{
    return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b);
}

bool sameBits (const std::array<float, 4>& a, const std::array<float, 4>& b) noexcept
{
    return std::memcmp (a.data(), b.data(), sizeof (a)) == 0;
}

bool sameEnvelope (const EnvelopeSettings& a, const EnvelopeSettings& b) noexcept
{
    return sameBits (a.attackSeconds, b.attackSeconds) && sameBits (a.decaySeconds, b.decaySeconds)
           && sameBits (a.sustain, b.sustain) && sameBits (a.releaseSeconds, b.releaseSeconds)
           && sameBits (a.holdSeconds, b.holdSeconds) && sameBits (a.attackCurve, b.attackCurve)
           && sameBits (a.decayCurve, b.decayCurve) && sameBits (a.releaseCurve, b.releaseCurve) && a.loop == b.loop;
}

bool sameEngine (const OscillatorEngineSettings& a, const OscillatorEngineSettings& b) noexcept
{
    return a.engine == b.engine && a.sourceShape == b.sourceShape && a.character == b.character && a.drift == b.drift;
}

bool sameFm (const FmSettings& a, const FmSettings& b) noexcept
{
    if (a.algorithm != b.algorithm || a.index != b.index || a.feedback != b.feedback)
        return false;
    for (std::size_t i = 0; i < a.operators.size(); ++i)
    {
        const auto& x = a.operators[i];
        const auto& y = b.operators[i];
        if (x.ratio != y.ratio || x.level != y.level || x.attackSeconds != y.attackSeconds
            || x.decaySeconds != y.decaySeconds || x.sustain != y.sustain || x.releaseSeconds != y.releaseSeconds)
            return false;
    }
    return true;
}

// Whether two settings give the voice's smoothers the same targets: the
// fields updateSmootherTargets reads, to the bit.
bool sameSmootherTargets (const VoiceSettings& a, const VoiceSettings& b) noexcept
{
    for (std::size_t f = 0; f < 2; ++f)
    {
        const auto& x = a.filters[f];
        const auto& y = b.filters[f];
        if (! (sameBits (x.cutoffHz, y.cutoffHz) && sameBits (x.resonance, y.resonance) && sameBits (x.drive, y.drive)
               && sameBits (x.mix, y.mix) && sameBits (x.cutoffSpread, y.cutoffSpread)
               && x.stereoEnabled == y.stereoEnabled))
            return false;
    }
    return sameBits (a.gain, b.gain) && sameBits (a.pan, b.pan) && sameBits (a.warpAmount, b.warpAmount)
           && sameBits (a.filterBalance, b.filterBalance) && sameBits (a.filterStereoSpread, b.filterStereoSpread)
           && sameBits (a.fmAmount, b.fmAmount) && sameBits (a.ringAmount, b.ringAmount)
           && sameBits (a.vectorX, b.vectorX) && sameBits (a.vectorY, b.vectorY)
           && sameBits (a.vectorAmount, b.vectorAmount) && a.vectorSculptMode == b.vectorSculptMode
           && sameBits (a.vectorSculptAmount, b.vectorSculptAmount);
}
} // namespace

VoiceSettingsChanges VoiceSettingsChanges::between (const VoiceSettings& held, const VoiceSettings& taken) noexcept
{
    VoiceSettingsChanges c;
    c.smootherTargets = ! sameSmootherTargets (held, taken);
    c.envelopes = { ! sameEnvelope (held.amp, taken.amp), ! sameEnvelope (held.modEnvelopes[0], taken.modEnvelopes[0]),
                    ! sameEnvelope (held.modEnvelopes[1], taken.modEnvelopes[1]),
                    ! sameEnvelope (held.modEnvelopes[2], taken.modEnvelopes[2]) };
    bool enginesSame = sameFm (held.fm, taken.fm);
    for (std::size_t k = 0; k < 4; ++k)
        enginesSame = enginesSame && sameEngine (held.engines[k], taken.engines[k]);
    c.engines = ! enginesSame;
    return c;
}

void VoiceSettings::takeFrom (const EngineParameters& p) noexcept
{
    const std::array<float, 4> positions { p.osc1WavetablePosition, p.osc2WavetablePosition, p.osc3WavetablePosition,
                                           p.osc4WavetablePosition };
    const std::array<float, 4> phases { p.osc1Phase, p.osc2Phase, p.osc3Phase, p.osc4Phase };
    const std::array<float, 4> pans { p.osc1Pan, p.osc2Pan, p.osc3Pan, p.osc4Pan };
    const std::array<std::int32_t, 4> coarse { p.osc1CoarseSemitones, p.osc2CoarseSemitones, p.osc3CoarseSemitones,
                                               p.osc4CoarseSemitones };
    const std::array<float, 4> fine { p.osc1FineCents, p.osc2FineCents, p.osc3FineCents, p.osc4FineCents };
    const std::array<float, 4> gains { p.osc1Gain, p.osc2Gain, p.osc3Gain, p.osc4Gain };
    const std::array<std::int32_t, 4> warpModes { p.osc1WarpMode, p.osc2WarpMode, p.osc3WarpMode, p.osc4WarpMode };
    const std::array<float, 4> warps { p.osc1WarpAmount, p.osc2WarpAmount, p.osc3WarpAmount, p.osc4WarpAmount };
    const std::array<std::int32_t, 4> routes { p.osc1FilterRoute, p.osc2FilterRoute, p.osc3FilterRoute, p.osc4FilterRoute };

    for (std::size_t k = 0; k < 4; ++k)
    {
        wavetablePosition[k] = clampF (positions[k], fraction ("wavetablePosition"));
        phase[k] = wrapTurns (phases[k]);
        pan[k] = clampF (pans[k], fraction ("pan"));
        coarseSemitones[k] = std::clamp (coarse[k], params::lowestOf ("coarseSemitones"), params::highestOf ("coarseSemitones"));
        fineCents[k] = clampF (fine[k], plain ("fineCents"));
        gain[k] = clampF (gains[k], 0.0f, 2.0f);
        warpMode[k] = warpModes[k];
        warpAmount[k] = clampF (warps[k], fraction ("osc1WarpAmount"));
        filterRoute[k] = routes[k];
        engines[k] = p.oscillatorEngines[k];
    }

    fm.algorithm = p.fmAlgorithm;
    fm.index = p.fmIndex;
    fm.feedback = p.fmFeedback;
    fm.operators = p.fmOperators;

    randomPhase = clampF (p.randomPhase, fraction ("randomPhase"));
    unisonPhaseSpread = clampF (p.unisonPhaseSpread, fraction ("unisonPhaseSpread"));
    unisonVoices = std::clamp (p.unisonVoices, params::lowestOf ("unisonVoices"), params::highestOf ("unisonVoices"));
    unisonDetuneCents = clampF (p.unisonDetuneCents, 0.0f, 100.0f);
    stereoSpread = clampF (p.stereoSpread, fraction ("stereoSpread"));
    unisonCurve = clampF (p.unisonCurve, fraction ("unisonCurve"));
    unisonRandomDetune = clampF (p.unisonRandomDetune, plain ("unisonRandomDetune"));
    unisonRandomPan = clampF (p.unisonRandomPan, fraction ("unisonRandomPan"));
    syncMode = p.syncMode;
    fmAmount = clampF (p.fmAmount, fraction ("fmAmount"));
    ringAmount = clampF (p.ringAmount, fraction ("ringAmount"));
    qualityMode = p.qualityMode;
    fmModSource = std::clamp (p.fmModSource, params::lowestOf ("fm4ModSource"), params::highestOf ("fm4ModSource"));
    fmModDepth = clampFiniteOr (p.fmModDepth, fraction ("fm4ModDepth"), 0.0f);

    vectorX = clampF (p.vectorX, fraction ("vectorX"));
    vectorY = clampF (p.vectorY, fraction ("vectorY"));
    vectorAmount = clampF (p.vectorAmount, fraction ("vectorAmount"));
    vectorSculptMode = p.vectorSculptMode;
    vectorSculptAmount = clampF (p.vectorSculptAmount, fraction ("vectorSculptAmount"));
    sceneGlobalSculptAmount = clampFiniteOr (p.sceneGlobalSculptAmount, -1.0f, 1.0f, 0.0f);
    sceneSculptAmountDelta = std::isfinite (p.sceneSculptAmountDelta) ? p.sceneSculptAmountDelta : 0.0f;
    soundDnaMotion = clampF (p.soundDnaMotion, fraction ("soundDnaMotion"));
    sceneBank = p.sceneBank;
    sceneDepth = std::isfinite (p.sceneDepth) ? p.sceneDepth : 0.0f;
    sceneGlobalSculpt = p.sceneGlobalSculpt;
    sceneLayered = p.sceneLayered;
    sceneLayerDepths = p.sceneLayerDepths;
    scenePositions = p.scenePositions;
    activeSceneAnchors = p.activeSceneAnchors;
    customLaneTargetsSculpt = false;
    for (const auto& lane : p.sceneCustomTargets)
        customLaneTargetsSculpt = customLaneTargetsSculpt || lane.target == customtarget::sculptAmount;

    nebulaAmount = p.nebulaAmount;
    nebulaSizeMs = clampF (p.nebulaSizeMs, plain ("nebulaSize"));
    nebulaSpread = clampF (p.nebulaSpread, fraction ("nebulaSpread"));
    nebulaTravel = clampF (p.nebulaTravel, fraction ("nebulaTravel"));

    subWaveform = p.subWaveform;
    subOctave = p.subOctave > -2 ? -1 : -2;
    subGain = clampF (p.subGain, 0.0f, 2.0f);
    noiseGain = clampF (p.noiseGain, 0.0f, 2.0f);
    noiseType = std::clamp (p.noiseType, 0, VoiceNoise::numKinds - 1);

    const auto takeFilter = [] (Filter& f, std::int32_t response, std::int32_t model, std::int32_t driveStyle,
                                float cutoff, float resonance, float drive, float keyTracking, float mix, bool slope24,
                                bool usesV2, std::int32_t vowelA, std::int32_t vowelB, float morph, float shift,
                                float spread, bool stereo)
    {
        f.response = response;
        f.model = model;
        f.driveStyle = driveStyle;
        f.cutoffHz = clampF (cutoff, 10.0f, 20000.0f);
        f.resonance = clampF (resonance, fraction ("filterResonance"));
        f.drive = clampF (drive, 1.0f, 32.0f);
        f.keyTracking = clampF (keyTracking, 0.0f, 2.0f);
        f.mix = clampF (mix, fraction ("filter1Mix"));
        f.slope24 = slope24;
        f.usesModelV2 = usesV2;
        f.vowelA = vowelA;
        f.vowelB = vowelB;
        f.vowelMorph = morph;
        f.formantShift = shift;
        f.cutoffSpread = clampFiniteOr (spread, plain ("filter1CutoffSpread"), 0.0f);
        f.stereoEnabled = stereo;
    };
    takeFilter (filters[0], p.filter1Response, p.filter1Model, p.filter1DriveStyle, p.filter1CutoffHz, p.filter1Resonance,
                p.filter1Drive, p.filter1KeyTracking, p.filter1Mix, p.filter1Slope24, p.filter1UsesModelV2, p.filter1VowelA,
                p.filter1VowelB, p.filter1VowelMorph, p.filter1FormantShift, p.filter1CutoffSpread, p.filter1StereoEnabled);
    takeFilter (filters[1], p.filter2Response, p.filter2Model, p.filter2DriveStyle, p.filter2CutoffHz, p.filter2Resonance,
                p.filter2Drive, p.filter2KeyTracking, p.filter2Mix, p.filter2Slope24, p.filter2UsesModelV2, p.filter2VowelA,
                p.filter2VowelB, p.filter2VowelMorph, p.filter2FormantShift, p.filter2CutoffSpread, p.filter2StereoEnabled);
    filterRouting = p.filterRouting;
    filterStereoSpread = clampFiniteOr (p.filterStereoSpread, fraction ("filterStereoSpread"), 0.0f);
    filterBalance = clampF (p.filterBalance, fraction ("filterBalance"));
    filterStrictSerial = p.filterStrictSerial;

    amp.attackSeconds = clampF (p.ampAttackSeconds, 0.0f, 10.0f);
    amp.decaySeconds = clampF (p.ampDecaySeconds, 0.0f, 10.0f);
    amp.sustain = clampF (p.ampSustain, fraction ("sustainPercent"));
    amp.releaseSeconds = clampF (p.ampReleaseSeconds, 0.0f, 20.0f);
    amp.holdSeconds = p.ampHoldSeconds;
    amp.attackCurve = p.ampAttackCurve;
    amp.decayCurve = p.ampDecayCurve;
    amp.releaseCurve = p.ampReleaseCurve;
    amp.loop = p.ampLoop;
    ampNoRetrigger = p.ampNoRetrigger;
    velocityAmount = clampF (p.velocityAmount, fraction ("velocityAmount"));
    fixedVelocityEnabled = p.fixedVelocityEnabled;

    for (std::size_t e = 0; e < 3; ++e)
    {
        const auto& m = p.modEnvelopes[e];
        auto& env = modEnvelopes[e];
        env.attackSeconds = m.attackSeconds;
        env.decaySeconds = m.decaySeconds;
        env.sustain = m.sustain;
        env.releaseSeconds = m.releaseSeconds;
        env.holdSeconds = m.holdSeconds;
        env.attackCurve = m.attackCurve;
        env.decayCurve = m.decayCurve;
        env.releaseCurve = m.releaseCurve;
        env.loop = m.loop;
        envelopeVelocity[e] = clampF (m.velocity, fraction ("<Env>Velocity"));
        envelopeNoRetrigger[e] = m.noRetrigger;
    }

    glideSeconds = clampF (p.glideSeconds, 0.0f, 5.0f);
    mpeEnabled = p.mpeEnabled;
    mpeMemberBendRange = p.mpeMemberBendRange;
    pitchBendRange = p.pitchBendRange;

    for (std::size_t i = 0; i < 4; ++i)
        lfoPerVoice[i] = p.lfos[i].perVoice;
    for (std::size_t i = 0; i < 2; ++i)
        msegPerVoice[i] = p.msegs[i].perVoice != 0;
}

bool VoiceSettings::hasDefaultCorners() const noexcept
{
    for (std::size_t a = 0; a < 4; ++a)
        if (! (activeSceneAnchors[a].x == defaultSceneAnchors[a].x && activeSceneAnchors[a].y == defaultSceneAnchors[a].y))
            return false;
    return true;
}

//==============================================================================
void SynthVoice::applySettings (const EngineParameters& p) noexcept
{
    VoiceSettings taken;
    taken.takeFrom (p);
    applySettings (p, taken);
}

void SynthVoice::applySettings (const EngineParameters& p, const VoiceSettings& taken) noexcept
{
    applySettings (p, taken, VoiceSettingsChanges::between (settings, taken));
}

void SynthVoice::applySettings (const EngineParameters& p, const VoiceSettings& taken, const VoiceSettingsChanges& changes) noexcept
{
    const int previousNoiseKind = settings.noiseType;

    for (std::size_t a = 0; a < 4; ++a)
        if (! (p.activeSceneAnchors[a].x == settings.activeSceneAnchors[a].x
               && p.activeSceneAnchors[a].y == settings.activeSceneAnchors[a].y))
            cornerCacheValid = false;

    // A playing voice whose smoother targets stay as they are keeps its
    // smoothers as they are (a host moving an envelope time, say, in every
    // block). An idle voice's stereo switches jump to their targets, and a
    // new quality starts the smoothers over, so those set them again.
    const bool smootherTargetsKept = smoothersInitialised && isActive() && taken.qualityMode == qualityInForce
                                     && ! changes.smootherTargets;
    // An envelope given the settings it holds stays as it is.
    const auto& envelopeChanged = changes.envelopes;

    settings = taken;
    defaultCorners = settings.hasDefaultCorners();

    const float nebulaTarget = clampF (settings.nebulaAmount, 0.0f, 1.0f);
    nebulaAmount.setTargetValue (nebulaTarget);
    for (auto& cloud : clouds)
    {
        cloud.amount = settings.nebulaAmount;
        cloud.grainSizeMs = settings.nebulaSizeMs;
        cloud.spread = settings.nebulaSpread;
        cloud.travel = settings.nebulaTravel;
    }

    driftAmount.setTargetValue (settings.soundDnaMotion);

    if (settings.noiseType != previousNoiseKind)
        noise.clear();

    if (settings.qualityMode != qualityInForce)
        setQuality (settings.qualityMode);

    // Engines the same as those applied last leave every oscillator as it is.
    if (changes.engines || ! enginesAppliedValid)
        updateOscillatorEngines();
    if (! smootherTargetsKept)
        updateSmootherTargets();
    if (envelopeChanged[0])
        envelopes[0].setSettings (settings.amp);
    for (std::size_t e = 0; e < 3; ++e)
        if (envelopeChanged[e + 1])
            envelopes[e + 1].setSettings (settings.modEnvelopes[e]);
    if (! std::exchange (modulatorsKept, false))
        updateModulatorSettings (p);
    if (! std::exchange (routesKept, false))
        matrix.setRoutes (p.modRoutes, true);

    updateUnisonPan();
    if (isActive())
        updatePitch();
    updateFilterCoefficients();
}

void SynthVoice::refreshAtBlockStart() noexcept
{
    if (isActive())
        updatePitch();
    updateFilterCoefficients();
}

void SynthVoice::setQuality (int quality) noexcept
{
    qualityInForce = quality;
    switch (quality)
    {
        case 0:  oversampling = 1; controlInterval = 8; break;
        case 2:  oversampling = 4; controlInterval = 32; break;
        default: oversampling = 2; controlInterval = 16; break;
    }
    internalRate = hostRate * oversampling;

    declickCoefficient = static_cast<float> (std::exp (-1.0 / (0.001 * internalRate)));
    fmIndexCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (0.015 * internalRate)));
    noise.prepare (internalRate);

    for (std::size_t k = 0; k < 4; ++k)
        oscillators[k].prepare (internalRate, banks[k]);
    subOscillator.prepare (internalRate, &WavetableBank::getFactoryBank());

    leaveFilterQuad (false);
    for (auto& filter : filters)
        filter.prepare (internalRate);
    for (auto& envelope : envelopes)
        envelope.prepare (internalRate);
    for (auto& lfo : lfos)
        lfo.prepare (internalRate);
    for (auto& mseg : msegs)
        mseg.prepare (internalRate);
    matrix.prepare (internalRate);
    for (auto& d : decimation)
        d.prepare (hostRate, oversampling);

    for (int i = 0; i < numSmoothers; ++i)
        smoothers[(std::size_t) i].reset (internalRate, voicesmoother::rampSeconds[(std::size_t) i]);
    crossfadeLength = std::max (1, static_cast<int> (0.005 * internalRate));

    nebulaAmount.reset (internalRate, 0.03f);
    nebulaAmount.setCurrentAndTargetValue (0.0f);
    nebulaAmount.setTargetValue (clampF (settings.nebulaAmount, 0.0f, 1.0f));
    for (auto& cloud : clouds)
    {
        cloud.reset (quality, internalRate);
        cloud.grainSizeMs = settings.nebulaSizeMs;
        cloud.spread = settings.nebulaSpread;
        cloud.travel = settings.nebulaTravel;
    }

    driftAmount.reset (internalRate, 0.03f);
    driftAmount.setCurrentAndTargetValue (settings.soundDnaMotion);
    controlCountdown = 0;

    updateEnvelopeSettings();
    pitchCacheValid = false;
    if (isActive())
        updatePitch();
    updateFilterCoefficients();
}

void SynthVoice::updateOscillatorEngines() noexcept
{
    const bool fmSame = enginesAppliedValid && sameFm (fmApplied, settings.fm);
    for (std::size_t k = 0; k < 4; ++k)
    {
        const auto& engine = settings.engines[k];
        // The FM settings matter only to copies running the FM engine.
        const bool fmMatters = engine.engine == WavetableOscillator::fmOperators;
        if (enginesAppliedValid && sameEngine (enginesApplied[k], engine) && (fmSame || ! fmMatters))
            continue;

        oscillators[k].setEngineSettings (engine, settings.fm);
        enginesApplied[k] = engine;
    }
    fmApplied = settings.fm;
    enginesAppliedValid = true;
}

void SynthVoice::updateSmootherTargets() noexcept
{
    using namespace voicesmoother;
    const auto& s = settings;

    std::array<float, numSmoothers> targets {};
    for (int k = 0; k < 4; ++k)
    {
        targets[(std::size_t) (gain1 + k)] = s.gain[(std::size_t) k];
        targets[(std::size_t) (pan1 + k)] = s.pan[(std::size_t) k];
        targets[(std::size_t) (warp1 + k)] = s.warpAmount[(std::size_t) k];
    }
    for (int f = 0; f < 2; ++f)
    {
        const auto& filter = s.filters[(std::size_t) f];
        targets[(std::size_t) (filter1Cutoff + f)] = std::log2 (std::max (filter.cutoffHz, 10.0f));
        targets[(std::size_t) (filter1Resonance + f)] = filter.resonance;
        targets[(std::size_t) (filter1Drive + f)] = filter.drive;
        targets[(std::size_t) (filter1Mix + f)] = filter.mix;
        targets[(std::size_t) (filter1CutoffSpread + f)] = filter.cutoffSpread;
        targets[(std::size_t) (filter1StereoSwitch + f)] = filter.stereoEnabled ? 1.0f : 0.0f;
    }
    targets[filterBalance] = s.filterBalance;
    targets[filterStereoSpread] = s.filterStereoSpread;
    targets[fmAmount] = s.fmAmount;
    targets[ringAmount] = s.ringAmount;
    targets[vectorX] = s.vectorX;
    targets[vectorY] = s.vectorY;
    targets[vectorAmount] = s.vectorAmount;
    if (s.vectorSculptMode >= 1 && s.vectorSculptMode <= 4)
        targets[(std::size_t) (sculpt1 + s.vectorSculptMode - 1)] = s.vectorSculptAmount;

    const bool active = isActive();
    for (int i = 0; i < numSmoothers; ++i)
    {
        auto& smoother = smoothers[(std::size_t) i];
        const bool stereoSwitch = i == filter1StereoSwitch || i == filter2StereoSwitch;
        if (! smoothersInitialised || (stereoSwitch && ! active))
            smoother.setCurrentAndTargetValue (targets[(std::size_t) i]);
        else
            smoother.setTargetValue (targets[(std::size_t) i]);

        if (smoother.isSmoothing())
            smoothersMoving |= std::uint64_t { 1 } << i;
    }
    smoothersInitialised = true;
}

void SynthVoice::updateEnvelopeSettings() noexcept
{
    envelopes[0].setSettings (settings.amp);
    for (std::size_t e = 0; e < 3; ++e)
        envelopes[e + 1].setSettings (settings.modEnvelopes[e]);
}

void SynthVoice::updateModulatorSettings (const EngineParameters& p) noexcept
{
    for (std::size_t i = 0; i < lfos.size(); ++i)
        applyLfoSettings (lfos[i], p.lfos[i]);

    // A shape is a kilobyte; most blocks hand in the one already applied.
    for (std::size_t i = 0; i < msegs.size(); ++i)
        if (std::memcmp (&msegShapesApplied[i], &p.msegs[i], sizeof (MsegShape)) != 0)
        {
            msegShapesApplied[i] = p.msegs[i];
            msegs[i].setShape (p.msegs[i]);
        }
}
} // namespace kvane

#pragma once

#include "engine/modulation/Envelope.h"
#include "engine/snapshot/EngineParametersModulation.h"
#include "engine/snapshot/EngineParametersScene.h"
#include "engine/snapshot/EngineParametersSources.h"
#include "engine/sources/WavetableOscillator.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kvane
{
struct EngineParameters;

// The voice's 35 parameter smoothers, in order, and their ramp times.
namespace voicesmoother
{
enum Index : int
{
    gain1 = 0, gain2, gain3, gain4,
    pan1, pan2, pan3, pan4,
    filter1Cutoff, filter2Cutoff,       // log2 of the cutoff in Hz
    filter1Resonance, filter2Resonance,
    filter1Drive, filter2Drive,
    filter1Mix, filter2Mix,
    filterBalance, filterStereoSpread,
    filter1CutoffSpread, filter2CutoffSpread,
    filter1StereoSwitch, filter2StereoSwitch,
    fmAmount, ringAmount,
    warp1, warp2, warp3, warp4,
    vectorX, vectorY, vectorAmount,
    sculpt1, sculpt2, sculpt3, sculpt4,
    count
};

inline constexpr std::array<float, count> rampSeconds {
    0.015f, 0.015f, 0.015f, 0.015f, 0.015f, 0.015f, 0.015f, 0.015f,
    0.020f, 0.020f, 0.020f, 0.020f,
    0.012f, 0.012f, 0.012f, 0.012f, 0.012f,
    0.020f, 0.020f, 0.020f, 0.020f, 0.020f,
    0.012f, 0.012f,
    0.015f, 0.015f, 0.015f, 0.015f,
    0.012f, 0.012f, 0.020f,
    0.030f, 0.030f, 0.030f, 0.030f
};
} // namespace voicesmoother

// What a voice holds before it takes its first snapshot (prepare reads it): the
// engine record's own defaults, which read the parameter descriptors, so a range
// or default is written in one place only.
namespace voicedefaults
{
inline constexpr OscillatorParameters oscillators {};
inline constexpr RoutingAndQualityParameters routing {};
inline constexpr VectorParameters vector {};
inline constexpr NebulaParameters nebula {};
inline constexpr SubNoiseFilterParameters subNoiseFilter {};
inline constexpr AmpVoiceMidiParameters ampVoiceMidi {};

// A modulator runs per voice when its scope starts on "Poly".
consteval bool perVoice (std::string_view scopeId)
{
    return params::defaultIndex (scopeId) == 1;
}

// Envelopes 2-4 restart from level 0 when their retrigger starts on "From Zero".
inline constexpr bool envelopeFromZero = params::defaultIndex ("<Env>Retrigger") == 0;
} // namespace voicedefaults

// The part of the engine snapshot a voice renders from, clamped as the voice
// needs it. The engine takes it once for each record it applies and every voice
// copies these few hundred bytes instead of the whole record (and instead of
// clamping it again); the LFO, MSEG and route settings go straight to the
// voice's own modulators.
// Oscillators are indexed 0-3 for osc1-osc4, filters 0-1 for filter 1 and 2.
struct VoiceSettings
{
    struct Filter
    {
        std::int32_t response = voicedefaults::subNoiseFilter.filter1Response;
        std::int32_t model = voicedefaults::subNoiseFilter.filter1Model;
        std::int32_t driveStyle = voicedefaults::subNoiseFilter.filter1DriveStyle;
        float cutoffHz = voicedefaults::subNoiseFilter.filter1CutoffHz;
        float resonance = voicedefaults::subNoiseFilter.filter1Resonance;
        float drive = voicedefaults::subNoiseFilter.filter1Drive;  // linear gain, 1..32
        float keyTracking = voicedefaults::subNoiseFilter.filter1KeyTracking;  // 0..2
        float mix = voicedefaults::subNoiseFilter.filter1Mix;
        bool slope24 = voicedefaults::subNoiseFilter.filter1Slope24;
        bool usesModelV2 = voicedefaults::subNoiseFilter.filter1UsesModelV2;
        std::int32_t vowelA = voicedefaults::subNoiseFilter.filter1VowelA;
        std::int32_t vowelB = voicedefaults::subNoiseFilter.filter1VowelB;
        float vowelMorph = voicedefaults::subNoiseFilter.filter1VowelMorph;
        float formantShift = voicedefaults::subNoiseFilter.filter1FormantShift;
        float cutoffSpread = voicedefaults::subNoiseFilter.filter1CutoffSpread;  // semitones, -24..24
        bool stereoEnabled = voicedefaults::subNoiseFilter.filter1StereoEnabled;
    };

    // Oscillators.
    std::array<float, 4> wavetablePosition { voicedefaults::oscillators.osc1WavetablePosition, voicedefaults::oscillators.osc2WavetablePosition,
                                             voicedefaults::oscillators.osc3WavetablePosition, voicedefaults::oscillators.osc4WavetablePosition };
    std::array<float, 4> phase { voicedefaults::oscillators.osc1Phase, voicedefaults::oscillators.osc2Phase, // turns, 0..1
                                 voicedefaults::oscillators.osc3Phase, voicedefaults::oscillators.osc4Phase };
    std::array<float, 4> pan { voicedefaults::oscillators.osc1Pan, voicedefaults::oscillators.osc2Pan,
                               voicedefaults::oscillators.osc3Pan, voicedefaults::oscillators.osc4Pan };
    std::array<std::int32_t, 4> coarseSemitones { voicedefaults::oscillators.osc1CoarseSemitones, voicedefaults::oscillators.osc2CoarseSemitones,
                                                  voicedefaults::oscillators.osc3CoarseSemitones, voicedefaults::oscillators.osc4CoarseSemitones };
    std::array<float, 4> fineCents { voicedefaults::oscillators.osc1FineCents, voicedefaults::oscillators.osc2FineCents,
                                     voicedefaults::oscillators.osc3FineCents, voicedefaults::oscillators.osc4FineCents };
    std::array<float, 4> gain { voicedefaults::oscillators.osc1Gain, voicedefaults::oscillators.osc2Gain,
                                voicedefaults::oscillators.osc3Gain, voicedefaults::oscillators.osc4Gain };
    std::array<std::int32_t, 4> warpMode { voicedefaults::oscillators.osc1WarpMode, voicedefaults::oscillators.osc2WarpMode,
                                           voicedefaults::oscillators.osc3WarpMode, voicedefaults::oscillators.osc4WarpMode };
    std::array<float, 4> warpAmount { voicedefaults::oscillators.osc1WarpAmount, voicedefaults::oscillators.osc2WarpAmount,
                                      voicedefaults::oscillators.osc3WarpAmount, voicedefaults::oscillators.osc4WarpAmount };
    std::array<std::int32_t, 4> filterRoute { voicedefaults::routing.osc1FilterRoute, voicedefaults::routing.osc2FilterRoute,
                                              voicedefaults::routing.osc3FilterRoute, voicedefaults::routing.osc4FilterRoute };
    std::array<OscillatorEngineSettings, 4> engines {};
    FmSettings fm;

    // Unison, sync, FM and ring.
    float randomPhase = voicedefaults::oscillators.randomPhase;
    float unisonPhaseSpread = voicedefaults::oscillators.unisonPhaseSpread;
    std::int32_t unisonVoices = voicedefaults::oscillators.unisonVoices;
    float unisonDetuneCents = voicedefaults::oscillators.unisonDetuneCents;
    float stereoSpread = voicedefaults::oscillators.stereoSpread;
    float unisonCurve = voicedefaults::routing.unisonCurve;
    float unisonRandomDetune = voicedefaults::routing.unisonRandomDetune;
    float unisonRandomPan = voicedefaults::routing.unisonRandomPan;
    std::int32_t syncMode = voicedefaults::routing.syncMode;
    float fmAmount = voicedefaults::routing.fmAmount;
    float ringAmount = voicedefaults::routing.ringAmount;
    std::int32_t qualityMode = voicedefaults::routing.qualityMode;
    std::int32_t fmModSource = params::defaultIndex ("fm4ModSource");
    float fmModDepth = params::defaultFraction ("fm4ModDepth");

    // Vector mixing, sculpt and the scene values the voice reads.
    float vectorX = voicedefaults::vector.vectorX;
    float vectorY = voicedefaults::vector.vectorY;
    float vectorAmount = voicedefaults::vector.vectorAmount;
    std::int32_t vectorSculptMode = voicedefaults::vector.vectorSculptMode;
    float vectorSculptAmount = voicedefaults::vector.vectorSculptAmount;
    float sceneGlobalSculptAmount = voicedefaults::vector.sceneGlobalSculptAmount;
    float sceneSculptAmountDelta = voicedefaults::vector.sceneSculptAmountDelta;
    float soundDnaMotion = params::defaultFraction ("soundDnaMotion");
    std::int32_t sceneBank = 0;
    float sceneDepth = 0.0f;
    bool sceneGlobalSculpt = params::defaultOn ("sceneGlobalSculpt");
    bool sceneLayered = params::defaultOn ("sceneLayered");
    bool customLaneTargetsSculpt = false; // one of the eight custom lanes targets Sculpt (code 18)
    std::array<float, 4> sceneLayerDepths {};
    std::array<ScenePoint, 4> scenePositions {};
    std::array<ScenePoint, 4> activeSceneAnchors = defaultSceneAnchors;

    // Nebula clouds.
    float nebulaAmount = voicedefaults::nebula.nebulaAmount;
    float nebulaSizeMs = voicedefaults::nebula.nebulaSizeMs;
    float nebulaSpread = voicedefaults::nebula.nebulaSpread;
    float nebulaTravel = voicedefaults::nebula.nebulaTravel;

    // Sub, noise and the filters.
    std::int32_t subWaveform = voicedefaults::subNoiseFilter.subWaveform;
    std::int32_t subOctave = voicedefaults::subNoiseFilter.subOctave;
    float subGain = voicedefaults::subNoiseFilter.subGain;
    float noiseGain = voicedefaults::subNoiseFilter.noiseGain;
    std::int32_t noiseType = voicedefaults::subNoiseFilter.noiseType;
    std::array<Filter, 2> filters {};
    std::int32_t filterRouting = voicedefaults::subNoiseFilter.filterRouting;
    // The routing value of the split form older states carry: the filters run
    // in parallel, and an oscillator routed to both feeds filter 1 only.
    static constexpr std::int32_t filterRoutingSplit = 3;
    float filterStereoSpread = voicedefaults::subNoiseFilter.filterStereoSpread;
    float filterBalance = voicedefaults::subNoiseFilter.filterBalance;
    bool filterStrictSerial = voicedefaults::subNoiseFilter.filterStrictSerial;

    // Amplifier, envelopes, glide and pitch bend.
    EnvelopeSettings amp;
    bool ampNoRetrigger = voicedefaults::ampVoiceMidi.ampNoRetrigger;  // "From Zero": the envelope restarts at level 0
    float velocityAmount = voicedefaults::ampVoiceMidi.velocityAmount;
    bool fixedVelocityEnabled = params::defaultOn ("fixedVelocityEnabled");
    std::array<EnvelopeSettings, 3> modEnvelopes {}; // ENV 2-4
    std::array<float, 3> envelopeVelocity {};
    std::array<bool, 3> envelopeNoRetrigger { voicedefaults::envelopeFromZero, voicedefaults::envelopeFromZero, voicedefaults::envelopeFromZero };
    float glideSeconds = voicedefaults::ampVoiceMidi.glideSeconds;
    bool mpeEnabled = voicedefaults::ampVoiceMidi.mpeEnabled;
    float mpeMemberBendRange = voicedefaults::ampVoiceMidi.mpeMemberBendRange;
    float pitchBendRange = voicedefaults::ampVoiceMidi.pitchBendRange;

    // Scope of the per-voice modulators.
    std::array<bool, 4> lfoPerVoice { voicedefaults::perVoice ("lfo1Scope"), voicedefaults::perVoice ("lfo2Scope"), voicedefaults::perVoice ("lfo3Scope"), voicedefaults::perVoice ("lfo4Scope") };
    std::array<bool, 2> msegPerVoice { voicedefaults::perVoice ("mseg1Scope"), voicedefaults::perVoice ("mseg2Scope") };

    // Takes the snapshot's values with the voice's clamps and conversions.
    void takeFrom (const EngineParameters& p) noexcept;

    bool hasDefaultCorners() const noexcept;
};
} // namespace kvane

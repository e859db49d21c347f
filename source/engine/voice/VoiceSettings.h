#pragma once

#include "engine/modulation/Envelope.h"
#include "engine/snapshot/EngineParametersModulation.h"
#include "engine/snapshot/EngineParametersScene.h"
#include "engine/sources/WavetableOscillator.h"

#include <array>
#include <cstdint>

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

// The part of the engine snapshot a voice renders from, clamped as the voice
// needs it. Every active voice takes the snapshot once per block, so the voice
// keeps only these few hundred bytes instead of a copy of the whole record;
// the LFO, MSEG and route settings go straight to the voice's own modulators.
// Oscillators are indexed 0-3 for osc1-osc4, filters 0-1 for filter 1 and 2.
struct VoiceSettings
{
    struct Filter
    {
        std::int32_t response = 0;
        std::int32_t model = 0;
        std::int32_t driveStyle = 2;
        float cutoffHz = 18000.0f;
        float resonance = 0.0f;
        float drive = 1.0f;           // linear gain, 1..32
        float keyTracking = 0.0f;     // 0..2
        float mix = 1.0f;
        bool slope24 = false;
        bool usesModelV2 = false;
        std::int32_t vowelA = 0;
        std::int32_t vowelB = 3;
        float vowelMorph = 0.0f;
        float formantShift = 0.0f;
        float cutoffSpread = 0.0f;    // semitones, -24..24
        bool stereoEnabled = true;
    };

    // Oscillators.
    std::array<float, 4> wavetablePosition { 0.0f, 0.66f, 0.33f, 1.0f };
    std::array<float, 4> phase {};                  // turns, 0..1
    std::array<float, 4> pan {};
    std::array<std::int32_t, 4> coarseSemitones {};
    std::array<float, 4> fineCents {};
    std::array<float, 4> gain { 0.5f, 0.0f, 0.0f, 0.0f };
    std::array<std::int32_t, 4> warpMode {};
    std::array<float, 4> warpAmount {};
    std::array<std::int32_t, 4> filterRoute {};
    std::array<OscillatorEngineSettings, 4> engines {};
    FmSettings fm;

    // Unison, sync, FM and ring.
    float randomPhase = 0.0f;
    float unisonPhaseSpread = 0.0f;
    std::int32_t unisonVoices = 1;
    float unisonDetuneCents = 12.0f;
    float stereoSpread = 0.75f;
    float unisonCurve = 0.0f;
    float unisonRandomDetune = 0.0f;
    float unisonRandomPan = 0.0f;
    std::int32_t syncMode = 0;
    float fmAmount = 0.0f;
    float ringAmount = 0.0f;
    std::int32_t qualityMode = 1;
    std::int32_t fmModSource = 0;
    float fmModDepth = 0.0f;

    // Vector mixing, sculpt and the scene values the voice reads.
    float vectorX = 0.5f;
    float vectorY = 0.5f;
    float vectorAmount = 0.0f;
    std::int32_t vectorSculptMode = 0;
    float vectorSculptAmount = 0.6f;
    float sceneGlobalSculptAmount = 0.0f;
    float sceneSculptAmountDelta = 0.0f;
    float soundDnaMotion = 0.0f;
    std::int32_t sceneBank = 0;
    float sceneDepth = 0.0f;
    bool sceneGlobalSculpt = false;
    bool sceneLayered = false;
    bool customLaneTargetsSculpt = false; // one of the eight custom lanes targets Sculpt (code 18)
    std::array<float, 4> sceneLayerDepths {};
    std::array<ScenePoint, 4> scenePositions {};
    std::array<ScenePoint, 4> activeSceneAnchors = defaultSceneAnchors;

    // Nebula clouds.
    float nebulaAmount = params::defaultFraction ("nebulaAmount");
    float nebulaSizeMs = params::defaultOf ("nebulaSize");
    float nebulaSpread = params::defaultFraction ("nebulaSpread");
    float nebulaTravel = params::defaultFraction ("nebulaTravel");

    // Sub, noise and the filters.
    std::int32_t subWaveform = 0;
    std::int32_t subOctave = -1;
    float subGain = 0.0f;
    float noiseGain = 0.0f;
    std::int32_t noiseType = 0;
    std::array<Filter, 2> filters {};
    std::int32_t filterRouting = 0;
    // The routing value of the split form older states carry: the filters run
    // in parallel, and an oscillator routed to both feeds filter 1 only.
    static constexpr std::int32_t filterRoutingSplit = 3;
    float filterStereoSpread = 0.0f;
    float filterBalance = 0.5f;
    bool filterStrictSerial = false;

    // Amplifier, envelopes, glide and pitch bend.
    EnvelopeSettings amp;
    bool ampNoRetrigger = true;       // "From Zero": the envelope restarts at level 0
    float velocityAmount = 1.0f;
    bool fixedVelocityEnabled = false;
    std::array<EnvelopeSettings, 3> modEnvelopes {}; // ENV 2-4
    std::array<float, 3> envelopeVelocity {};
    std::array<bool, 3> envelopeNoRetrigger { true, true, true };
    float glideSeconds = 0.0f;
    bool mpeEnabled = false;
    float mpeMemberBendRange = 48.0f;
    float pitchBendRange = 2.0f;

    // Scope of the per-voice modulators.
    std::array<bool, 4> lfoPerVoice { true, true, true, true };
    std::array<bool, 2> msegPerVoice { true, true };

    // Takes the snapshot's values with the voice's clamps and conversions.
    void takeFrom (const EngineParameters& p) noexcept;

    bool hasDefaultCorners() const noexcept;
};
} // namespace kvane

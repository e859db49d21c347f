#pragma once

#include "engine/sources/FmOperators.h"
#include "engine/sources/WavetableOscillator.h"

#include <array>
#include <cstdint>

namespace kvane
{
// Sound-source sections of the engine snapshot: voices and FM, the four
// oscillators, routing and quality, sub, noise and the two filters. Each
// section is a base of kvane::EngineParameters, so the fields keep their plain
// names on the record and a section can be handed on by itself. The oscillator
// engine and FM operator records are the oscillator's own settings types.

struct VoiceAndFmParameters
{
    VoiceAndFmParameters() noexcept;

    std::int32_t voiceCount = 16;
    std::array<OscillatorEngineSettings, 4> oscillatorEngines {};
    std::int32_t fmAlgorithm = 0;
    float fmIndex = 0.35f;
    float fmFeedback = 0.0f;
    std::int32_t fmModSource = 0;
    float fmModDepth = 0.0f;
    std::array<FmOperatorSettings, 4> fmOperators {};
};

// Oscillator 1 carries the shared unison settings between its phase and pan.
struct OscillatorParameters
{
    float osc1WavetablePosition = 0.0f;
    float osc1Phase = 0.0f;          // turns
    float randomPhase = 0.0f;
    float unisonPhaseSpread = 0.0f;
    std::int32_t unisonVoices = 1;
    float unisonDetuneCents = 12.0f;
    float stereoSpread = 0.75f;
    float osc1Pan = 0.0f;
    std::int32_t osc1CoarseSemitones = 0;
    float osc1FineCents = 0.0f;
    float osc1Gain = 0.5f;           // linear
    std::int32_t osc1WarpMode = 0;
    float osc1WarpAmount = 0.0f;

    float osc2WavetablePosition = 0.66f;
    float osc2Phase = 0.0f;
    float osc2Pan = 0.0f;
    std::int32_t osc2CoarseSemitones = 0;
    float osc2FineCents = 0.0f;
    float osc2Gain = 0.0f;
    std::int32_t osc2WarpMode = 0;
    float osc2WarpAmount = 0.0f;

    float osc3WavetablePosition = 0.33f;
    float osc3Phase = 0.0f;
    float osc3Pan = 0.0f;
    std::int32_t osc3CoarseSemitones = 0;
    float osc3FineCents = 0.0f;
    float osc3Gain = 0.0f;
    std::int32_t osc3WarpMode = 0;
    float osc3WarpAmount = 0.0f;

    float osc4WavetablePosition = 1.0f;
    float osc4Phase = 0.0f;
    float osc4Pan = 0.0f;
    std::int32_t osc4CoarseSemitones = 0;
    float osc4FineCents = 0.0f;
    float osc4Gain = 0.0f;
    std::int32_t osc4WarpMode = 0;
    float osc4WarpAmount = 0.0f;
};

struct RoutingAndQualityParameters
{
    std::int32_t osc1FilterRoute = 0;
    std::int32_t osc2FilterRoute = 0;
    std::int32_t osc3FilterRoute = 0;
    std::int32_t osc4FilterRoute = 0;
    std::int32_t syncMode = 0;
    float fmAmount = 0.0f;
    float ringAmount = 0.0f;
    std::int32_t qualityMode = 1;
    float unisonCurve = 0.0f;
    float unisonRandomDetune = 0.0f;  // cents, 0..50
    float unisonRandomPan = 0.0f;
};

struct SubNoiseFilterParameters
{
    std::int32_t subWaveform = 0;
    std::int32_t subOctave = -1;
    float subGain = 0.0f;   // linear
    float noiseGain = 0.0f; // linear
    std::int32_t noiseType = 0;

    std::int32_t filter1Response = 0;
    std::int32_t filter1Model = 0;
    std::int32_t filter1DriveStyle = 2;
    float filter1CutoffHz = 18000.0f;
    float filter1Resonance = 0.0f;
    float filter1Drive = 1.0f;  // linear
    float filter1KeyTracking = 0.0f;
    float filter1Mix = 1.0f;
    bool filter1Slope24 = false;
    bool filter1UsesModelV2 = false;
    std::int32_t filter1VowelA = 0;
    std::int32_t filter1VowelB = 3;
    float filter1VowelMorph = 0.0f;
    float filter1FormantShift = 0.0f;

    std::int32_t filter2Response = 0;
    std::int32_t filter2Model = 0;
    std::int32_t filter2DriveStyle = 2;
    float filter2CutoffHz = 18000.0f;
    float filter2Resonance = 0.0f;
    float filter2Drive = 1.0f;
    float filter2KeyTracking = 0.0f;
    float filter2Mix = 1.0f;
    bool filter2Slope24 = false;
    bool filter2UsesModelV2 = false;
    std::int32_t filter2VowelA = 0;
    std::int32_t filter2VowelB = 3;
    float filter2VowelMorph = 0.0f;
    float filter2FormantShift = 0.0f;

    std::int32_t filterRouting = 0;
    float filterStereoSpread = 0.0f;
    float filter1CutoffSpread = 0.0f;
    float filter2CutoffSpread = 0.0f;
    bool filter1StereoEnabled = true;
    bool filter2StereoEnabled = true;
    bool filter1SceneCutoffEnabled = true;
    bool filter2SceneCutoffEnabled = true;
    float filterBalance = 0.5f;
    bool filterStrictSerial = false;
};
} // namespace kvane

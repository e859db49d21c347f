#pragma once

#include "params/Descriptors.h"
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

    std::int32_t voiceCount = params::voiceLimitChoices[static_cast<std::size_t> (params::defaultIndex ("voiceLimit"))];
    std::array<OscillatorEngineSettings, 4> oscillatorEngines {};
    std::int32_t fmAlgorithm = 0;
    float fmIndex = params::defaultFraction ("fm4Index");
    float fmFeedback = 0.0f;
    std::int32_t fmModSource = 0;
    float fmModDepth = 0.0f;
    std::array<FmOperatorSettings, 4> fmOperators {};
};

// Oscillator 1 carries the shared unison settings between its phase and pan.
struct OscillatorParameters
{
    float osc1WavetablePosition = params::defaultFraction ("wavetablePosition");
    float osc1Phase = 0.0f;          // turns
    float randomPhase = 0.0f;
    float unisonPhaseSpread = 0.0f;
    std::int32_t unisonVoices = params::defaultIndex ("unisonVoices");
    float unisonDetuneCents = params::defaultOf ("detuneCents");
    float stereoSpread = params::defaultFraction ("stereoSpread");
    float osc1Pan = 0.0f;
    std::int32_t osc1CoarseSemitones = 0;
    float osc1FineCents = 0.0f;
    float osc1Gain = 0.5f;           // linear
    std::int32_t osc1WarpMode = 0;
    float osc1WarpAmount = 0.0f;

    float osc2WavetablePosition = params::defaultFraction ("osc2WavetablePosition");
    float osc2Phase = 0.0f;
    float osc2Pan = 0.0f;
    std::int32_t osc2CoarseSemitones = 0;
    float osc2FineCents = 0.0f;
    float osc2Gain = 0.0f;
    std::int32_t osc2WarpMode = 0;
    float osc2WarpAmount = 0.0f;

    float osc3WavetablePosition = params::defaultFraction ("osc<N>WavetablePosition", 3);
    float osc3Phase = 0.0f;
    float osc3Pan = 0.0f;
    std::int32_t osc3CoarseSemitones = 0;
    float osc3FineCents = 0.0f;
    float osc3Gain = 0.0f;
    std::int32_t osc3WarpMode = 0;
    float osc3WarpAmount = 0.0f;

    float osc4WavetablePosition = params::defaultFraction ("osc<N>WavetablePosition", 4);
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
    std::int32_t qualityMode = params::defaultIndex ("qualityMode");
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
    std::int32_t filter1DriveStyle = params::defaultIndex ("filter1DriveStyle");
    float filter1CutoffHz = params::defaultOf ("filterCutoffHz");
    float filter1Resonance = 0.0f;
    float filter1Drive = 1.0f;  // linear
    float filter1KeyTracking = 0.0f;
    float filter1Mix = params::defaultFraction ("filter1Mix");
    bool filter1Slope24 = false;
    bool filter1UsesModelV2 = false;
    std::int32_t filter1VowelA = 0;
    std::int32_t filter1VowelB = params::defaultIndex ("filter<N>VowelB", 1);
    float filter1VowelMorph = 0.0f;
    float filter1FormantShift = 0.0f;

    std::int32_t filter2Response = 0;
    std::int32_t filter2Model = 0;
    std::int32_t filter2DriveStyle = params::defaultIndex ("filter2DriveStyle");
    float filter2CutoffHz = params::defaultOf ("filter2CutoffHz");
    float filter2Resonance = 0.0f;
    float filter2Drive = 1.0f;
    float filter2KeyTracking = 0.0f;
    float filter2Mix = params::defaultFraction ("filter2Mix");
    bool filter2Slope24 = false;
    bool filter2UsesModelV2 = false;
    std::int32_t filter2VowelA = 0;
    std::int32_t filter2VowelB = params::defaultIndex ("filter<N>VowelB", 2);
    float filter2VowelMorph = 0.0f;
    float filter2FormantShift = 0.0f;

    std::int32_t filterRouting = 0;
    float filterStereoSpread = 0.0f;
    float filter1CutoffSpread = 0.0f;
    float filter2CutoffSpread = 0.0f;
    bool filter1StereoEnabled = params::defaultOn ("filter1StereoEnabled");
    bool filter2StereoEnabled = params::defaultOn ("filter2StereoEnabled");
    bool filter1SceneCutoffEnabled = params::defaultOn ("filter1SceneCutoffEnabled");
    bool filter2SceneCutoffEnabled = params::defaultOn ("filter2SceneCutoffEnabled");
    float filterBalance = params::defaultFraction ("filterBalance");
    bool filterStrictSerial = false;
};
} // namespace kvane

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
//
// Each field starts at its parameter's default in the engine's unit, read from the
// descriptors (a filter's response and slope as the older model resolves them,
// which the defaults select). A few start where the engine has always started a
// record built without the processor, and differ from their parameter:
// oscillator 1's gain (0.5, not -6 dB), the unison phase spread (0, not 35 %)
// and filter 2's response (0, not Bypass). Levels in dB start as linear gains.

struct VoiceAndFmParameters
{
    VoiceAndFmParameters() noexcept;

    std::int32_t voiceCount = params::voiceLimitChoices[static_cast<std::size_t> (params::defaultIndex ("voiceLimit"))];
    std::array<OscillatorEngineSettings, 4> oscillatorEngines {};
    std::int32_t fmAlgorithm = params::defaultIndex ("fm4Algorithm");
    float fmIndex = params::defaultFraction ("fm4Index");
    float fmFeedback = params::defaultFraction ("fm4Feedback");
    std::int32_t fmModSource = params::defaultIndex ("fm4ModSource");
    float fmModDepth = params::defaultFraction ("fm4ModDepth");
    std::array<FmOperatorSettings, 4> fmOperators {};
};

// Oscillator 1 carries the shared unison settings between its phase and pan.
struct OscillatorParameters
{
    float osc1WavetablePosition = params::defaultFraction ("wavetablePosition");
    float osc1Phase = params::defaultTurns ("phaseDegrees");          // turns
    float randomPhase = params::defaultFraction ("randomPhase");
    float unisonPhaseSpread = 0.0f;
    std::int32_t unisonVoices = params::defaultIndex ("unisonVoices");
    float unisonDetuneCents = params::defaultOf ("detuneCents");
    float stereoSpread = params::defaultFraction ("stereoSpread");
    float osc1Pan = params::defaultFraction ("pan");
    std::int32_t osc1CoarseSemitones = params::defaultIndex ("coarseSemitones");
    float osc1FineCents = params::defaultOf ("fineCents");
    float osc1Gain = 0.5f;           // linear
    std::int32_t osc1WarpMode = params::defaultIndex ("osc1WarpMode");
    float osc1WarpAmount = params::defaultFraction ("osc1WarpAmount");

    float osc2WavetablePosition = params::defaultFraction ("osc2WavetablePosition");
    float osc2Phase = params::defaultTurns ("osc2PhaseDegrees");
    float osc2Pan = params::defaultFraction ("osc2Pan");
    std::int32_t osc2CoarseSemitones = params::defaultIndex ("osc2CoarseSemitones");
    float osc2FineCents = params::defaultOf ("osc2FineCents");
    float osc2Gain = 0.0f;
    std::int32_t osc2WarpMode = params::defaultIndex ("osc2WarpMode");
    float osc2WarpAmount = params::defaultFraction ("osc2WarpAmount");

    float osc3WavetablePosition = params::defaultFraction ("osc<N>WavetablePosition", 3);
    float osc3Phase = params::defaultTurns ("osc<N>PhaseDegrees", 3);
    float osc3Pan = params::defaultFraction ("osc<N>Pan", 3);
    std::int32_t osc3CoarseSemitones = params::defaultIndex ("osc<N>CoarseSemitones", 3);
    float osc3FineCents = params::defaultOf ("osc<N>FineCents", 3);
    float osc3Gain = 0.0f;
    std::int32_t osc3WarpMode = params::defaultIndex ("osc<N>WarpMode", 3);
    float osc3WarpAmount = params::defaultFraction ("osc<N>WarpAmount", 3);

    float osc4WavetablePosition = params::defaultFraction ("osc<N>WavetablePosition", 4);
    float osc4Phase = params::defaultTurns ("osc<N>PhaseDegrees", 4);
    float osc4Pan = params::defaultFraction ("osc<N>Pan", 4);
    std::int32_t osc4CoarseSemitones = params::defaultIndex ("osc<N>CoarseSemitones", 4);
    float osc4FineCents = params::defaultOf ("osc<N>FineCents", 4);
    float osc4Gain = 0.0f;
    std::int32_t osc4WarpMode = params::defaultIndex ("osc<N>WarpMode", 4);
    float osc4WarpAmount = params::defaultFraction ("osc<N>WarpAmount", 4);
};

struct RoutingAndQualityParameters
{
    std::int32_t osc1FilterRoute = params::defaultIndex ("osc1FilterRoute");
    std::int32_t osc2FilterRoute = params::defaultIndex ("osc2FilterRoute");
    std::int32_t osc3FilterRoute = params::defaultIndex ("osc<N>FilterRoute", 3);
    std::int32_t osc4FilterRoute = params::defaultIndex ("osc<N>FilterRoute", 4);
    std::int32_t syncMode = params::defaultIndex ("syncMode");
    float fmAmount = params::defaultFraction ("fmAmount");
    float ringAmount = params::defaultFraction ("ringAmount");
    std::int32_t qualityMode = params::defaultIndex ("qualityMode");
    float unisonCurve = params::defaultFraction ("unisonCurve");
    float unisonRandomDetune = params::defaultOf ("unisonRandomDetune");  // cents, 0..50
    float unisonRandomPan = params::defaultFraction ("unisonRandomPan");
};

struct SubNoiseFilterParameters
{
    std::int32_t subWaveform = params::defaultIndex ("subWaveform");
    std::int32_t subOctave = -1;
    float subGain = 0.0f;   // linear
    float noiseGain = 0.0f; // linear
    std::int32_t noiseType = params::defaultIndex ("noiseType");

    std::int32_t filter1Response = params::defaultIndex ("filterMode");
    std::int32_t filter1Model = params::defaultIndex ("filter1Model");
    std::int32_t filter1DriveStyle = params::defaultIndex ("filter1DriveStyle");
    float filter1CutoffHz = params::defaultOf ("filterCutoffHz");
    float filter1Resonance = params::defaultFraction ("filterResonance");
    float filter1Drive = 1.0f;  // linear
    float filter1KeyTracking = params::defaultFraction ("filterKeyTracking");
    float filter1Mix = params::defaultFraction ("filter1Mix");
    bool filter1Slope24 = false;
    bool filter1UsesModelV2 = params::defaultIndex ("filter<N>ModelV2") != 0;
    std::int32_t filter1VowelA = params::defaultIndex ("filter<N>VowelA");
    std::int32_t filter1VowelB = params::defaultIndex ("filter<N>VowelB", 1);
    float filter1VowelMorph = params::defaultFraction ("filter<N>VowelMorph");
    float filter1FormantShift = params::defaultOf ("filter<N>FormantShift");

    std::int32_t filter2Response = 0;
    std::int32_t filter2Model = params::defaultIndex ("filter2Model");
    std::int32_t filter2DriveStyle = params::defaultIndex ("filter2DriveStyle");
    float filter2CutoffHz = params::defaultOf ("filter2CutoffHz");
    float filter2Resonance = params::defaultFraction ("filter2Resonance");
    float filter2Drive = 1.0f;
    float filter2KeyTracking = params::defaultFraction ("filter2KeyTracking");
    float filter2Mix = params::defaultFraction ("filter2Mix");
    bool filter2Slope24 = false;
    bool filter2UsesModelV2 = params::defaultIndex ("filter<N>ModelV2") != 0;
    std::int32_t filter2VowelA = params::defaultIndex ("filter<N>VowelA");
    std::int32_t filter2VowelB = params::defaultIndex ("filter<N>VowelB", 2);
    float filter2VowelMorph = params::defaultFraction ("filter<N>VowelMorph");
    float filter2FormantShift = params::defaultOf ("filter<N>FormantShift");

    std::int32_t filterRouting = params::defaultIndex ("filterRouting");
    float filterStereoSpread = params::defaultFraction ("filterStereoSpread");
    float filter1CutoffSpread = params::defaultOf ("filter1CutoffSpread");
    float filter2CutoffSpread = params::defaultOf ("filter2CutoffSpread");
    bool filter1StereoEnabled = params::defaultOn ("filter1StereoEnabled");
    bool filter2StereoEnabled = params::defaultOn ("filter2StereoEnabled");
    bool filter1SceneCutoffEnabled = params::defaultOn ("filter1SceneCutoffEnabled");
    bool filter2SceneCutoffEnabled = params::defaultOn ("filter2SceneCutoffEnabled");
    float filterBalance = params::defaultFraction ("filterBalance");
    bool filterStrictSerial = params::defaultIndex ("filterStrictSerial") != 0;
};
} // namespace kvane

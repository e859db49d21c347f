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
inline constexpr std::array<bool, 3> envelopeNoRetrigger { envelopeFromZero, envelopeFromZero, envelopeFromZero };

inline constexpr std::array<bool, 4> lfoPerVoice { perVoice ("lfo1Scope"), perVoice ("lfo2Scope"), perVoice ("lfo3Scope"),
                                                   perVoice ("lfo4Scope") };
inline constexpr std::array<bool, 2> msegPerVoice { perVoice ("mseg1Scope"), perVoice ("mseg2Scope") };

// Oscillators 1-4.
inline constexpr std::array<float, 4> wavetablePosition { oscillators.osc1WavetablePosition, oscillators.osc2WavetablePosition,
                                                          oscillators.osc3WavetablePosition, oscillators.osc4WavetablePosition };
inline constexpr std::array<float, 4> phase { oscillators.osc1Phase, oscillators.osc2Phase,
                                              oscillators.osc3Phase, oscillators.osc4Phase };
inline constexpr std::array<float, 4> pan { oscillators.osc1Pan, oscillators.osc2Pan,
                                            oscillators.osc3Pan, oscillators.osc4Pan };
inline constexpr std::array<std::int32_t, 4> coarseSemitones { oscillators.osc1CoarseSemitones, oscillators.osc2CoarseSemitones,
                                                               oscillators.osc3CoarseSemitones, oscillators.osc4CoarseSemitones };
inline constexpr std::array<float, 4> fineCents { oscillators.osc1FineCents, oscillators.osc2FineCents,
                                                  oscillators.osc3FineCents, oscillators.osc4FineCents };
inline constexpr std::array<float, 4> gain { oscillators.osc1Gain, oscillators.osc2Gain,
                                             oscillators.osc3Gain, oscillators.osc4Gain };
inline constexpr std::array<std::int32_t, 4> warpMode { oscillators.osc1WarpMode, oscillators.osc2WarpMode,
                                                        oscillators.osc3WarpMode, oscillators.osc4WarpMode };
inline constexpr std::array<float, 4> warpAmount { oscillators.osc1WarpAmount, oscillators.osc2WarpAmount,
                                                   oscillators.osc3WarpAmount, oscillators.osc4WarpAmount };
inline constexpr std::array<std::int32_t, 4> filterRoute { routing.osc1FilterRoute, routing.osc2FilterRoute,
                                                           routing.osc3FilterRoute, routing.osc4FilterRoute };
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
    std::array<float, 4> wavetablePosition = voicedefaults::wavetablePosition;
    std::array<float, 4> phase = voicedefaults::phase;  // turns, 0..1
    std::array<float, 4> pan = voicedefaults::pan;
    std::array<std::int32_t, 4> coarseSemitones = voicedefaults::coarseSemitones;
    std::array<float, 4> fineCents = voicedefaults::fineCents;
    std::array<float, 4> gain = voicedefaults::gain;
    std::array<std::int32_t, 4> warpMode = voicedefaults::warpMode;
    std::array<float, 4> warpAmount = voicedefaults::warpAmount;
    std::array<std::int32_t, 4> filterRoute = voicedefaults::filterRoute;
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

    // Amplifier, glide and pitch bend.
    EnvelopeSettings amp;
    bool ampNoRetrigger = voicedefaults::ampVoiceMidi.ampNoRetrigger;  // "From Zero": the envelope restarts at level 0
    float velocityAmount = voicedefaults::ampVoiceMidi.velocityAmount;
    bool fixedVelocityEnabled = params::defaultOn ("fixedVelocityEnabled");
    float glideSeconds = voicedefaults::ampVoiceMidi.glideSeconds;
    bool mpeEnabled = voicedefaults::ampVoiceMidi.mpeEnabled;
    float mpeMemberBendRange = voicedefaults::ampVoiceMidi.mpeMemberBendRange;
    float pitchBendRange = voicedefaults::ampVoiceMidi.pitchBendRange;

    // Envelopes 2-4 and the scope of the per-voice modulators.
    std::array<EnvelopeSettings, 3> modEnvelopes {}; // ENV 2-4
    std::array<float, 3> envelopeVelocity {};
    std::array<bool, 3> envelopeNoRetrigger = voicedefaults::envelopeNoRetrigger;
    std::array<bool, 4> lfoPerVoice = voicedefaults::lfoPerVoice;
    std::array<bool, 2> msegPerVoice = voicedefaults::msegPerVoice;

    // The fields above fall into groups by the record sections they are
    // taken from (each group one run of bytes, in field order), so a record
    // in which one section moved is taken, compared and copied only for the
    // groups that section feeds: a host moving the amplitude release in
    // every block has each voice copy a few dozen bytes, not the whole.
    enum Group : std::uint32_t
    {
        sourcesGroup = 1u << 0,    // oscillators, unison, sync, FM and ring: the voice, FM, oscillator and routing sections
        sceneGroup = 1u << 1,      // vector, sculpt and scene values: the vector and scene sections
        nebulaGroup = 1u << 2,     // the nebula section
        filtersGroup = 1u << 3,    // sub, noise and the filters: their section
        amplifierGroup = 1u << 4,  // amplifier, glide, pitch bend: the amplifier and MIDI section, fixed velocity
        modulatorsGroup = 1u << 5, // ENV 2-4 and the modulators' scope: the modulators' section
    };
    static constexpr int numGroups = 6;
    static constexpr std::uint32_t allGroups = (1u << numGroups) - 1u;
    // The groups whose fields are taken from the given record sections
    // (recordsection bits).
    static std::uint32_t groupsTakenFrom (std::uint32_t recordSections) noexcept;

    // Takes the snapshot's values with the voice's clamps and conversions.
    void takeFrom (const EngineParameters& p) noexcept { takeGroups (p, allGroups); }
    // The same for the given groups only; the others keep what they hold.
    void takeGroups (const EngineParameters& p, std::uint32_t groups) noexcept;
    // The groups whose bytes differ between the two, of those given.
    static std::uint32_t groupsDiffering (const VoiceSettings& a, const VoiceSettings& b,
                                          std::uint32_t groups = allGroups) noexcept;
    // Copies the given groups' bytes from one to the other.
    static void copyGroups (const VoiceSettings& from, VoiceSettings& to, std::uint32_t groups) noexcept;

    bool hasDefaultCorners() const noexcept;

private:
    // Each takes its group from the sections it names alone, so a field read
    // from any other section does not compile.
    void takeSources (const VoiceAndFmParameters& v, const OscillatorParameters& o,
                      const RoutingAndQualityParameters& r) noexcept;
    void takeScene (const VectorParameters& v, const SceneBlock& s) noexcept;
    void takeNebula (const NebulaParameters& n) noexcept;
    void takeFilters (const SubNoiseFilterParameters& f) noexcept;
    void takeAmplifier (const AmpVoiceMidiParameters& a, const FixedVelocityParameters& f) noexcept;
    void takeModulators (const ModulatorParameters& m) noexcept;
};

// What a voice finds by comparing the settings it holds with those it takes,
// before it applies them: whether its smoother targets, each envelope and the
// oscillator engines (with FM) differ. The engine finds it once for all the
// voices that hold the same settings, instead of each voice comparing again.
struct VoiceSettingsChanges
{
    bool smootherTargets = true;
    std::array<bool, 4> envelopes { true, true, true, true }; // amp, then ENV 2-4
    bool engines = true;
    std::uint32_t groups = VoiceSettings::allGroups; // VoiceSettings groups whose bytes differ

    static constexpr VoiceSettingsChanges none() noexcept { return { false, { false, false, false, false }, false, 0 }; }

    // By the compares the voice would make (a value that is not a number
    // counts as changed). Only the groups in `compared` may differ: the
    // others are promised equal and are not looked at.
    static VoiceSettingsChanges between (const VoiceSettings& held, const VoiceSettings& taken,
                                         std::uint32_t compared = VoiceSettings::allGroups) noexcept;
};
} // namespace kvane

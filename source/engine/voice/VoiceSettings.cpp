// How a voice takes a parameter snapshot: its clamped settings, the smoother
// targets, quality, oscillator engines, envelopes, modulators, routes, unison,
// pitch and filters.

#include "engine/voice/SynthVoice.h"

#include "engine/snapshot/EngineParameterSections.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/modulation/ModulatorSettings.h"
#include "engine/sources/WavetableBank.h"
#include "params/Descriptors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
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
    // Both ends are allowed values. The builders below are consteval, so each descriptor lookup
    // happens while compiling and a clamp on the audio path costs two comparisons.
    float low, high;
};

// For parameters whose descriptor already uses the engine's unit, such as cents or milliseconds,
// so the limits need no scaling.
consteval Limits plain (std::string_view id)
{
    return { params::minimumOf (id), params::maximumOf (id) };
}

// Percent as a fraction.
consteval Limits fraction (std::string_view id)
{
    // Dividing both ends keeps a signed range signed: -100 to 100 percent becomes -1 to 1, and 0
    // to 100 becomes 0 to 1.
    return { params::minimumOf (id) / 100.0f, params::maximumOf (id) / 100.0f };
}

// Clamped, with a value that is not a number taken as the low end (or the
// given fallback).
float clampF (float v, float low, float high) noexcept
{
    // The test for NaN has to come first: every comparison with NaN is false, so std::clamp would
    // hand it straight back. An infinity needs no test, as it clamps to the nearer end.
    return std::isnan (v) ? low : std::clamp (v, low, high);
}

float clampF (float v, Limits limits) noexcept
{
    return clampF (v, limits.low, limits.high);
}

// Differs from clampF on the infinities: they give the fallback too, not an end of the range. That
// suits signed depths and spreads, where an unusable value should mean no effect instead of full
// effect. The fallback is returned as given, without clamping.
float clampFiniteOr (float v, float low, float high, float fallback) noexcept
{
    return std::isfinite (v) ? std::clamp (v, low, high) : fallback;
}

float clampFiniteOr (float v, Limits limits, float fallback) noexcept
{
    return clampFiniteOr (v, limits.low, limits.high, fallback);
}

// Brings a phase in turns into 0 up to but not including 1: 1.25 gives 0.25 and -0.25 gives 0.75,
// since floor rounds towards minus infinity. NaN and the infinities start at 0.
float wrapTurns (float v) noexcept
{
    if (! std::isfinite (v))
        return 0.0f;
    const float w = v - std::floor (v);
    // A tiny negative input such as -1e-9 has floor -1, and the difference rounds to exactly 1.0f.
    // That is the same point of the cycle as 0, and returning 0 keeps the result below 1.
    return w < 1.0f ? w : 0.0f;
}

// Compares the representation, not the value: a NaN equals an identical NaN, so an unusable
// setting that stays put is not reported as a change on every call, while +0 and -0 count as
// different.
bool sameBits (float a, float b) noexcept
{
    return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b);
}

// Four floats in an array have no padding between them, so comparing the bytes gives the same
// answer as comparing each element with the scalar form.
bool sameBits (const std::array<float, 4>& a, const std::array<float, 4>& b) noexcept
{
    return std::memcmp (a.data(), b.data(), sizeof (a)) == 0;
}

// Names each field instead of comparing the whole struct, so padding cannot cause a difference. A
// field added to the envelope settings has to be added here as well, or a change in it alone would
// not reach the running envelope.
bool sameEnvelope (const EnvelopeSettings& a, const EnvelopeSettings& b) noexcept
{
    return sameBits (a.attackSeconds, b.attackSeconds) && sameBits (a.decaySeconds, b.decaySeconds)
           && sameBits (a.sustain, b.sustain) && sameBits (a.releaseSeconds, b.releaseSeconds)
           && sameBits (a.holdSeconds, b.holdSeconds) && sameBits (a.attackCurve, b.attackCurve)
           && sameBits (a.decayCurve, b.decayCurve) && sameBits (a.releaseCurve, b.releaseCurve) && a.loop == b.loop;
}

// Compares with ==, unlike the envelopes: +0 and -0 are the same here, and a floating-point field
// that is NaN never equals itself, so it leads to the settings being applied again.
bool sameEngine (const OscillatorEngineSettings& a, const OscillatorEngineSettings& b) noexcept
{
    return a.engine == b.engine && a.sourceShape == b.sourceShape && a.character == b.character && a.drift == b.drift;
}

// The three shared fields are tested before the operators, so a moved index or feedback ends the
// compare early. As in sameEngine, equality is by value and not by bits.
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
    // Only what is smoothed is compared. A changed response, model, slope or key tracking leaves
    // the targets alone and takes effect through the filters group, which makes applySettings mark
    // the set-up as moved.
    for (std::size_t f = 0; f < 2; ++f)
    {
        const auto& x = a.filters[f];
        const auto& y = b.filters[f];
        if (! (sameBits (x.cutoffHz, y.cutoffHz) && sameBits (x.resonance, y.resonance) && sameBits (x.drive, y.drive)
               && sameBits (x.mix, y.mix) && sameBits (x.cutoffSpread, y.cutoffSpread)
               && x.stereoEnabled == y.stereoEnabled))
            return false;
    }
    // The sculpt mode counts although it is not smoothed itself, because it picks the smoother
    // that receives the amount. Going from mode 1 to mode 2 at an unchanged amount of 0.5 still
    // moves two targets: the first falls to 0 and the second rises to 0.5.
    return sameBits (a.gain, b.gain) && sameBits (a.pan, b.pan) && sameBits (a.warpAmount, b.warpAmount)
           && sameBits (a.filterBalance, b.filterBalance) && sameBits (a.filterStereoSpread, b.filterStereoSpread)
           && sameBits (a.fmAmount, b.fmAmount) && sameBits (a.ringAmount, b.ringAmount)
           && sameBits (a.vectorX, b.vectorX) && sameBits (a.vectorY, b.vectorY)
           && sameBits (a.vectorAmount, b.vectorAmount) && a.vectorSculptMode == b.vectorSculptMode
           && sameBits (a.vectorSculptAmount, b.vectorSculptAmount);
}
} // namespace

namespace
{
// Where each group's run of bytes starts, in group order; the last runs to the end.
constexpr std::array<std::size_t, VoiceSettings::numGroups + 1> groupStarts {
    offsetof (VoiceSettings, wavetablePosition), offsetof (VoiceSettings, vectorX),
    offsetof (VoiceSettings, nebulaAmount),      offsetof (VoiceSettings, subWaveform),
    offsetof (VoiceSettings, amp),               offsetof (VoiceSettings, modEnvelopes),
    sizeof (VoiceSettings),
};
// A field belongs to the group in whose run of bytes it is declared. One declared outside the run
// of the take function that fills it would be compared and copied with the wrong group, and so
// could stay stale in the voice. Starting at 0 and ending at the struct's size leaves no byte
// without a group.
static_assert (groupStarts[0] == 0 && std::is_trivially_copyable_v<VoiceSettings>,
               "the groups cover every byte of the settings, which copy as plain memory");

// Viewing an object as char is allowed for any type, and because the settings are trivially
// copyable, runs of these bytes can be copied with memcpy.
const char* bytesOf (const VoiceSettings& s) noexcept { return reinterpret_cast<const char*> (&s); }
} // namespace

// Translates changed sections of the parameter record into the groups to take again. Each
// condition has to list every block that the matching take function reads: takeSources takes three
// blocks, so any of three sections asks for the sources group. Sections that feed no group add
// nothing.
std::uint32_t VoiceSettings::groupsTakenFrom (std::uint32_t sections) noexcept
{
    namespace section = recordsection;
    std::uint32_t groups = 0;
    if ((sections & (section::voiceAndFm | section::oscillators | section::routing)) != 0)
        groups |= sourcesGroup;
    if ((sections & (section::vector | section::scene)) != 0)
        groups |= sceneGroup;
    if ((sections & section::nebula) != 0)
        groups |= nebulaGroup;
    if ((sections & section::subNoiseFilter) != 0)
        groups |= filtersGroup;
    if ((sections & (section::ampVoiceMidi | section::fixedVelocity)) != 0)
        groups |= amplifierGroup;
    if ((sections & section::modulators) != 0)
        groups |= modulatorsGroup;
    return groups;
}

// Errs on the side of reporting a change: bytes that differ without a difference in value, such as
// +0 against -0 or padding, mark the group as differing. A real change cannot be missed, and the
// finer compares in VoiceSettingsChanges::between sort out the rest. Bits outside allGroups are
// ignored.
std::uint32_t VoiceSettings::groupsDiffering (const VoiceSettings& a, const VoiceSettings& b, std::uint32_t groups) noexcept
{
    std::uint32_t differing = 0;
    // Visits the set bits from the lowest up, each step clearing the one just handled. With groups
    // 0b10100 the loop runs for g = 2 and then g = 4, so bit g has to stand for the run that
    // starts at groupStarts[g].
    for (auto bits = groups & allGroups; bits != 0; bits &= bits - 1)
    {
        const auto g = (std::size_t) std::countr_zero (bits);
        const auto from = groupStarts[g], size = groupStarts[g + 1] - from;
        if (std::memcmp (bytesOf (a) + from, bytesOf (b) + from, size) != 0)
            differing |= 1u << g;
    }
    return differing;
}

// Groups that are not asked for keep what the destination holds. With every group asked for, one
// plain assignment replaces the separate runs.
void VoiceSettings::copyGroups (const VoiceSettings& from, VoiceSettings& to, std::uint32_t groups) noexcept
{
    if ((groups & allGroups) == allGroups)
    {
        to = from;
        return;
    }
    // memcpy needs source and destination not to overlap, so this path must not be used to copy
    // settings onto themselves.
    for (auto bits = groups & allGroups; bits != 0; bits &= bits - 1)
    {
        const auto g = (std::size_t) std::countr_zero (bits);
        const auto start = groupStarts[g], size = groupStarts[g + 1] - start;
        std::memcpy (reinterpret_cast<char*> (&to) + start, bytesOf (from) + start, size);
    }
}

// Works in two stages: a cheap byte compare by group, then field compares only inside the groups
// that differ. Groups left out of compared are reported as unchanged without being looked at, so
// the caller must know that they hold the same values in both settings.
VoiceSettingsChanges VoiceSettingsChanges::between (const VoiceSettings& held, const VoiceSettings& taken,
                                                    std::uint32_t compared) noexcept
{
    // A group whose bytes are equal holds equal values for every compare below.
    const auto groups = VoiceSettings::groupsDiffering (held, taken, compared);
    VoiceSettingsChanges c = none();
    c.groups = groups;
    // The smoothed values are spread over three groups: gains, pans, warps, FM and ring in the
    // sources, the vector values in the scene, and cutoff to balance in the filters. The compare
    // covers all of them, so it runs once if any of the three differs.
    if ((groups & (VoiceSettings::sourcesGroup | VoiceSettings::sceneGroup | VoiceSettings::filtersGroup)) != 0)
        c.smootherTargets = ! sameSmootherTargets (held, taken);
    // Entry 0 is the amplifier's envelope and entries 1 to 3 are the modulation envelopes, the
    // same order as the voice's own envelopes array.
    if ((groups & VoiceSettings::amplifierGroup) != 0)
        c.envelopes[0] = ! sameEnvelope (held.amp, taken.amp);
    if ((groups & VoiceSettings::modulatorsGroup) != 0)
        for (std::size_t e = 0; e < 3; ++e)
            c.envelopes[e + 1] = ! sameEnvelope (held.modEnvelopes[e], taken.modEnvelopes[e]);
    if ((groups & VoiceSettings::sourcesGroup) != 0)
    {
        // The FM settings and the four oscillators share a single flag. It only says that
        // something moved; updateOscillatorEngines then finds out which oscillators need it.
        bool enginesSame = sameFm (held.fm, taken.fm);
        for (std::size_t k = 0; k < 4; ++k)
            enginesSame = enginesSame && sameEngine (held.engines[k], taken.engines[k]);
        c.engines = ! enginesSame;
    }
    return c;
}

// Refreshes the chosen groups and leaves the others untouched, so on a fresh object all groups
// have to be asked for before the result is complete. The parameter record is passed once for each
// block a take function reads, which keeps visible what each group depends on.
void VoiceSettings::takeGroups (const EngineParameters& p, std::uint32_t groups) noexcept
{
    if ((groups & sourcesGroup) != 0)
        takeSources (p, p, p);
    if ((groups & sceneGroup) != 0)
        takeScene (p, p);
    if ((groups & nebulaGroup) != 0)
        takeNebula (p);
    if ((groups & filtersGroup) != 0)
        takeFilters (p);
    if ((groups & amplifierGroup) != 0)
        takeAmplifier (p, p);
    if ((groups & modulatorsGroup) != 0)
        takeModulators (p);
}

// The record holds numbered fields for each oscillator, so they are first gathered into arrays and
// one loop can treat all four alike. The engine and FM settings, the modes and the routes are
// copied as they come; the other values are limited here.
void VoiceSettings::takeSources (const VoiceAndFmParameters& v, const OscillatorParameters& o,
                                 const RoutingAndQualityParameters& r) noexcept
{
    const std::array<float, 4> positions { o.osc1WavetablePosition, o.osc2WavetablePosition, o.osc3WavetablePosition,
                                           o.osc4WavetablePosition };
    const std::array<float, 4> phases { o.osc1Phase, o.osc2Phase, o.osc3Phase, o.osc4Phase };
    const std::array<float, 4> pans { o.osc1Pan, o.osc2Pan, o.osc3Pan, o.osc4Pan };
    const std::array<std::int32_t, 4> coarse { o.osc1CoarseSemitones, o.osc2CoarseSemitones, o.osc3CoarseSemitones,
                                               o.osc4CoarseSemitones };
    const std::array<float, 4> fine { o.osc1FineCents, o.osc2FineCents, o.osc3FineCents, o.osc4FineCents };
    const std::array<float, 4> gains { o.osc1Gain, o.osc2Gain, o.osc3Gain, o.osc4Gain };
    const std::array<std::int32_t, 4> warpModes { o.osc1WarpMode, o.osc2WarpMode, o.osc3WarpMode, o.osc4WarpMode };
    const std::array<float, 4> warps { o.osc1WarpAmount, o.osc2WarpAmount, o.osc3WarpAmount, o.osc4WarpAmount };
    const std::array<std::int32_t, 4> routes { r.osc1FilterRoute, r.osc2FilterRoute, r.osc3FilterRoute, r.osc4FilterRoute };

    for (std::size_t k = 0; k < 4; ++k)
    {
        wavetablePosition[k] = clampF (positions[k], fraction ("wavetablePosition"));
        phase[k] = wrapTurns (phases[k]);
        pan[k] = clampF (pans[k], fraction ("pan"));
        coarseSemitones[k] = std::clamp (coarse[k], params::lowestOf ("coarseSemitones"), params::highestOf ("coarseSemitones"));
        fineCents[k] = clampF (fine[k], plain ("fineCents"));
        gain[k] = clampF (gains[k], 0.0f, 2.0f);
        warpMode[k] = warpModes[k];
        // All four oscillators use the range of the first one's warp parameter, so a different
        // range for another oscillator would not be honoured here.
        warpAmount[k] = clampF (warps[k], fraction ("osc1WarpAmount"));
        filterRoute[k] = routes[k];
        engines[k] = v.oscillatorEngines[k];
    }

    fm.algorithm = v.fmAlgorithm;
    fm.index = v.fmIndex;
    fm.feedback = v.fmFeedback;
    fm.operators = v.fmOperators;

    randomPhase = clampF (o.randomPhase, fraction ("randomPhase"));
    unisonPhaseSpread = clampF (o.unisonPhaseSpread, fraction ("unisonPhaseSpread"));
    unisonVoices = std::clamp (o.unisonVoices, params::lowestOf ("unisonVoices"), params::highestOf ("unisonVoices"));
    unisonDetuneCents = clampF (o.unisonDetuneCents, 0.0f, 100.0f);
    stereoSpread = clampF (o.stereoSpread, fraction ("stereoSpread"));
    unisonCurve = clampF (r.unisonCurve, fraction ("unisonCurve"));
    unisonRandomDetune = clampF (r.unisonRandomDetune, plain ("unisonRandomDetune"));
    unisonRandomPan = clampF (r.unisonRandomPan, fraction ("unisonRandomPan"));
    syncMode = r.syncMode;
    fmAmount = clampF (r.fmAmount, fraction ("fmAmount"));
    ringAmount = clampF (r.ringAmount, fraction ("ringAmount"));
    qualityMode = r.qualityMode;
    fmModSource = std::clamp (v.fmModSource, params::lowestOf ("fm4ModSource"), params::highestOf ("fm4ModSource"));
    // An infinite depth becomes 0, no modulation, instead of the full depth that clampF would
    // give.
    fmModDepth = clampFiniteOr (v.fmModDepth, fraction ("fm4ModDepth"), 0.0f);
}

void VoiceSettings::takeScene (const VectorParameters& v, const SceneBlock& s) noexcept
{
    vectorX = clampF (v.vectorX, fraction ("vectorX"));
    vectorY = clampF (v.vectorY, fraction ("vectorY"));
    vectorAmount = clampF (v.vectorAmount, fraction ("vectorAmount"));
    vectorSculptMode = v.vectorSculptMode;
    vectorSculptAmount = clampF (v.vectorSculptAmount, fraction ("vectorSculptAmount"));
    sceneGlobalSculptAmount = clampFiniteOr (v.sceneGlobalSculptAmount, -1.0f, 1.0f, 0.0f);
    // Only checked for being finite, with no limit on its size, unlike the global amount above.
    sceneSculptAmountDelta = std::isfinite (v.sceneSculptAmountDelta) ? v.sceneSculptAmountDelta : 0.0f;
    soundDnaMotion = clampF (s.soundDnaMotion, fraction ("soundDnaMotion"));
    sceneBank = s.sceneBank;
    sceneDepth = std::isfinite (s.sceneDepth) ? s.sceneDepth : 0.0f;
    sceneGlobalSculpt = s.sceneGlobalSculpt;
    sceneLayered = s.sceneLayered;
    sceneLayerDepths = s.sceneLayerDepths;
    scenePositions = s.scenePositions;
    activeSceneAnchors = s.activeSceneAnchors;
    // Cleared before the search because the same settings object may be filled again: a true left
    // from an earlier snapshot would otherwise survive after the last lane aimed at the sculpt
    // amount had gone. One such lane is enough to set it.
    customLaneTargetsSculpt = false;
    for (const auto& lane : s.sceneCustomTargets)
        customLaneTargetsSculpt = customLaneTargetsSculpt || lane.target == customtarget::sculptAmount;
}

void VoiceSettings::takeNebula (const NebulaParameters& n) noexcept
{
    // Stored as it comes. The 0 to 1 limit is applied where the value becomes the ramp's target,
    // in applySettings and in setQuality.
    nebulaAmount = n.nebulaAmount;
    nebulaSizeMs = clampF (n.nebulaSizeMs, plain ("nebulaSize"));
    nebulaSpread = clampF (n.nebulaSpread, fraction ("nebulaSpread"));
    nebulaTravel = clampF (n.nebulaTravel, fraction ("nebulaTravel"));
}

void VoiceSettings::takeFilters (const SubNoiseFilterParameters& f) noexcept
{
    subWaveform = f.subWaveform;
    // Leaves two possible values: anything above -2 becomes -1, and -2 or lower becomes -2. So 0
    // gives -1 and -3 gives -2.
    subOctave = f.subOctave > -2 ? -1 : -2;
    subGain = clampF (f.subGain, 0.0f, 2.0f);
    noiseGain = clampF (f.noiseGain, 0.0f, 2.0f);
    // Keeps the kind a valid index from 0 to the last one, whatever integer the snapshot holds.
    noiseType = std::clamp (f.noiseType, 0, VoiceNoise::numKinds - 1);

    // One set of limits serves both filters. The arguments are matched by position and many
    // neighbours have the same type, so two swapped values would compile without complaint; the
    // order here and in both calls has to change together.
    const auto takeFilter = [] (Filter& out, std::int32_t response, std::int32_t model, std::int32_t driveStyle,
                                float cutoff, float resonance, float drive, float keyTracking, float mix, bool slope24,
                                bool usesV2, std::int32_t vowelA, std::int32_t vowelB, float morph, float shift,
                                float spread, bool stereo)
    {
        out.response = response;
        out.model = model;
        out.driveStyle = driveStyle;
        out.cutoffHz = clampF (cutoff, 10.0f, 20000.0f);
        out.resonance = clampF (resonance, fraction ("filterResonance"));
        out.drive = clampF (drive, 1.0f, 32.0f);
        out.keyTracking = clampF (keyTracking, 0.0f, 2.0f);
        out.mix = clampF (mix, fraction ("filter1Mix"));
        out.slope24 = slope24;
        out.usesModelV2 = usesV2;
        out.vowelA = vowelA;
        out.vowelB = vowelB;
        out.vowelMorph = morph;
        out.formantShift = shift;
        // Both filters take the range of the first one's spread, and a value that is not finite
        // means no spread.
        out.cutoffSpread = clampFiniteOr (spread, plain ("filter1CutoffSpread"), 0.0f);
        out.stereoEnabled = stereo;
    };
    takeFilter (filters[0], f.filter1Response, f.filter1Model, f.filter1DriveStyle, f.filter1CutoffHz, f.filter1Resonance,
                f.filter1Drive, f.filter1KeyTracking, f.filter1Mix, f.filter1Slope24, f.filter1UsesModelV2, f.filter1VowelA,
                f.filter1VowelB, f.filter1VowelMorph, f.filter1FormantShift, f.filter1CutoffSpread, f.filter1StereoEnabled);
    takeFilter (filters[1], f.filter2Response, f.filter2Model, f.filter2DriveStyle, f.filter2CutoffHz, f.filter2Resonance,
                f.filter2Drive, f.filter2KeyTracking, f.filter2Mix, f.filter2Slope24, f.filter2UsesModelV2, f.filter2VowelA,
                f.filter2VowelB, f.filter2VowelMorph, f.filter2FormantShift, f.filter2CutoffSpread, f.filter2StereoEnabled);
    filterRouting = f.filterRouting;
    filterStereoSpread = clampFiniteOr (f.filterStereoSpread, fraction ("filterStereoSpread"), 0.0f);
    filterBalance = clampF (f.filterBalance, fraction ("filterBalance"));
    filterStrictSerial = f.filterStrictSerial;
}

// Attack, decay and release get the engine's own limits here, while hold and the curves pass
// through as they are. The group also carries glide, velocity and the bend ranges, so moving one
// of those marks the amplifier group without marking its envelope as changed.
void VoiceSettings::takeAmplifier (const AmpVoiceMidiParameters& a, const FixedVelocityParameters& f) noexcept
{
    amp.attackSeconds = clampF (a.ampAttackSeconds, 0.0f, 10.0f);
    amp.decaySeconds = clampF (a.ampDecaySeconds, 0.0f, 10.0f);
    amp.sustain = clampF (a.ampSustain, fraction ("sustainPercent"));
    amp.releaseSeconds = clampF (a.ampReleaseSeconds, 0.0f, 20.0f);
    amp.holdSeconds = a.ampHoldSeconds;
    amp.attackCurve = a.ampAttackCurve;
    amp.decayCurve = a.ampDecayCurve;
    amp.releaseCurve = a.ampReleaseCurve;
    amp.loop = a.ampLoop;
    ampNoRetrigger = a.ampNoRetrigger;
    velocityAmount = clampF (a.velocityAmount, fraction ("velocityAmount"));
    fixedVelocityEnabled = f.fixedVelocityEnabled;

    glideSeconds = clampF (a.glideSeconds, 0.0f, 5.0f);
    mpeEnabled = a.mpeEnabled;
    mpeMemberBendRange = a.mpeMemberBendRange;
    pitchBendRange = a.pitchBendRange;
}

// Takes the three modulation envelopes and, from the LFOs and MSEGs, only whether each runs per
// voice. Their rates and shapes are not part of the settings and reach the voice from the
// parameters in updateModulatorSettings, so a change in those does not show up in this group.
void VoiceSettings::takeModulators (const ModulatorParameters& m) noexcept
{
    for (std::size_t e = 0; e < 3; ++e)
    {
        const auto& source = m.modEnvelopes[e];
        auto& env = modEnvelopes[e];
        env.attackSeconds = source.attackSeconds;
        env.decaySeconds = source.decaySeconds;
        env.sustain = source.sustain;
        env.releaseSeconds = source.releaseSeconds;
        env.holdSeconds = source.holdSeconds;
        env.attackCurve = source.attackCurve;
        env.decayCurve = source.decayCurve;
        env.releaseCurve = source.releaseCurve;
        env.loop = source.loop;
        envelopeVelocity[e] = clampF (source.velocity, fraction ("<Env>Velocity"));
        envelopeNoRetrigger[e] = source.noRetrigger;
    }

    for (std::size_t i = 0; i < 4; ++i)
        lfoPerVoice[i] = m.lfos[i].perVoice;
    for (std::size_t i = 0; i < 2; ++i)
        msegPerVoice[i] = m.msegs[i].perVoice != 0;
}

// An exact compare of all four anchors, with no tolerance: a corner moved by the smallest step
// makes the answer false, and so does a coordinate that is NaN.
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

// Compares against the settings the voice holds now, over the default set of groups. A caller that
// already knows what moved can use the overload below and skip the compare.
void SynthVoice::applySettings (const EngineParameters& p, const VoiceSettings& taken) noexcept
{
    applySettings (p, taken, VoiceSettingsChanges::between (settings, taken));
}

// The changes must describe the step from the settings held now to the ones taken, since a group
// missing from them is not copied. The order matters: old values are read and owed modulator steps
// are taken first, then the new bytes are copied, then a new quality restarts the voice, and only
// after that are engines, targets and envelopes handed on.
void SynthVoice::applySettings (const EngineParameters& p, const VoiceSettings& taken, const VoiceSettingsChanges& changes) noexcept
{
    // Read before copyGroups overwrites it, so that the noise can be cleared below only when its
    // kind really changed.
    const int previousNoiseKind = settings.noiseType;
    // What follows from one group alone is refreshed only when that group
    // moved: a host moving one parameter in every block of a few samples has
    // each voice touch only what that parameter feeds. The groups not in
    // changes hold the same bytes as before, so their refreshes would give
    // what the voice holds already.
    const bool sceneMoved = (changes.groups & VoiceSettings::sceneGroup) != 0 || ! groupRefreshesMade;
    // Until the first call has gone through, both refreshes run whatever the changes say: equal
    // bytes do not prove that the clouds and the drift were ever given these values.
    const bool nebulaMoved = (changes.groups & VoiceSettings::nebulaGroup) != 0 || ! groupRefreshesMade;
    groupRefreshesMade = true;

    // The corner gains are cached for anchors the scene group holds (a
    // cache made from anchors that are not numbers comes out the same again).
    if (sceneMoved)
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

    // Modulators about to take other settings (or a new rate) first take the
    // steps they owe under the old ones.
    if (! modulatorsKept || envelopeChanged[1] || envelopeChanged[2] || envelopeChanged[3]
        || taken.qualityMode != qualityInForce)
        settleModulators();
    // Settings that reach no more than the amplifier and the modulators leave
    // the oscillators' state and the control update as they are (new routes
    // are taken as a move too): then a block start finds them holding.
    constexpr auto setUpGroups = VoiceSettings::sourcesGroup | VoiceSettings::sceneGroup | VoiceSettings::nebulaGroup
                               | VoiceSettings::filtersGroup;
    if ((changes.groups & setUpGroups) != 0 || ! smootherTargetsKept || ! routesKept)
        setUpMoved = true;
    // The scopes decide which modulators the voice runs.
    if ((changes.groups & VoiceSettings::modulatorsGroup) != 0)
    {
        // A modulator switched between shared and per voice changes what has to run, so both the
        // plan and the finding that nothing moves are dropped.
        modulationPlanStale = true;
        modulationQuiet = false;
    }

    // Only the groups that differ are copied: the voice holds the rest already.
    VoiceSettings::copyGroups (taken, settings, changes.groups);
    // Has to follow the copy, since it looks at the anchors the voice now holds.
    if (sceneMoved)
        defaultCorners = settings.hasDefaultCorners();

    // A note start and a reset set the amount's ramp themselves, so its
    // target is handed on every time (an unchanged one is ignored).
    const float nebulaTarget = clampF (settings.nebulaAmount, 0.0f, 1.0f);
    // Limited here because the stored amount is unclamped; clampF also turns NaN into 0, so the
    // ramp's target is a usable number.
    nebulaAmount.setTargetValue (nebulaTarget);
    if (nebulaMoved)
    {
        for (auto& cloud : clouds)
        {
            cloud.amount = settings.nebulaAmount;
            cloud.grainSizeMs = settings.nebulaSizeMs;
            cloud.spread = settings.nebulaSpread;
            cloud.travel = settings.nebulaTravel;
        }
    }

    // Only the quality's restart sets the drift's ramp otherwise, and it sets
    // it to this same target: an unmoved scene group would hand in the
    // target the ramp holds (or one it ignored before, and ignores again).
    if (sceneMoved)
        driftAmount.setTargetValue (settings.soundDnaMotion);

    if (settings.noiseType != previousNoiseKind)
        noise.clear();

    // Comes after the copy because setQuality reads the new settings, and before the smoother
    // targets because it resets the smoothers to a new rate. A changed quality also makes
    // smootherTargetsKept false, so the targets are set again below.
    if (settings.qualityMode != qualityInForce)
        setQuality (settings.qualityMode);

    // Engines the same as those applied last leave every oscillator as it is.
    if (changes.engines || ! enginesAppliedValid)
        updateOscillatorEngines();
    if (! smootherTargetsKept)
        updateSmootherTargets();
    // After a quality change setQuality has already handed over all four envelopes. These calls
    // serve the ordinary case, where only an envelope that differs is touched.
    if (envelopeChanged[0])
        envelopes[0].setSettings (settings.amp);
    for (std::size_t e = 0; e < 3; ++e)
        if (envelopeChanged[e + 1])
            envelopes[e + 1].setSettings (settings.modEnvelopes[e]);
    // The flag holds for one call: whoever sets it promises that the LFO and MSEG settings are
    // those already applied, and reading it clears it. The next call therefore applies them again
    // unless the promise is renewed.
    if (! std::exchange (modulatorsKept, false))
        updateModulatorSettings (p);
    // Works like modulatorsKept: cleared as it is read, so skipping the routes has to be asked for
    // each time.
    if (! std::exchange (routesKept, false))
        matrix.setRoutes (p.modRoutes, true);

    // Pans, pitch and filters that answer to every input already stay.
    if (setUpHolds())
        return;
    updateUnisonPan();
    if (isActive())
        updatePitch();
    updateFilterCoefficients();
}

// The closing steps of applySettings without new settings, for what moved between two snapshots.
// Unison pans are left out here and are renewed when settings are applied.
void SynthVoice::refreshAtBlockStart() noexcept
{
    if (setUpHolds())
        return;
    if (isActive())
        updatePitch();
    updateFilterCoefficients();
}

// Restarts everything that depends on the internal rate. It takes the remaining values from
// settings, so those have to be up to date before the call.
void SynthVoice::setQuality (int quality) noexcept
{
    // The owed steps belong to the old rate, so they are taken before internalRate changes and the
    // modulators are prepared anew.
    settleModulators();
    setUpMoved = true;
    qualityInForce = quality;
    // The control interval grows with the oversampling, 8/1, 16/2 and 32/4, so counted in internal
    // samples a control step spans 8 host samples at each quality. Any value other than 0 and 2
    // gets the middle setting.
    switch (quality)
    {
        case 0:  oversampling = 1; controlInterval = 8; break;
        case 2:  oversampling = 4; controlInterval = 32; break;
        default: oversampling = 2; controlInterval = 16; break;
    }
    // Set before everything below, which derives its coefficients and lengths from it. At a host
    // rate of 48000, qualities 0, 1 and 2 give 48000, 96000 and 192000.
    internalRate = hostRate * oversampling;

    // Time constants of 1 ms and 15 ms as one-pole coefficients, in two forms: the first is the
    // share kept per sample, the second the share moved. At 96000 they are about 0.9896 and
    // 0.00069.
    declickCoefficient = static_cast<float> (std::exp (-1.0 / (0.001 * internalRate)));
    fmIndexCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (0.015 * internalRate)));
    noise.prepare (internalRate);

    for (std::size_t k = 0; k < 4; ++k)
        oscillators[k].prepare (internalRate, banks[k]);
    // The sub oscillator plays from the factory bank whatever banks the four main oscillators have
    // been given.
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
    // The decimation stages lead back to the host rate, so they take that rate and the factor
    // instead of the internal rate.
    for (auto& d : decimation)
        d.prepare (hostRate, oversampling);

    // Ramp lengths are given in seconds and have to be worked out again for the new rate. The
    // table is indexed by smoother, so its order must follow the smoother numbering.
    for (int i = 0; i < numSmoothers; ++i)
        smoothers[(std::size_t) i].reset (internalRate, voicesmoother::rampSeconds[(std::size_t) i]);
    // 5 ms in internal samples, 480 at 96000. The lower limit keeps the length from becoming 0 at
    // a very low rate, where the conversion to int would round down to nothing.
    crossfadeLength = std::max (1, static_cast<int> (0.005 * internalRate));

    // The clouds are reset just below, so their amount goes to 0 and ramps up to the setting
    // instead of entering at full level.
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
    // Unlike the nebula amount, the drift jumps straight to its value and has no ramp to run after
    // a restart.
    driftAmount.setCurrentAndTargetValue (settings.soundDnaMotion);
    // What is left of the old countdown was measured with the previous interval and no longer
    // applies.
    controlCountdown = 0;

    // Given to all four envelopes without a compare, because they have just been prepared for
    // another rate.
    updateEnvelopeSettings();
    // The cached pitch was worked out at the old rate. It is dropped before updatePitch, and for
    // an idle voice it stays dropped until the pitch is next needed.
    pitchCacheValid = false;
    if (isActive())
        updatePitch();
    updateFilterCoefficients();
}

// Hands an oscillator its settings only if its own engine changed, or if the FM settings changed
// while it runs the FM engine. Until a first pass has been made the remembered copies mean
// nothing, so enginesAppliedValid guards both compares.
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
    // Stored even when oscillators on other engines were skipped. That loses nothing: when one of
    // them later switches to FM its engine differs from the remembered one, so it is given the FM
    // settings of that moment.
    fmApplied = settings.fm;
    enginesAppliedValid = true;
}

// Reads the settings into one target per smoother, then hands them all on. Each field read here
// must also be compared in sameSmootherTargets, or a change in it alone would be taken for no
// change and this function would not be called.
void SynthVoice::updateSmootherTargets() noexcept
{
    using namespace voicesmoother;
    const auto& s = settings;

    // Starting from zero matters for the sculpt: the modes not chosen keep a target of 0, so a
    // change of mode fades the old one out while the new one fades in.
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
        // Cutoff is smoothed in octaves, so equal ratios take equal distances: 1000 Hz to 2000 Hz
        // is a step of 1, just like 100 Hz to 200 Hz. The lower limit keeps log2 away from zero
        // and negative input. Whoever reads this smoother has to turn the value back into Hz.
        targets[(std::size_t) (filter1Cutoff + f)] = std::log2 (std::max (filter.cutoffHz, 10.0f));
        targets[(std::size_t) (filter1Resonance + f)] = filter.resonance;
        targets[(std::size_t) (filter1Drive + f)] = filter.drive;
        targets[(std::size_t) (filter1Mix + f)] = filter.mix;
        targets[(std::size_t) (filter1CutoffSpread + f)] = filter.cutoffSpread;
        // The on/off switch becomes a level between 0 and 1, so turning stereo on under a playing
        // note is a fade and not a jump.
        targets[(std::size_t) (filter1StereoSwitch + f)] = filter.stereoEnabled ? 1.0f : 0.0f;
    }
    targets[filterBalance] = s.filterBalance;
    targets[filterStereoSpread] = s.filterStereoSpread;
    targets[fmAmount] = s.fmAmount;
    targets[ringAmount] = s.ringAmount;
    targets[vectorX] = s.vectorX;
    targets[vectorY] = s.vectorY;
    targets[vectorAmount] = s.vectorAmount;
    // Modes 1 to 4 map to four neighbouring smoothers, mode 3 to sculpt1 + 2. Any other mode
    // leaves all four targets at 0, and the test also keeps the index inside the array.
    if (s.vectorSculptMode >= 1 && s.vectorSculptMode <= 4)
        targets[(std::size_t) (sculpt1 + s.vectorSculptMode - 1)] = s.vectorSculptAmount;

    const bool active = isActive();
    for (int i = 0; i < numSmoothers; ++i)
    {
        auto& smoother = smoothers[(std::size_t) i];
        // Values jump in two cases: on the very first pass, when there is nothing to glide from,
        // and for the stereo switches of an idle voice, where no sound is running that a jump
        // could disturb. All other targets are approached by ramp.
        const bool stereoSwitch = i == filter1StereoSwitch || i == filter2StereoSwitch;
        if (! smoothersInitialised || (stereoSwitch && ! active))
            smoother.setCurrentAndTargetValue (targets[(std::size_t) i]);
        else
            smoother.setTargetValue (targets[(std::size_t) i]);

        // Bit i marks smoother i as moving. Bits are only added here, so one set earlier stays
        // set, and the 64-bit mask limits the number of smoothers to 64.
        if (smoother.isSmoothing())
            smoothersMoving |= std::uint64_t { 1 } << i;
    }
    smoothersInitialised = true;
}

// Hands over all four envelopes unconditionally; applySettings passes on single ones when only
// those changed.
void SynthVoice::updateEnvelopeSettings() noexcept
{
    envelopes[0].setSettings (settings.amp);
    for (std::size_t e = 0; e < 3; ++e)
        envelopes[e + 1].setSettings (settings.modEnvelopes[e]);
}

// The LFOs are given their settings on each call, while an MSEG shape is passed on only if its
// bytes differ from the copy kept of the last one applied.
void SynthVoice::updateModulatorSettings (const EngineParameters& p) noexcept
{
    for (std::size_t i = 0; i < lfos.size(); ++i)
        applyLfoSettings (lfos[i], p.lfos[i]);

    // A shape is a kilobyte; most blocks hand in the one already applied.
    for (std::size_t i = 0; i < msegs.size(); ++i)
        if (std::memcmp (&msegShapesApplied[i], &p.msegs[i], sizeof (MsegShape)) != 0)
        {
            // The kept copy is what the next call compares with, so it has to be updated together
            // with setShape; otherwise the same shape would be applied again each time.
            msegShapesApplied[i] = p.msegs[i];
            msegs[i].setShape (p.msegs[i]);
        }
}
} // namespace kvane

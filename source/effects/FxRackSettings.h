#pragma once

#include "effects/ExtendedFxDescriptors.h"
#include "params/Descriptors.h"

#include <array>
#include <cstdint>

namespace kvane
{
// The effects part of the engine snapshot: the fixed (legacy) chain, the
// rack's global settings and one settings record per rack slot. A slot keeps
// the settings of every effect kind at once, so it can change kind without
// losing what the other kinds were set to. All of it is plain data that the
// engine copies into its racks once per block. A setting a slot parameter feeds
// starts at that parameter's default, in the engine's unit; the legacy chain's
// mixes are its own "fx<Kind>Mix" parameters (a slot mixes through its own
// "Mix"). Dimension and flanger mixes and the sync beats have no parameter.

struct FxDistortionSettings
{
    bool highQuality = false;
    bool enabled = false;
    std::int32_t mode = params::defaultIndex ("fxSlot<N>DistMode"); // 0 Soft Clip, 1 Tanh, 2 Asymmetric, 3 Fold
    float driveDb = params::defaultOf ("fxSlot<N>DistDriveDb");
    float mix = params::defaultFraction ("fxDistMix");
    float outputDb = params::defaultOf ("fxSlot<N>DistOutputDb");

    bool operator== (const FxDistortionSettings&) const noexcept = default;
};

struct FxChorusSettings
{
    bool enabled = false;
    float rateHz = params::defaultOf ("fxSlot<N>ChorusRateHz");
    float depthMs = params::defaultOf ("fxSlot<N>ChorusDepthMs");
    float delayMs = params::defaultOf ("fxSlot<N>ChorusDelayMs");
    float feedback = params::defaultFraction ("fxSlot<N>ChorusFeedback");
    float mix = params::defaultFraction ("fxChorusMix");

    bool operator== (const FxChorusSettings&) const noexcept = default;
};

struct FxPhaserSettings
{
    bool enabled = false;
    float rateHz = params::defaultOf ("fxSlot<N>PhaserRateHz");
    float depth = params::defaultFraction ("fxSlot<N>PhaserDepth");
    float feedback = params::defaultFraction ("fxSlot<N>PhaserFeedback");
    float mix = params::defaultFraction ("fxPhaserMix");

    bool operator== (const FxPhaserSettings&) const noexcept = default;
};

struct FxDimensionSettings
{
    bool enabled = false;
    float rateHz = params::defaultOf ("fxSlot<N>DimensionRateHz");
    float depthMs = params::defaultOf ("fxSlot<N>DimensionDepthMs");
    float delayMs = params::defaultOf ("fxSlot<N>DimensionDelayMs");
    float width = params::defaultFraction ("fxSlot<N>DimensionWidth");
    float mix = 0.35f;
};

struct FxFlangerSettings
{
    bool enabled = false;
    float rateHz = params::defaultOf ("fxSlot<N>FlangerRateHz");
    float depthMs = params::defaultOf ("fxSlot<N>FlangerDepthMs");
    float delayMs = params::defaultOf ("fxSlot<N>FlangerDelayMs");
    float feedback = params::defaultFraction ("fxSlot<N>FlangerFeedback");
    float stereoPhase = 0.6667f; // fraction of 180 degrees
    float mix = 0.35f;
};

struct FxThreeBandEqSettings
{
    bool enabled = false;
    float lowFrequencyHz = params::defaultOf ("fxSlot<N>EqLowFrequencyHz");
    float lowGainDb = params::defaultOf ("fxSlot<N>EqLowGainDb");
    float midFrequencyHz = params::defaultOf ("fxSlot<N>EqMidFrequencyHz");
    float midGainDb = params::defaultOf ("fxSlot<N>EqMidGainDb");
    float midQ = params::defaultOf ("fxSlot<N>EqMidQ");
    float highFrequencyHz = params::defaultOf ("fxSlot<N>EqHighFrequencyHz");
    float highGainDb = params::defaultOf ("fxSlot<N>EqHighGainDb");
};

struct FxCompressorSettings
{
    bool enabled = false;
    float thresholdDb = params::defaultOf ("fxSlot<N>CompressorThresholdDb");
    float ratio = params::defaultOf ("fxSlot<N>CompressorRatio");
    float attackMs = params::defaultOf ("fxSlot<N>CompressorAttackMs");
    float releaseMs = params::defaultOf ("fxSlot<N>CompressorReleaseMs");
    float kneeDb = params::defaultOf ("fxSlot<N>CompressorKneeDb");
    float makeupDb = params::defaultOf ("fxSlot<N>CompressorMakeupDb");
};

struct FxLimiterSettings
{
    bool enabled = false;
    float thresholdDb = params::defaultOf ("fxSlot<N>LimiterThresholdDb");
    float ceilingDb = params::defaultOf ("fxSlot<N>LimiterCeilingDb");
    float releaseMs = params::defaultOf ("fxSlot<N>LimiterReleaseMs");
    float kneeDb = params::defaultOf ("fxSlot<N>LimiterKneeDb");
};

struct FxDelaySettings
{
    bool enabled = false;
    float timeLeftMs = params::defaultOf ("fxSlot<N>DelayTimeLeftMs");
    float timeRightMs = params::defaultOf ("fxSlot<N>DelayTimeRightMs");
    float feedback = params::defaultFraction ("fxSlot<N>DelayFeedback");
    float crossFeedback = params::defaultFraction ("fxSlot<N>DelayCrossFeedback");
    float lowpassHz = params::defaultOf ("fxSlot<N>DelayLowpassHz");
    float mix = params::defaultFraction ("fxDelayMix");
    bool tempoSync = params::defaultOn ("fxSlot<N>DelayTempoSync");
    float syncLeftBeats = 0.75f;
    float syncRightBeats = 1.0f;
    double tempoBpm = 120.0;
    std::int32_t routing = params::defaultIndex ("fxSlot<N>DelayRouting"); // 0 Stereo, 1 Ping-Pong

    bool operator== (const FxDelaySettings&) const noexcept = default;
};

struct FxReverbSettings
{
    bool enabled = false;
    float size = params::defaultFraction ("fxSlot<N>ReverbSize");
    float damping = params::defaultFraction ("fxSlot<N>ReverbDamping");
    float width = params::defaultFraction ("fxSlot<N>ReverbWidth");
    float preDelayMs = params::defaultOf ("fxSlot<N>ReverbPreDelayMs");
    float mix = params::defaultFraction ("fxReverbMix");
    bool preDelaySync = params::defaultOn ("fxSlot<N>ReverbPreDelaySync");
    float preDelayBeats = 0.03125f;
    double tempoBpm = 120.0;
    std::int32_t inputMode = params::defaultIndex ("fxSlot<N>ReverbInputMode"); // 0 Legacy Mono, 1 Stereo

    bool operator== (const FxReverbSettings&) const noexcept = default;
};

struct FxPhaseReactorSettings
{
    bool enabled = false;
    float twist = params::defaultFraction ("fxSlot<N>ReactorTwist");
    float bodyHz = params::defaultOf ("fxSlot<N>ReactorBodyHz");
    float bite = params::defaultFraction ("fxSlot<N>ReactorBite");
    float coupling = params::defaultFraction ("fxSlot<N>ReactorCoupling");
    bool keepLow = params::defaultOn ("fxSlot<N>ReactorKeepLow");
    std::int32_t character = params::defaultIndex ("fxSlot<N>ReactorCharacter");
    bool quality = params::defaultOn ("fxSlot<N>ReactorQuality");
};

struct FxFerrixSettings
{
    float metal = params::defaultFraction ("fxSlot<N>FerrixMetal");
    float toneHz = params::defaultOf ("fxSlot<N>FerrixToneHz");
    float attack = params::defaultFraction ("fxSlot<N>FerrixAttack");
    float raw = params::defaultFraction ("fxSlot<N>FerrixRaw");
    bool keepLow = params::defaultOn ("fxSlot<N>FerrixKeepLow");
    bool quality = params::defaultOn ("fxSlot<N>FerrixQuality");
};

struct FxThermionSettings
{
    float heat = params::defaultFraction ("fxSlot<N>ThermionHeat");
    float body = params::defaultFraction ("fxSlot<N>ThermionBody");
    float pressure = params::defaultFraction ("fxSlot<N>ThermionPressure");
    float toneHz = params::defaultOf ("fxSlot<N>ThermionToneHz");
    bool keepLow = params::defaultOn ("fxSlot<N>ThermionKeepLow");
    bool mode = params::defaultOn ("fxSlot<N>ThermionMode"); // false "Velvet", true "Furnace"
};

// Settings of one extended kind (14-29) inside a slot; the defaults of mode and
// parameters come from the kind's descriptor (set by the slot's constructor).
struct ExtendedFxSettings
{
    std::int32_t mode = 0;
    std::array<float, ExtendedFxDescriptor::maxParameters> params {};
    bool sync = false;
    std::int32_t division = params::effects::extendedDivisionDefault;
    double tempoBpm = 120.0;
    bool highQuality = false;
};

// One rack slot: its kind, switch and levels, then the settings of every kind.
struct FxSlotSettings
{
    FxSlotSettings() noexcept;

    std::int32_t kind = params::defaultIndex ("fxSlot<N>Type"); // kvane::FxKind, 0 Empty
    bool enabled = params::defaultOn ("fxSlot<N>Enabled");
    float inputDb = params::defaultOf ("fxSlot<N>InputDb");
    float outputDb = params::defaultOf ("fxSlot<N>OutputDb");
    float mix = params::defaultFraction ("fxSlot<N>Mix");
    FxDistortionSettings distortion;
    FxChorusSettings chorus;
    FxPhaserSettings phaser;
    FxDimensionSettings dimension;
    FxFlangerSettings flanger;
    FxThreeBandEqSettings eq;
    FxCompressorSettings compressor;
    FxLimiterSettings limiter;
    FxDelaySettings delay;
    FxReverbSettings reverb;
    FxPhaseReactorSettings phaseReactor;
    FxFerrixSettings ferrix;
    FxThermionSettings thermion;
    std::array<ExtendedFxSettings, numExtendedFxKinds> extended; // kinds 14-29 in order

    // The settings of an extended kind (14-29); other kinds give kind 14's.
    ExtendedFxSettings& extendedFor (int kind) noexcept;
    const ExtendedFxSettings& extendedFor (int kind) const noexcept;
};

inline constexpr int numFxSlots = 16;

// Parts of an FxRackSettings record, one bit each, for a caller that knows
// which of them can have changed: bit s for slot s, chain for everything else
// (the fixed chain and the rack's global settings).
namespace fxrackpart
{
inline constexpr std::uint32_t chain = 1u << numFxSlots;
inline constexpr std::uint32_t all = (chain << 1) - 1u;
} // namespace fxrackpart

// The FX part of the snapshot, in record order. FxRack::applySettings takes
// exactly this part.
struct FxRackSettings
{
    FxRackSettings() noexcept;

    FxDistortionSettings legacyDistortion;
    FxChorusSettings legacyChorus;
    FxPhaserSettings legacyPhaser;
    FxDelaySettings legacyDelay;
    FxReverbSettings legacyReverb;
    bool fxRackMode = false;
    std::int32_t fxRoutingMode = 0; // 0 linear, 1 parallel A/B, 2 send / return
    float fxRackParallelMix = 0.5f;
    float fxSendDb = 0.0f;
    float fxReturnDb = -12.0f;
    float fxDryDb = 0.0f;
    bool fxLevelMatch = false;
    std::array<std::int32_t, numFxSlots> fxSlotBranches {}; // 0 A, 1 B, 2 POST
    std::array<FxSlotSettings, numFxSlots> fxSlots;
    std::array<std::int32_t, numFxSlots> fxSlotOrder {};     // slot index at each rack position

    // Zeroes the hold switches of every slot (Space FREEZE, Buffer HOLD,
    // Spectral HOLD), so a frozen or held sound can decay in a tail rack.
    void releaseHolds() noexcept;
};

// The index of the hold parameter (0-based, into ExtendedFxSettings::params) of
// the kinds that have one: Space P7, Buffer P6, Spectral P1; -1 for the others.
int holdParameterIndexOf (int kind) noexcept;

// Beats of a delay or LFO sync division index: 33 straight, dotted and triplet
// divisions from 1/64 to 16/1; negative indices give 1/64 (0.0625 beats).
float syncDivisionBeats (int index) noexcept;

// Beats of a reverb pre-delay division index: 1/128 .. 1/32 in straight,
// dotted and triplet form, then 1/16 for every index from 9 on.
float preDelayDivisionBeats (int index) noexcept;
} // namespace kvane

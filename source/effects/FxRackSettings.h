#pragma once

#include "effects/ExtendedFxDescriptors.h"

#include <array>
#include <cstdint>

namespace kvane
{
// The effects part of the engine snapshot: the fixed (legacy) chain, the
// rack's global settings and one settings record per rack slot. A slot keeps
// the settings of every effect kind at once, so it can change kind without
// losing what the other kinds were set to. All of it is plain data that the
// engine copies into its racks once per block.

struct FxDistortionSettings
{
    bool highQuality = false;
    bool enabled = false;
    std::int32_t mode = 1; // 0 Soft Clip, 1 Tanh, 2 Asymmetric, 3 Fold
    float driveDb = 6.0f;
    float mix = 0.35f;
    float outputDb = 0.0f;
};

struct FxChorusSettings
{
    bool enabled = false;
    float rateHz = 0.35f;
    float depthMs = 5.0f;
    float delayMs = 12.0f;
    float feedback = 0.1f;
    float mix = 0.25f;
};

struct FxPhaserSettings
{
    bool enabled = false;
    float rateHz = 0.22f;
    float depth = 0.65f;
    float feedback = 0.15f;
    float mix = 0.25f;
};

struct FxDimensionSettings
{
    bool enabled = false;
    float rateHz = 0.28f;
    float depthMs = 2.2f;
    float delayMs = 14.0f;
    float width = 0.85f;
    float mix = 0.35f;
};

struct FxFlangerSettings
{
    bool enabled = false;
    float rateHz = 0.18f;
    float depthMs = 4.0f;
    float delayMs = 2.5f;
    float feedback = 0.35f;
    float stereoPhase = 0.6667f; // fraction of 180 degrees
    float mix = 0.35f;
};

struct FxThreeBandEqSettings
{
    bool enabled = false;
    float lowFrequencyHz = 120.0f;
    float lowGainDb = 0.0f;
    float midFrequencyHz = 1000.0f;
    float midGainDb = 0.0f;
    float midQ = 0.9f;
    float highFrequencyHz = 8000.0f;
    float highGainDb = 0.0f;
};

struct FxCompressorSettings
{
    bool enabled = false;
    float thresholdDb = -18.0f;
    float ratio = 4.0f;
    float attackMs = 10.0f;
    float releaseMs = 120.0f;
    float kneeDb = 6.0f;
    float makeupDb = 0.0f;
};

struct FxLimiterSettings
{
    bool enabled = false;
    float thresholdDb = -3.0f;
    float ceilingDb = -0.3f;
    float releaseMs = 80.0f;
    float kneeDb = 0.5f;
};

struct FxDelaySettings
{
    bool enabled = false;
    float timeLeftMs = 360.0f;
    float timeRightMs = 520.0f;
    float feedback = 0.34f;
    float crossFeedback = 0.12f;
    float lowpassHz = 8500.0f;
    float mix = 0.24f;
    bool tempoSync = false;
    float syncLeftBeats = 0.75f;
    float syncRightBeats = 1.0f;
    double tempoBpm = 120.0;
    std::int32_t routing = 0; // 0 Stereo, 1 Ping-Pong
};

struct FxReverbSettings
{
    bool enabled = false;
    float size = 0.58f;
    float damping = 0.42f;
    float width = 0.9f;
    float preDelayMs = 12.0f;
    float mix = 0.2f;
    bool preDelaySync = false;
    float preDelayBeats = 0.03125f;
    double tempoBpm = 120.0;
    std::int32_t inputMode = 0; // 0 Legacy Mono, 1 Stereo
};

struct FxPhaseReactorSettings
{
    bool enabled = false;
    float twist = 0.5f;
    float bodyHz = 600.0f;
    float bite = 0.3f;
    float coupling = 0.15f;
    bool keepLow = true;
    std::int32_t character = 0;
    bool quality = true;
};

struct FxFerrixSettings
{
    float metal = 0.65f;
    float toneHz = 1100.0f;
    float attack = 0.5f;
    float raw = 0.5f;
    bool keepLow = true;
    bool quality = true;
};

struct FxThermionSettings
{
    float heat = 0.6f;
    float body = 0.5f;
    float pressure = 0.35f;
    float toneHz = 7500.0f;
    bool keepLow = false;
    bool modeFlag = false;
};

// Settings of one extended kind (14-29) inside a slot; the defaults of mode and
// parameters come from the kind's descriptor (set by the slot's constructor).
struct ExtendedFxSettings
{
    std::int32_t mode = 0;
    std::array<float, ExtendedFxDescriptor::maxParameters> params {};
    bool sync = false;
    std::int32_t division = 6;
    double tempoBpm = 120.0;
    bool highQuality = false;
};

// One rack slot: its kind, switch and levels, then the settings of every kind.
struct FxSlotSettings
{
    FxSlotSettings() noexcept;

    std::int32_t kind = 0; // kvane::FxKind, 0 Empty
    bool enabled = true;
    float inputDb = 0.0f;
    float outputDb = 0.0f;
    float mix = 1.0f;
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

#pragma once

#include "effects/FxRackSettings.h"
#include "processor/ParameterValueIndex.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>

namespace kvane
{
// A parameter's current plain value, as the parameter tree keeps it, and the
// parameter's default plain value: what the snapshot reads in place of a value
// that is not finite (a host may send NaN), so the setting falls back to where
// a fresh sound has it rather than to 0.
struct ParameterValue
{
    ParameterValue() = default;
    explicit ParameterValue (std::atomic<float>* v, float fallback = 0.0f) noexcept : value (v), defaultValue (fallback) {}

    operator std::atomic<float>*() const noexcept { return value; }
    std::atomic<float>* operator->() const noexcept { return value; }

    std::atomic<float>* value = nullptr;
    float defaultValue = 0.0f;
};

// The plain value behind a cached pointer (the table never holds null). A
// value that is not finite (a host may send NaN or infinity) reads as the
// parameter's default, so the setting sits where a fresh sound has it. Every
// plain value the audio thread, the snapshot and the latency take is read
// here, so that they all agree on what such a value means.
inline float readPlain (const ParameterValue& p) noexcept
{
    const float v = p->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : p.defaultValue;
}
// A bare pointer has no default to fall back on.
float readPlain (const std::atomic<float>* p) = delete;

struct OscillatorParameterPointers
{
    ParameterValue wavetablePosition {}, phaseDegrees {}, pan {}, coarseSemitones {}, fineCents {}, gain {};
    ParameterValue warpMode {}, warpAmount {}, filterRoute {};
    ParameterValue engine {}, sourceShape {}, character {}, drift {};
};

struct FmOperatorParameterPointers
{
    ParameterValue ratio {}, level {}, attack {}, decay {}, sustain {}, release {};
};

struct FilterParameterPointers
{
    ParameterValue mode {}, cutoffHz {}, resonance {}, driveDb {}, keyTracking {}, mix {};
    ParameterValue stereoEnabled {}, sceneCutoffEnabled {}, cutoffSpread {};
    ParameterValue model {}, driveStyle {}, modelV2 {}, responseV2 {}, slopeV2 {};
    ParameterValue vowelA {}, vowelB {}, vowelMorph {}, formantShift {};
};

struct SceneCustomParameterPointers
{
    ParameterValue target {}, curve {};
    std::array<ParameterValue, 4> points {}; // A-D
};

struct SceneBankParameterPointers
{
    ParameterValue layerDepth {}, positionX {}, positionY {};
    std::array<ParameterValue, 4> anchorX {}, anchorY {};
};

struct ScenePointParameterPointers
{
    std::array<ParameterValue, 4> tone {}, fx {}; // lanes 1-4 of one point A-D
};

struct SequencerStepParameterPointers
{
    ParameterValue pitch {}, velocity {}, gate {}, probability {}, ratchet {}, mod {};
};

struct ExtendedKindParameterPointers
{
    ParameterValue mode {}, sync {}, division {};
    std::array<ParameterValue, ExtendedFxDescriptor::maxParameters> params {}; // P1 onward; unused rows stay null
};

struct FxSlotParameterPointers
{
    ParameterValue type {}, typeV2 {}, typeCode {}, enabled {}, inputDb {}, outputDb {}, mix {};
    ParameterValue holdCc {}, holdLatch {}, quality {};
    ParameterValue distMode {}, distDriveDb {}, distOutputDb {};
    ParameterValue chorusRateHz {}, chorusDepthMs {}, chorusDelayMs {}, chorusFeedback {};
    ParameterValue phaserRateHz {}, phaserDepth {}, phaserFeedback {};
    ParameterValue delayTimeLeftMs {}, delayTimeRightMs {}, delayFeedback {}, delayCrossFeedback {}, delayLowpassHz {};
    ParameterValue delayRouting {}, delayTempoSync {}, delaySyncLeftDivision {}, delaySyncRightDivision {};
    ParameterValue reverbSize {}, reverbDamping {}, reverbWidth {}, reverbPreDelayMs {};
    ParameterValue reverbInputMode {}, reverbPreDelaySync {}, reverbPreDelayDivision {};
    ParameterValue dimensionRateHz {}, dimensionDepthMs {}, dimensionDelayMs {}, dimensionWidth {};
    ParameterValue flangerRateHz {}, flangerDepthMs {}, flangerDelayMs {}, flangerFeedback {}, flangerStereoPhase {};
    ParameterValue eqLowFrequencyHz {}, eqLowGainDb {}, eqMidFrequencyHz {}, eqMidGainDb {}, eqMidQ {};
    ParameterValue eqHighFrequencyHz {}, eqHighGainDb {};
    ParameterValue compressorThresholdDb {}, compressorRatio {}, compressorAttackMs {}, compressorReleaseMs {};
    ParameterValue compressorKneeDb {}, compressorMakeupDb {};
    ParameterValue limiterThresholdDb {}, limiterCeilingDb {}, limiterReleaseMs {}, limiterKneeDb {};
    ParameterValue reactorTwist {}, reactorBodyHz {}, reactorBite {}, reactorCoupling {}, reactorKeepLow {};
    ParameterValue reactorCharacter {}, reactorQuality {};
    ParameterValue ferrixMetal {}, ferrixToneHz {}, ferrixAttack {}, ferrixRaw {}, ferrixKeepLow {}, ferrixQuality {};
    ParameterValue thermionHeat {}, thermionBody {}, thermionPressure {}, thermionToneHz {}, thermionKeepLow {};
    ParameterValue thermionMode {};
    std::array<ExtendedKindParameterPointers, numExtendedFxKinds> extended {};
};

struct LfoParameterPointers
{
    ParameterValue wave {}, rateHz {}, phaseDegrees {}, retrigger {}, scope {};
    ParameterValue waveExtension {}, transportRetrigger {}, rateHz2 {}, useRateHz2 {}, tempoSync {};
    ParameterValue syncDivision {}, polarity {}, delayMs {}, fadeInMs {}, slewMs {};
};

// The amplitude envelope (entry 0) and envelopes 2-4. The amplitude
// envelope's velocity entry is the voice's "velocityAmount".
struct EnvelopeParameterPointers
{
    ParameterValue attackMs {}, decayMs {}, sustain {}, releaseMs {};
    ParameterValue holdMs {}, attackCurve {}, decayCurve {}, releaseCurve {}, velocity {}, retrigger {}, loop {};
};

struct MsegParameterPointers
{
    ParameterValue mode {}, rateMode {}, durationMs {}, syncRate {}, retrigger {}, scope {};
    ParameterValue envelopeMode {}, transportRetrigger {}, polarity {}, pointCount {}, usePointTimes {};
    ParameterValue loopStart {}, loopEnd {}, sustainPoint {}, syncExtension {}, durationMs2 {}, useDurationMs2 {};
    std::array<ParameterValue, 32> points {}, times {};
    std::array<ParameterValue, 31> curves {}, segmentTypes {};
};

struct ModRouteParameterPointers
{
    ParameterValue source {}, destination {}, synthTargetCode {}, fxTarget {}, fxTargetCode {}, fxTargetWide {};
    ParameterValue amount {}, enabled {}, via {}, polarity {}, curve {}, curveMode {}, smoothingMs {};
};

// The processor's cached pointers to the plain values of every parameter the
// audio thread reads, taken once when the processor is constructed and never
// changed. They are taken in two groups (the sound and performance parameters,
// oscillators through sequencer; then the modulation parameters, LFOs through
// modulation routes) by walking tables that name descriptor rows, checked while
// compiling; each pointer comes from the cell its row, member and inner value
// have in the layout's value index, so no ID is built or looked up.
struct ParameterPointers
{
    // Sound and performance (takeSoundAndPerformancePointers).
    std::array<OscillatorParameterPointers, 4> oscillators {};
    ParameterValue randomPhase {}, unisonPhaseSpread {}, unisonVoices {}, detuneCents {}, stereoSpread {};
    ParameterValue unisonCurve {}, unisonRandomDetune {}, unisonRandomPan {};
    ParameterValue subWaveform {}, subOctave {}, subGain {}, noiseGain {}, noiseType {}, noiseExtension {};
    ParameterValue fmAlgorithm {}, fmIndex {}, fmFeedback {}, fmModSource {}, fmModDepth {};
    std::array<FmOperatorParameterPointers, 4> fmOperators {};
    ParameterValue finishEnabled {}, finishBody {}, finishAir {}, finishDensity {}, finishWidth {};
    ParameterValue finishMonoBass {}, finishGainMatch {}, finishMix {}, finishTrim {};
    std::array<FilterParameterPointers, 2> filters {};
    ParameterValue filterRouting {}, filterBalance {}, filterStereoSpread {}, filterSplitMode {}, filterStrictSerial {};
    ParameterValue syncMode {}, fmAmount {}, ringAmount {}, qualityMode {}, voiceLimit {};
    ParameterValue fixedVelocityEnabled {}, fixedVelocityLevel {}, voiceMode {}, glideMs {}, retriggerMode {};
    ParameterValue masterGain {};
    ParameterValue vectorX {}, vectorY {}, vectorAmount {}, vectorSculptMode {}, vectorSculptAmount {};
    ParameterValue soundDnaMass {}, soundDnaGrain {}, soundDnaMotion {};
    ParameterValue homeSceneBank {}, sceneCustomEnabled {}, sceneCustomRelativeControls {}, sceneGlobalSculpt {};
    ParameterValue sceneLayered {}, sceneRelativeTone {}, sceneRelativeFx {}, sceneOwnXY {};
    std::array<SceneBankParameterPointers, 4> sceneBanks {};
    std::array<SceneCustomParameterPointers, 8> sceneCustom {};
    std::array<ScenePointParameterPointers, 4> scenePoints {};
    ParameterValue nebulaAmount {}, nebulaSize {}, nebulaSpread {}, nebulaTravel {};
    ParameterValue vectorMotionEnabled {}, vectorMotionShape {}, vectorMotionRateMode {}, vectorMotionRateHz {};
    ParameterValue vectorMotionSyncRate {}, vectorMotionDepthX {}, vectorMotionDepthY {};
    ParameterValue vectorMotionPhaseDegrees {}, vectorMotionRetrigger {}, vectorMotionDirection {};
    ParameterValue fxDistEnabled {}, fxDistMode {}, fxDistDriveDb {}, fxDistMix {}, fxDistOutputDb {};
    ParameterValue fxChorusEnabled {}, fxChorusRateHz {}, fxChorusDepthMs {}, fxChorusDelayMs {};
    ParameterValue fxChorusFeedback {}, fxChorusMix {};
    ParameterValue fxPhaserEnabled {}, fxPhaserRateHz {}, fxPhaserDepth {}, fxPhaserFeedback {}, fxPhaserMix {};
    ParameterValue fxDelayEnabled {}, fxDelayTimeLeftMs {}, fxDelayTimeRightMs {}, fxDelayFeedback {};
    ParameterValue fxDelayCrossFeedback {}, fxDelayLowpassHz {}, fxDelayMix {};
    ParameterValue fxReverbEnabled {}, fxReverbSize {}, fxReverbDamping {}, fxReverbWidth {};
    ParameterValue fxReverbPreDelayMs {}, fxReverbMix {};
    ParameterValue fxRackMode {}, fxRackParallelMix {}, fxLevelMatch {}, fxSendDb {}, fxReturnDb {}, fxDryDb {};
    std::array<FxSlotParameterPointers, numFxSlots> fxSlots {};
    ParameterValue pitchBendRange {}, midiInputMode {}, midiInputChannel {}, mpeMemberChannels {};
    ParameterValue mpeMemberBendRange {}, mpeMasterBendRange {};
    std::array<ParameterValue, 8> macros {}, macroCc {};
    ParameterValue performanceTempoBpm {};
    ParameterValue arpEnabled {}, arpMode {}, arpRate {}, arpOctaves {}, arpGate {}, arpSwing {};
    ParameterValue chordEnabled {}, chordTranspose {};
    std::array<ParameterValue, 4> chordIntervals {};
    ParameterValue seqEnabled {}, seqRate {}, seqLength {};
    std::array<SequencerStepParameterPointers, 32> seqSteps {};

    // Modulation (takeModulationPointers).
    std::array<LfoParameterPointers, 4> lfos {};
    std::array<EnvelopeParameterPointers, 4> envelopes {};
    ParameterValue modMidiCcNumber {};
    std::array<MsegParameterPointers, 2> msegs {};
    std::array<ModRouteParameterPointers, 64> modRoutes {};

    // Takes the pointers of one group. A parameter the layout does not have
    // points at a value that stays 0 and is listed (row, member, inner value) in
    // missingIds, so a gap in the layout shows up in the tests instead of
    // crashing the audio thread.
    void takeSoundAndPerformancePointers (const ParameterValueIndex& values);
    void takeModulationPointers (const ParameterValueIndex& values);

    juce::StringArray missingIds;
};
} // namespace kvane

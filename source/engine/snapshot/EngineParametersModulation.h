#pragma once

#include "engine/modulation/ModMatrix.h"
#include "engine/modulation/MsegGenerator.h"

#include <array>
#include <cstdint>

namespace kvane
{
// Performance and modulation sections of the engine snapshot: amplitude
// envelope, voice mode and MIDI input; LFOs, modulation envelopes and MSEGs;
// modulation routes; arpeggiator, chord memory and step sequencer; finish stage.

struct AmpVoiceMidiParameters
{
    float ampAttackSeconds = 0.01f;
    float ampDecaySeconds = 0.15f;
    float ampSustain = 0.75f;
    float ampReleaseSeconds = 0.25f;
    float velocityAmount = 1.0f;
    float ampHoldSeconds = 0.0f;
    float ampAttackCurve = 0.0f;
    float ampDecayCurve = 0.0f;
    float ampReleaseCurve = 0.0f;
    bool ampNoRetrigger = true;
    bool ampLoop = false;
    std::int32_t voiceMode = 0;     // 0 Poly, 1 Mono, 2 Legato
    float glideSeconds = 0.0f;
    std::int32_t retriggerMode = 0; // 0 Full, 1 Envelope, 2 Legato
    float pitchBendRange = 2.0f;
    bool mpeEnabled = false;
    std::int32_t midiInputMode = 0; // 0 omni, 1 one channel, 2 MPE lower, 3 MPE upper
    std::int32_t midiInputChannel = 1;
    std::int32_t mpeMemberChannels = 15;
    float mpeMemberBendRange = 48.0f;
    float mpeMasterBendRange = 2.0f;
    std::array<float, 8> macroValues {};
};

struct LfoSettings
{
    std::int32_t shape = 0;
    float rateHz = 1.0f;
    float phase = 0.0f; // turns
    bool retriggerOnNote = true;
    bool perVoice = true;
    bool tempoSync = false;
    float syncBeats = 1.0f;
    std::int32_t retriggerMode = 1; // 0 free, 1 note, 2 transport
    bool unipolar = false;
    float delaySeconds = 0.0f;
    float fadeInSeconds = 0.0f;
    float slewSeconds = 0.0f;
};

struct ModEnvelopeSettings
{
    float attackSeconds = 0.01f;
    float decaySeconds = 0.25f;
    float sustain = 0.0f;
    float releaseSeconds = 0.25f;
    float holdSeconds = 0.0f;
    float attackCurve = 0.0f;
    float decayCurve = 0.0f;
    float releaseCurve = 0.0f;
    float velocity = 0.0f;
    bool noRetrigger = true;
    bool loop = false;
};

struct ModulatorParameters
{
    ModulatorParameters() noexcept;

    std::array<LfoSettings, 4> lfos {};
    std::array<ModEnvelopeSettings, 3> modEnvelopes {}; // envelopes 2-4
    std::int32_t modMidiCcNumber = 2;
    std::array<MsegShape, 2> msegs {};
};

struct ModRouteParameters
{
    std::array<ModRoute, numModRoutes> modRoutes {};
};

struct SequencerStep
{
    std::int32_t pitch = 0;
    float velocity = 1.0f;
    float gate = 0.8f;
    float probability = 1.0f;
    std::int32_t ratchet = 1;
    float mod = 0.0f;
};

// The arpeggiator section; kvane::Arpeggiator keeps a copy of exactly this.
struct ArpeggiatorSettings
{
    bool arpEnabled = false;
    std::int32_t arpMode = 0;
    std::int32_t arpRate = 2;
    std::int32_t arpOctaves = 1;
    float arpGate = 0.75f;
    float arpSwing = 0.0f;
    bool chordEnabled = false;
    std::int32_t chordTranspose = 0;
    std::array<std::int32_t, 4> chordIntervals { 0, 4, 7, 12 };
    bool seqEnabled = false;
    std::int32_t seqRate = 2;
    std::int32_t seqLength = 16;
    std::array<SequencerStep, 32> seqSteps {};
};

// The finish fields; kvane::FinishStage takes exactly these.
struct FinishSettings
{
    bool finishEnabled = false;
    float finishBody = 0.0f;    // dB
    float finishAir = 0.0f;     // dB
    float finishDensity = 0.0f;
    float finishWidth = 1.0f;
    float finishMonoBass = 0.0f; // Hz
    bool finishGainMatch = true;
    float finishMix = 1.0f;
    float finishTrim = 0.0f;    // dB
};

struct FixedVelocityParameters
{
    bool fixedVelocityEnabled = false;
    std::int32_t fixedVelocityLevel = 100;
};
} // namespace kvane

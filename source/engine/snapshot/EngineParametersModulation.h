/*
 * Holds plain settings records that become bases of EngineParameters, each field starting at a
 * descriptor default or a literal. Values are kept in engine units, such as seconds and turns,
 * while many choices stay as indices. ModulatorParameters is the one section here with a
 * constructor, because its LFOs and envelopes differ in their defaults. Every member must stay
 * trivially copyable, since the whole record is compared and copied as bytes.
 */
#pragma once

#include "params/Descriptors.h"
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
    // Times are in seconds here; EngineParameters::valueForDestination multiplies attack and
    // release by 1000 to show milliseconds.
    float ampAttackSeconds = params::defaultSeconds ("attackMs");
    float ampDecaySeconds = params::defaultSeconds ("decayMs");
    float ampSustain = params::defaultFraction ("sustainPercent");
    float ampReleaseSeconds = params::defaultSeconds ("releaseMs");
    float velocityAmount = params::defaultFraction ("velocityAmount");
    float ampHoldSeconds = params::defaultSeconds ("<Env>HoldMs");
    float ampAttackCurve = params::defaultFraction ("<Env>AttackCurve");
    float ampDecayCurve = params::defaultFraction ("<Env>DecayCurve");
    float ampReleaseCurve = params::defaultFraction ("<Env>ReleaseCurve");
    // The sense is inverted: choice index 0 of the parameter means true here.
    bool ampNoRetrigger = params::defaultIndex ("<Env>Retrigger") == 0;
    bool ampLoop = params::defaultOn ("<Env>Loop");
    std::int32_t voiceMode = params::defaultIndex ("voiceMode");     // 0 Poly, 1 Mono, 2 Legato
    float glideSeconds = params::defaultSeconds ("glideMs");
    std::int32_t retriggerMode = params::defaultIndex ("retriggerMode"); // 0 Full, 1 Envelope, 2 Legato
    float pitchBendRange = params::defaultOf ("pitchBendRange");
    // Derived from the same parameter as midiInputMode below: indices 2 and 3 give true, 0 and 1
    // give false. Code that changes one field has to keep the other in step.
    bool mpeEnabled = params::defaultIndex ("midiInputMode") >= 2;
    std::int32_t midiInputMode = params::defaultIndex ("midiInputMode"); // 0 omni, 1 one channel, 2 MPE lower, 3 MPE upper
    std::int32_t midiInputChannel = params::defaultIndex ("midiInputChannel") + 1; // choice index 0 is channel 1
    std::int32_t mpeMemberChannels = params::defaultIndex ("mpeMemberChannels") + 1; // index 0 is one channel
    float mpeMemberBendRange = params::defaultOf ("mpeMemberBendRange");
    float mpeMasterBendRange = params::defaultOf ("mpeMasterBendRange");
    std::array<float, 8> macroValues {};
};

// These initialisers are shared by all four LFOs. The ModulatorParameters constructor then
// replaces shape, rateHz and phase for each, so changing those three here has no effect on the
// snapshot's defaults.
struct LfoSettings
{
    std::int32_t shape = 0;
    float rateHz = 1.0f;
    // One turn is a full cycle, so 90 degrees is 0.25.
    float phase = 0.0f; // turns
    bool retriggerOnNote = true;
    bool perVoice = true;
    bool tempoSync = false;
    float syncBeats = 1.0f;
    // The default agrees with retriggerOnNote above: both say that a note restarts the LFO.
    std::int32_t retriggerMode = 1; // 0 free, 1 note, 2 transport
    bool unipolar = false;
    float delaySeconds = 0.0f;
    float fadeInSeconds = 0.0f;
    float slewSeconds = 0.0f;
};

// In the snapshot, attack, decay, sustain and release are replaced per envelope by the
// ModulatorParameters constructor; the remaining defaults apply to all three envelopes as written.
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
    // Its default tables hold four LFO entries and three envelope entries, so resizing either
    // array below means extending them as well.
    ModulatorParameters() noexcept;

    std::array<LfoSettings, 4> lfos {};
    // Envelope n sits at index n - 2, so envelope 4 is modEnvelopes[2].
    std::array<ModEnvelopeSettings, 3> modEnvelopes {}; // envelopes 2-4
    std::int32_t modMidiCcNumber = params::defaultIndex ("modMidiCcNumber");
    std::array<MsegShape, 2> msegs {};
};

struct ModRouteParameters
{
    std::array<ModRoute, numModRoutes> modRoutes {};
};

// The defaults name no step number, so all 32 steps of the sequencer start out identical, with
// pitch and mod at zero.
struct SequencerStep
{
    std::int32_t pitch = 0;
    float velocity = params::defaultFraction ("seq<N>Velocity");
    float gate = params::defaultFraction ("seq<N>Gate");
    float probability = params::defaultFraction ("seq<N>Probability");
    std::int32_t ratchet = params::defaultIndex ("seq<N>Ratchet");
    float mod = 0.0f;
};

// The arpeggiator section; kvane::Arpeggiator keeps a copy of exactly this.
struct ArpeggiatorSettings
{
    bool arpEnabled = false;
    std::int32_t arpMode = 0;
    // A choice index, not a rate in Hz or beats; seqRate is held the same way.
    std::int32_t arpRate = params::defaultIndex ("arpRate");
    std::int32_t arpOctaves = params::defaultIndex ("arpOctaves");
    float arpGate = params::defaultFraction ("arpGate");
    float arpSwing = 0.0f;
    bool chordEnabled = false;
    std::int32_t chordTranspose = 0;
    // Each interval has a parameter of its own, so the four defaults may differ, unlike those of
    // the sequencer steps.
    std::array<std::int32_t, 4> chordIntervals { params::defaultIndex ("chordInterval1"), params::defaultIndex ("chordInterval2"),
                                                 params::defaultIndex ("chordInterval3"), params::defaultIndex ("chordInterval4") };
    bool seqEnabled = false;
    std::int32_t seqRate = params::defaultIndex ("seqRate");
    // The index as the descriptor gives it, without the + 1 that midiInputChannel receives above.
    std::int32_t seqLength = params::defaultIndex ("seqLength");
    std::array<SequencerStep, 32> seqSteps {};
};

// The finish fields; kvane::FinishStage takes exactly these.
struct FinishSettings
{
    // Off by default, with body, air and trim at 0 dB, which is unity gain.
    bool finishEnabled = false;
    float finishBody = 0.0f;    // dB
    float finishAir = 0.0f;     // dB
    float finishDensity = 0.0f;
    float finishWidth = params::defaultFraction ("finishWidth");
    float finishMonoBass = 0.0f; // Hz
    bool finishGainMatch = params::defaultOn ("finishGainMatch");
    float finishMix = params::defaultFraction ("finishMix");
    float finishTrim = 0.0f;    // dB
};

// The last base of the record, so its span in EngineParameterSections runs to the record's end and
// takes in any tail padding. A section added after it also needs a bit, a higher count and an
// entry in the list of starts.
struct FixedVelocityParameters
{
    bool fixedVelocityEnabled = false;
    std::int32_t fixedVelocityLevel = params::defaultIndex ("fixedVelocityLevel");
};
} // namespace kvane

/*
 * Tracks one voice from key press to silence, leaving the audio accumulators untouched. noteOn
 * stores the note and starts the envelope, noteOff lets it release, and renderSample steps it
 * until it has finished and note returns to -1. Settings, banks and controller values arrive
 * through separate setters and are kept between samples.
 */
#include "engine/SynthVoice.h"

#include "engine/EngineParameters.h"
#include "engine/WavetableBank.h"

#include <algorithm>

namespace kvane
{
void SynthVoice::prepare (double newHostRate, const std::array<const WavetableBank*, 4>& newBanks,
                          const EngineParameters& settings) noexcept
{
    // Written so that a NaN rate fails the comparison too and becomes 1.0, as 0 or a negative rate
    // does.
    hostRate = newHostRate >= 1.0 ? newHostRate : 1.0;
    setOscillatorBanks (newBanks);
    amplitudeEnvelope.prepare (hostRate);
    applySettings (settings);
}

void SynthVoice::setOscillatorBanks (const std::array<const WavetableBank*, 4>& newBanks) noexcept
{
    // A null entry falls back to the factory bank, so banks holds no null pointer once this has
    // run.
    for (std::size_t i = 0; i < banks.size(); ++i)
        banks[i] = newBanks[i] != nullptr ? newBanks[i] : &WavetableBank::getFactoryBank();
}

void SynthVoice::applySettings (const EngineParameters& p) noexcept
{
    EnvelopeSettings amp;
    amp.attackSeconds = p.ampAttackSeconds;
    amp.decaySeconds = p.ampDecaySeconds;
    amp.sustain = p.ampSustain;
    amp.releaseSeconds = p.ampReleaseSeconds;
    amp.holdSeconds = p.ampHoldSeconds;
    amp.attackCurve = p.ampAttackCurve;
    amp.decayCurve = p.ampDecayCurve;
    amp.releaseCurve = p.ampReleaseCurve;
    amp.loop = p.ampLoop;
    amplitudeEnvelope.setSettings (amp);

    // "From Zero" (the snapshot's ampNoRetrigger) restarts the envelope at 0.
    restartFromZero = p.ampNoRetrigger;
}

void SynthVoice::noteOn (int newNote, float newVelocity, int newChannel, std::uint64_t newStartOrder) noexcept
{
    note = std::clamp (newNote, 0, 127);
    channel = std::clamp (newChannel, 1, 16);
    velocity = std::clamp (newVelocity, 0.0f, 1.0f);
    startOrder = newStartOrder;
    keyHeld = true;
    amplitudeEnvelope.noteOn (restartFromZero);
}

void SynthVoice::noteOff() noexcept
{
    // note stays set, because renderSample must keep stepping the envelope through its release.
    keyHeld = false;
    amplitudeEnvelope.noteOff();
}

void SynthVoice::reset() noexcept
{
    // Banks, host rate, tempo and restartFromZero are not touched here.
    amplitudeEnvelope.reset();
    note = -1;
    channel = 1;
    velocity = 0.0f;
    startOrder = 0;
    keyHeld = false;
    pitchBend = 0.0f;
    channelExpression = {};
    macroValues = {};
    globalModulatorValues = {};
    vectorMotionOffset = {};
}

void SynthVoice::renderSample (float&, float&, bool) noexcept
{
    if (note < 0)
        return;

    const float level = amplitudeEnvelope.getNextValue();
    // Both conditions must hold: an ended envelope whose last value is still above 0 keeps its
    // note for another call.
    if (! amplitudeEnvelope.isActive() && level <= 0.0f)
        note = -1;
}

void SynthVoice::setPitchBend (float semitones) noexcept
{
    pitchBend = std::clamp (semitones, -96.0f, 96.0f);
}

void SynthVoice::setChannelExpression (float modWheel, float channelPressure, float timbre, float midiCc,
                                       const std::array<float, 8>& macros) noexcept
{
    const auto unit = [] (float v) { return std::clamp (v, 0.0f, 1.0f); };
    channelExpression = { unit (modWheel), unit (channelPressure), unit (timbre), unit (midiCc) };
    for (std::size_t k = 0; k < macroValues.size(); ++k)
        macroValues[k] = unit (macros[k]);
}

void SynthVoice::setGlobalModulatorValues (float lfo1, float lfo2, float lfo3, float lfo4, float mseg1, float mseg2) noexcept
{
    // Stored as given, without the 0..1 limit that setChannelExpression applies.
    globalModulatorValues = { lfo1, lfo2, lfo3, lfo4, mseg1, mseg2 };
}

void SynthVoice::setVectorMotionOffset (float x, float y) noexcept
{
    // Each axis is limited on its own: (0.8, -0.2) is kept as (0.5, -0.2).
    vectorMotionOffset = { std::clamp (x, -0.5f, 0.5f), std::clamp (y, -0.5f, 0.5f) };
}
} // namespace kvane

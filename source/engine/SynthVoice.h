#pragma once

#include "engine/Envelope.h"

#include <array>
#include <cstdint>

namespace kvane
{
struct EngineParameters;
class WavetableBank;

// One note of the synthesizer. The engine preallocates 64 of them in one
// aligned block and never allocates a voice afterwards; note dispatch starts,
// releases and kills them and the render loop asks every active voice for one
// stereo sample per host sample.
//
// This voice keeps the note bookkeeping and its amplitude envelope, which is
// what makes it active, but renders silence: the oscillators, filters and
// per-voice modulation are still to come.
class alignas (32) SynthVoice
{
public:
    void prepare (double hostRate, const std::array<const WavetableBank*, 4>& banks, const EngineParameters& settings) noexcept;
    void setOscillatorBanks (const std::array<const WavetableBank*, 4>& newBanks) noexcept;
    void applySettings (const EngineParameters& settings) noexcept;

    void noteOn (int note, float velocity, int channel, std::uint64_t startOrder) noexcept;
    void noteOff() noexcept;
    void markKeyReleased() noexcept { keyHeld = false; }
    void kill() noexcept { reset(); }
    void reset() noexcept;

    // Adds the voice's next output sample to the two accumulators.
    void renderSample (float& left, float& right, bool publishTelemetry) noexcept;

    void setPitchBend (float semitones) noexcept;
    void setChannelExpression (float modWheel, float channelPressure, float timbre, float midiCc,
                               const std::array<float, 8>& macros) noexcept;
    void setGlobalModulatorValues (float lfo1, float lfo2, float lfo3, float lfo4, float mseg1, float mseg2) noexcept;
    void setVectorMotionOffset (float x, float y) noexcept;
    void setTempo (double bpm) noexcept { tempoBpm = bpm; }
    void restartTransportModulators() noexcept {}

    bool isActive() const noexcept { return amplitudeEnvelope.isActive(); }
    bool isReleasing() const noexcept { return amplitudeEnvelope.isReleasing(); }
    float getLevel() const noexcept { return amplitudeEnvelope.getLevel(); }
    int getNote() const noexcept { return note; }
    int getChannel() const noexcept { return channel; }
    float getVelocity() const noexcept { return velocity; }
    std::uint64_t getStartOrder() const noexcept { return startOrder; }
    bool isKeyHeld() const noexcept { return keyHeld; }

private:
    std::array<const WavetableBank*, 4> banks {};
    double hostRate = 44100.0;
    double tempoBpm = 120.0;
    Envelope amplitudeEnvelope;
    bool restartFromZero = true;
    int note = -1;
    int channel = 1;
    float velocity = 0.0f;
    std::uint64_t startOrder = 0;
    bool keyHeld = false;
    float pitchBend = 0.0f;
    std::array<float, 4> channelExpression {}; // mod wheel, channel pressure, MPE timbre, MIDI CC
    std::array<float, 8> macroValues {};
    std::array<float, 6> globalModulatorValues {};
    std::array<float, 2> vectorMotionOffset {};
};
} // namespace kvane

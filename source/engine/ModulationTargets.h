#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace kvane
{
/** What a modulation route reads. Stored by the route parameters "mod<N>Source"
    and "mod<N>Via" as the choice index. */
enum class ModSource : std::int32_t
{
    None = 0,
    Lfo1,
    Lfo2,
    Env2,
    Env3,
    Velocity,
    ModWheel,
    Aftertouch,
    Macro1,
    Macro2,
    Macro3,
    Macro4,
    Macro5,
    Macro6,
    Macro7,
    Macro8,
    Mseg1,
    Mseg2,
    AmpEnv,
    KeyTrack,
    NoteRandom,
    Gate,
    PitchBend,
    ChannelPressure,
    PolyPressure,
    VectorMotionX,
    VectorMotionY,
    MpeTimbre,
    Lfo3,
    Lfo4,
    Env4,
    ReleaseVelocity,
    MidiCc,
    MpePressure
};

inline constexpr int numModSources = 34;

/** What a modulation route writes inside the voice. The destination choice of a
    route covers 0-44; 45-47 are reached only through "mod<N>SynthTargetCode". */
enum class ModDestination : std::int32_t
{
    None = 0,
    Osc1WtPos,
    Osc2WtPos,
    Filter1Cutoff,
    Filter1Resonance,
    Osc1Pitch,
    Osc2Pitch,
    Osc1Pan,
    Osc2Pan,
    Osc1Level,
    Osc2Level,
    Filter2Cutoff,
    Filter2Resonance,
    FmAmount,
    RingAmount,
    Osc1Warp,
    Osc2Warp,
    Osc3WtPos,
    Osc4WtPos,
    Osc3Pitch,
    Osc4Pitch,
    Osc3Pan,
    Osc4Pan,
    Osc3Level,
    Osc4Level,
    Osc3Warp,
    Osc4Warp,
    VectorX,
    VectorY,
    VectorMorph,
    AllOscWtPos,
    AllOscPitch,
    AllOscWarp,
    AmpLevel,
    SubLevel,
    NoiseLevel,
    BothFilterCutoff,
    BothFilterResonance,
    Filter1Drive,
    Filter1Mix,
    Filter1KeyTrack,
    Filter2Drive,
    Filter2Mix,
    Filter2KeyTrack,
    FilterBalance,
    FilterStereoSpread,
    Filter1CutoffSpread,
    Filter2CutoffSpread
};

inline constexpr int numModDestinations = 48;
inline constexpr int numModDestinationChoices = 45; // the entries a destination choice offers

/** A modulation target inside the FX rack, 0-496, laid out in slot ranges: within a
    range the slot runs slowest and the parameter fastest. */
enum class FxModDestination : std::int32_t
{
    None = 0,
    FirstSlotLevel = 1,         // slots 1-8: Input, Output, Mix
    FirstSlotReactor = 25,      // slots 1-8: Reactor Twist, Body, Bite, Coupling
    FirstSlotFerrix = 57,       // slots 1-8: Ferrix Metal, Tone, Attack, Raw
    FirstSlotThermion = 89,     // slots 1-8: Thermion Heat, Body, Pressure, Tone
    FirstUpperSlotLevel = 121,  // slots 9-16: Input, Output, Mix
    FirstUpperSlotReactor = 145,
    FirstUpperSlotFerrix = 177,
    FirstUpperSlotThermion = 209,
    FirstGenericParameter = 241, // slots 1-16: parameters 1-16 of the kind the slot holds
    Last = 496
};

inline constexpr int numFxModDestinations = 497;
inline constexpr int numLegacyFxTargetChoices = 25; // "None" and slots 1-8 Input, Output, Mix

/** Name of a modulation source; "None" for numbers outside 0-33. */
const char* getModSourceName (int source) noexcept;

/** Name of a synth modulation destination; "None" for numbers outside 0-47. */
const char* getModDestinationName (int destination) noexcept;

/** Name of an FX modulation target ("FX Slot 9 Input", "FX Slot 2 Parameter 1");
    "None" for numbers outside 0-496. The names are built once, on first request. */
const juce::String& getFxModDestinationName (int target);
} // namespace kvane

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

/** How a source is scoped: always global, always per voice, or as the
    modulator's own "Scope" setting says (LFOs and MSEGs). */
enum class ModSourceScope : std::int32_t
{
    global = 0,
    perVoice = 1,
    bySetting = 2
};

struct ModSourceInfo
{
    const char* name;
    bool nativeUnipolar; // the source's natural range is 0..1 rather than -1..1
    ModSourceScope scope;
};

/** When a destination's sum is applied: at the voice's control interval or on
    every sample. */
enum class ModRate : std::int32_t
{
    none = 0,
    control = 1,
    audio = 2
};

struct ModDestinationInfo
{
    const char* name;
    ModRate rate;
    float scale;       // a route's value is multiplied by this before it is summed
    float range;       // the sum is clamped to -range..range
    int sumPosition;   // index into ModDestinationValues, -1 for "None"
};

/** The entry of a source; entry 0 ("None") for numbers outside 0-33. */
const ModSourceInfo& getModSourceInfo (int source) noexcept;

/** The entry of a synth destination; entry 0 ("None") for numbers outside 0-47. */
const ModDestinationInfo& getModDestinationInfo (int destination) noexcept;

/** Whether a route runs per voice: either of its two sources (usually the
    route's source and its via source) is per voice. A source's scope flag is
    its modulator's "Scope" setting (true = "Poly"); only sources scoped by
    their setting read it. A second source of 0 leaves the first's answer. */
bool isModRoutePoly (int firstSource, bool firstScopeIsPoly, int secondSource, bool secondScopeIsPoly) noexcept;

/** FX targets live in the one global rack, so only global routes reach them. */
bool canModRouteReachFxTarget (int fxTarget, bool routeIsPerVoice) noexcept;

/** Every synth destination but "None" is usable, whatever the route's scope:
    each voice evaluates all routes on its own matrix. */
bool isModDestinationUsable (int destination, bool routeIsPerVoice) noexcept;

/** The fields of the FX modulation block an FX target can reach, in the order
    the block keeps them. */
enum class FxModField : std::int32_t
{
    inputGainDb = 0,
    outputGainDb,
    mix,
    reactorTwist,
    reactorBody,
    reactorBite,
    reactorCoupling,
    ferrixMetal,
    ferrixTone,
    ferrixAttack,
    ferrixRaw,
    thermionHeat,
    thermionBody,
    thermionPressure,
    thermionTone,
    genericParameter
};

inline constexpr int numFxModPerSlotFields = 15; // every field but the generic parameters

/** Where an FX target lands: a field, a slot 1-16 and, for the generic
    parameters, the parameter 1-16 (0 otherwise). Target 0 and numbers outside
    1-496 give slot 0, which means nowhere. */
struct FxModTargetLocation
{
    FxModField field = FxModField::inputGainDb;
    int slot = 0;
    int parameter = 0;
};

FxModTargetLocation locateFxModDestination (int target) noexcept;

/** Name of a modulation source; "None" for numbers outside 0-33. */
const char* getModSourceName (int source) noexcept;

/** Name of a synth modulation destination; "None" for numbers outside 0-47. */
const char* getModDestinationName (int destination) noexcept;

/** Name of an FX modulation target ("FX Slot 9 Input", "FX Slot 2 Parameter 1");
    "None" for numbers outside 0-496. The names are built once, on first request. */
const juce::String& getFxModDestinationName (int target);
} // namespace kvane

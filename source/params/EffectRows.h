/*
 * Declares effect parameters as compile-time rows, each giving an ID, a shown name, a range or
 * choice list, and a default, with a step for numeric rows. The rows sit in plain arrays in
 * namespace effects, and the constants at the end wrap each array as a family, either as it stands
 * or repeated for 16 slots. allFamilies in Descriptors.h gathers those families, and descriptor()
 * walks them to find a row by its exact ID. Nothing here runs or holds changing state: defaults
 * and limits are read from the rows, so a number edited here reaches every reader that goes
 * through descriptor().
 */
#pragma once

#include "params/ParameterRows.h"

#include <array>

// Family tables of the effects: the older fixed effect chain, the rack settings and
// the parameters of FX slot N ("fxSlot<N>..."). Slots 1-8 are built family by
// family; slots 9-16 are copies of slot 1 (ParameterLayoutBuilder::copySlotOneFamily).
// The extended kinds 14-29 are read from the extended effect descriptor table.
namespace kvane::params
{
namespace effects
{
// Shared by fxDistMode and fxSlot<N>DistMode, so an edit changes both. A mode is known by its
// position between the bars: 0 is Soft Clip and 3 is Fold, and the default of 1 in both rows is
// Tanh. Putting a name anywhere but at the end would shift the meaning of the later indices, that
// default included. highestOf() counts the bars, so these four names give 3.
inline constexpr const char* distortionModes = "Soft Clip|Tanh|Asymmetric|Fold";

// Every extended kind's "Division" starts on "1/16" of the delay divisions.
inline constexpr int extendedDivisionDefault = 6;

// clang-format off
inline constexpr Row legacyEffect[] = {
    choice    ("fxDistEnabled",        "FX Distortion",           offOn, 0),
    choice    ("fxDistMode",           "FX Distortion Mode",      distortionModes, 1),
    flt       ("fxDistDriveDb",        "FX Distortion Drive",     0, 30, 0.01f, 6),
    flt       ("fxDistMix",            "FX Distortion Mix",       0, 100, 0.01f, 35),
    flt       ("fxDistOutputDb",       "FX Distortion Output",    -24, 12, 0.01f, 0),
    choice    ("fxChorusEnabled",      "FX Chorus",               offOn, 0),
    flt       ("fxChorusRateHz",       "FX Chorus Rate",          0.01f, 8, 0.001f, 0.35f),
    flt       ("fxChorusDepthMs",      "FX Chorus Depth",         0, 20, 0.01f, 5),
    flt       ("fxChorusDelayMs",      "FX Chorus Delay",         1, 35, 0.01f, 12),
    flt       ("fxChorusFeedback",     "FX Chorus Feedback",      -80, 80, 0.01f, 10),
    flt       ("fxChorusMix",          "FX Chorus Mix",           0, 100, 0.01f, 25),
    choice    ("fxPhaserEnabled",      "FX Phaser",               offOn, 0),
    flt       ("fxPhaserRateHz",       "FX Phaser Rate",          0.01f, 8, 0.001f, 0.22f),
    flt       ("fxPhaserDepth",        "FX Phaser Depth",         0, 100, 0.01f, 65),
    flt       ("fxPhaserFeedback",     "FX Phaser Feedback",      -90, 90, 0.01f, 15),
    flt       ("fxPhaserMix",          "FX Phaser Mix",           0, 100, 0.01f, 25),
    choice    ("fxDelayEnabled",       "FX Delay",                offOn, 0),
    flt       ("fxDelayTimeLeftMs",    "FX Delay Left",           1, 3000, 0.1f, 360),
    flt       ("fxDelayTimeRightMs",   "FX Delay Right",          1, 3000, 0.1f, 520),
    flt       ("fxDelayFeedback",      "FX Delay Feedback",       0, 94, 0.01f, 34),
    flt       ("fxDelayCrossFeedback", "FX Delay Cross Feedback", 0, 90, 0.01f, 12),
    fltCentre ("fxDelayLowpassHz",     "FX Delay Lowpass",        250, 20000, 0.01f, 5000, 8500),
    flt       ("fxDelayMix",           "FX Delay Mix",            0, 100, 0.01f, 24),
    choice    ("fxReverbEnabled",      "FX Reverb",               offOn, 0),
    flt       ("fxReverbSize",         "FX Reverb Size",          0, 100, 0.01f, 58),
    flt       ("fxReverbDamping",      "FX Reverb Damping",       0, 100, 0.01f, 42),
    flt       ("fxReverbWidth",        "FX Reverb Width",         0, 100, 0.01f, 90),
    flt       ("fxReverbPreDelayMs",   "FX Reverb PreDelay",      0, 180, 0.1f, 12),
    flt       ("fxReverbMix",          "FX Reverb Mix",           0, 100, 0.01f, 20),
};

// The default index 0 is Legacy, so the rack's slots have to be chosen explicitly. The single bar
// in the items makes 1 the highest index.
inline constexpr Row rackMode[] = {
    choice ("fxRackMode", "FX Rack Mode", "Legacy|Slots", 0),
};

// In percent, like the other mixes: defaultFraction() turns the 50 into 0.5, the middle of the A/B
// range.
inline constexpr Row rackParallelMix[] = {
    flt ("fxRackParallelMix", "FX Rack Parallel A/B Mix", 0, 100, 0.01f, 50),
};

// All three are in decibels with one common range, but only the return starts below unity: -12 dB
// is an amplitude of about 0.25, while send and dry start at 0 dB, an amplitude of 1. The lowest
// setting, -60 dB, is by the same formula an amplitude of 0.001 and not zero.
inline constexpr Row rackLevel[] = {
    flt ("fxSendDb",   "FX Send",   -60, 12, 0.01f, 0),
    flt ("fxReturnDb", "FX Return", -60, 12, 0.01f, -12),
    flt ("fxDryDb",    "FX Dry",    -60, 12, 0.01f, 0),
};

// Off by default: defaultOn() tests the default against 0.5, and 0 falls below it.
inline constexpr Row levelMatch[] = {
    choice ("fxLevelMatch", "FX Audition Level Match", offOn, 0),
};

// The oldest kind selector (kinds 0-5); TypeV2 and TypeCode follow in later blocks.
inline constexpr Row slotKindAndLevel[] = {
    choice ("fxSlot<N>Type",     "FX Slot <N> Type",   "Empty|Distortion|Chorus|Phaser|Delay|Reverb", 0),
    choice ("fxSlot<N>Enabled",  "FX Slot <N> On",     offOn, 1),
    flt    ("fxSlot<N>InputDb",  "FX Slot <N> Input",  -24, 24, 0.01f, 0),
    flt    ("fxSlot<N>OutputDb", "FX Slot <N> Output", -24, 12, 0.01f, 0),
    flt    ("fxSlot<N>Mix",      "FX Slot <N> Mix",    0, 100, 0.01f, 100),
};

// Ranges, steps and defaults equal those of the matching rows in legacyEffect, so a slot's
// distortion, chorus, phaser, delay or reverb starts from the same settings as the fixed chain's;
// a change to one table needs the same change in the other to keep that. The per-effect switches
// and mixes have no counterpart here, since slotKindAndLevel has one Enabled and one Mix for the
// whole slot. Those start at on and 100, where the fixed chain's start at off and 20 to 35.
inline constexpr Row slotClassicKind[] = {
    choice    ("fxSlot<N>DistMode",           "FX Slot <N> Distortion Mode",     distortionModes, 1),
    flt       ("fxSlot<N>DistDriveDb",        "FX Slot <N> Distortion Drive",    0, 30, 0.01f, 6),
    flt       ("fxSlot<N>DistOutputDb",       "FX Slot <N> Distortion Output",   -24, 12, 0.01f, 0),
    flt       ("fxSlot<N>ChorusRateHz",       "FX Slot <N> Chorus Rate",         0.01f, 8, 0.001f, 0.35f),
    flt       ("fxSlot<N>ChorusDepthMs",      "FX Slot <N> Chorus Depth",        0, 20, 0.01f, 5),
    flt       ("fxSlot<N>ChorusDelayMs",      "FX Slot <N> Chorus Delay",        1, 35, 0.01f, 12),
    flt       ("fxSlot<N>ChorusFeedback",     "FX Slot <N> Chorus Feedback",     -80, 80, 0.01f, 10),
    flt       ("fxSlot<N>PhaserRateHz",       "FX Slot <N> Phaser Rate",         0.01f, 8, 0.001f, 0.22f),
    flt       ("fxSlot<N>PhaserDepth",        "FX Slot <N> Phaser Depth",        0, 100, 0.01f, 65),
    flt       ("fxSlot<N>PhaserFeedback",     "FX Slot <N> Phaser Feedback",     -90, 90, 0.01f, 15),
    flt       ("fxSlot<N>DelayTimeLeftMs",    "FX Slot <N> Delay Left",          1, 3000, 0.1f, 360),
    flt       ("fxSlot<N>DelayTimeRightMs",   "FX Slot <N> Delay Right",         1, 3000, 0.1f, 520),
    flt       ("fxSlot<N>DelayFeedback",      "FX Slot <N> Delay Feedback",      0, 94, 0.01f, 34),
    flt       ("fxSlot<N>DelayCrossFeedback", "FX Slot <N> Delay Cross Feedback", 0, 90, 0.01f, 12),
    fltCentre ("fxSlot<N>DelayLowpassHz",     "FX Slot <N> Delay Lowpass",       250, 20000, 0.01f, 5000, 8500),
    flt       ("fxSlot<N>ReverbSize",         "FX Slot <N> Reverb Size",         0, 100, 0.01f, 58),
    flt       ("fxSlot<N>ReverbDamping",      "FX Slot <N> Reverb Damping",      0, 100, 0.01f, 42),
    flt       ("fxSlot<N>ReverbWidth",        "FX Slot <N> Reverb Width",        0, 100, 0.01f, 90),
    flt       ("fxSlot<N>ReverbPreDelayMs",   "FX Slot <N> Reverb PreDelay",     0, 180, 0.1f, 12),
};

// "Use Legacy Type" leaves fxSlot<N>Type in force.
inline constexpr Row slotKindV2[] = {
    choice ("fxSlot<N>TypeV2",             "FX Slot <N> Type V2",
            "Use Legacy Type|Empty|Distortion|Chorus|Phaser|Delay|Reverb|Dimension|Flanger", 0),
    flt    ("fxSlot<N>DimensionRateHz",    "FX Slot <N> Dimension Rate",          0.03f, 2, 0.001f, 0.28f),
    flt    ("fxSlot<N>DimensionDepthMs",   "FX Slot <N> Dimension Depth",         0, 6, 0.01f, 2.2f),
    flt    ("fxSlot<N>DimensionDelayMs",   "FX Slot <N> Dimension Delay",         6, 30, 0.01f, 14),
    flt    ("fxSlot<N>DimensionWidth",     "FX Slot <N> Dimension Width",         0, 100, 0.01f, 85),
    flt    ("fxSlot<N>FlangerRateHz",      "FX Slot <N> Flanger Rate",            0.01f, 8, 0.001f, 0.18f),
    flt    ("fxSlot<N>FlangerDepthMs",     "FX Slot <N> Flanger Depth",           0, 8, 0.01f, 4),
    flt    ("fxSlot<N>FlangerDelayMs",     "FX Slot <N> Flanger Delay",           0.1f, 12, 0.01f, 2.5f),
    flt    ("fxSlot<N>FlangerFeedback",    "FX Slot <N> Flanger Feedback",        -95, 95, 0.01f, 35),
    flt    ("fxSlot<N>FlangerStereoPhase", "FX Slot <N> Flanger Stereo Phase",    0, 180, 0.1f, 120),
};

// TypeCode holds kind + 1 for every kind 0-29; 0 leaves TypeV2 and Type to decide.
inline constexpr Row slotKindCodeAndEq[] = {
    flt       ("fxSlot<N>TypeCode",          "FX Slot <N> Type Code",         0, 255, 1, 0),
    fltCentre ("fxSlot<N>EqLowFrequencyHz",  "FX Slot <N> EQ Low Frequency",  30, 600, 0.01f, 120, 120),
    flt       ("fxSlot<N>EqLowGainDb",       "FX Slot <N> EQ Low Gain",       -18, 18, 0.01f, 0),
    fltCentre ("fxSlot<N>EqMidFrequencyHz",  "FX Slot <N> EQ Mid Frequency",  120, 8000, 0.01f, 1000, 1000),
    flt       ("fxSlot<N>EqMidGainDb",       "FX Slot <N> EQ Mid Gain",       -18, 18, 0.01f, 0),
    fltCentre ("fxSlot<N>EqMidQ",            "FX Slot <N> EQ Mid Q",          0.2f, 8, 0.001f, 0.9f, 0.9f),
    fltCentre ("fxSlot<N>EqHighFrequencyHz", "FX Slot <N> EQ High Frequency", 1500, 18000, 0.01f, 8000, 8000),
    flt       ("fxSlot<N>EqHighGainDb",      "FX Slot <N> EQ High Gain",      -18, 18, 0.01f, 0),
};

// The times have floors above zero (0.1 ms for the attack, 10 ms for the releases), and the ratio
// starts at 1, which by definition means no gain reduction. The limiter's threshold and ceiling
// are separate rows with overlapping ranges, and nothing here orders them: the defaults put the
// threshold at -3 dB under a ceiling of -0.3 dB, but a threshold of 0 with a ceiling of -12 is
// equally within range.
inline constexpr Row slotDynamics[] = {
    flt       ("fxSlot<N>CompressorThresholdDb", "FX Slot <N> Compressor Threshold", -60, 0, 0.01f, -18),
    fltCentre ("fxSlot<N>CompressorRatio",       "FX Slot <N> Compressor Ratio",     1, 20, 0.01f, 4, 4),
    fltCentre ("fxSlot<N>CompressorAttackMs",    "FX Slot <N> Compressor Attack",    0.1f, 200, 0.01f, 10, 10),
    fltCentre ("fxSlot<N>CompressorReleaseMs",   "FX Slot <N> Compressor Release",   10, 2000, 0.1f, 120, 120),
    flt       ("fxSlot<N>CompressorKneeDb",      "FX Slot <N> Compressor Knee",      0, 24, 0.01f, 6),
    flt       ("fxSlot<N>CompressorMakeupDb",    "FX Slot <N> Compressor Makeup",    -12, 24, 0.01f, 0),
    flt       ("fxSlot<N>LimiterThresholdDb",    "FX Slot <N> Limiter Threshold",    -36, 0, 0.01f, -3),
    flt       ("fxSlot<N>LimiterCeilingDb",      "FX Slot <N> Limiter Ceiling",      -12, 0, 0.01f, -0.3f),
    fltCentre ("fxSlot<N>LimiterReleaseMs",      "FX Slot <N> Limiter Release",      10, 2000, 0.1f, 80, 80),
    flt       ("fxSlot<N>LimiterKneeDb",         "FX Slot <N> Limiter Knee",         0, 6, 0.01f, 0.5f),
};

// Division defaults are positions in the shared lists (10 on the left, 12 on the right, 0 for the
// pre-delay), so reordering a list changes which division they select. One time mode covers both
// delay sides, though each side has its own division. The times in milliseconds stay in
// slotClassicKind. The defaults of 0 for routing and reverb input select Stereo and Legacy Mono.
inline constexpr Row slotTempo[] = {
    choice ("fxSlot<N>DelayRouting",           "FX Slot <N> Delay Routing",           "Stereo|Ping-Pong", 0),
    choice ("fxSlot<N>DelayTempoSync",         "FX Slot <N> Delay Time Mode",         freeHostSync, 0),
    choice ("fxSlot<N>DelaySyncLeftDivision",  "FX Slot <N> Delay Left Division",     SharedList::DelayDivisions, 10),
    choice ("fxSlot<N>DelaySyncRightDivision", "FX Slot <N> Delay Right Division",    SharedList::DelayDivisions, 12),
    choice ("fxSlot<N>ReverbInputMode",        "FX Slot <N> Reverb Input",            "Legacy Mono|Stereo", 0),
    choice ("fxSlot<N>ReverbPreDelaySync",     "FX Slot <N> Reverb PreDelay Mode",    freeHostSync, 0),
    choice ("fxSlot<N>ReverbPreDelayDivision", "FX Slot <N> Reverb PreDelay Division", SharedList::PreDelayDivisions, 0),
};

// Vadev Azedaza: its IDs and names use the word "Reactor".
inline constexpr Row slotReactor[] = {
    flt       ("fxSlot<N>ReactorTwist",     "FX Slot <N> Reactor Twist",     0, 100, 0.01f, 50),
    fltCentre ("fxSlot<N>ReactorBodyHz",    "FX Slot <N> Reactor Body",      40, 8000, 0.01f, 600, 600),
    flt       ("fxSlot<N>ReactorBite",      "FX Slot <N> Reactor Bite",      0, 100, 0.01f, 30),
    flt       ("fxSlot<N>ReactorCoupling",  "FX Slot <N> Reactor Coupling",  0, 100, 0.01f, 15),
    choice    ("fxSlot<N>ReactorKeepLow",   "FX Slot <N> Reactor Keep Low",  offOn, 1),
    choice    ("fxSlot<N>ReactorCharacter", "FX Slot <N> Reactor Character", "Warm|Razor|Prism", 0),
    choice    ("fxSlot<N>ReactorQuality",   "FX Slot <N> Reactor Quality",   "ECO 8 stages|HIGH 16 stages", 1),
};

// Two effects share this table, told apart by the Ferrix or Thermion in the ID. Their like-named
// rows are not copies: Keep Low starts on for the first and off for the second, and the tone
// ranges are 80 to 5000 Hz and 400 to 18000 Hz. The capitals belong to the shown names only; a
// lookup compares IDs exactly, so it needs the spelling in the first column.
inline constexpr Row slotFerrixThermion[] = {
    flt       ("fxSlot<N>FerrixMetal",       "FX Slot <N> FERRIX Metal",       0, 100, 0.01f, 65),
    fltCentre ("fxSlot<N>FerrixToneHz",      "FX Slot <N> FERRIX Tone",        80, 5000, 0.01f, 1100, 1100),
    flt       ("fxSlot<N>FerrixAttack",      "FX Slot <N> FERRIX Attack",      0, 100, 0.01f, 50),
    flt       ("fxSlot<N>FerrixRaw",         "FX Slot <N> FERRIX Raw",         0, 100, 0.01f, 50),
    choice    ("fxSlot<N>FerrixKeepLow",     "FX Slot <N> FERRIX Keep Low",    offOn, 1),
    choice    ("fxSlot<N>FerrixQuality",     "FX Slot <N> FERRIX Quality",     "ECO 4 modes|HIGH 8 modes", 1),
    flt       ("fxSlot<N>ThermionHeat",      "FX Slot <N> THERMION Heat",      0, 100, 0.01f, 60),
    flt       ("fxSlot<N>ThermionBody",      "FX Slot <N> THERMION Body",      0, 100, 0.01f, 50),
    flt       ("fxSlot<N>ThermionPressure",  "FX Slot <N> THERMION Pressure",  0, 100, 0.01f, 35),
    fltCentre ("fxSlot<N>ThermionToneHz",    "FX Slot <N> THERMION Tone",      400, 18000, 0.01f, 7500, 7500),
    choice    ("fxSlot<N>ThermionKeepLow",   "FX Slot <N> THERMION Keep Low",  offOn, 0),
    choice    ("fxSlot<N>ThermionMode",      "FX Slot <N> THERMION Mode",      "Velvet|Furnace", 0),
};

// HoldCc: 0 = no controller, else controller + 1.
inline constexpr Row slotHold[] = {
    flt    ("fxSlot<N>HoldCc",    "FX Slot <N> Hold CC",        0, 128, 1, 0),
    choice ("fxSlot<N>HoldLatch", "FX Slot <N> Hold Behaviour", "Momentary|Latch", 0),
};

// Separate from ReactorQuality and FerrixQuality, which have their own IDs and start at index 1,
// their HIGH setting. This one starts at 0, ECO.
inline constexpr Row slotQuality[] = {
    choice ("fxSlot<N>Quality", "FX Slot <N> Quality", "ECO|HIGH", 0),
};
// clang-format on
} // namespace effects

// With no variable given, the family is the table as written, one parameter per row, and its IDs
// hold no <N>.
inline constexpr Rows legacyEffectRows { effects::legacyEffect };
inline constexpr Rows rackModeRows { effects::rackMode };
inline constexpr Rows rackParallelMixRows { effects::rackParallelMix };
inline constexpr Rows rackLevelRows { effects::rackLevel };
inline constexpr Rows levelMatchRows { effects::levelMatch };
// Here <N> stands for slots 1 to 16, so these 5 rows describe 80 parameters. Compile-time lookups
// use the pattern itself: descriptor() finds "fxSlot<N>Mix", whereas "fxSlot3Mix" matches no row
// and stops the build.
inline constexpr Rows slotKindAndLevelRows { effects::slotKindAndLevel, Var::N, 1, 16 };
// The largest of the slot families: 19 rows over 16 slots describe 304 parameters.
inline constexpr Rows slotClassicKindRows { effects::slotClassicKind, Var::N, 1, 16 };
// A TypeV2 index is one above the kind number, because index 0 is taken by the legacy choice:
// Phaser is 3 in Type but 4 here, and the last item, Flanger, is 8.
inline constexpr Rows slotKindV2Rows { effects::slotKindV2, Var::N, 1, 16 };
// A nonzero TypeCode outranks both older selectors: code 4 means kind 3, Phaser, whatever they
// hold. With all three at their default of 0, the choice falls through to Type, which says Empty.
// The row's range runs to 255 while kinds 0-29 use only codes 1 to 30, so maximumOf() is no count
// of kinds.
inline constexpr Rows slotKindCodeAndEqRows { effects::slotKindCodeAndEq, Var::N, 1, 16 };
inline constexpr Rows slotDynamicsRows { effects::slotDynamics, Var::N, 1, 16 };
inline constexpr Rows slotTempoRows { effects::slotTempo, Var::N, 1, 16 };
inline constexpr Rows slotReactorRows { effects::slotReactor, Var::N, 1, 16 };
inline constexpr Rows slotFerrixThermionRows { effects::slotFerrixThermion, Var::N, 1, 16 };
// For HoldCc, a value of 65 means controller 64, and the top value, 128, means controller 127. The
// shift by one keeps controller 0 distinct from no controller.
inline constexpr Rows slotHoldRows { effects::slotHold, Var::N, 1, 16 };
// Declaring a family here is not enough for it to be found: it must also be listed in allFamilies,
// or descriptor() reaches its throw for those IDs and the build fails.
inline constexpr Rows slotQualityRows { effects::slotQuality, Var::N, 1, 16 };
} // namespace kvane::params

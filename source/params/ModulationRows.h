/*
 * Describes parameters as constant data instead of creating them. The arrays in the inner
 * namespace hold rows built by flt, fltCentre, choice, integer and toggle, and the Rows views at
 * the end pair each array with the member numbers its patterns repeat over. An ID such as
 * "mod<N>Amount" therefore becomes concrete only when a reader of the view combines row and
 * member. Defaults are either plain values or small functions of (member, inner number) that index
 * tables starting at zero. Those tables and the member ranges of the views have to agree in size.
 */
#pragma once

#include "params/ParameterRows.h"

#include <array>

// Family tables of the modulation side: the amplitude envelope and envelopes 2-4,
// LFOs 1-4, MSEGs 1-2, the 64 modulation routes, the macros and MIDI / MPE input.
namespace kvane::params
{
namespace modulation
{
// Rows store a choice as an index into this text, so the order matters as much as the names:
// default 0 is Sine (LFOs 1 and 3), default 1 is Triangle (LFOs 2 and 4). An item inserted in
// front would shift both.
inline constexpr const char* lfoWaves = "Sine|Triangle|Saw|Square";
// Index 1 is Poly, the default of the scope rows for LFOs 1-4 and MSEGs 1-2.
inline constexpr const char* globalPoly = "Global|Poly";
// Straight values run from long to short and the triplets follow at the end, so the index isn't a
// measure of length: index 5 is "1/8", 6 is "1/16", 7 is "1/8T". The default index 2 is "1 Bar".
inline constexpr const char* msegSyncRates = "4 Bars|2 Bars|1 Bar|1/2|1/4|1/8|1/16|1/8T|1/16T";

// Indexed [MSEG - 1][point - 1], for points 1-8 only; later points default to 0 in msegExtension.
// Point 3 of MSEG 2 reads [1][2], which is 80. Values have to stay within the -100 to 100 of the
// point row.
inline constexpr std::array<std::array<float, 8>, 2> msegPointDefaults { {
    { 0, 100, 60, 20, 75, 35, 55, 0 },
    { 0, -60, 80, -20, 60, -80, 30, 0 },
} };

// clang-format off
inline constexpr Row ampEnvelope[] = {
    flt ("attackMs",       "Amp Attack",      0, 5000, 0.1f, 10),
    flt ("decayMs",        "Amp Decay",       0, 5000, 0.1f, 150),
    flt ("sustainPercent", "Amp Sustain",     0, 100, 0.01f, 75),
    flt ("releaseMs",      "Amp Release",     0, 10000, 0.1f, 250),
    flt ("velocityAmount", "Velocity Amount", 0, 100, 0.01f, 100),
};

// These IDs are spelled out, so the table needs no member loop. The last two numbers of fltCentre
// are centre and default: both rates put 1 Hz at the middle of the control, while LFO 2 starts at
// 0.35 Hz. lfoExtendedRateDefaults looks up the two rate rows by ID while compiling, so renaming
// one here without changing it there stops the build.
inline constexpr Row lfoOneTwoEnvelopeTwoThree[] = {
    choice    ("lfo1Wave",         "LFO 1 Wave",      lfoWaves, 0),
    fltCentre ("lfo1RateHz",       "LFO 1 Rate",      0.01f, 20, 0.001f, 1, 1),
    flt       ("lfo1PhaseDegrees", "LFO 1 Phase",     0, 360, 0.01f, 0),
    choice    ("lfo1Retrigger",    "LFO 1 Retrigger", freeRetrig, 1),
    choice    ("lfo2Wave",         "LFO 2 Wave",      lfoWaves, 1),
    fltCentre ("lfo2RateHz",       "LFO 2 Rate",      0.01f, 20, 0.001f, 1, 0.35f),
    flt       ("lfo2PhaseDegrees", "LFO 2 Phase",     0, 360, 0.01f, 90),
    choice    ("lfo2Retrigger",    "LFO 2 Retrigger", freeRetrig, 1),
    flt       ("env2AttackMs",     "ENV 2 Attack",    0, 5000, 0.1f, 10),
    flt       ("env2DecayMs",      "ENV 2 Decay",     0, 5000, 0.1f, 250),
    flt       ("env2Sustain",      "ENV 2 Sustain",   0, 100, 0.01f, 0),
    flt       ("env2ReleaseMs",    "ENV 2 Release",   0, 10000, 0.1f, 250),
    flt       ("env3AttackMs",     "ENV 3 Attack",    0, 5000, 0.1f, 250),
    flt       ("env3DecayMs",      "ENV 3 Decay",     0, 5000, 0.1f, 750),
    flt       ("env3Sustain",      "ENV 3 Sustain",   0, 100, 0.01f, 50),
    flt       ("env3ReleaseMs",    "ENV 3 Release",   0, 10000, 0.1f, 1000),
};

// Whole numbers only, since integer sets the interval to 1. The lowest value is 1, whereas the two
// MPE bend ranges in midiInput may go down to 0.
inline constexpr Row pitchBend[] = {
    integer ("pitchBendRange", "Pitch Bend Range", 1, 48, 2),
};

// The controller list begins with "Off", so the index is one above the controller number: CC 74 is
// index 75, and the default 0 assigns no controller.
inline constexpr Row macro[] = {
    flt    ("macro<N>",   "Macro <N>",         0, 100, 0.01f, 0),
    choice ("macro<N>CC", "Macro <N> MIDI CC", SharedList::MacroControllers, 0),
};

// Holds points 1-8 and the 7 curves between them; msegExtension continues the same ID patterns at
// point 9 and curve 8, so the two ranges must not overlap or an ID would occur twice. The point
// row's plain default of 0 is unused, because defaults() makes defaultOf call the function
// instead. Centre and default of the duration are both 2000, which starts that control at its
// middle.
inline constexpr Row mseg[] = {
    choice    ("mseg<N>Mode",       "MSEG <N> Mode",       "One Shot|Loop", 0),
    choice    ("mseg<N>RateMode",   "MSEG <N> Rate Mode",  freeSync, 0),
    fltCentre ("mseg<N>DurationMs", "MSEG <N> Duration",   50, 20000, 0.1f, 2000, 2000),
    choice    ("mseg<N>SyncRate",   "MSEG <N> Sync Rate",  msegSyncRates, 2),
    choice    ("mseg<N>Retrigger",  "MSEG <N> Retrigger",  freeRetrig, 1),
    flt       ("mseg<N>Point<K>",   "MSEG <N> Point <K>",  -100, 100, 0.01f, 0).over (Var::K, 1, 8)
        .defaults ([] (int n, int k) { return msegPointDefaults[static_cast<std::size_t> (n - 1)][static_cast<std::size_t> (k - 1)]; }),
    flt       ("mseg<N>Curve<K>",   "MSEG <N> Curve <K>",  -100, 100, 0.01f, 0).over (Var::K, 1, 7),
};

// Covers LFOs 1-2 and the MSEGs; the scopes of LFOs 3 and 4 stand in lfoThreeFour with the rest of
// their rows.
inline constexpr Row scope[] = {
    choice ("lfo1Scope",  "LFO 1 Scope",  globalPoly, 1),
    choice ("lfo2Scope",  "LFO 2 Scope",  globalPoly, 1),
    choice ("mseg1Scope", "MSEG 1 Scope", globalPoly, 1),
    choice ("mseg2Scope", "MSEG 2 Scope", globalPoly, 1),
};

// Ranges, steps and rate centre equal those of LFOs 1 and 2, and only defaults differ. The two
// rate rows also feed lfoExtendedRateDefaults, so a new default here moves the extended rate's
// default with it.
inline constexpr Row lfoThreeFour[] = {
    choice    ("lfo3Wave",         "LFO 3 Wave",      lfoWaves, 0),
    fltCentre ("lfo3RateHz",       "LFO 3 Rate",      0.01f, 20, 0.001f, 1, 0.18f),
    flt       ("lfo3PhaseDegrees", "LFO 3 Phase",     0, 360, 0.01f, 180),
    choice    ("lfo3Retrigger",    "LFO 3 Retrigger", freeRetrig, 1),
    choice    ("lfo3Scope",        "LFO 3 Scope",     globalPoly, 1),
    choice    ("lfo4Wave",         "LFO 4 Wave",      lfoWaves, 1),
    fltCentre ("lfo4RateHz",       "LFO 4 Rate",      0.01f, 20, 0.001f, 1, 2),
    flt       ("lfo4PhaseDegrees", "LFO 4 Phase",     0, 360, 0.01f, 0),
    choice    ("lfo4Retrigger",    "LFO 4 Retrigger", freeRetrig, 1),
    choice    ("lfo4Scope",        "LFO 4 Scope",     globalPoly, 1),
};

// Same ranges as envelopes 2 and 3. Sustain is on a 0 to 100 scale, although its ID, unlike
// "sustainPercent", doesn't say so.
inline constexpr Row envelopeFour[] = {
    flt ("env4AttackMs",  "ENV 4 Attack",  0, 5000, 0.1f, 5),
    flt ("env4DecayMs",   "ENV 4 Decay",   0, 5000, 0.1f, 300),
    flt ("env4Sustain",   "ENV 4 Sustain", 0, 100, 0.01f, 0),
    flt ("env4ReleaseMs", "ENV 4 Release", 0, 10000, 0.1f, 500),
};

// This list has no "Off" entry, so index and controller number are equal: the default 2 is CC 2.
// In the macro list the same index would mean CC 1.
inline constexpr Row modMidiController[] = {
    choice ("modMidiCcNumber", "Modulation MIDI CC", SharedList::ModControllers, 2),
};

// The extended rate starts where the older rate does.
inline constexpr std::array<float, 4> lfoExtendedRateDefaults {
    rowOf (lfoOneTwoEnvelopeTwoThree, "lfo1RateHz").defaultValue, rowOf (lfoOneTwoEnvelopeTwoThree, "lfo2RateHz").defaultValue,
    rowOf (lfoThreeFour, "lfo3RateHz").defaultValue, rowOf (lfoThreeFour, "lfo4RateHz").defaultValue,
};

// "Legacy" in the wave, transport retrigger and extended-rate switch leaves the
// older lfo<N>Wave, lfo<N>Retrigger and lfo<N>RateHz in force.
inline constexpr Row lfoExtension[] = {
    choice ("lfo<N>WaveExtension",      "LFO <N> Wave Extension",       "Legacy|Saw Down|Sample & Hold", 0),
    choice ("lfo<N>TransportRetrigger", "LFO <N> Transport Retrigger",  "Legacy|Transport", 0),
    flt    ("lfo<N>RateHz2",            "LFO <N> Extended Rate",        0.01f, 40, 0.001f, 1)
        .defaults ([] (int n, int) { return lfoExtendedRateDefaults[static_cast<std::size_t> (n - 1)]; }),
    choice ("lfo<N>UseRateHz2",         "LFO <N> Extended Rate Active", legacyExtended, 0),
    choice ("lfo<N>TempoSync",          "LFO <N> Rate Mode",            freeSync, 0),
    choice ("lfo<N>SyncDivision",       "LFO <N> Division",             SharedList::SyncDivisions, 12),
    choice ("lfo<N>Polarity",           "LFO <N> Polarity",             bipolarUnipolar, 0),
    flt    ("lfo<N>DelayMs",            "LFO <N> Delay",                0, 10000, 0.1f, 0),
    flt    ("lfo<N>FadeInMs",           "LFO <N> Fade In",              0, 10000, 0.1f, 0),
    flt    ("lfo<N>SlewMs",             "LFO <N> Slew",                 0, 100, 0.01f, 0),
};

// <Env> takes the place of a number in the ID: the hold row gives "ampEnvHoldMs" for the first
// member and "env2HoldMs" for the second. Curves run symmetrically around their default of 0.
inline constexpr Row envelopeShape[] = {
    flt ("<Env>HoldMs",       "<EnvName> Hold",          0, 10000, 0.1f, 0),
    flt ("<Env>AttackCurve",  "<EnvName> Attack Curve",  -100, 100, 0.1f, 0),
    flt ("<Env>DecayCurve",   "<EnvName> Decay Curve",   -100, 100, 0.1f, 0),
    flt ("<Env>ReleaseCurve", "<EnvName> Release Curve", -100, 100, 0.1f, 0),
};

// The amplitude envelope takes its velocity from "velocityAmount" instead.
inline constexpr Row envelopeVelocity[] = {
    flt ("<Env>Velocity", "<EnvName> Velocity", 0, 100, 0.01f, 0),
};

// Default index 0 is "From Zero".
inline constexpr Row envelopeRetrigger[] = {
    choice ("<Env>Retrigger", "<EnvName> Retrigger", "From Zero|From Current", 0),
};

inline constexpr Row envelopeLoop[] = {
    toggle ("<Env>Loop", "<EnvName> Loop", false),
};

// "Legacy" in the transport retrigger, sync extension and extended-duration switch
// leaves mseg<N>Retrigger, mseg<N>SyncRate and mseg<N>DurationMs in force.
inline constexpr Row msegExtension[] = {
    choice ("mseg<N>EnvelopeMode",       "MSEG <N> Envelope Mode",           "Legacy|Envelope", 0),
    choice ("mseg<N>TransportRetrigger", "MSEG <N> Transport Retrigger",     "Legacy|Transport", 0),
    choice ("mseg<N>Polarity",           "MSEG <N> Polarity",                bipolarUnipolar, 0),
    choice ("mseg<N>PointCount",         "MSEG <N> Point Count",             SharedList::MsegPointCounts, 6),
    choice ("mseg<N>UsePointTimes",      "MSEG <N> Point Times",             "Equal|Custom", 0),
    choice ("mseg<N>Grid",               "MSEG <N> Grid",                    "Off|1/4|1/8|1/16|1/32", 0),
    choice ("mseg<N>LoopStart",          "MSEG <N> Loop Start",              SharedList::MsegPoints, 0),
    choice ("mseg<N>LoopEnd",            "MSEG <N> Loop End",                SharedList::MsegPoints, 7),
    choice ("mseg<N>SustainPoint",       "MSEG <N> Sustain Point",           SharedList::MsegPoints, 4),
    choice ("mseg<N>SyncExtension",      "MSEG <N> Sync Extension",          "Legacy|8 Bars|16 Bars|1/32|1/64", 0),
    flt    ("mseg<N>DurationMs2",        "MSEG <N> Extended Duration",       10, 60000, 0.1f, 2000),
    choice ("mseg<N>UseDurationMs2",     "MSEG <N> Extended Duration Active", legacyExtended, 0),
    flt    ("mseg<N>Point<K>",           "MSEG <N> Point <K>",               -100, 100, 0.01f, 0).over (Var::K, 9, 32),
    // 32 points evenly from 0 to 100, in single precision.
    flt    ("mseg<N>Time<K>",            "MSEG <N> Time <K>",                0, 100, 0.001f, 0).over (Var::K, 1, 32)
        .defaults ([] (int, int k) { return static_cast<float> (k - 1) * 100.0f / 31.0f; }),
    flt    ("mseg<N>Curve<K>",           "MSEG <N> Curve <K>",               -100, 100, 0.1f, 0).over (Var::K, 8, 31),
    choice ("mseg<N>SegmentType<K>",     "MSEG <N> Segment <K> Type",        "Smooth|Linear|Step", 0).over (Var::K, 1, 31),
};

// Both channel choices store an index into a list that starts at "1", so index 0 is channel 1 and
// the default 14 is 15 member channels, the highest entry. Code needing the number adds the first
// value of the matching NumberedList: 1 + 14 = 15.
inline constexpr Row midiInput[] = {
    choice  ("midiInputMode",      "MIDI Input Mode",       "Omni|Channel|MPE Lower|MPE Upper", 0),
    choice  ("midiInputChannel",   "MIDI Input Channel",    SharedList::MidiChannels, 0),
    choice  ("mpeMemberChannels",  "MPE Member Channels",   SharedList::MpeMemberChannels, 14),
    integer ("mpeMemberBendRange", "MPE Member Bend Range", 0, 96, 48),
    integer ("mpeMasterBendRange", "MPE Master Bend Range", 0, 24, 2),
};

// Each route starts with index 0 in both lists and an amount of 0. The amount is signed, from -100
// to 100.
inline constexpr Row modRouteCore[] = {
    choice ("mod<N>Source",      "Mod <N> Source",      SharedList::ModSources, 0),
    choice ("mod<N>Destination", "Mod <N> Destination", SharedList::ModDestinations, 0),
    flt    ("mod<N>Amount",      "Mod <N> Amount",      -100, 100, 0.01f, 0),
};

// Via shares its list with Source, so an index names the same entry in both. Smoothing has its
// centre at 30 and its default at 0: the middle of the control is 30 ms out of 200, which gives
// short times more travel, and a route starts at the lower end.
inline constexpr Row modRouteDetail[] = {
    toggle    ("mod<N>Enabled",     "Mod <N> On",        true),
    choice    ("mod<N>Via",         "Mod <N> Via",       SharedList::ModSources, 0),
    choice    ("mod<N>Polarity",    "Mod <N> Polarity",  "Native|Bipolar|Unipolar|Invert", 0),
    flt       ("mod<N>Curve",       "Mod <N> Curve",     -100, 100, 0.01f, 0),
    fltCentre ("mod<N>SmoothingMs", "Mod <N> Smoothing", 0, 200, 0.01f, 30, 0),
};

inline constexpr Row modRouteCurveMode[] = {
    choice ("mod<N>CurveMode", "Mod <N> Curve Mode", "Power|S-Curve", 0),
};

// A choice over the 25 targets of SharedList::FxTargets, so its index ends at 24; the later fields
// are plain numbers with wider ranges.
inline constexpr Row modRouteFxTarget[] = {
    choice ("mod<N>FxTarget", "Mod <N> FX Target", SharedList::FxTargets, 0),
};

// The later target fields hold a target number; the modulation matrix decides which
// field is in force.
inline constexpr Row modRouteFxTargetCode[] = {
    flt ("mod<N>FxTargetCode", "Mod <N> FX Target Code", 0, 255, 1, 0),
};

// The range goes past the 255 that mod<N>FxTargetCode ends at. The interval of 1 keeps the float
// on whole numbers, which single precision holds exactly at this size.
inline constexpr Row modRouteFxTargetWide[] = {
    flt ("mod<N>FxTargetWide", "Mod <N> FX Target Wide", 0, 497, 1, 0),
};

// The ID and the display name use different words for this field; lookups such as rowOf compare
// the ID. It takes the four whole numbers 0 to 3.
inline constexpr Row modRouteSynthTargetCode[] = {
    flt ("mod<N>SynthTargetCode", "Mod <N> Stereo Filter Target", 0, 3, 1, 0),
};
// clang-format on
} // namespace modulation

// A view built from the array alone has no member loop (Var::None), which fits tables whose IDs
// are fully spelled out. The array length is deduced, so an added row is picked up without a count
// to update.
inline constexpr Rows ampEnvelopeRows { modulation::ampEnvelope };
inline constexpr Rows lfoOneTwoEnvelopeTwoThreeRows { modulation::lfoOneTwoEnvelopeTwoThree };
inline constexpr Rows pitchBendRows { modulation::pitchBend };
inline constexpr Rows macroRows { modulation::macro, Var::N, 1, 8 };
// The member range has to match the two rows of msegPointDefaults: the default function reads
// index n - 1, so a third member would read past the table.
inline constexpr Rows msegRows { modulation::mseg, Var::N, 1, 2 };
inline constexpr Rows scopeRows { modulation::scope };
inline constexpr Rows lfoThreeFourRows { modulation::lfoThreeFour };
inline constexpr Rows envelopeFourRows { modulation::envelopeFour };
inline constexpr Rows modMidiControllerRows { modulation::modMidiController };
// Bound to the four entries of lfoExtendedRateDefaults in the same way; ten rows for four LFOs
// describe 40 parameters.
inline constexpr Rows lfoExtensionRows { modulation::lfoExtension, Var::N, 1, 4 };
inline constexpr Rows envelopeShapeRows { modulation::envelopeShape, Var::Env, 1, 4 };
// Starts at 2 because member 1 is the amplitude envelope; starting at 1 would add an
// "ampEnvVelocity" beside "velocityAmount".
inline constexpr Rows envelopeVelocityRows { modulation::envelopeVelocity, Var::Env, 2, 4 };
inline constexpr Rows envelopeRetriggerRows { modulation::envelopeRetrigger, Var::Env, 1, 4 };
inline constexpr Rows envelopeLoopRows { modulation::envelopeLoop, Var::Env, 1, 4 };
// Per MSEG this gives 12 single parameters, 24 points, 32 times, 24 curves and 31 segment types,
// 123 in all. Together with msegRows the points cover 1-32 and the curves 1-31.
inline constexpr Rows msegExtensionRows { modulation::msegExtension, Var::N, 1, 2 };
inline constexpr Rows midiInputRows { modulation::midiInput };
// The route tables share the span 1-64, so that a number N names one route across all its fields.
// Changing the number of routes means changing each of these views together.
inline constexpr Rows modRouteCoreRows { modulation::modRouteCore, Var::N, 1, 64 };
inline constexpr Rows modRouteDetailRows { modulation::modRouteDetail, Var::N, 1, 64 };
inline constexpr Rows modRouteCurveModeRows { modulation::modRouteCurveMode, Var::N, 1, 64 };
inline constexpr Rows modRouteFxTargetRows { modulation::modRouteFxTarget, Var::N, 1, 64 };
inline constexpr Rows modRouteFxTargetCodeRows { modulation::modRouteFxTargetCode, Var::N, 1, 64 };
inline constexpr Rows modRouteFxTargetWideRows { modulation::modRouteFxTargetWide, Var::N, 1, 64 };
inline constexpr Rows modRouteSynthTargetCodeRows { modulation::modRouteSynthTargetCode, Var::N, 1, 64 };
} // namespace kvane::params

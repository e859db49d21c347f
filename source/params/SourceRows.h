/*
 * Describes the controls of the sound engine as constant rows, grouped in small tables that the
 * Rows objects at the bottom expose, looped over N where oscillators, filters or operators share a
 * pattern. The first oscillators and filters have written-out IDs in some tables, while later
 * members come from patterns. MemberRef in RowCells.h joins the two: it tries the ID with the
 * number written in, then the pattern row. Lists used by several rows are declared once at the top
 * so that their indices agree. IDs are the link to other code, and display names can differ freely
 * from them.
 */
#pragma once

#include "params/EngineDefaults.h"
#include "params/ParameterRows.h"

// Family tables of the sound sources and the output path: oscillators 1-4 with
// their engines, warp and filter routes, unison, sub and noise, both filters, sync,
// FM and ring, the four-operator FM engine, Nebula, Zuzar IRU, voice settings,
// master gain and quality, and the finish stage.
namespace kvane::params
{
namespace source
{
// Filter 1 starts at index 0, "LP", and filter 2 at index 3, "Bypass". Both rows share this order,
// so a change here affects both.
inline constexpr const char* filterTypes = "LP|HP|BP|Bypass";
// One list for the four oscillators: 1 and 2 use it in filterTwoAndRouting, 3 and 4 in
// oscillatorMember. Route index 3 means "Direct" for each of them.
inline constexpr const char* filterRoutes = "Filter 1|Filter 2|Both|Direct";
// These indices belong to the older filter<N>Model parameters and don't match filterModelsV2:
// "Comb" is 3 here and 5 there.
inline constexpr const char* filterModels = "Clean SVF|Ladder 24|OTA 12|Comb";
// The filter rows default to index 2, "Tanh", so an entry inserted before it would change how both
// filters start.
inline constexpr const char* driveStyles = "Clean|Soft Clip|Tanh|Asymmetric";
// Shared by the warp rows of oscillators 1 to 4, so one index names the same warp on each of them.
inline constexpr const char* warpModes = "Off|Bend +|Bend -|Asym|PWM|Fold";
// "Legacy" must stay at index 0, because the model rows default to 0 and would otherwise start on
// a new model.
inline constexpr const char* filterModelsV2 = "Legacy|Clean / Multi|Ladder|State Variable|Formant|Comb";
// "Legacy" takes index 0, which shifts the familiar names: "LP" is 1 here but 0 in filterTypes,
// and "Bypass" is 9 instead of 3. Don't pass an index from one list to the other.
inline constexpr const char* filterResponsesV2 = "Legacy|LP|HP|BP|Notch|Peak|Vowel Morph|Comb +|Comb -|Bypass";
// Both ends of the vowel morph use this list. Their defaults 0 and 3 select "A" and "O", so a
// morph starts with two different vowels.
inline constexpr const char* vowels = "A|E|I|O|U";

// Operators count from 1, as in the IDs, and the array from 0, so operator 1 reads entry 0.
// Returning a reference avoids a copy, and n must be at least 1 because the cast would wrap a
// negative index.
constexpr const FmOperatorDefault& operatorDefaults (int n) { return fmOperatorDefaults[static_cast<std::size_t> (n - 1)]; }

// clang-format off
inline constexpr Row oscillatorAndFilterOne[] = {
    flt     ("wavetablePosition",     "OSC1 Wavetable Position", 0, 100, 0.01f, 0),
    flt     ("phaseDegrees",          "OSC1 Phase",              0, 360, 0.01f, 0),
    flt     ("randomPhase",           "Random Phase",            0, 100, 0.01f, 0),
    flt     ("unisonPhaseSpread",     "Unison Phase Spread",     0, 100, 0.01f, 35),
    integer ("unisonVoices",          "Unison Voices",           1, 8, 1),
    flt     ("detuneCents",           "Unison Detune",           0, 50, 0.01f, 12),
    flt     ("stereoSpread",          "Stereo Spread",           0, 100, 0.01f, 75),
    flt     ("pan",                   "OSC1 Pan",                -100, 100, 0.01f, 0),
    integer ("coarseSemitones",       "OSC1 Coarse",             -24, 24, 0),
    flt     ("fineCents",             "OSC1 Fine",               -100, 100, 0.01f, 0),
    flt     ("oscillatorGain",        "OSC1 Level",              -100, 0, 0.01f, -6),
    flt     ("osc2WavetablePosition", "OSC2 Wavetable Position", 0, 100, 0.01f, 66),
    flt     ("osc2PhaseDegrees",      "OSC2 Phase",              0, 360, 0.01f, 0),
    flt     ("osc2Pan",               "OSC2 Pan",                -100, 100, 0.01f, 0),
    integer ("osc2CoarseSemitones",   "OSC2 Coarse",             -24, 24, 0),
    flt     ("osc2FineCents",         "OSC2 Fine",               -100, 100, 0.01f, 0),
    flt     ("osc2Gain",              "OSC2 Level",              -100, 0, 0.01f, -100),
    choice  ("subWaveform",           "Sub Waveform",            "Sine|Square", 0),
    choice  ("subOctave",             "Sub Octave",              "-1|-2", 0),
    flt     ("subGain",               "Sub Level",               -100, 0, 0.01f, -100),
    flt     ("noiseGain",             "Noise Level",             -100, 0, 0.01f, -100),
    choice  ("filterMode",            "Filter Type",             filterTypes, 0),
    fltCentre ("filterCutoffHz",      "Filter Cutoff",           20, 20000, 0.01f, 1000, 18000),
    flt     ("filterResonance",       "Filter Resonance",        0, 100, 0.01f, 0),
    flt     ("filterDriveDb",         "Filter Drive",            0, 24, 0.01f, 0),
    flt     ("filterKeyTracking",     "Filter Key Tracking",     0, 100, 0.01f, 0),
};

// Master gain is the one level here that can go above 0, up to 6, and it starts at -12 to leave
// headroom. Glide starts at 0 within a range that reaches 2000 ms.
inline constexpr Row voiceAndMaster[] = {
    choice  ("voiceMode",     "Voice Mode",     "Poly|Mono|Legato", 0),
    flt     ("glideMs",       "Glide",          0, 2000, 0.1f, 0),
    choice  ("retriggerMode", "Retrigger Mode", "Full|Envelope|Legato", 0),
    flt     ("masterGain",    "Master Gain",    -100, 6, 0.01f, -12),
};

// "osc1FilterRoute" and "osc2FilterRoute" are written out so that MemberRef ("osc<N>FilterRoute")
// finds them by number. For oscillator 3 it finds no such ID and uses the pattern row in
// oscillatorMember, where 3 is the first member. Filter 2 starts on "Bypass", index 3. Its cutoff
// matches filter 1: range 20 to 20000, centred on 1000, starting at 18000.
inline constexpr Row filterTwoAndRouting[] = {
    choice  ("filter2Mode",        "Filter 2 Type",         filterTypes, 3),
    fltCentre ("filter2CutoffHz",  "Filter 2 Cutoff",       20, 20000, 0.01f, 1000, 18000),
    flt     ("filter2Resonance",   "Filter 2 Resonance",    0, 100, 0.01f, 0),
    flt     ("filter2DriveDb",     "Filter 2 Drive",        0, 24, 0.01f, 0),
    flt     ("filter2KeyTracking", "Filter 2 Key Tracking", 0, 100, 0.01f, 0),
    choice  ("filterRouting",      "Filter Routing",        "Parallel|Serial 1->2|Serial 2->1", 0),
    choice  ("osc1FilterRoute",    "OSC1 Filter Route",     filterRoutes, 0),
    choice  ("osc2FilterRoute",    "OSC2 Filter Route",     filterRoutes, 0),
    choice  ("syncMode",           "Oscillator Sync",       "Off|OSC1 -> OSC2", 0),
    flt     ("fmAmount",           "OSC2 to OSC1 FM",       0, 100, 0.01f, 0),
    flt     ("ringAmount",         "Ring Mod Amount",       0, 100, 0.01f, 0),
};

// Quality starts at index 1, "NORMAL 2x". The parameter holds the index and not the factor, so
// code that reads it must map 0, 1 and 2 to 1x, 2x and 4x.
inline constexpr Row qualityAndFilterModel[] = {
    choice ("qualityMode",       "Quality",              "ECO 1x|NORMAL 2x|HIGH 4x", 1),
    choice ("filter1Model",      "Filter 1 Model",       filterModels, 0),
    choice ("filter1DriveStyle", "Filter 1 Drive Style", driveStyles, 2),
    choice ("filter2Model",      "Filter 2 Model",       filterModels, 0),
    choice ("filter2DriveStyle", "Filter 2 Drive Style", driveStyles, 2),
};

// These IDs follow the "osc<N>WarpMode" and "osc<N>WarpAmount" patterns with the number written
// in. Keep that spelling: one MemberRef per setting then covers these rows and the looped ones of
// oscillators 3 and 4.
inline constexpr Row warpOneTwo[] = {
    choice ("osc1WarpMode",   "OSC1 Warp Mode",   warpModes, 0),
    flt    ("osc1WarpAmount", "OSC1 Warp Amount", 0, 100, 0.01f, 0),
    choice ("osc2WarpMode",   "OSC2 Warp Mode",   warpModes, 0),
    flt    ("osc2WarpAmount", "OSC2 Warp Amount", 0, 100, 0.01f, 0),
};

// The extras start at 0, so the unison sound is set by the basic unison rows until one is raised.
// Random detune has the same 0 to 50 range as "detuneCents".
inline constexpr Row unisonExtension[] = {
    flt ("unisonCurve",        "Unison Curve",         0, 100, 0.01f, 0),
    flt ("unisonRandomDetune", "Unison Random Detune", 0, 50, 0.01f, 0),
    flt ("unisonRandomPan",    "Unison Random Pan",    0, 100, 0.01f, 0),
};

// Oscillators 3 and 4 (oscillator 2 has the same settings, spread over older blocks).
inline constexpr Row oscillatorMember[] = {
    flt     ("osc<N>WavetablePosition", "OSC<N> Wavetable Position", 0, 100, 0.01f, 0)
        .defaults ([] (int n, int) { return n == 3 ? 33.0f : 100.0f; }),
    flt     ("osc<N>PhaseDegrees",      "OSC<N> Phase",              0, 360, 0.01f, 0),
    flt     ("osc<N>Pan",               "OSC<N> Pan",                -100, 100, 0.01f, 0),
    integer ("osc<N>CoarseSemitones",   "OSC<N> Coarse",             -24, 24, 0),
    flt     ("osc<N>FineCents",         "OSC<N> Fine",               -100, 100, 0.01f, 0),
    flt     ("osc<N>Gain",              "OSC<N> Level",              -100, 0, 0.01f, -100),
    choice  ("osc<N>WarpMode",          "OSC<N> Warp Mode",          warpModes, 0),
    flt     ("osc<N>WarpAmount",        "OSC<N> Warp Amount",        0, 100, 0.01f, 0),
    choice  ("osc<N>FilterRoute",       "OSC<N> Filter Route",       filterRoutes, 0),
};

// Both mixes start at 100 and the balance in the middle of its range, so neither filter is
// favoured at first.
inline constexpr Row filterMix[] = {
    flt ("filter1Mix",    "Filter 1 Mix",   0, 100, 0.01f, 100),
    flt ("filter2Mix",    "Filter 2 Mix",   0, 100, 0.01f, 100),
    flt ("filterBalance", "Filter Balance", 0, 100, 0.01f, 50),
};

// Both start at index 0, so split is off and the serial chain is on "Legacy Inject" unless the
// user changes it.
inline constexpr Row filterSplit[] = {
    choice ("filterSplitMode",    "Filter Split Mode",   "Off|Split", 0),
    choice ("filterStrictSerial", "Filter Serial Chain", "Legacy Inject|Strict Chain", 0),
};

// "Legacy" in the model or response leaves the older filter<N>Model / filterMode in force.
inline constexpr Row filterModelV2[] = {
    choice ("filter<N>ModelV2",      "Filter <N> Model 2",       filterModelsV2, 0),
    choice ("filter<N>ResponseV2",   "Filter <N> Response 2",    filterResponsesV2, 0),
    choice ("filter<N>SlopeV2",      "Filter <N> Slope",         "12 dB/oct|24 dB/oct", 1),
    choice ("filter<N>VowelA",       "Filter <N> Vowel A",       vowels, 0),
    choice ("filter<N>VowelB",       "Filter <N> Vowel B",       vowels, 3),
    flt    ("filter<N>VowelMorph",   "Filter <N> Vowel Morph",   0, 100, 0.01f, 0),
    flt    ("filter<N>FormantShift", "Filter <N> Formant Shift", -24, 24, 0.01f, 0),
};

// The indices are 0 to 2 for White, Pink and Brown. The longer noiseExtension list numbers other
// textures, so the two parameters need separate mappings.
inline constexpr Row noiseType[] = {
    choice ("noiseType", "Noise Type", "White|Pink|Brown", 0),
};

// The IDs use a different word from the names on screen. Lookups compare the ID alone, so display
// names can change without touching other code. Keep Low starts on while the three amounts start
// at 0.
inline constexpr Row soundDna[] = {
    flt    ("soundDnaMass",    "Zuzar IRU Mass",      0, 100, 0.01f, 0),
    flt    ("soundDnaGrain",   "Zuzar IRU Grain",     0, 100, 0.01f, 0),
    flt    ("soundDnaMotion",  "Zuzar IRU Motion",    0, 100, 0.01f, 0),
    toggle ("soundDnaKeepLow", "Zuzar IRU Keep Low",  true),
};

// Amount starts at 0, while size, spread and travel have useful starting values, so raising the
// amount alone is enough to bring the effect in. Size has a 0.5 skew, which gives the short grains
// more of the control's travel than an even scale would.
inline constexpr Row nebula[] = {
    flt     ("nebulaAmount", "Nebula Amount",                0, 100, 0.01f, 0),
    fltSkew ("nebulaSize",   "Nebula Grain Size",            15, 250, 0.1f, 0.5f, 80),
    flt     ("nebulaSpread", "Nebula Pitch / Stereo Spread", 0, 100, 0.01f, 65),
    flt     ("nebulaTravel", "Nebula Wavetable Travel",      0, 100, 0.01f, 35),
};

// The stored value is a position in the list, not a number of voices: the default 2 means 16
// voices and 4 means 64. Code that needs the limit must translate it.
inline constexpr Row voiceLimit[] = {
    choice ("voiceLimit", "Polyphony", "4|8|16|32|64", 2),
};

// "Legacy" leaves "noiseType" in force.
inline constexpr Row noiseExtension[] = {
    choice ("noiseExtension", "Noise Texture",
            "Legacy|Blue|Violet|Air|Dark|Crackle|Geiger|Rain|Wind|Ocean|Digital|Radio|Steam", 0),
};

// The stage starts disabled, with its tone and trim controls at their zero midpoints, width at 100
// in a range up to 200, and mix at 100. Gain match starts on. Mono bass moves in whole steps from
// 0 to 300, unlike the 0.01 steps of the other sliders.
inline constexpr Row finish[] = {
    toggle ("finishEnabled",   "Finish Enabled",    false),
    flt    ("finishBody",      "Finish Body",       -6, 6, 0.01f, 0),
    flt    ("finishAir",       "Finish Air",        -6, 6, 0.01f, 0),
    flt    ("finishDensity",   "Finish Density",    0, 100, 0.01f, 0),
    flt    ("finishWidth",     "Finish Width",      0, 200, 0.01f, 100),
    flt    ("finishMonoBass",  "Finish Mono Bass",  0, 300, 1, 0),
    toggle ("finishGainMatch", "Finish Gain Match", true),
    flt    ("finishMix",       "Finish Mix",        0, 100, 0.01f, 100),
    flt    ("finishTrim",      "Finish Trim",       -12, 12, 0.01f, 0),
};

// These ranges are symmetrical about 0, and the sign gives the direction. The two cutoff rows have
// their numbers written out, with no looped pattern behind them, so MemberRef
// ("filter<N>CutoffSpread") finds filters 1 and 2 and gives -1 for a third.
inline constexpr Row filterSpread[] = {
    flt ("filterStereoSpread",  "Filter Stereo Spread",  -100, 100, 0.01f, 0),
    flt ("filter1CutoffSpread", "Filter 1 Cutoff Spread", -24, 24, 0.01f, 0),
    flt ("filter2CutoffSpread", "Filter 2 Cutoff Spread", -24, 24, 0.01f, 0),
};

// The display name uses the oscillator's letter: "OSC A Engine" for oscillator 1.
inline constexpr Row oscillatorEngine[] = {
    choice ("osc<N>Engine",      "OSC <C> Engine",       "Wavetable|Vintage|Hard Digital|Electric|FM Operators", 0),
    choice ("osc<N>SourceShape", "OSC <C> Source Shape", "Saw|Pulse|Triangle|Sine", 0),
    flt    ("osc<N>Character",   "OSC <C> Character",    0, 100, 0.01f, 35),
    flt    ("osc<N>Drift",       "OSC <C> Drift",        0, 12, 0.01f, 0),
};

// The modulation source is a list position: "Off" is 0, the LFOs are 1 to 4, the envelopes 5 to 7,
// the macros 8 to 15 and velocity 16. The envelope names start at 2, so "ENV 2" is index 5. Depth
// is signed and starts at 0, so choosing a source changes nothing until the depth is moved.
// Feedback stops at 90, not 100. In the algorithm names, ">" and "+" are plain text; "|" alone
// separates entries.
inline constexpr Row fmOperatorGlobal[] = {
    choice ("fm4Algorithm", "FM Operator Algorithm",
            "Serial D>C>B>A|D+B+C > A|D>C / B>A|D>C+B > A|D+C>B>A|Four Carriers", 0),
    flt    ("fm4Index",     "FM Operator Index",    0, 100, 0.01f, 35),
    flt    ("fm4Feedback",  "FM Operator Feedback", 0, 90, 0.01f, 0),
    choice ("fm4ModSource", "FM Index Mod Source",
            "Off|LFO 1|LFO 2|LFO 3|LFO 4|ENV 2|ENV 3|ENV 4|Macro 1|Macro 2|Macro 3|Macro 4|Macro 5|Macro 6|Macro 7|Macro 8|Velocity", 0),
    flt    ("fm4ModDepth",  "FM Index Mod Depth",   -100, 100, 0.01f, 0),
};

// Defaults come from the engine's operator record: level and sustain x 100, times x 1000.
inline constexpr Row fmOperators[] = {
    flt     ("fm4Op<N>Ratio",   "FM Operator <C> Ratio",   0.125f, 16, 0.001f, 1)
        .defaults ([] (int n, int) { return operatorDefaults (n).ratio; }),
    flt     ("fm4Op<N>Level",   "FM Operator <C> Level",   0, 100, 0.01f, 0)
        .defaults ([] (int n, int) { return operatorDefaults (n).level * 100.0f; }),
    fltSkew ("fm4Op<N>Attack",  "FM Operator <C> Attack",  1, 10000, 0.1f, 0.35f, 0)
        .defaults ([] (int n, int) { return operatorDefaults (n).attackSeconds * 1000.0f; }),
    fltSkew ("fm4Op<N>Decay",   "FM Operator <C> Decay",   1, 10000, 0.1f, 0.35f, 0)
        .defaults ([] (int n, int) { return operatorDefaults (n).decaySeconds * 1000.0f; }),
    flt     ("fm4Op<N>Sustain", "FM Operator <C> Sustain", 0, 100, 0.01f, 0)
        .defaults ([] (int n, int) { return operatorDefaults (n).sustain * 100.0f; }),
    fltSkew ("fm4Op<N>Release", "FM Operator <C> Release", 1, 10000, 0.1f, 0.35f, 0)
        .defaults ([] (int n, int) { return operatorDefaults (n).releaseSeconds * 1000.0f; }),
};

// All four start on, so turning one off is a deliberate choice, made per filter.
inline constexpr Row filterSwitch[] = {
    toggle ("filter1StereoEnabled",      "Filter 1 Stereo Enabled",       true),
    toggle ("filter2StereoEnabled",      "Filter 2 Stereo Enabled",       true),
    toggle ("filter1SceneCutoffEnabled", "Filter 1 Scene Cutoff Enabled", true),
    toggle ("filter2SceneCutoffEnabled", "Filter 2 Scene Cutoff Enabled", true),
};

// Off by default, which leaves the level in the next table without a say until this is switched
// on.
inline constexpr Row fixedVelocityEnabled[] = {
    toggle ("fixedVelocityEnabled", "Fixed Velocity Enabled", false),
};

// Covers the MIDI velocity range of 0 to 127 in steps of 1. It is made with flt, so the value is a
// float that happens to land on whole numbers.
inline constexpr Row fixedVelocityLevel[] = {
    flt ("fixedVelocityLevel", "Fixed Velocity Level", 0, 127, 1, 100),
};
// clang-format on
} // namespace source

// Oscillator 1's rows here have unnumbered IDs such as "oscillatorGain" and "pan". MemberRef can't
// build those from "osc<N>Gain", so its second argument has to name them; without it, cell (1)
// gives -1.
inline constexpr Rows oscillatorAndFilterOneRows { source::oscillatorAndFilterOne };
inline constexpr Rows voiceAndMasterRows { source::voiceAndMaster };
// Not looped, since filter 2 and oscillators 1 and 2 are written out. Its rows are reached with
// member 0, not with the filter's number.
inline constexpr Rows filterTwoAndRoutingRows { source::filterTwoAndRouting };
inline constexpr Rows qualityAndFilterModelRows { source::qualityAndFilterModel };
inline constexpr Rows warpOneTwoRows { source::warpOneTwo };
inline constexpr Rows unisonExtensionRows { source::unisonExtension };
// Starts at 3, so member 3 has index 0 and cell 1 or 2 of these rows gives -1. Nine rows over two
// oscillators make 18 parameters. The wavetable default lambda tests for 3 alone and returns 100
// for anything else, so a fifth oscillator would start where the fourth does.
inline constexpr Rows oscillatorMemberRows { source::oscillatorMember, Var::N, 3, 4 };
inline constexpr Rows filterMixRows { source::filterMix };
inline constexpr Rows filterSplitRows { source::filterSplit };
// Loops over both filters with the same defaults, since none of these rows has a lambda. Seven
// rows make 14 parameters.
inline constexpr Rows filterModelV2Rows { source::filterModelV2, Var::N, 1, 2 };
inline constexpr Rows noiseTypeRows { source::noiseType };
inline constexpr Rows soundDnaRows { source::soundDna };
// A table must be listed in allFamilies to get ordinals and cells; ordinalOf fails the build for a
// family that isn't there.
inline constexpr Rows nebulaRows { source::nebula };
inline constexpr Rows voiceLimitRows { source::voiceLimit };
// Kept apart from noiseTypeRows, so each of the two noise choices has its own ordinal and cell.
inline constexpr Rows noiseExtensionRows { source::noiseExtension };
inline constexpr Rows finishRows { source::finish };
inline constexpr Rows filterSpreadRows { source::filterSpread };
// The range covers all four oscillators, so the engine settings need no written-out IDs for the
// first two. Oscillator 2 gets the ID "osc2Engine" and the name "OSC B Engine". Four rows make 16
// parameters.
inline constexpr Rows oscillatorEngineRows { source::oscillatorEngine, Var::N, 1, 4 };
inline constexpr Rows fmOperatorGlobalRows { source::fmOperatorGlobal };
// The last operator must not go beyond the entries in fmOperatorDefaults, because operatorDefaults
// reads entry N - 1 without a check. Six rows over four operators make 24 parameters.
inline constexpr Rows fmOperatorRows { source::fmOperators, Var::N, 1, 4 };
inline constexpr Rows filterSwitchRows { source::filterSwitch };
inline constexpr Rows fixedVelocityEnabledRows { source::fixedVelocityEnabled };
// Separate from the enable switch above, so the switch and the level belong to two families and
// are numbered independently. The compile-time test for repeated families compares IDs, so these
// tables must not share the same set.
inline constexpr Rows fixedVelocityLevelRows { source::fixedVelocityLevel };
} // namespace kvane::params

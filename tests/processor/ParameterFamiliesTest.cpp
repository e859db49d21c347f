// The settings of the parameter families: names, ranges, steps, skews, choices and
// defaults, checked row by row against what the sound, the presets and the editor
// expect of them.

#include "processor/ParameterLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using kvane::test::as;
using kvane::test::BuiltLayout;
using kvane::test::defaultOf;

namespace
{
// Gives the whole file one way to reach the built layout, so each test reads the same source. The
// helpers below hand out references into it, so the layout has to outlive the test that holds
// them.
const BuiltLayout& layout() { return BuiltLayout::get(); }

// Finds a parameter by ID and casts it to the float type. A null left by either step becomes an
// exception, so callers can use the returned reference without a null check of their own.
const juce::AudioParameterFloat& floatParameter (const juce::String& id)
{
    auto* p = as<juce::AudioParameterFloat> (layout().find (id));
    // An ASSERT_ macro cannot stand here: on failure it returns without a value, which a function
    // returning a reference does not allow. GoogleTest by default catches the exception and
    // reports it as a failure of the running test, which ends there. Table rows after the failing
    // one are then not checked.
    if (p == nullptr)
        throw std::runtime_error ("no float parameter " + id.toStdString());
    return *p;
}

// Follows the same contract as floatParameter, for parameters that hold a list of names. The table
// loop relies on it to reach the choices array, which the general parameter type does not have.
const juce::AudioParameterChoice& choiceParameter (const juce::String& id)
{
    auto* p = as<juce::AudioParameterChoice> (layout().find (id));
    // The message carries the ID because the exception leaves the loop body, and with it the scope
    // of any SCOPED_TRACE, before GoogleTest reports it.
    if (p == nullptr)
        throw std::runtime_error ("no choice parameter " + id.toStdString());
    return *p;
}

// Gives the default in the parameter's own units, for example 18000 for sceneToneA2. JUCE's
// getDefaultValue would give the same default as a fraction from 0 to 1, which could not be
// compared with the figures in the tables.
float storedDefault (const juce::AudioParameterFloat& p) { return defaultOf (p); }
} // namespace

// Walks a table of samples. A numbered family is represented by a few members, often from its ends
// or with an unusual default, and not by its full set. The skew is left out here, because a range
// can have the right ends and step and still bend wrongly between them;
// SkewedRangesPutTheirCentreInTheMiddle looks at that.
TEST (ParameterFamilies, FloatRowsHaveTheirNamesRangesStepsAndDefaults)
{
    // Aggregate initialisation fills the fields by position, so the order of the members here is
    // the column order of the table. Swapping two of the floats would still compile and would
    // silently change what each row means.
    struct Row
    {
        const char* id;
        // The shown name can't be worked out from the ID, so both are written out. The ID
        // osc3Character, for instance, is shown as "OSC C Character", and sceneLayerDepth0 as
        // "Stored Scene Depth 1", where the ID counts from 0 and the name from 1.
        const char* name;
        // All four values are in the parameter's own units. An interval of 0 means a continuous
        // range without snapping, as in the sceneLayerDepth rows. An interval of 1 makes a float
        // parameter hold whole numbers: fxSlot8ParamEQP16, from 0 to 1 in steps of 1, has just the
        // two states 0 and 1.
        float minimum, maximum, interval, def;
    };

    // clang-format off
    const Row rows[] = {
        { "wavetablePosition",        "OSC1 Wavetable Position",          0, 100, 0.01f, 0 },
        { "phaseDegrees",             "OSC1 Phase",                       0, 360, 0.01f, 0 },
        { "detuneCents",              "Unison Detune",                    0, 50, 0.01f, 12 },
        { "stereoSpread",             "Stereo Spread",                    0, 100, 0.01f, 75 },
        { "oscillatorGain",           "OSC1 Level",                       -100, 0, 0.01f, -6 },
        { "osc2WavetablePosition",    "OSC2 Wavetable Position",          0, 100, 0.01f, 66 },
        { "osc3WavetablePosition",    "OSC3 Wavetable Position",          0, 100, 0.01f, 33 },
        { "osc4WavetablePosition",    "OSC4 Wavetable Position",          0, 100, 0.01f, 100 },
        { "osc2Gain",                 "OSC2 Level",                       -100, 0, 0.01f, -100 },
        { "osc3Gain",                 "OSC3 Level",                       -100, 0, 0.01f, -100 },
        { "osc4Gain",                 "OSC4 Level",                       -100, 0, 0.01f, -100 },
        { "glideMs",                  "Glide",                            0, 2000, 0.1f, 0 },
        { "masterGain",               "Master Gain",                      -100, 6, 0.01f, -12 },
        { "fmAmount",                 "OSC2 to OSC1 FM",                  0, 100, 0.01f, 0 },
        { "ringAmount",               "Ring Mod Amount",                  0, 100, 0.01f, 0 },
        { "filterBalance",            "Filter Balance",                   0, 100, 0.01f, 50 },
        { "filter2FormantShift",      "Filter 2 Formant Shift",           -24, 24, 0.01f, 0 },
        { "nebulaSize",               "Nebula Grain Size",                15, 250, 0.1f, 80 },
        { "nebulaSpread",             "Nebula Pitch / Stereo Spread",     0, 100, 0.01f, 65 },
        { "finishWidth",              "Finish Width",                     0, 200, 0.01f, 100 },
        { "finishMonoBass",           "Finish Mono Bass",                 0, 300, 1, 0 },
        { "finishTrim",               "Finish Trim",                      -12, 12, 0.01f, 0 },
        { "osc3Character",            "OSC C Character",                  0, 100, 0.01f, 35 },
        { "osc4Drift",                "OSC D Drift",                      0, 12, 0.01f, 0 },
        { "fm4Index",                 "FM Operator Index",                0, 100, 0.01f, 35 },
        { "fm4Op1Ratio",              "FM Operator A Ratio",              0.125f, 16, 0.001f, 1 },
        { "fm4Op2Level",              "FM Operator B Level",              0, 100, 0.01f, 70 },
        { "fm4Op3Decay",              "FM Operator C Decay",              1, 10000, 0.1f, 200 },
        { "fm4Op1Sustain",            "FM Operator A Sustain",            0, 100, 0.01f, 75 },
        { "fm4Op4Release",            "FM Operator D Release",            1, 10000, 0.1f, 200 },
        { "fixedVelocityLevel",       "Fixed Velocity Level",             0, 127, 1, 100 },
        { "attackMs",                 "Amp Attack",                       0, 5000, 0.1f, 10 },
        { "releaseMs",                "Amp Release",                      0, 10000, 0.1f, 250 },
        { "lfo2RateHz",               "LFO 2 Rate",                       0.01f, 20, 0.001f, 0.35f },
        { "lfo3PhaseDegrees",         "LFO 3 Phase",                      0, 360, 0.01f, 180 },
        { "env3ReleaseMs",            "ENV 3 Release",                    0, 10000, 0.1f, 1000 },
        { "env4AttackMs",             "ENV 4 Attack",                     0, 5000, 0.1f, 5 },
        { "macro8",                   "Macro 8",                          0, 100, 0.01f, 0 },
        { "mseg1DurationMs",          "MSEG 1 Duration",                  50, 20000, 0.1f, 2000 },
        { "mseg1Point2",              "MSEG 1 Point 2",                   -100, 100, 0.01f, 100 },
        { "mseg2Point2",              "MSEG 2 Point 2",                   -100, 100, 0.01f, -60 },
        { "mseg2Point6",              "MSEG 2 Point 6",                   -100, 100, 0.01f, -80 },
        { "mseg1Curve7",              "MSEG 1 Curve 7",                   -100, 100, 0.01f, 0 },
        { "mseg1Curve8",              "MSEG 1 Curve 8",                   -100, 100, 0.1f, 0 },
        { "mseg2Point32",             "MSEG 2 Point 32",                  -100, 100, 0.01f, 0 },
        { "mseg1Time1",               "MSEG 1 Time 1",                    0, 100, 0.001f, 0 },
        { "mseg1Time32",              "MSEG 1 Time 32",                   0, 100, 0.001f, 100 },
        { "mseg2DurationMs2",         "MSEG 2 Extended Duration",         10, 60000, 0.1f, 2000 },
        { "lfo3RateHz2",              "LFO 3 Extended Rate",              0.01f, 40, 0.001f, 0.18f },
        { "lfo4SlewMs",               "LFO 4 Slew",                       0, 100, 0.01f, 0 },
        { "ampEnvHoldMs",             "AMP ENV Hold",                     0, 10000, 0.1f, 0 },
        { "env3ReleaseCurve",         "ENV 3 Release Curve",              -100, 100, 0.1f, 0 },
        { "env4Velocity",             "ENV 4 Velocity",                   0, 100, 0.01f, 0 },
        { "mod12Amount",              "Mod 12 Amount",                    -100, 100, 0.01f, 0 },
        { "mod64Curve",               "Mod 64 Curve",                     -100, 100, 0.01f, 0 },
        { "mod7FxTargetCode",         "Mod 7 FX Target Code",             0, 255, 1, 0 },
        { "mod7FxTargetWide",         "Mod 7 FX Target Wide",             0, 497, 1, 0 },
        { "mod7SynthTargetCode",      "Mod 7 Stereo Filter Target",       0, 3, 1, 0 },
        { "performanceTempoBpm",      "Performance Tempo",                40, 240, 0.01f, 120 },
        { "arpGate",                  "Arpeggiator Gate",                 5, 100, 0.01f, 75 },
        { "seq32Gate",                "Step 32 Gate",                     5, 100, 0.01f, 80 },
        { "seq5Mod",                  "Step 5 Mod Lane",                  0, 100, 0.01f, 0 },
        { "vectorMotionRateHz",       "Vector Motion Rate",               0.01f, 20, 0.001f, 0.2f },
        { "vectorSculptAmount",       "Vector Sculpt Amount",             0, 100, 0.01f, 60 },
        { "sceneToneB1",              "Tone Scene B WT Position",         0, 100, 0.01f, 65 },
        { "sceneToneC2",              "Tone Scene C Cutoff",              20, 20000, 0.01f, 2000 },
        { "sceneToneC3",              "Tone Scene C Sculpt",              0, 100, 0.01f, 60 },
        { "sceneToneD4",              "Tone Scene D Drive",               0, 24, 0.01f, 2 },
        { "sceneFxC1",                "FX Scene C Drive",                 0, 24, 0.01f, 14 },
        { "sceneFxD2",                "FX Scene D Delay Mix",             0, 100, 0.01f, 35 },
        { "sceneFxD3",                "FX Scene D Reverb Mix",            0, 100, 0.01f, 48 },
        { "sceneFxB4",                "FX Scene B Chorus Mix",            0, 100, 0.01f, 25 },
        { "scenePosition3Y",          "Scene 3 Position Y",               0, 100, 0.01f, 50 },
        { "sceneAnchor21X",           "Scene 2 Anchor 1X",                0, 100, 0.01f, 100 },
        { "sceneAnchor03Y",           "Scene 0 Anchor 3Y",                0, 100, 0.01f, 0 },
        { "sceneAnchor10Y",           "Scene 1 Anchor 0Y",                0, 100, 0.01f, 100 },
        { "sceneCustom4C",            "Custom Scene Lane 4 Corner C",     0, 100, 0.01f, 50 },
        { "sceneLayerDepth0",         "Stored Scene Depth 1",             0, 100, 0, 0 },
        { "sceneLayerDepth3",         "Stored Scene Depth 4",             0, 100, 0, 0 },
        { "fxDistDriveDb",            "FX Distortion Drive",              0, 30, 0.01f, 6 },
        { "fxChorusRateHz",           "FX Chorus Rate",                   0.01f, 8, 0.001f, 0.35f },
        { "fxDelayTimeRightMs",       "FX Delay Right",                   1, 3000, 0.1f, 520 },
        { "fxReverbPreDelayMs",       "FX Reverb PreDelay",               0, 180, 0.1f, 12 },
        { "fxRackParallelMix",        "FX Rack Parallel A/B Mix",         0, 100, 0.01f, 50 },
        { "fxReturnDb",               "FX Return",                        -60, 12, 0.01f, -12 },
        { "fxSlot1InputDb",           "FX Slot 1 Input",                  -24, 24, 0.01f, 0 },
        { "fxSlot8OutputDb",          "FX Slot 8 Output",                 -24, 12, 0.01f, 0 },
        { "fxSlot2Mix",               "FX Slot 2 Mix",                    0, 100, 0.01f, 100 },
        { "fxSlot3DelayCrossFeedback", "FX Slot 3 Delay Cross Feedback",  0, 90, 0.01f, 12 },
        { "fxSlot4DimensionRateHz",   "FX Slot 4 Dimension Rate",         0.03f, 2, 0.001f, 0.28f },
        { "fxSlot4FlangerDelayMs",    "FX Slot 4 Flanger Delay",          0.1f, 12, 0.01f, 2.5f },
        { "fxSlot5TypeCode",          "FX Slot 5 Type Code",              0, 255, 1, 0 },
        { "fxSlot6EqMidQ",            "FX Slot 6 EQ Mid Q",               0.2f, 8, 0.001f, 0.9f },
        { "fxSlot7LimiterCeilingDb",  "FX Slot 7 Limiter Ceiling",        -12, 0, 0.01f, -0.3f },
        { "fxSlot7LimiterKneeDb",     "FX Slot 7 Limiter Knee",           0, 6, 0.01f, 0.5f },
        { "fxSlot2ReactorBite",       "FX Slot 2 Reactor Bite",           0, 100, 0.01f, 30 },
        { "fxSlot2ThermionPressure",  "FX Slot 2 THERMION Pressure",      0, 100, 0.01f, 35 },
        { "fxSlot3SpaceP9",           "FX Slot 3 Space Reverb DUCK",      0, 100, 0.001f, 50 },
        { "fxSlot1SpaceP1",           "FX Slot 1 Space Reverb DECAY",     0.1f, 30, 0.001f, 3 },
        { "fxSlot2PitchP1",           "FX Slot 2 Pitch / Harmony SHIFT / STEPS", -24, 24, 0.01f, 7 },
        { "fxSlot8ParamEQP16",        "FX Slot 8 4-Band Parametric EQ B4 ON", 0, 1, 1, 1 },
        { "fxSlot5LimitV2P2",         "FX Slot 5 Lookahead Limiter CEILING", -12, 0, 0.001f, -0.3f },
        { "fxSlot12EchoP7",           "FX Slot 12 Character Delay TAPS",  2, 8, 1, 4 },
        { "fxSlot16ThermionToneHz",   "FX Slot 16 THERMION Tone",         400, 18000, 0.01f, 7500 },
        { "fxSlot10HoldCc",           "FX Slot 10 Hold CC",               0, 128, 1, 0 },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        // Adds the row's ID to each failure reported in this pass. The checks below sit on the
        // same source lines for the whole table, so without it a failure would not tell which row
        // it came from.
        SCOPED_TRACE (row.id);
        const auto& p = floatParameter (row.id);
        const auto& range = p.getNormalisableRange();
        // The argument is the greatest length of the returned text. 128 is longer than the longest
        // name in the table, so names are compared whole and not cut.
        EXPECT_EQ (p.getName (128), row.name);
        // EXPECT_FLOAT_EQ allows a difference of four representable floats, which covers rounding
        // but no real change of a limit.
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        // The tolerance is a tenth of the finest non-zero step in the table, 0.001. A default that
        // has moved by a single step therefore still fails, while rounding noise in a value such
        // as -0.3 passes.
        EXPECT_NEAR (storedDefault (p), row.def, 1.0e-4f);
    }
}

// A choice parameter stores an index and not a name, and JUCE spreads the indices evenly over 0 to
// 1. The length of a list is thus part of the meaning of a normalised value: in voiceLimit, with 5
// entries, index 2 lies at 2/4 = 0.5, but a sixth entry would move it to 2/5 = 0.4.
TEST (ParameterFamilies, ChoiceRowsHaveTheirListsAndDefaults)
{
    struct Row
    {
        const char* id;
        const char* name;
        int count;
        // Counts from 0, so the last legal index is count - 1. In lfo1SyncDivision the default
        // "1/4" is index 12 of 33 entries, and "16/1 T" is index 32.
        int defaultIndex;
        // Written beside the index so that the two check each other. An entry inserted ahead of
        // the default would leave the index as it was but put another name at that place.
        const char* defaultName;
        const char* lastName;
    };

    // clang-format off
    const Row rows[] = {
        { "subOctave",            "Sub Octave",               2,   0,  "-1",               "-2" },
        { "filterMode",           "Filter Type",              4,   0,  "LP",               "Bypass" },
        { "filter2Mode",          "Filter 2 Type",            4,   3,  "Bypass",           "Bypass" },
        { "filterRouting",        "Filter Routing",           3,   0,  "Parallel",         "Serial 2->1" },
        { "syncMode",             "Oscillator Sync",          2,   0,  "Off",              "OSC1 -> OSC2" },
        { "qualityMode",          "Quality",                  3,   1,  "NORMAL 2x",        "HIGH 4x" },
        { "filter2DriveStyle",    "Filter 2 Drive Style",     4,   2,  "Tanh",             "Asymmetric" },
        { "osc2WarpMode",         "OSC2 Warp Mode",           6,   0,  "Off",              "Fold" },
        { "osc4FilterRoute",      "OSC4 Filter Route",        4,   0,  "Filter 1",         "Direct" },
        { "filter1ResponseV2",    "Filter 1 Response 2",      10,  0,  "Legacy",           "Bypass" },
        { "filter2SlopeV2",       "Filter 2 Slope",           2,   1,  "24 dB/oct",        "24 dB/oct" },
        { "filter1VowelB",        "Filter 1 Vowel B",         5,   3,  "O",                "U" },
        { "voiceLimit",           "Polyphony",                5,   2,  "16",               "64" },
        { "noiseExtension",       "Noise Texture",            13,  0,  "Legacy",           "Steam" },
        { "osc1Engine",           "OSC A Engine",             5,   0,  "Wavetable",        "FM Operators" },
        { "osc2SourceShape",      "OSC B Source Shape",       4,   0,  "Saw",              "Sine" },
        { "fm4Algorithm",         "FM Operator Algorithm",    6,   0,  "Serial D>C>B>A",   "Four Carriers" },
        { "fm4ModSource",         "FM Index Mod Source",      17,  0,  "Off",              "Velocity" },
        { "lfo2Wave",             "LFO 2 Wave",               4,   1,  "Triangle",         "Square" },
        { "lfo4Retrigger",        "LFO 4 Retrigger",          2,   1,  "Retrig",           "Retrig" },
        { "lfo3Scope",            "LFO 3 Scope",              2,   1,  "Poly",             "Poly" },
        { "macro3CC",             "Macro 3 MIDI CC",          129, 0,  "Off",              "CC 127" },
        { "modMidiCcNumber",      "Modulation MIDI CC",       128, 2,  "CC 2",             "CC 127" },
        { "lfo2WaveExtension",    "LFO 2 Wave Extension",     3,   0,  "Legacy",           "Sample & Hold" },
        { "lfo1SyncDivision",     "LFO 1 Division",           33,  12, "1/4",              "16/1 T" },
        { "lfo4UseRateHz2",       "LFO 4 Extended Rate Active", 2, 0,  "Legacy",           "Extended" },
        { "ampEnvRetrigger",      "AMP ENV Retrigger",        2,   0,  "From Zero",        "From Current" },
        { "mseg1SyncRate",        "MSEG 1 Sync Rate",         9,   2,  "1 Bar",            "1/16T" },
        { "mseg2PointCount",      "MSEG 2 Point Count",       31,  6,  "8",                "32" },
        { "mseg1LoopEnd",         "MSEG 1 Loop End",          32,  7,  "8",                "32" },
        { "mseg1SustainPoint",    "MSEG 1 Sustain Point",     32,  4,  "5",                "32" },
        { "mseg2SyncExtension",   "MSEG 2 Sync Extension",    5,   0,  "Legacy",           "1/64" },
        { "mseg2SegmentType31",   "MSEG 2 Segment 31 Type",   3,   0,  "Smooth",           "Step" },
        { "midiInputChannel",     "MIDI Input Channel",       16,  0,  "1",                "16" },
        { "mpeMemberChannels",    "MPE Member Channels",      15,  14, "15",               "15" },
        { "mod1Source",           "Mod 1 Source",             34,  0,  "None",             "MPE Pressure" },
        { "mod40Via",             "Mod 40 Via",               34,  0,  "None",             "MPE Pressure" },
        { "mod9Destination",      "Mod 9 Destination",        45,  0,  "None",             "Filter Balance" },
        { "mod2Polarity",         "Mod 2 Polarity",           4,   0,  "Native",           "Invert" },
        { "mod33CurveMode",       "Mod 33 Curve Mode",        2,   0,  "Power",            "S-Curve" },
        { "mod64FxTarget",        "Mod 64 FX Target",         25,  0,  "None",             "FX Slot 8 Mix" },
        { "arpRate",              "Arpeggiator Rate",         6,   2,  "1/16",             "1/16T" },
        { "seqRate",              "Step Sequencer Rate",      6,   2,  "1/16",             "1/16T" },
        { "vectorMotionSyncRate", "Vector Motion Sync Rate",  9,   2,  "1 Bar",            "1/16T" },
        { "vectorMotionDirection", "Vector Motion Direction", 2,   0,  "Clockwise",        "Counter-clockwise" },
        { "homeSceneBank",        "HOME Scene Bank",          3,   0,  "OSC MIX",          "FX" },
        { "sceneOwnXY",           "Scene Independent XY",     2,   0,  "Linked",           "Per Mode" },
        { "sceneCustom1Target",   "Custom Scene Lane 1 Target", 59, 1, "All OSC Pitch",    "FX Slot 16 Mix" },
        { "sceneCustom3Target",   "Custom Scene Lane 3 Target", 59, 10, "Filter 1 Cutoff", "FX Slot 16 Mix" },
        { "sceneCustom7Target",   "Custom Scene Lane 7 Target", 59, 23, "Nebula Amount",   "FX Slot 16 Mix" },
        { "sceneCustom8Target",   "Custom Scene Lane 8 Target", 59, 43, "FX Slot 1 Mix",   "FX Slot 16 Mix" },
        { "sceneCustom5Curve",    "Custom Scene Lane 5 Curve", 5,  0,  "Linear",           "Stepped" },
        { "fxDistMode",           "FX Distortion Mode",       4,   1,  "Tanh",             "Fold" },
        { "fxRackMode",           "FX Rack Mode",             2,   0,  "Legacy",           "Slots" },
        { "fxLevelMatch",         "FX Audition Level Match",  2,   0,  "Off",              "On" },
        { "fxSlot1Type",          "FX Slot 1 Type",           6,   0,  "Empty",            "Reverb" },
        { "fxSlot5Enabled",       "FX Slot 5 On",             2,   1,  "On",               "On" },
        { "fxSlot3TypeV2",        "FX Slot 3 Type V2",        9,   0,  "Use Legacy Type",  "Flanger" },
        { "fxSlot2DelaySyncLeftDivision",  "FX Slot 2 Delay Left Division",  13, 10, "1/8 D", "1/4" },
        { "fxSlot2DelaySyncRightDivision", "FX Slot 2 Delay Right Division", 13, 12, "1/4",   "1/4" },
        { "fxSlot6ReverbPreDelayDivision", "FX Slot 6 Reverb PreDelay Division", 10, 0, "1/128", "1/16" },
        { "fxSlot6ReverbInputMode", "FX Slot 6 Reverb Input",  2,   0,  "Legacy Mono",     "Stereo" },
        { "fxSlot2ReactorKeepLow", "FX Slot 2 Reactor Keep Low", 2, 1,  "On",              "On" },
        { "fxSlot2ReactorQuality", "FX Slot 2 Reactor Quality", 2,  1,  "HIGH 16 stages",  "HIGH 16 stages" },
        { "fxSlot4FerrixKeepLow", "FX Slot 4 FERRIX Keep Low", 2,   1,  "On",              "On" },
        { "fxSlot4ThermionKeepLow", "FX Slot 4 THERMION Keep Low", 2, 0, "Off",            "On" },
        { "fxSlot1SpaceMode",     "FX Slot 1 Space Reverb Mode", 12, 0, "Room",            "Distorted" },
        { "fxSlot9SpaceMode",     "FX Slot 9 Space Reverb Mode", 12, 0, "Room",            "Distorted" },
        { "fxSlot3EchoSync",      "FX Slot 3 Character Delay Clock", 2, 0, "Free",         "Host Sync" },
        { "fxSlot3LoFiDivision",  "FX Slot 3 Lo-Fi Division", 13,  6,  "1/16",             "1/4" },
        { "fxSlot16ParamEQDivision", "FX Slot 16 4-Band Parametric EQ Division", 13, 6, "1/16", "1/4" },
        { "fxSlot11SpectralMode", "FX Slot 11 Spectral / Formant Mode", 2, 0, "Spectral Freeze", "Formant Shift" },
        { "fxSlot12HoldLatch",    "FX Slot 12 Hold Behaviour", 2,   0,  "Momentary",       "Latch" },
        { "fxSlot16Quality",      "FX Slot 16 Quality",       2,   0,  "ECO",              "HIGH" },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const auto& p = choiceParameter (row.id);
        EXPECT_EQ (p.getName (128), row.name);
        // An ASSERT, because the checks below take their index from row.count and would compare
        // the wrong entries in a list of another length. It leaves the whole test and not just
        // this pass, so later rows stay unchecked until the count agrees.
        ASSERT_EQ (p.choices.size(), row.count);
        // For a choice parameter the default is compared as an index into the list, not as a
        // normalised value.
        EXPECT_EQ (defaultOf (p), row.defaultIndex);
        EXPECT_EQ (p.choices[row.defaultIndex], row.defaultName);
        // Pins the end of the list. Together with the count it notices an entry that was added at
        // the end in exchange for one removed further up.
        EXPECT_EQ (p.choices[row.count - 1], row.lastName);
    }
}

// Covers the two remaining kinds in separate tables, since a bool has no range to compare. The
// lookups are written out in the loops, because a test body returns void and can use ASSERT_NE
// directly where the float and choice helpers have to throw.
TEST (ParameterFamilies, IntAndBoolRowsHaveTheirRangesAndDefaults)
{
    struct IntRow
    {
        const char* id;
        const char* name;
        // Both limits are legal values: unisonVoices can be 1 and can be 8.
        int minimum, maximum, def;
    };

    // Numbered families are sampled here as well. Read as semitones, the four chord intervals 0,
    // 4, 7 and 12 make a major triad with the octave on top, so their defaults belong together and
    // are listed as a set.
    const IntRow ints[] = {
        { "unisonVoices", "Unison Voices", 1, 8, 1 },        { "coarseSemitones", "OSC1 Coarse", -24, 24, 0 },
        { "osc4CoarseSemitones", "OSC4 Coarse", -24, 24, 0 }, { "pitchBendRange", "Pitch Bend Range", 1, 48, 2 },
        { "arpOctaves", "Arpeggiator Octaves", 1, 4, 1 },     { "chordTranspose", "Chord Transpose", -24, 24, 0 },
        { "chordInterval1", "Chord Interval 1", -24, 24, 0 }, { "chordInterval2", "Chord Interval 2", -24, 24, 4 },
        { "chordInterval3", "Chord Interval 3", -24, 24, 7 }, { "chordInterval4", "Chord Interval 4", -24, 24, 12 },
        { "seqLength", "Step Sequencer Length", 1, 32, 16 },  { "seq17Pitch", "Step 17 Pitch", -24, 24, 0 },
        { "seq32Ratchet", "Step 32 Ratchet", 1, 4, 1 },       { "mpeMemberBendRange", "MPE Member Bend Range", 0, 96, 48 },
        { "mpeMasterBendRange", "MPE Master Bend Range", 0, 24, 2 },
    };

    for (const auto& row : ints)
    {
        SCOPED_TRACE (row.id);
        auto* p = as<juce::AudioParameterInt> (layout().find (row.id));
        // Has to be an ASSERT, since the next lines dereference the pointer.
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (128), row.name);
        EXPECT_EQ (p->getRange().getStart(), row.minimum);
        // juce::Range usually treats its end as just outside the range. For AudioParameterInt the
        // end is the largest value the parameter can take, so it is compared with the maximum
        // itself and not with the maximum plus one.
        EXPECT_EQ (p->getRange().getEnd(), row.maximum);
        EXPECT_EQ (defaultOf (*p), row.def);
    }

    struct BoolRow
    {
        const char* id;
        const char* name;
        // Written as a plain bool; there is no text or number to agree with, so a row is complete
        // with its ID, name and this state.
        bool def;
    };

    const BoolRow bools[] = {
        { "soundDnaKeepLow", "Zuzar IRU Keep Low", true },
        { "finishEnabled", "Finish Enabled", false },
        { "finishGainMatch", "Finish Gain Match", true },
        { "filter1StereoEnabled", "Filter 1 Stereo Enabled", true },
        { "filter2StereoEnabled", "Filter 2 Stereo Enabled", true },
        { "filter1SceneCutoffEnabled", "Filter 1 Scene Cutoff Enabled", true },
        { "filter2SceneCutoffEnabled", "Filter 2 Scene Cutoff Enabled", true },
        { "fixedVelocityEnabled", "Fixed Velocity Enabled", false },
        { "ampEnvLoop", "AMP ENV Loop", false },
        { "env3Loop", "ENV 3 Loop", false },
        { "sceneCustomRelativeControls", "Relative Scene Controls", false },
        { "sceneGlobalSculpt", "Global Scene Sculpt", false },
        { "sceneLayered", "Scene Layers", false },
        { "sceneRelativeTone", "Relative Tone Scene", false },
        { "sceneRelativeFx", "Relative FX Scene", false },
    };

    for (const auto& row : bools)
    {
        SCOPED_TRACE (row.id);
        auto* p = as<juce::AudioParameterBool> (layout().find (row.id));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (128), row.name);
        EXPECT_EQ (defaultOf (*p), row.def);
    }

    // Checks this family in full, unlike the sampled rows above, because its IDs and names follow
    // one pattern. The ID ends in "Enabled" while the shown name ends in "On": route 7 is
    // mod7Enabled and "Mod 7 On".
    for (int n = 1; n <= 64; ++n)
    {
        auto* enabled = as<juce::AudioParameterBool> (layout().find ("mod" + juce::String (n) + "Enabled"));
        // Streams the route number because this loop sets no SCOPED_TRACE. The pointer is used
        // right below, so a missing route ends the test here.
        ASSERT_NE (enabled, nullptr) << n;
        EXPECT_EQ (enabled->getName (128), "Mod " + juce::String (n) + " On");
        EXPECT_TRUE (defaultOf (*enabled)) << n;
    }
}

// Checks the curve between the ends of a range in two ways: by the value that lies at half travel,
// and, where the skew is a fixed number, by that number. JUCE turns a fraction p of the travel
// into start + (end - start) * p^(1/skew), so a skew below 1 gives the low values more room and a
// skew of 1 is linear.
TEST (ParameterFamilies, SkewedRangesPutTheirCentreInTheMiddle)
{
    struct Centre
    {
        const char* id;
        // Must lie strictly between the ends of the range. At the start the logarithm below would
        // be taken of 0, and at the end it would be 0 and stand in the divisor.
        float centre;
    };

    // clang-format off
    const Centre centres[] = {
        { "filterCutoffHz", 1000 },            { "filter2CutoffHz", 1000 },           { "fxDelayLowpassHz", 5000 },
        { "lfo1RateHz", 1 },                   { "lfo2RateHz", 1 },                   { "lfo3RateHz", 1 },
        { "lfo4RateHz", 1 },                   { "vectorMotionRateHz", 0.5f },        { "mseg1DurationMs", 2000 },
        { "mseg2DurationMs", 2000 },           { "mod1SmoothingMs", 30 },             { "mod64SmoothingMs", 30 },
        { "fxSlot1DelayLowpassHz", 5000 },     { "fxSlot2EqLowFrequencyHz", 120 },    { "fxSlot3EqMidFrequencyHz", 1000 },
        { "fxSlot4EqMidQ", 0.9f },             { "fxSlot5EqHighFrequencyHz", 8000 },  { "fxSlot6CompressorRatio", 4 },
        { "fxSlot7CompressorAttackMs", 10 },   { "fxSlot8CompressorReleaseMs", 120 }, { "fxSlot1LimiterReleaseMs", 80 },
        { "fxSlot2ReactorBodyHz", 600 },       { "fxSlot3FerrixToneHz", 1100 },       { "fxSlot4ThermionToneHz", 7500 },
        // Copies keep slot 1's skew.
        { "fxSlot9DelayLowpassHz", 5000 },     { "fxSlot16DelayLowpassHz", 5000 },    { "fxSlot12EqMidQ", 0.9f },
        { "fxSlot14ThermionToneHz", 7500 },
    };
    // clang-format on

    for (const auto& c : centres)
    {
        SCOPED_TRACE (c.id);
        const auto& range = floatParameter (c.id).getNormalisableRange();
        // Solves 0.5^(1/skew) = (centre - start) / (end - start) for the skew, the same formula as
        // JUCE's setSkewForCentre. For lfo2RateHz, from 0.01 to 20 with centre 1, the fraction is
        // 0.99 / 19.99 = 0.0495, and log 0.5 / log 0.0495 gives a skew of about 0.231.
        const auto expectedSkew = std::log (0.5f) / std::log ((c.centre - range.start) / (range.end - range.start));
        EXPECT_FLOAT_EQ (range.skew, expectedSkew);
        // A symmetric skew bends both halves outwards from the middle of the range, which would
        // leave half travel at the arithmetic middle. The formula above only holds with the flag
        // off.
        EXPECT_FALSE (range.symmetricSkew);
        // Goes the other way, from travel to value, and so tests the result and not just the
        // stored number. The tolerance has a part that grows with the centre, for rounding at
        // large values, plus one step. For mseg1DurationMs that is 2000 * 0.0001 + 0.1 = 0.3 ms.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, c.centre * 1.0e-4f + range.interval);
    }

    // For ranges described by the exponent itself and not by a centre value. On a range from 20 to
    // 20000, a skew of 0.28 puts half travel near 1700, since 0.5^(1/0.28) is about 0.084.
    struct Skew
    {
        const char* id;
        float skew;
    };

    // The rows with 1.0 matter as much as the bent ones. Giving such a range a skew would keep its
    // ends and its default but change the value that each normalised position stands for.
    const Skew skews[] = {
        { "sceneToneA2", 0.28f },   { "sceneToneD2", 0.28f },    { "nebulaSize", 0.5f },
        { "fm4Op1Attack", 0.35f },  { "fm4Op3Decay", 0.35f },    { "fm4Op4Release", 0.35f },
        // Later settings that kept a linear range beside a skewed older one.
        { "lfo1RateHz2", 1.0f },    { "mseg1DurationMs2", 1.0f }, { "fxSlot1EchoP3", 1.0f },
        { "fxSlot9SpaceP3", 1.0f }, { "filterResonance", 1.0f },
    };

    // Streams the ID into the message, as this one-line loop has no trace. The lookup can still
    // throw, and then its own message names the ID.
    for (const auto& s : skews)
        EXPECT_FLOAT_EQ (floatParameter (s.id).getNormalisableRange().skew, s.skew) << s.id;

    // Fixed skews at the middle of their ranges.
    EXPECT_NEAR (floatParameter ("nebulaSize").getNormalisableRange().convertFrom0to1 (0.5f), 73.75f, 1.0e-4f);
    // This conversion belongs to the parameter, which also snaps to the step; the one for
    // nebulaSize above belongs to the range, which does not. There 0.5^(1/0.5) = 0.25 gives 15 +
    // 235 * 0.25 = 73.75, which lies between two steps of 0.1, so the parameter's conversion would
    // miss it by 0.05.
    EXPECT_NEAR (floatParameter ("filterCutoffHz").convertFrom0to1 (0.5f), 1000.0f, 0.01f);
    // Runs from value to travel: (5 - 1) / (10000 - 1) raised to the skew of 0.35 is about 0.065.
    // An attack of 5 ms thus sits at 6.5 percent of the travel, where a linear range would put it
    // at 0.04 percent.
    EXPECT_NEAR (floatParameter ("fm4Op1Attack").convertTo0to1 (5.0f), std::pow (4.0f / 9999.0f, 0.35f), 1.0e-5f);
    // A skew leaves the ends where they are, because 0 and 1 raised to a positive power stay 0 and
    // 1. These two lines hold the cutoff range to exactly that.
    EXPECT_FLOAT_EQ (floatParameter ("sceneToneB2").convertFrom0to1 (0.0f), 20.0f);
    EXPECT_FLOAT_EQ (floatParameter ("sceneToneB2").convertFrom0to1 (1.0f), 20000.0f);
}

// Compares whole groups of defaults with figures that are written out or computed here. The MSEG
// times divide by 31 and not by 32, because 32 points have 31 gaps between them: point 2 lies at
// 100 / 31, about 3.226, and point 32 at 100.
TEST (ParameterFamilies, DefaultsFollowTheEngineRecords)
{
    // TONE / FX fractions x 100 in single precision; the FM operator record
    // converted to percent and milliseconds.
    EXPECT_EQ (storedDefault (floatParameter ("sceneToneA1")), 0.15f * 100.0f);
    // The product is written out because the comparison is exact. In single precision 0.15f *
    // 100.0f rounds to about 15.000001, which is not equal to 15.0f, so tidying the expression
    // into a plain 15 would make the check fail.
    EXPECT_EQ (storedDefault (floatParameter ("sceneToneD3")), 0.15f * 100.0f);
    EXPECT_EQ (storedDefault (floatParameter ("sceneToneA2")), 18000.0f);
    EXPECT_EQ (storedDefault (floatParameter ("sceneFxA2")), 0.08f * 100.0f);

    // Rows are the four operators and columns follow the order of the fields array below, so the
    // two arrays have to be changed together. Level and Sustain are percentages, Attack, Decay and
    // Release are milliseconds, and Ratio is a plain factor.
    const float fmDefaults[4][6] = {
        { 1, 100, 5, 300, 75, 250 },
        { 2, 70, 5, 300, 25, 250 },
        { 3, 45, 5, 200, 10, 200 },
        { 1, 35, 5, 200, 0, 200 },
    };
    const char* fields[] = { "Ratio", "Level", "Attack", "Decay", "Sustain", "Release" };

    for (int op = 0; op < 4; ++op)
        for (int f = 0; f < 6; ++f)
        {
            // The table counts operators from 0 and the IDs count from 1: op 1 with f 1 asks for
            // fm4Op2Level and expects 70.
            const auto id = "fm4Op" + juce::String (op + 1) + fields[f];
            EXPECT_NEAR (storedDefault (floatParameter (id)), fmDefaults[op][f], 1.0e-3f) << id;
        }

    // 32 MSEG point times spread evenly from 0 to 100.
    for (int k = 1; k <= 32; ++k)
        EXPECT_FLOAT_EQ (storedDefault (floatParameter ("mseg2Time" + juce::String (k))), (float) (k - 1) * 100.0f / 31.0f) << k;

    // Holds the first eight points, as many as the default point count. That list starts at 2
    // points, so its default index 6 in mseg2PointCount means 8. The arrays count from 0 and the
    // IDs from 1, hence the k - 1 below.
    const float mseg1Points[] = { 0, 100, 60, 20, 75, 35, 55, 0 };
    const float mseg2Points[] = { 0, -60, 80, -20, 60, -80, 30, 0 };
    for (int k = 1; k <= 8; ++k)
    {
        EXPECT_FLOAT_EQ (storedDefault (floatParameter ("mseg1Point" + juce::String (k))), mseg1Points[k - 1]);
        EXPECT_FLOAT_EQ (storedDefault (floatParameter ("mseg2Point" + juce::String (k))), mseg2Points[k - 1]);
    }

    // Each rate is checked against two parameters, the older RateHz and the extended RateHz2.
    // Their ranges and skews differ, but at the defaults both stand for the same rate, so a change
    // to one of them has to be made to the other.
    const float lfoRates[] = { 1.0f, 0.35f, 0.18f, 2.0f };
    for (int n = 1; n <= 4; ++n)
    {
        EXPECT_NEAR (storedDefault (floatParameter ("lfo" + juce::String (n) + "RateHz")), lfoRates[n - 1], 1.0e-6f);
        EXPECT_NEAR (storedDefault (floatParameter ("lfo" + juce::String (n) + "RateHz2")), lfoRates[n - 1], 1.0e-6f);
    }

    // Anchors 0-3 on the corners (0, 100), (100, 100), (0, 0), (100, 0) of every bank.
    const float anchorX[] = { 0, 100, 0, 100 }, anchorY[] = { 100, 100, 0, 0 };
    // Bank and anchor both count from 0, in the ID as well as in the name, while the routes and
    // the FX slots count from 1. The two digits are separate numbers: sceneAnchor21X is anchor 1
    // of bank 2, not anchor 21, and its default is anchorX[1] = 100.
    for (int bank = 0; bank < 4; ++bank)
        for (int p = 0; p < 4; ++p)
        {
            const auto base = "sceneAnchor" + juce::String (bank) + juce::String (p);
            EXPECT_EQ (storedDefault (floatParameter (base + "X")), anchorX[p]) << base;
            EXPECT_EQ (storedDefault (floatParameter (base + "Y")), anchorY[p]) << base;
            EXPECT_EQ (floatParameter (base + "X").getName (128),
                       "Scene " + juce::String (bank) + " Anchor " + juce::String (p) + "X");
        }
}

// Uses a total and a lookup of each expected ID. With unique IDs the two together leave no room
// for a fourteenth field or a sixty-fifth route, which the lookups alone would not notice.
TEST (ParameterFamilies, ModulationRoutesHaveThirteenParametersEach)
{
    // Only the endings of the IDs, joined below to "mod" and the route number. The order has no
    // meaning for the lookups; the positions are checked separately at the end of the test.
    const char* fields[] = { "Source", "Destination", "Amount", "Enabled", "Via", "Polarity", "Curve",
                             "SmoothingMs", "CurveMode", "FxTarget", "FxTargetCode", "FxTargetWide", "SynthTargetCode" };

    // Counts the IDs with a digit right after "mod", which keeps out others such as
    // modMidiCcNumber. The prefix test comes first, so the character at index 3 is only looked at
    // once three characters are known to precede it.
    int routeParameters = 0;
    for (const auto& p : layout().all())
        if (p->paramID.startsWith ("mod") && juce::CharacterFunctions::isDigit (p->paramID[3]))
            ++routeParameters;

    EXPECT_EQ (routeParameters, 64 * 13);

    for (int n = 1; n <= 64; ++n)
        for (auto* field : fields)
            EXPECT_NE (layout().find ("mod" + juce::String (n) + field), nullptr) << n << field;

    // Routes 1-8 keep Source, Destination and Amount before "qualityMode"; the others
    // have them directly before their Enabled field.
    EXPECT_LT (layout().positionOf ("mod8Amount"), layout().positionOf ("qualityMode"));
    // Starts at 9 because the first eight routes have their Amount and Enabled fields in different
    // places. The comparison is of neighbours, so a new parameter placed between the two fields of
    // any of these routes fails.
    for (int n = 9; n <= 64; ++n)
        EXPECT_EQ (layout().positionOf ("mod" + juce::String (n) + "Amount") + 1,
                   layout().positionOf ("mod" + juce::String (n) + "Enabled"));

    // The amplitude envelope has no Velocity of its own in its extension block.
    EXPECT_EQ (layout().find ("ampEnvVelocity"), nullptr);
    // Being direct neighbours shows that nothing stands between the end of the amplitude
    // envelope's fields and the start of the next envelope's. It backs up the null check above,
    // which would miss an added field with another ID.
    EXPECT_EQ (layout().positionOf ("ampEnvRetrigger") + 1, layout().positionOf ("env2HoldMs"));
}

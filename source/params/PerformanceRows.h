/*
 * Describes a group of controls as constant rows of ID, display name, range, step and default,
 * then wraps each table in a Rows object at the bottom, some with a loop that repeats the table
 * for numbered members. A placeholder such as <N> takes the loop value, so one row can make many
 * parameters. Where the default depends on the member, a lambda passed to defaults() supplies it
 * from the engine's scene arrays, through helpers that settle index base and unit. RowCells.h
 * finds rows by their ID text, so renaming an ID breaks the build wherever it is still named
 * there.
 */
#pragma once

#include "params/EngineDefaults.h"
#include "params/ParameterRows.h"
#include "params/SceneCustomTargetCodes.h"

#include <array>

// Family tables of performance and scenes: tempo, arpeggiator, chord memory, step
// sequencer, vector and vector motion, the HOME and Custom scene banks.
namespace kvane::params
{
namespace performance
{
// Shared by the arpeggiator and step sequencer rates. Choices are numbered from 0 in the order
// written, so the default 2 in both rows is "1/16"; inserting an entry before it would change both
// defaults and the meaning of stored numbers.
inline constexpr const char* noteRates = "1/4|1/8|1/16|1/32|1/8T|1/16T";

// Scene points hold fractions for positions, sculpt and mixes; the parameters hold
// percent; the product is taken in single precision.
constexpr float scenePercent (float fraction) { return fraction * 100.0f; }

// Point and lane count from 1 as in the IDs, so (1, 2) reads element [0][1]. A 0 would wrap to a
// huge index in the cast. The value comes back in the engine's unit, and the caller applies
// scenePercent where the lane holds a fraction.
constexpr float toneDefault (int point, int lane) { return sceneToneDefaults[static_cast<std::size_t> (point - 1)][static_cast<std::size_t> (lane - 1)]; }
// Indexed like toneDefault. Lane 1 feeds a 0 to 24 drive range and is used as it is; lanes 2 to 4
// are mixes, which the rows turn into percent.
constexpr float fxDefault (int point, int lane) { return sceneFxDefaults[static_cast<std::size_t> (point - 1)][static_cast<std::size_t> (lane - 1)]; }

// Anchor points 0-3 of every bank start on the corners, in percent.
constexpr float anchorX (int p) { return scenePercent (defaultSceneAnchors[static_cast<std::size_t> (p)].x); }
// p counts from 0, matching the inner loop over P, so nothing is subtracted here as it is in
// toneDefault. The bank isn't a parameter, which is why the banks share the same starting corners.
constexpr float anchorY (int p) { return scenePercent (defaultSceneAnchors[static_cast<std::size_t> (p)].y); }

// Lanes 1-8 start on All OSC Pitch, All OSC WT Position, Filter 1 Cutoff and
// Resonance, FM, Ring, Nebula Amount and FX Slot 1 Mix.
inline constexpr std::array<int, 8> customLaneTargets { customtarget::allOscPitch,      customtarget::allOscPosition,
                                                        customtarget::filter1Cutoff,    customtarget::filter1Resonance,
                                                        customtarget::fm,               customtarget::ring,
                                                        customtarget::nebulaAmount,     customtarget::fxSlot1Mix };

// clang-format off
inline constexpr Row tempoArpChord[] = {
    flt     ("performanceTempoBpm", "Performance Tempo",   40, 240, 0.01f, 120),
    choice  ("arpEnabled",          "Arpeggiator",         offOn, 0),
    choice  ("arpMode",             "Arpeggiator Mode",    "Up|Down|Up/Down|Random|Order", 0),
    choice  ("arpRate",             "Arpeggiator Rate",    noteRates, 2),
    integer ("arpOctaves",          "Arpeggiator Octaves", 1, 4, 1),
    flt     ("arpGate",             "Arpeggiator Gate",    5, 100, 0.01f, 75),
    flt     ("arpSwing",            "Arpeggiator Swing",   0, 75, 0.01f, 0),
    choice  ("chordEnabled",        "Chord Memory",        offOn, 0),
    integer ("chordTranspose",      "Chord Transpose",     -24, 24, 0),
    integer ("chordInterval1",      "Chord Interval 1",    -24, 24, 0),
    integer ("chordInterval2",      "Chord Interval 2",    -24, 24, 4),
    integer ("chordInterval3",      "Chord Interval 3",    -24, 24, 7),
    integer ("chordInterval4",      "Chord Interval 4",    -24, 24, 12),
};

// The upper limit of seqLength equals the last step that sequencerStepRows creates. Raise the two
// together, or the length could point at steps that have no parameters.
inline constexpr Row sequencer[] = {
    choice  ("seqEnabled", "Step Sequencer",        offOn, 0),
    choice  ("seqRate",    "Step Sequencer Rate",   noteRates, 2),
    integer ("seqLength",  "Step Sequencer Length", 1, 32, 16),
};

// Step 5 turns these patterns into "seq5Pitch", "Step 5 Pitch" and so on. Gate stops at 5, so its
// range excludes a zero-length gate, while velocity and probability can reach 0.
inline constexpr Row sequencerStep[] = {
    integer ("seq<N>Pitch",       "Step <N> Pitch",       -24, 24, 0),
    flt     ("seq<N>Velocity",    "Step <N> Velocity",    0, 100, 0.01f, 100),
    flt     ("seq<N>Gate",        "Step <N> Gate",        5, 100, 0.01f, 80),
    flt     ("seq<N>Probability", "Step <N> Probability", 0, 100, 0.01f, 100),
    integer ("seq<N>Ratchet",     "Step <N> Ratchet",     1, 4, 1),
    flt     ("seq<N>Mod",         "Step <N> Mod Lane",    0, 100, 0.01f, 0),
};

// The Hz rate and the sync rate are separate parameters, so each keeps its own value whichever
// rate mode is chosen. The sync list has bar lengths that noteRates lacks, so equal indices
// differ: 2 is "1 Bar" here but "1/16" there. X and Y start in the middle of their range with the
// morph at 0.
inline constexpr Row vector[] = {
    flt       ("vectorX",                  "Vector X",                0, 100, 0.01f, 50),
    flt       ("vectorY",                  "Vector Y",                0, 100, 0.01f, 50),
    flt       ("vectorAmount",             "Vector Morph",            0, 100, 0.01f, 0),
    choice    ("vectorMotionEnabled",      "Vector Motion",           offOn, 0),
    choice    ("vectorMotionShape",        "Vector Motion Shape",     "Orbit|Figure 8|Diamond|Random Smooth", 0),
    choice    ("vectorMotionRateMode",     "Vector Motion Rate Mode", freeSync, 0),
    fltCentre ("vectorMotionRateHz",       "Vector Motion Rate",      0.01f, 20, 0.001f, 0.5f, 0.2f),
    choice    ("vectorMotionSyncRate",     "Vector Motion Sync Rate", "4 Bars|2 Bars|1 Bar|1/2|1/4|1/8|1/16|1/8T|1/16T", 2),
    flt       ("vectorMotionDepthX",       "Vector Motion Depth X",   0, 100, 0.01f, 100),
    flt       ("vectorMotionDepthY",       "Vector Motion Depth Y",   0, 100, 0.01f, 100),
    flt       ("vectorMotionPhaseDegrees", "Vector Motion Phase",     0, 360, 0.01f, 0),
    choice    ("vectorMotionRetrigger",    "Vector Motion Retrigger", freeRetrig, 0),
    choice    ("vectorMotionDirection",    "Vector Motion Direction", "Clockwise|Counter-clockwise", 0),
};

// The amount starts at 60 although the mode starts on "Off", so a mode picked later already has a
// non-zero amount to work with.
inline constexpr Row vectorSculpt[] = {
    choice ("vectorSculptMode",   "Vector Sculpt Mode",   "Off|Sharpen|Round|Flatten|Invert", 0),
    flt    ("vectorSculptAmount", "Vector Sculpt Amount", 0, 100, 0.01f, 60),
};

// The parameter holds the position in this list: 0 for OSC MIX, 1 for TONE, 2 for FX. Reordering
// the names would make a stored number select another bank.
inline constexpr Row homeSceneBank[] = {
    choice ("homeSceneBank", "HOME Scene Bank", "OSC MIX|TONE|FX", 0),
};

// For scene point C, lane by lane: the TONE value, then the FX value.
inline constexpr Row sceneValue[] = {
    flt     ("sceneTone<C>1", "Tone Scene <C> WT Position", 0, 100, 0.01f, 0)
        .defaults ([] (int c, int) { return scenePercent (toneDefault (c, 1)); }),
    flt     ("sceneFx<C>1",   "FX Scene <C> Drive",         0, 24, 0.01f, 0)
        .defaults ([] (int c, int) { return fxDefault (c, 1); }),
    fltSkew ("sceneTone<C>2", "Tone Scene <C> Cutoff",      20, 20000, 0.01f, 0.28f, 0)
        .defaults ([] (int c, int) { return toneDefault (c, 2); }),
    flt     ("sceneFx<C>2",   "FX Scene <C> Delay Mix",     0, 100, 0.01f, 0)
        .defaults ([] (int c, int) { return scenePercent (fxDefault (c, 2)); }),
    flt     ("sceneTone<C>3", "Tone Scene <C> Sculpt",      0, 100, 0.01f, 0)
        .defaults ([] (int c, int) { return scenePercent (toneDefault (c, 3)); }),
    flt     ("sceneFx<C>3",   "FX Scene <C> Reverb Mix",    0, 100, 0.01f, 0)
        .defaults ([] (int c, int) { return scenePercent (fxDefault (c, 3)); }),
    flt     ("sceneTone<C>4", "Tone Scene <C> Drive",       0, 24, 0.01f, 0)
        .defaults ([] (int c, int) { return toneDefault (c, 4); }),
    flt     ("sceneFx<C>4",   "FX Scene <C> Chorus Mix",    0, 100, 0.01f, 0)
        .defaults ([] (int c, int) { return scenePercent (fxDefault (c, 4)); }),
};

// Both start at index 0, so a new patch has custom mode off and XY "Linked".
inline constexpr Row sceneMode[] = {
    choice ("sceneCustomEnabled", "Scene Custom Mode",    offOn, 0),
    choice ("sceneOwnXY",         "Scene Independent XY", "Linked|Per Mode", 0),
};

// Bank B: its X position and the X of anchor points 0-3, then the same for Y.
inline constexpr Row scenePosition[] = {
    flt ("scenePosition<B>X",  "Scene <B> Position X",  0, 100, 0.01f, 50),
    flt ("sceneAnchor<B><P>X", "Scene <B> Anchor <P>X", 0, 100, 0.01f, 0).over (Var::P, 0, 3)
        .defaults ([] (int, int p) { return anchorX (p); }),
    flt ("scenePosition<B>Y",  "Scene <B> Position Y",  0, 100, 0.01f, 50),
    flt ("sceneAnchor<B><P>Y", "Scene <B> Anchor <P>Y", 0, 100, 0.01f, 0).over (Var::P, 0, 3)
        .defaults ([] (int, int p) { return anchorY (p); }),
};

// The lambda overrides the flat 0, which would be the code for off. Lane 3 reads
// customLaneTargets[2], filter1Cutoff, and so starts at code 10. The choice index and target code
// must agree, so the shared list has to follow the order of the Code enum. The second row loops
// over corners inside the lane loop: lane 3, corner 2 is "sceneCustom32", at offset 2 x 4 + 1 = 9
// from the row's first cell.
inline constexpr Row sceneCustomLane[] = {
    choice ("sceneCustom<K>Target", "Custom Scene Lane <K> Target",     SharedList::SceneCustomTargets, 0)
        .defaults ([] (int k, int) { return static_cast<float> (customLaneTargets[static_cast<std::size_t> (k - 1)]); }),
    flt    ("sceneCustom<K><C>",    "Custom Scene Lane <K> Corner <C>", 0, 100, 0.01f, 50).over (Var::C, 1, 4),
};

// Lanes number K as in sceneCustomLane, so the same lane number addresses its curve and its
// target, though the rows sit in different families.
inline constexpr Row sceneCustomCurve[] = {
    choice ("sceneCustom<K>Curve", "Custom Scene Lane <K> Curve", "Linear|Ease In|Ease Out|Smooth|Stepped", 0),
};

// All three start off, so these behaviours have to be switched on explicitly.
inline constexpr Row sceneSwitch[] = {
    toggle ("sceneCustomRelativeControls", "Relative Scene Controls", false),
    toggle ("sceneGlobalSculpt",           "Global Scene Sculpt",     false),
    toggle ("sceneLayered",                "Scene Layers",            false),
};

// Numbered from 0 in the ID, from 1 in the name: "sceneLayerDepth0" is "Stored Scene Depth 1".
inline constexpr Row sceneLayerDepth[] = {
    flt ("sceneLayerDepth<B>", "Stored Scene Depth <B+1>", 0, 100, 0, 0),
};

// Tone and FX have separate flags, distinct from "sceneCustomRelativeControls" above.
inline constexpr Row sceneRelative[] = {
    toggle ("sceneRelativeTone", "Relative Tone Scene", false),
    toggle ("sceneRelativeFx",   "Relative FX Scene",   false),
};
// clang-format on
} // namespace performance

// With no loop given, spanOf counts one member, so each row makes a single parameter, reached with
// member 0 and inner 0.
inline constexpr Rows tempoArpChordRows { performance::tempoArpChord };
inline constexpr Rows sequencerRows { performance::sequencer };
// Both ends of the range are included: 32 - 1 + 1 = 32 steps, and six rows give 192 parameters.
inline constexpr Rows sequencerStepRows { performance::sequencerStep, Var::N, 1, 32 };
inline constexpr Rows vectorRows { performance::vector };
inline constexpr Rows vectorSculptRows { performance::vectorSculpt };
inline constexpr Rows homeSceneBankRows { performance::homeSceneBank };
// C starts at 1 because toneDefault and fxDefault subtract 1 from it. Eight rows over four points
// make 32 parameters.
inline constexpr Rows sceneValueRows { performance::sceneValue, Var::C, 1, 4 };
inline constexpr Rows sceneModeRows { performance::sceneMode };
// Banks count from 0. Each bank gets two positions and two sets of four anchors, so 10 parameters,
// or 40 for the four banks.
inline constexpr Rows scenePositionRows { performance::scenePosition, Var::B, 0, 3 };
// The last lane must not exceed the size of customLaneTargets, since the target default reads
// entry K - 1. A ninth lane needs a ninth entry there.
inline constexpr Rows sceneCustomLaneRows { performance::sceneCustomLane, Var::K, 1, 8 };
// Keep this range equal to that of sceneCustomLaneRows, so that no lane lacks a curve.
inline constexpr Rows sceneCustomCurveRows { performance::sceneCustomCurve, Var::K, 1, 8 };
inline constexpr Rows sceneSwitchRows { performance::sceneSwitch };
// Members are 0 to 3 here, as in the IDs, so cell (0) is the first depth and cell (4) gives -1.
inline constexpr Rows sceneLayerDepthRows { performance::sceneLayerDepth, Var::B, 0, 3 };
inline constexpr Rows sceneRelativeRows { performance::sceneRelative };
} // namespace kvane::params

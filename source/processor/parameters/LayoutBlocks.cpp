/*
 * Lays down the order of all host parameters as a table of 69 blocks, each with its number, first
 * parameter id, parameter count and a recipe that is run on the layout builder. Recipes add row
 * tables once or repeat them over a range of members; block 47 calls addExtendedKindParameters
 * instead. Some counts depend on others: block 48 covers slots 9 to 16 with 1944 = 8 x 243, and
 * 243 is the sum of the per-slot counts in blocks 29, 30, 32 to 35, 44, 46 and 47, so a row added
 * to one of those changes block 48 too.
 */
#include "processor/parameters/LayoutBlocks.h"

#include "params/ModulationRows.h"
#include "params/PerformanceRows.h"
#include "params/SourceRows.h"
#include "processor/ParameterLayout.h"
#include "processor/parameters/EffectParameters.h"

namespace kvane
{
using namespace params;
using B = ParameterLayoutBuilder;

// The host order: block by block, each a short recipe over the family tables.
// Within a block, numbered members come one after the other (all of member 1, then
// member 2, ...). The counts are checked when the layout is built.
// clang-format off
const std::array<LayoutBlock, numLayoutBlocks> layoutBlocks { {
    {  1, "wavetablePosition",     62, [] (B& b) { b.add (oscillatorAndFilterOneRows); b.add (ampEnvelopeRows); b.add (voiceAndMasterRows);
                                                   // Block 1 joins five row tables, and the order of
                                                   // the add calls is the order of the parameters. Its
                                                   // 62 entries take positions 0 to 61, so "mod1Source"
                                                   // from block 2 stands at position 62. One more row
                                                   // in any of these tables needs a count of 63 and
                                                   // moves everything in blocks 2 to 69 up by one,
                                                   // which matters to hosts that address parameters by
                                                   // position. Oscillators 3 and 4 are not part of this
                                                   // block; they follow in block 12 with nine
                                                   // parameters each, 18 in all.
                                                   b.add (lfoOneTwoEnvelopeTwoThreeRows); b.add (filterTwoAndRoutingRows); } },
    {  2, "mod1Source",            24, [] (B& b) { b.addMembers (Var::N, 1, 8, { modRouteCoreRows }); } },
    {  3, "qualityMode",            5, [] (B& b) { b.add (qualityAndFilterModelRows); } },
    {  4, "osc1WarpMode",           4, [] (B& b) { b.add (warpOneTwoRows); } },
    {  5, "unisonCurve",            3, [] (B& b) { b.add (unisonExtensionRows); } },
    {  6, "fxDistEnabled",         29, [] (B& b) { b.add (legacyEffectRows); } },
    {  7, "pitchBendRange",         1, [] (B& b) { b.add (pitchBendRows); } },
    {  8, "macro1",                16, [] (B& b) { b.addMembers (Var::N, 1, 8, { macroRows }); } },
    {  9, "performanceTempoBpm",   13, [] (B& b) { b.add (tempoArpChordRows); } },
    { 10, "seqEnabled",             3, [] (B& b) { b.add (sequencerRows); } },
    { 11, "seq1Pitch",            192, [] (B& b) { b.addMembers (Var::N, 1, 32, { sequencerStepRows }); } },
    { 12, "osc3WavetablePosition", 18, [] (B& b) { b.addMembers (Var::N, 3, 4, { oscillatorMemberRows }); } },
    { 13, "vectorX",               13, [] (B& b) { b.add (vectorRows); } },
    { 14, "mseg1Mode",             40, [] (B& b) { b.addMembers (Var::N, 1, 2, { msegRows }); } },
    // Routes 1-8 already have Source, Destination and Amount in block 2.
    { 15, "mod1Enabled",          488, [] (B& b) { b.addMembers (Var::N, 1, 8, { modRouteDetailRows });
                                                   // Routes 9 to 64 have no entries in block 2, so here
                                                   // each gets its core rows directly followed by its
                                                   // detail rows before the next route begins. Block 2
                                                   // shows three core rows per route (24 / 8), which
                                                   // leaves five detail rows: 8 x 5 = 40 for routes 1
                                                   // to 8 and 56 x (3 + 5) = 448 for the others, 488
                                                   // together. A new detail row would therefore add 64
                                                   // to this count, while a new core row would add 56
                                                   // here and 8 in block 2.
                                                   b.addMembers (Var::N, 9, 64, { modRouteCoreRows, modRouteDetailRows }); } },
    { 16, "lfo1Scope",              4, [] (B& b) { b.add (scopeRows); } },
    { 17, "lfo3Wave",              10, [] (B& b) { b.add (lfoThreeFourRows); } },
    { 18, "env4AttackMs",           4, [] (B& b) { b.add (envelopeFourRows); } },
    { 19, "modMidiCcNumber",        1, [] (B& b) { b.add (modMidiControllerRows); } },
    { 20, "mod1CurveMode",         64, [] (B& b) { b.addMembers (Var::N, 1, 64, { modRouteCurveModeRows }); } },
    { 21, "lfo1WaveExtension",     40, [] (B& b) { b.addMembers (Var::N, 1, 4, { lfoExtensionRows }); } },
    // The amplitude envelope has no Velocity here: it uses "velocityAmount".
    { 22, "ampEnvHoldMs",          23, [] (B& b) { b.addMembers (Var::Env, 1, 1, { envelopeShapeRows, envelopeRetriggerRows });
                                                   // Envelopes 2 to 4 take their Velocity between the
                                                   // shape and the retrigger rows, so the first
                                                   // envelope needs a call of its own above. With one
                                                   // Velocity each the count is 5 + 3 x 6 = 23; a
                                                   // single call over 1 to 4 would give 24 and shift
                                                   // every later block. Member 1 of this family is
                                                   // spelled "ampEnv" and the others "env2" to "env4",
                                                   // as the ids in the state chunk code show. The Loop
                                                   // setting is not among these rows but comes later,
                                                   // in block 37, with one entry per envelope.
                                                   b.addMembers (Var::Env, 2, 4, { envelopeShapeRows, envelopeVelocityRows, envelopeRetriggerRows }); } },
    { 23, "mseg1EnvelopeMode",    246, [] (B& b) { b.addMembers (Var::N, 1, 2, { msegExtensionRows }); } },
    { 24, "midiInputMode",          5, [] (B& b) { b.add (midiInputRows); } },
    { 25, "filter1Mix",             3, [] (B& b) { b.add (filterMixRows); } },
    { 26, "filterSplitMode",        2, [] (B& b) { b.add (filterSplitRows); } },
    { 27, "filter1ModelV2",        14, [] (B& b) { b.addMembers (Var::N, 1, 2, { filterModelV2Rows }); } },
    { 28, "fxRackMode",             1, [] (B& b) { b.add (rackModeRows); } },
    { 29, "fxSlot1Type",           40, [] (B& b) { b.addMembers (Var::N, 1, 8, { slotKindAndLevelRows }); } },
    { 30, "fxSlot1DistMode",      152, [] (B& b) { b.addMembers (Var::N, 1, 8, { slotClassicKindRows }); } },
    { 31, "mod1FxTarget",          64, [] (B& b) { b.addMembers (Var::N, 1, 64, { modRouteFxTargetRows }); } },
    { 32, "fxSlot1TypeV2",         80, [] (B& b) { b.addMembers (Var::N, 1, 8, { slotKindV2Rows }); } },
    { 33, "fxSlot1TypeCode",       64, [] (B& b) { b.addMembers (Var::N, 1, 8, { slotKindCodeAndEqRows }); } },
    { 34, "fxSlot1CompressorThresholdDb", 80, [] (B& b) { b.addMembers (Var::N, 1, 8, { slotDynamicsRows }); } },
    { 35, "fxSlot1DelayRouting",   56, [] (B& b) { b.addMembers (Var::N, 1, 8, { slotTempoRows }); } },
    { 36, "fxRackParallelMix",      1, [] (B& b) { b.add (rackParallelMixRows); } },
    { 37, "ampEnvLoop",             4, [] (B& b) { b.addMembers (Var::Env, 1, 4, { envelopeLoopRows }); } },
    { 38, "noiseType",              1, [] (B& b) { b.add (noiseTypeRows); } },
    { 39, "vectorSculptMode",       2, [] (B& b) { b.add (vectorSculptRows); } },
    { 40, "soundDnaMass",           4, [] (B& b) { b.add (soundDnaRows); } },
    { 41, "homeSceneBank",          1, [] (B& b) { b.add (homeSceneBankRows); } },
    { 42, "sceneToneA1",           32, [] (B& b) { b.addMembers (Var::C, 1, 4, { sceneValueRows }); } },
    { 43, "nebulaAmount",           4, [] (B& b) { b.add (nebulaRows); } },
    { 44, "fxSlot1ReactorTwist",   56, [] (B& b) { b.addMembers (Var::N, 1, 8, { slotReactorRows }); } },
    { 45, "mod1FxTargetCode",      64, [] (B& b) { b.addMembers (Var::N, 1, 64, { modRouteFxTargetCodeRows }); } },
    { 46, "fxSlot1FerrixMetal",    96, [] (B& b) { b.addMembers (Var::N, 1, 8, { slotFerrixThermionRows }); } },
    { 47, "fxSlot1SpaceMode",    1320, [] (B& b) { addExtendedKindParameters (b, 1, 8); } },
    { 48, "fxSlot9Type",         1944, [] (B& b) { b.copySlotOneFamily (9, 16); } },
    { 49, "fxSlot1HoldCc",         32, [] (B& b) { b.addMembers (Var::N, 1, 16, { slotHoldRows }); } },
    { 50, "fxSendDb",               3, [] (B& b) { b.add (rackLevelRows); } },
    { 51, "mod1FxTargetWide",      64, [] (B& b) { b.addMembers (Var::N, 1, 64, { modRouteFxTargetWideRows }); } },
    { 52, "fxSlot1Quality",        16, [] (B& b) { b.addMembers (Var::N, 1, 16, { slotQualityRows }); } },
    { 53, "fxLevelMatch",           3, [] (B& b) { b.add (levelMatchRows); b.add (sceneModeRows); } },
    { 54, "scenePosition0X",       40, [] (B& b) { b.addMembers (Var::B, 0, 3, { scenePositionRows }); } },
    { 55, "sceneCustom1Target",    40, [] (B& b) { b.addMembers (Var::K, 1, 8, { sceneCustomLaneRows }); } },
    { 56, "voiceLimit",             1, [] (B& b) { b.add (voiceLimitRows); } },
    { 57, "sceneCustom1Curve",      8, [] (B& b) { b.addMembers (Var::K, 1, 8, { sceneCustomCurveRows }); } },
    { 58, "noiseExtension",         1, [] (B& b) { b.add (noiseExtensionRows); } },
    { 59, "finishEnabled",          9, [] (B& b) { b.add (finishRows); } },
    { 60, "filterStereoSpread",     3, [] (B& b) { b.add (filterSpreadRows); } },
    { 61, "mod1SynthTargetCode",   64, [] (B& b) { b.addMembers (Var::N, 1, 64, { modRouteSynthTargetCodeRows }); } },
    { 62, "osc1Engine",            16, [] (B& b) { b.addMembers (Var::N, 1, 4, { oscillatorEngineRows }); } },
    { 63, "fm4Algorithm",           5, [] (B& b) { b.add (fmOperatorGlobalRows); } },
    { 64, "fm4Op1Ratio",           24, [] (B& b) { b.addMembers (Var::N, 1, 4, { fmOperatorRows }); } },
    { 65, "filter1StereoEnabled",   4, [] (B& b) { b.add (filterSwitchRows); } },
    { 66, "sceneCustomRelativeControls", 3, [] (B& b) { b.add (sceneSwitchRows); } },
    { 67, "sceneLayerDepth0",       4, [] (B& b) { b.addMembers (Var::B, 0, 3, { sceneLayerDepthRows }); } },
    { 68, "sceneRelativeTone",      3, [] (B& b) { b.add (sceneRelativeRows); b.add (fixedVelocityEnabledRows); } },
    { 69, "fixedVelocityLevel",     1, [] (B& b) { b.add (fixedVelocityLevelRows); } },
} };
// clang-format on
} // namespace kvane

/*
 * Runs whole scene evaluations and compares the output parameters with hand-worked blends. A test
 * fills the input record, picks a bank, depth and position, and calls evaluate, which copies the
 * input to the output and lets the scene change the copy. Bank 1 is TONE, 2 is FX, 3 is CUSTOM and
 * 0 the oscillator mix; layered mode runs them together, each with its own depth and position. On
 * the default corners A is (0, 1), B (1, 1), C (0, 0) and D (1, 0).
 */
#include "engine/scene/SceneModel.h"

#include "effects/FxKinds.h"
#include "engine/snapshot/EngineParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using kvane::EngineParameters;
using kvane::FxKind;

// Input and output records of one evaluation (tens of kilobytes each, so not
// on the stack).
struct SceneFixture : ::testing::Test
{
    std::unique_ptr<EngineParameters> in = std::make_unique<EngineParameters>();
    std::unique_ptr<EngineParameters> out = std::make_unique<EngineParameters>();

    // Returns the shared output record, so a second call overwrites what an earlier reference
    // shows: finish the checks on one result before evaluating again.
    EngineParameters& evaluate (float motionX = 0.0f, float motionY = 0.0f)
    {
        *out = *in;
        // The output starts as a fresh copy of the input, so nothing carries over from an earlier
        // evaluation and a field the scene leaves alone still equals its input.
        kvane::evaluateSceneState (*out, *in, motionX, motionY);
        return *out;
    }

    // Sets the depth in both places, so a test can see whether the oscillator mix depth in
    // vectorAmount is kept or cleared by the bank.
    void playBank (int bank, float depth, float x, float y)
    {
        in->sceneBank = bank;
        in->sceneDepth = depth;
        in->vectorAmount = depth;
        in->vectorX = x;
        in->vectorY = y;
    }

    // A CUSTOM lane with the same value at every point.
    void setLane (int lane, int target, float value, int curve = 0)
    {
        // The value is a lane position from 0 to 1, not a value in the row's unit. With four equal
        // points and weights that sum to one, the blend is the same at any position and with any
        // curve.
        auto& l = in->sceneCustomTargets[(std::size_t) lane];
        l.target = target;
        l.pointValues = { value, value, value, value };
        l.curve = curve;
    }
};

// The mean in octaves, as frequencies blend: 100 and 400 give 200, not 250. Needs at least one
// value, and all above zero.
float geometricMean (std::initializer_list<float> values)
{
    float logSum = 0.0f;
    for (float v : values)
        logSum += std::log2 (v);
    return std::exp2 (logSum / static_cast<float> (values.size()));
}

TEST_F (SceneFixture, ToneAtFullDepthPlaysTheBlendAndAtHalfDepthHalfway)
{
    // Default TONE points, equal weights in the middle of the field.
    const float t1 = (0.15f + 0.65f + 0.45f + 0.9f) / 4.0f;
    // About 7667 Hz; an arithmetic mean would give 10000, so the check tells the two apart.
    const float t2 = geometricMean ({ 18000.0f, 8000.0f, 2000.0f, 12000.0f });
    const float t3 = (0.0f + 0.35f + 0.6f + 0.15f) / 4.0f;
    const float t4 = (0.0f + 4.0f + 8.0f + 2.0f) / 4.0f; // dB

    in->filter1CutoffHz = 1000.0f;
    in->filter1Drive = 1.0f; // 0 dB
    in->osc2WavetablePosition = 0.0f;
    playBank (1, 1.0f, 0.5f, 0.5f);
    auto& full = evaluate();
    EXPECT_NEAR (full.osc1WavetablePosition, t1, 1.0e-5f);
    EXPECT_NEAR (full.osc4WavetablePosition, t1, 1.0e-5f);
    EXPECT_NEAR (full.filter1CutoffHz, t2, t2 * 1.0e-4f);
    EXPECT_NEAR (full.filter1Drive, std::pow (10.0f, t4 / 20.0f), 1.0e-3f);
    EXPECT_EQ (full.vectorSculptMode, 2);
    EXPECT_NEAR (full.vectorSculptAmount, t3, 1.0e-5f);
    EXPECT_NEAR (full.sceneSculptAmountDelta, t3, 1.0e-5f);
    EXPECT_EQ (full.vectorAmount, 0.0f); // the oscillator mix holds while TONE plays

    playBank (1, 0.5f, 0.5f, 0.5f);
    auto& half = evaluate();
    // From a base of 0, half of the blended 0.5375 is left.
    EXPECT_NEAR (half.osc2WavetablePosition, 0.5f * t1, 1.0e-5f);
    // The root of 1000 x 7667 is about 2769 Hz, where a linear halfway point would be about 4334.
    EXPECT_NEAR (half.filter1CutoffHz, std::sqrt (1000.0f * t2), 0.5f); // halfway in octaves
    EXPECT_NEAR (half.filter1Drive, std::pow (10.0f, 0.5f * t4 / 20.0f), 1.0e-3f); // halfway in dB
    EXPECT_EQ (half.filter2CutoffHz, in->filter2CutoffHz); // filter 2 never follows TONE
}

TEST_F (SceneFixture, RelativeToneOnPointAChangesNothingButTheSculptMode)
{
    // Relative mode adds the blend's distance from point A to the base. On A itself that distance
    // is zero in wavetable position, octaves and dB alike, so the bases chosen here must come back
    // unchanged.
    in->sceneRelativeTone = true;
    in->osc1WavetablePosition = 0.3f;
    in->filter1CutoffHz = 700.0f;
    in->filter1Drive = 2.0f;
    playBank (1, 1.0f, 0.0f, 1.0f); // on A
    auto& o = evaluate();
    EXPECT_NEAR (o.osc1WavetablePosition, 0.3f, 1.0e-6f);
    EXPECT_NEAR (o.filter1CutoffHz, 700.0f, 0.01f);
    EXPECT_NEAR (o.filter1Drive, 2.0f, 1.0e-5f);
    EXPECT_EQ (o.vectorSculptMode, 2);
    EXPECT_EQ (o.vectorSculptAmount, 0.0f);
}

TEST_F (SceneFixture, ToneLeavesTheCutoffAloneWhileFilterOneIgnoresScenes)
{
    // Only the cutoff is held by this switch; the drive of the same filter still goes to B's 4 dB.
    in->filter1SceneCutoffEnabled = false;
    in->filter1CutoffHz = 500.0f;
    in->vectorSculptMode = 1;
    in->vectorSculptAmount = 0.2f;
    playBank (1, 1.0f, 1.0f, 1.0f); // on B
    auto& o = evaluate();
    EXPECT_EQ (o.filter1CutoffHz, 500.0f);
    EXPECT_NEAR (o.osc1WavetablePosition, 0.65f, 1.0e-6f);
    EXPECT_NEAR (o.filter1Drive, std::pow (10.0f, 4.0f / 20.0f), 1.0e-4f);
    // A sculpt mode that is already set is kept; mode 2 is only brought in when the mode is 0, as
    // the sculpt lane test shows.
    EXPECT_EQ (o.vectorSculptMode, 1);
    EXPECT_NEAR (o.vectorSculptAmount, 0.35f, 1.0e-6f);
    // The delta is the move away from the input amount: 0.35 - 0.2 = 0.15.
    EXPECT_NEAR (o.sceneSculptAmountDelta, 0.15f, 1.0e-6f);
}

TEST_F (SceneFixture, FxMovesTheLegacyEffectsAndMatchingSlotsOnly)
{
    in->fxSlots[0].kind = (int) FxKind::Distortion;
    in->fxSlots[1].kind = (int) FxKind::Delay;
    in->fxSlots[2].kind = (int) FxKind::Reverb;
    in->fxSlots[3].kind = (int) FxKind::Chorus;
    // The control slot: its kind has no FX point value, so its mix must survive full depth.
    in->fxSlots[4].kind = 3; // a phaser
    in->fxSlots[4].mix = 0.9f;
    playBank (2, 1.0f, 0.0f, 0.0f); // on C: drive 14 dB, delay 0.28, reverb 0.16, chorus 0.1
    auto& o = evaluate();
    EXPECT_NEAR (o.legacyDistortion.driveDb, 14.0f, 1.0e-5f);
    EXPECT_NEAR (o.legacyDelay.mix, 0.28f, 1.0e-6f);
    EXPECT_NEAR (o.legacyReverb.mix, 0.16f, 1.0e-6f);
    EXPECT_NEAR (o.legacyChorus.mix, 0.1f, 1.0e-6f);
    EXPECT_NEAR (o.fxSlots[0].distortion.driveDb, 14.0f, 1.0e-5f);
    // A distortion slot follows the scene through its drive in dB, not through its mix.
    EXPECT_EQ (o.fxSlots[0].mix, in->fxSlots[0].mix);
    EXPECT_NEAR (o.fxSlots[1].mix, 0.28f, 1.0e-6f);
    EXPECT_NEAR (o.fxSlots[2].mix, 0.16f, 1.0e-6f);
    EXPECT_NEAR (o.fxSlots[3].mix, 0.1f, 1.0e-6f);
    EXPECT_EQ (o.fxSlots[4].mix, 0.9f);
}

TEST_F (SceneFixture, LaterLanesWinAndNoLaneSeesAnother)
{
    in->fmAmount = 0.1f;
    setLane (0, 6, 0.2f); // FM
    setLane (1, 6, 0.8f);
    playBank (3, 0.5f, 0.5f, 0.5f);
    // Both lanes start from the input 0.1, so the last one gives 0.45. Had it started from the
    // first lane's 0.15, the result would be 0.475.
    EXPECT_NEAR (evaluate().fmAmount, 0.1f + (0.8f - 0.1f) * 0.5f, 1.0e-6f);
}

TEST_F (SceneFixture, PitchLaneTransposesAllOscillatorsAndZeroRestoresTheTuning)
{
    in->osc1CoarseSemitones = 12;
    in->osc2CoarseSemitones = -3;
    in->osc2FineCents = 25.0f;
    setLane (0, 1, 1.0f); // +24 semitones
    playBank (3, 1.0f, 0.5f, 0.5f);
    auto& up = evaluate();
    EXPECT_EQ (up.osc1CoarseSemitones, 24); // 36 held to 25, then the coarse value to 24
    // The semitone that the coarse value cannot hold, 25 - 24, goes to the fine tuning as 100
    // cents.
    EXPECT_NEAR (up.osc1FineCents, 100.0f, 1.0e-3f);
    EXPECT_EQ (up.osc2CoarseSemitones, 21);
    EXPECT_NEAR (up.osc2FineCents, 25.0f, 1.0e-3f);

    // The later lane wins here too, and a shift of zero gives back the input tuning exactly, hence
    // the comparisons without tolerance below.
    setLane (1, 1, 0.5f); // exactly 0 semitones, after the +24 lane
    auto& back = evaluate();
    EXPECT_EQ (back.osc1CoarseSemitones, 12);
    EXPECT_EQ (back.osc2CoarseSemitones, -3);
    EXPECT_EQ (back.osc2FineCents, 25.0f);
}

TEST_F (SceneFixture, LanesConvertThroughTheirRowsUnits)
{
    in->subGain = 0.5f;
    in->osc3Gain = 0.5f;
    in->filter1CutoffHz = 200.0f;
    in->fxSlots[0].mix = 1.0f;
    setLane (0, 8, 0.0f);                             // SUB Level at -60 dB
    setLane (1, 21, 1.0f);                            // AMP Attack at 5,000 ms
    // The inverse of 20 x 1000^p: 2000 / 20 = 100, so p = ln 100 / ln 1000, or two thirds.
    setLane (2, 10, std::log (100.0f) / std::log (1000.0f)); // Filter 1 Cutoff at 2,000 Hz
    setLane (3, 43, 0.25f);                           // FX Slot 1 Mix
    setLane (4, 38, 1.0f);                            // OSC 3 Level at +6 dB
    playBank (3, 1.0f, 0.5f, 0.5f);
    auto& full = evaluate();
    // The row's bottom stands for off: plain conversion of -60 dB would leave a gain of 0.001.
    EXPECT_EQ (full.subGain, 0.0f); // silence, not -60 dB
    EXPECT_NEAR (full.ampAttackSeconds, 5.0f, 1.0e-4f);
    EXPECT_NEAR (full.filter1CutoffHz, 2000.0f, 0.5f);
    EXPECT_NEAR (full.fxSlots[0].mix, 0.25f, 1.0e-6f);
    EXPECT_NEAR (full.osc3Gain, std::pow (10.0f, 6.0f / 20.0f), 1.0e-4f);

    playBank (3, 0.5f, 0.5f, 0.5f);
    EXPECT_NEAR (evaluate().filter1CutoffHz, 632.456f, 0.05f); // geometric: sqrt (200 x 2000)

    // The filter's scene switch holds the cutoff against CUSTOM lanes as it does against TONE.
    in->filter1SceneCutoffEnabled = false;
    EXPECT_EQ (evaluate().filter1CutoffHz, 200.0f);
}

TEST_F (SceneFixture, RelativeLanesFollowPointAAndStayInRange)
{
    in->sceneCustomRelativeControls = true;
    in->osc1Pan = 0.9f;
    in->osc2Pan = -0.2f;
    auto& lane = in->sceneCustomTargets[0];
    lane.target = 4; // All OSC Pan
    lane.pointValues = { 0.5f, 1.0f, 0.5f, 0.5f }; // A 0, B +1

    playBank (3, 1.0f, 0.0f, 1.0f); // on A
    EXPECT_NEAR (evaluate().osc1Pan, 0.9f, 1.0e-6f);

    playBank (3, 1.0f, 1.0f, 1.0f); // on B: +1 relative, held to the row's range
    auto& onB = evaluate();
    // 0.9 + 1 is held to 1, while oscillator 2 gets the same move from its own base: -0.2 + 1 =
    // 0.8.
    EXPECT_EQ (onB.osc1Pan, 1.0f);
    EXPECT_NEAR (onB.osc2Pan, 0.8f, 1.0e-6f);
}

TEST_F (SceneFixture, CurvedLaneUsesBentWeights)
{
    auto& lane = in->sceneCustomTargets[0];
    lane.target = 7; // Ring
    lane.pointValues = { 0.1f, 0.9f, 0.5f, 0.5f };
    playBank (3, 1.0f, 0.4f, 1.0f);
    // The weights are 0.6 for A and 0.4 for B, giving 0.06 + 0.36 = 0.42.
    EXPECT_NEAR (evaluate().ringAmount, 0.1f * 0.6f + 0.9f * 0.4f, 1.0e-6f);
    lane.curve = 4; // stepped: still all of A below the middle
    EXPECT_NEAR (evaluate().ringAmount, 0.1f, 1.0e-6f);
}

TEST_F (SceneFixture, SculptLaneBringsAModeAndTheGlobalLift)
{
    in->vectorSculptMode = 0;
    auto& lane = in->sceneCustomTargets[0];
    lane.target = 18;
    lane.pointValues = { 0.2f, 0.6f, 0.2f, 0.2f };
    playBank (3, 0.5f, 1.0f, 1.0f); // on B: lane value 0.6
    auto& round = evaluate();
    EXPECT_EQ (round.vectorSculptMode, 2);
    // Half depth from an amount of 0 towards B's 0.6.
    EXPECT_NEAR (round.vectorSculptAmount, 0.3f, 1.0e-6f);
    EXPECT_EQ (round.sceneGlobalSculptAmount, 0.0f);

    in->sceneGlobalSculpt = true;
    auto& flatten = evaluate();
    EXPECT_EQ (flatten.vectorSculptMode, 3);
    // The lift counts from A's lane value although the lane is not relative: 0.4 x 3 x 0.5 = 0.6.
    EXPECT_NEAR (flatten.sceneGlobalSculptAmount, (0.6f - 0.2f) * 3.0f * 0.5f, 1.0e-6f);
}

TEST_F (SceneFixture, SoundDnaAddsMassAndGrain)
{
    in->soundDnaMass = 1.0f;
    in->soundDnaGrain = 1.0f;
    in->subGain = 0.9f;
    in->osc1Gain = 0.5f;
    in->fmAmount = 0.1f;
    in->ringAmount = 0.2f;
    auto& o = evaluate();
    // The sub is held at full gain, while oscillator 1 gives up 0.06 to it.
    EXPECT_EQ (o.subGain, 1.0f);
    EXPECT_NEAR (o.osc1Gain, 0.44f, 1.0e-6f);
    EXPECT_NEAR (o.fmAmount, 0.9f, 1.0e-6f);
    EXPECT_NEAR (o.ringAmount, 0.52f, 1.0e-6f);
}

TEST_F (SceneFixture, LayersWithoutDepthLeaveOnlyDnaAndTheOscillatorMixBank)
{
    in->sceneLayered = true;
    in->soundDnaGrain = 0.5f;
    in->sceneLayerDepths = { 0.7f, 0.0f, 0.0f, 0.0f };
    in->scenePositions[0] = { 0.2f, 0.3f };
    in->sceneAnchors[0][1] = { 0.9f, 0.8f };
    in->filter1CutoffHz = 1234.0f;
    auto& o = evaluate();
    EXPECT_NEAR (o.fmAmount, 0.4f, 1.0e-6f);
    EXPECT_EQ (o.filter1CutoffHz, 1234.0f);
    // The oscillator mix layer is not worked out here but handed on: its depth, position and
    // points go to the fields that the mix reads.
    EXPECT_EQ (o.vectorAmount, 0.7f);
    EXPECT_EQ (o.vectorX, 0.2f);
    EXPECT_EQ (o.vectorY, 0.3f);
    EXPECT_EQ (o.activeSceneAnchors[1].x, 0.9f);
}

TEST_F (SceneFixture, LayersApplyToneThenCustomThenFx)
{
    in->sceneLayered = true;
    in->sceneLayerDepths = { 0.0f, 1.0f, 1.0f, 0.5f };
    in->scenePositions[1] = { 1.0f, 1.0f }; // TONE on B: positions 0.65
    in->scenePositions[2] = { 1.0f, 1.0f }; // FX on B
    in->scenePositions[3] = { 0.5f, 0.5f };
    // TONE leaves 0.65 and the lane goes halfway to 0.25, giving 0.45. In the other order TONE, at
    // full depth, would overwrite the lane with 0.65.
    setLane (0, 2, 0.25f); // All OSC WT Position at depth 0.5, from TONE's result
    auto& o = evaluate();
    EXPECT_NEAR (o.osc3WavetablePosition, 0.65f + (0.25f - 0.65f) * 0.5f, 1.0e-5f);
    EXPECT_NEAR (o.legacyDelay.mix, 0.12f, 1.0e-6f);
}

TEST_F (SceneFixture, MotionMovesThePositionOnlyWhileSwitchedOn)
{
    // Starts on C so that a motion of 1 along x lands exactly on D, whose delay mix differs.
    playBank (2, 1.0f, 0.0f, 0.0f);
    in->vectorMotionEnabled = false;
    EXPECT_NEAR (evaluate (1.0f, 0.0f).legacyDelay.mix, 0.28f, 1.0e-6f); // stays on C
    in->vectorMotionEnabled = true;
    EXPECT_NEAR (evaluate (1.0f, 0.0f).legacyDelay.mix, 0.35f, 1.0e-6f); // moved to D
}

TEST_F (SceneFixture, NoDepthOrUnknownBankChangesOnlyTheMixDepth)
{
    in->vectorAmount = 0.6f;
    in->sceneBank = 0;
    in->sceneDepth = 0.6f;
    EXPECT_EQ (evaluate().vectorAmount, 0.6f);

    // An unknown bank moves no parameter, yet still silences the oscillator mix, as any bank other
    // than 0 does.
    in->sceneBank = 7;
    auto& o = evaluate();
    EXPECT_EQ (o.vectorAmount, 0.0f);
    EXPECT_EQ (o.osc1WavetablePosition, in->osc1WavetablePosition);
}
} // namespace

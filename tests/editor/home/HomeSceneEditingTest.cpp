/*
 * Checks HOME's scene editing by setting parameters on a real processor, calling HomeModel, and
 * reading back both the plain values and the names of the undo steps left behind. Banks are
 * numbered 0 OSC MIX, 1 TONE, 2 FX and 3 CUSTOM, and corners A to D are 0 to 3; anchor parameters
 * carry both digits, so sceneAnchor12X is TONE's point C. Starting points, typed numbers and field
 * geometry are also checked as plain functions. The lane result tests need a shown dashboard under
 * a parent component, on which effective values are published before the page refreshes.
 */
#include "editor/EffectiveValues.h"
#include "editor/home/HomeFieldGeometry.h"
#include "editor/home/HomeModel.h"
#include "editor/home/HomeStartingPoints.h"

#include "engine/scene/SceneCustomTargets.h"
#include "processor/SceneQueries.h"
#include "ui/ComponentProperties.h"

#include "HomeTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

using kvane::home::HomeModel;
using kvane::test::homeStepNames;

// vectorAmount is the one live depth that the banks share. Leaving a bank stores it as that bank's
// own depth and coming back loads it: OSC MIX is left at 30, TONE comes in at 100, is changed to
// 55, and the two later switches bring back 30 and then 55.
TEST (HomeScenes, FirstToneSelectionGoesRelativeToPointAAtFullDepthAndLaterVisitsRestoreTheDepth)
{
    kvane::test::HomeProcessor p;
    HomeModel model (p.processor);
    ASSERT_EQ (model.activeBank(), 0);
    p.setPlain ("vectorAmount", 30.0f);

    model.setSceneMode (1, true);
    EXPECT_EQ (model.activeBank(), 1);
    EXPECT_EQ (p.plain ("sceneRelativeTone"), 1.0f);
    EXPECT_EQ (p.plain ("scenePosition1X"), 0.0f) << "the base starts on point A";
    EXPECT_EQ (p.plain ("scenePosition1Y"), 100.0f);
    EXPECT_EQ (p.plain ("vectorAmount"), 100.0f);
    EXPECT_NEAR (p.plain ("sceneLayerDepth0"), 30.0f, 0.001f) << "OSC MIX keeps the depth it was left with";
    EXPECT_EQ (p.plain ("sceneOwnXY"), 1.0f);
    EXPECT_EQ (homeStepNames (p.history), juce::StringArray { "Select scene mode" });
    // The bank, the relative switch, the base and the depth were written in one step, so a single
    // undo has to take them all back.
    p.history.undo();
    EXPECT_EQ (model.activeBank(), 0);
    EXPECT_EQ (p.plain ("sceneRelativeTone"), 0.0f);
    p.history.redo();

    // Redo has made TONE active again, so this call finds nothing to do. It must not leave an
    // empty or repeated step that the user would have to undo.
    model.setSceneMode (1, true);
    EXPECT_EQ (p.history.getNumActionsInCurrentTransaction(), 0);
    EXPECT_EQ (homeStepNames (p.history).size(), 1) << "the active mode again writes nothing";

    kvane::test::setPlainValue (p.tree, "vectorAmount", 55.0f);
    model.setSceneMode (0, true);
    EXPECT_NEAR (p.plain ("vectorAmount"), 30.0f, 0.001f);
    model.setSceneMode (1, true);
    EXPECT_NEAR (p.plain ("vectorAmount"), 55.0f, 0.001f) << "the second visit restores the depth it was left with";
}

TEST (HomeScenes, ResetPointsTouchesOnlyTheActiveBankAndGoToMovesTheBaseInOneStep)
{
    kvane::test::HomeProcessor p;
    p.setPlain ("homeSceneBank", 1.0f);
    p.setPlain ("vectorAmount", 0.0f);
    // 37 is no corner's home value, so a point that was reset can be told from one left alone. The
    // ids cover two TONE points, one FX point and one CUSTOM point.
    for (const auto* id : { "sceneAnchor10X", "sceneAnchor13Y", "sceneAnchor20X", "sceneAnchor31Y" })
        p.setPlain (id, 37.0f);
    HomeModel model (p.processor);

    model.resetScenePoints();
    // The home positions are A (0, 100), B (100, 100), C (0, 0) and D (100, 0), so both A's X and
    // D's Y return to 0.
    EXPECT_EQ (p.plain ("sceneAnchor10X"), 0.0f);
    EXPECT_EQ (p.plain ("sceneAnchor13Y"), 0.0f);
    EXPECT_EQ (p.plain ("sceneAnchor20X"), 37.0f) << "FX points stay";
    EXPECT_EQ (p.plain ("sceneAnchor31Y"), 37.0f) << "CUSTOM points stay";
    EXPECT_EQ (homeStepNames (p.history), juce::StringArray { "Reset scene points" });

    p.history.clearUndoHistory();
    model.selectedCorner = 1; // B sits at (100, 100)
    model.recallScenePoint();
    EXPECT_EQ (kvane::home::readParameter (p.tree, "vectorX"), 100.0f);
    EXPECT_EQ (kvane::home::readParameter (p.tree, "vectorY"), 100.0f);
    EXPECT_EQ (p.plain ("vectorAmount"), 100.0f) << "a silent bank comes in at full depth";
    EXPECT_EQ (homeStepNames (p.history), juce::StringArray { "Recall scene point" });
    // The raised depth and the moved base belong to the same step: one undo returns the depth to 0
    // and the base to the middle.
    p.history.undo();
    EXPECT_EQ (p.plain ("vectorAmount"), 0.0f);
    EXPECT_EQ (p.plain ("vectorX"), 50.0f);
}

TEST (HomeScenes, PasteIsRefusedAcrossBanksAndCarriesValuesPointNameAndColourWithinOne)
{
    kvane::test::HomeProcessor p;
    p.setPlain ("homeSceneBank", 1.0f);
    p.setPlain ("sceneToneA2", 440.0f);
    p.setPlain ("sceneAnchor10X", 12.0f);
    HomeModel model (p.processor);
    // The name has 31 characters with its leading spaces, and 18 of them reach the clipboard.
    model.setSceneMetadata ("name", "  A VERY LONG SCENE NAME INDEED");
    model.setSceneMetadata ("colour", 4);
    p.history.clearUndoHistory();

    model.copyScene();
    EXPECT_EQ (model.sceneClipboard.name.length(), 18);
    // The clipboard remembers the bank it was copied from, because a TONE scene's values have no
    // matching rows in FX. A refused paste returns false and records nothing.
    p.setPlain ("homeSceneBank", 2.0f);
    EXPECT_FALSE (model.canPasteScene());
    EXPECT_FALSE (model.pasteScene());
    EXPECT_EQ (homeStepNames (p.history).size(), 0);

    p.setPlain ("homeSceneBank", 1.0f);
    // Pasting at C carries A's values over by row: sceneToneA2 goes to sceneToneC2, and the anchor
    // sceneAnchor10X goes to sceneAnchor12X.
    model.selectedCorner = 2;
    EXPECT_TRUE (model.pasteScene());
    EXPECT_NEAR (p.plain ("sceneToneC2"), 440.0f, 0.5f);
    EXPECT_NEAR (p.plain ("sceneAnchor12X"), 12.0f, 0.01f);
    EXPECT_EQ (model.getSceneName (2), model.sceneClipboard.name);
    EXPECT_EQ (model.getSceneColourIndex (2), 4);
    EXPECT_EQ (homeStepNames (p.history), juce::StringArray { "Paste scene" });
}

TEST (HomeScenes, CaptureTakesTheFirstEnabledRackSlotOfEachKindAndNothingInOscMix)
{
    kvane::test::HomeProcessor p;
    HomeModel model (p.processor);
    model.captureScene();
    EXPECT_EQ (homeStepNames (p.history).size(), 0) << "OSC MIX has nothing to capture";

    p.setPlain ("homeSceneBank", 2.0f);
    p.setPlain ("fxRackMode", 1.0f);
    // The fixed chain's Reverb mix, which capture falls back to when the rack has no enabled
    // Reverb.
    p.setPlain ("fxReverbMix", 21.0f);
    // Kind 4 is a Delay and kind 5 a Reverb. The returned slot index counts from 0 while the
    // fxSlot parameter names count from 1, hence the + 1 below; a negative index means that no
    // slot was given.
    const int first = p.processor.addFxEffect (4), second = p.processor.addFxEffect (4), reverb = p.processor.addFxEffect (5);
    ASSERT_GE (first, 0);
    ASSERT_GE (reverb, 0);
    p.setPlain ("fxSlot" + juce::String (first + 1) + "Mix", 33.0f);
    // The second Delay gets a different mix, so the captured value shows which of the two was
    // read.
    p.setPlain ("fxSlot" + juce::String (second + 1) + "Mix", 66.0f);
    p.setPlain ("fxSlot" + juce::String (reverb + 1) + "Enabled", 0.0f);
    model.selectedCorner = 3;
    model.captureScene();
    EXPECT_NEAR (p.plain ("sceneFxD2"), 33.0f, 0.01f) << "the earlier Delay in the rack wins";
    EXPECT_NEAR (p.plain ("sceneFxD3"), 21.0f, 0.01f) << "a disabled Reverb leaves the fixed chain's value";
    EXPECT_EQ (p.history.getUndoDescription(), "Capture HOME scene");
}

TEST (HomeStartingPoints, DarkToBrightAtFiveKilohertzAndEveryLaneSmoothAndAssigned)
{
    // The present value of each custom target as a 0 to 1 position, indexed by the target's
    // number. Entries left at 0 stand for targets at the bottom of their range.
    std::array<float, 59> current {};
    current[(size_t) kvane::customtarget::filter1Cutoff] = kvane::sceneCustomTargetPosition (kvane::customtarget::filter1Cutoff, 5000.0f);
    current[(size_t) kvane::customtarget::fm] = 0.9f;
    current[(size_t) kvane::customtarget::filter1Drive] = kvane::sceneCustomTargetPosition (kvane::customtarget::filter1Drive, 20.0f);
    const auto point = kvane::makeSceneStartingPoint (0, current);
    const auto& lane = point.lanes[0];
    EXPECT_EQ (lane.target, kvane::customtarget::filter1Cutoff);
    // In the order A, B, C, D: C has the lowest cutoff position and D the highest.
    const float expected[4] { 0.80f, 0.67f, 0.32f, 0.97f };
    for (size_t c = 0; c < 4; ++c)
        EXPECT_NEAR (lane.corners[c], expected[c], 0.005f) << "corner " << c;

    // FM already above every floor keeps its value; drive adds 6 / 12 / 18 dB up to 30.
    for (size_t c = 1; c < 4; ++c)
        EXPECT_FLOAT_EQ (point.lanes[5].corners[c], 0.9f);
    // From 20 dB the three additions would give 26, 32 and 38, and the last two stop at the 30 dB
    // limit.
    const float drive[3] { 26.0f, 30.0f, 30.0f };
    for (size_t c = 1; c < 4; ++c)
        EXPECT_NEAR (kvane::sceneCustomTargetValue (kvane::customtarget::filter1Drive, point.lanes[3].corners[c]), drive[c - 1], 0.01f);

    // Starts below 0 on purpose: a preset number outside the list must still give lanes with a
    // target, since target 0 means Off and would leave a lane silent.
    for (int preset = -1; preset <= 6; ++preset)
        for (const auto& l : kvane::makeSceneStartingPoint (preset, current).lanes)
        {
            EXPECT_EQ (l.curve, 3) << preset;
            EXPECT_GT (l.target, 0) << preset;
        }
    // Pitch starts at 0 semitones; only ORBIT PITCH (exactly 1) turns the sweep.
    const auto orbit = kvane::makeSceneStartingPoint (1, current).lanes[0];
    const auto clean = kvane::makeSceneStartingPoint (2, current).lanes[5];
    const auto pitch = [] (float position) { return kvane::sceneCustomTargetValue (kvane::customtarget::allOscPitch, position); };
    // Pitch positions run evenly from -24 to +24 semitones, so 0.5 is no shift, 0.75 is +12 and
    // 0.25 is -12.
    EXPECT_FLOAT_EQ (orbit.corners[0], 0.5f);
    EXPECT_NEAR (pitch (orbit.corners[1]), 7.0f, 0.01f);
    EXPECT_NEAR (pitch (orbit.corners[3]), -12.0f, 0.01f);
    EXPECT_NEAR (pitch (clean.corners[1]), -12.0f, 0.01f);
}

TEST (HomeStartingPoints, CosmicChaosRotatesOnePatternAndApplyingIsOneStep)
{
    const auto chaos = kvane::makeCosmicChaosStartingPoint();
    const float pattern[4] { 0.0f, 0.65f, 0.3f, 1.0f };
    // Lane 0 is left out because it holds the pitches checked further down, not the rotated
    // pattern.
    for (size_t i = 1; i < 8; ++i)
        for (size_t j = 0; j < 4; ++j)
        {
            // Each lane starts the pattern one place further on. Lane 1 at A takes 0.65, giving
            // 0.65 * 0.7 + 0.12 = 0.575.
            float expected = pattern[(i + j) % 4] * 0.7f + 0.12f;
            if (chaos.lanes[i].target == kvane::customtarget::fm || chaos.lanes[i].target == kvane::customtarget::ring)
                expected *= 0.55f;
            EXPECT_NEAR (chaos.lanes[i].corners[j], expected, 1.0e-6f) << "lane " << i << " corner " << j;
            EXPECT_EQ (chaos.lanes[i].curve, 0);
        }
    // Lane 3 at A takes the pattern's 1.0, giving 0.82, and the FM factor of 0.55 brings that to
    // 0.451.
    EXPECT_NEAR (chaos.lanes[3].corners[0], 0.451f, 1.0e-5f) << "FM at A";
    const float pitches[4] { -24.0f, 12.0f, -7.0f, 24.0f };
    for (size_t j = 0; j < 4; ++j)
        EXPECT_NEAR (kvane::sceneCustomTargetValue (kvane::customtarget::allOscPitch, chaos.lanes[0].corners[j]), pitches[j], 0.01f);

    kvane::test::HomeProcessor p;
    HomeModel model (p.processor);
    model.applyStartingPointMenuItem (4);
    // Parameter lanes count from 1, so this is lane 1 of the array: its 0.575 at A, stored as a
    // percentage.
    EXPECT_EQ (p.plain ("sceneCustom2A"), 57.5f);
    EXPECT_EQ (p.plain ("vectorAmount"), 100.0f);
    EXPECT_EQ (homeStepNames (p.history), juce::StringArray { "Custom scene starting point" });
}

TEST (HomeStartingPoints, PowerXyIsOneStepThatOneUndoTakesBackWhole)
{
    kvane::test::HomeProcessor p;
    p.setPlain ("filterCutoffHz", 5000.0f);
    // All eight lanes must be Off, as a CUSTOM bank with an assigned lane is not empty and would
    // not call for a starting point.
    for (int k = 1; k <= 8; ++k)
        p.setPlain ("sceneCustom" + juce::String (k) + "Target", 0.0f);
    HomeModel model (p.processor);
    // Set to C so that the return to corner A is visible afterwards.
    model.selectedCorner = 2;
    model.chooseSceneBank (3); // every lane Off: DARK TO BRIGHT instead of an empty CUSTOM
    EXPECT_EQ (model.activeBank(), 3);
    EXPECT_EQ (model.selectedCorner, 0);
    EXPECT_EQ (p.plain ("sceneCustom1Target"), (float) kvane::customtarget::filter1Cutoff);
    EXPECT_NEAR (p.plain ("sceneCustom1B"), 67.0f, 0.5f);
    EXPECT_EQ (p.plain ("scenePosition3Y"), 100.0f);
    EXPECT_EQ (p.tree.state.getChildWithName ("SceneMetadata").getProperty ("powerScene"), juce::var (0));
    EXPECT_EQ (homeStepNames (p.history), juce::StringArray { "Custom scene starting point" });
    // The bank switch is part of the same step as the filled lanes. Were it separate, one undo
    // would leave the user on an emptied CUSTOM bank.
    p.history.undo();
    EXPECT_EQ (model.activeBank(), 0);
    EXPECT_EQ (p.plain ("sceneCustom1Target"), 0.0f);
}

TEST (HomeLanes, TypedValuesParseReverseRangeMirrorsAndOffLanesIgnoreTyping)
{
    struct Case
    {
        const char* text;
        // Empty means that the text must be refused, which is different from being read as 0.
        std::optional<double> value;
    };
    // Either decimal sign is taken, but only one of them, and repeated plus signs are passed over.
    // Exponents, words and unit letters are refused whole, not read up to the first bad character.
    // The length limit lies between the last two numbers, at 24 characters.
    const Case cases[] = {
        { "+1,5", 1.5 },  { " 12.25 ", 12.25 }, { "-1000", -1000.0 }, { "++3", 3.0 },   { "12k", {} },
        { "", {} },       { "1.2.3", {} },      { "1e3", {} },        { "inf", {} },    { "123456789012345678901234", 123456789012345678901234.0 },
        { "1234567890123456789012345", {} }, // 25 characters: more than the editor takes
    };
    for (const auto& c : cases)
    {
        const auto parsed = kvane::home::parseLaneEntry (c.text);
        EXPECT_EQ (parsed.has_value(), c.value.has_value()) << c.text;
        if (parsed && c.value)
            EXPECT_DOUBLE_EQ (*parsed, *c.value) << c.text;
    }

    using Corners = std::array<float, 4>;
    // Reversing mirrors each corner between the lane's own lowest and highest values: new = low +
    // high - old. For 20, 40, 60, 90 the sum is 110, which gives 90, 70, 50, 20, so the range
    // itself stays the same.
    EXPECT_EQ (kvane::home::reverseLaneRange (Corners { 20, 80, 50, 50 }), (Corners { 80, 20, 50, 50 }));
    EXPECT_EQ (kvane::home::reverseLaneRange (Corners { 0, 100, 0, 100 }), (Corners { 100, 0, 100, 0 }));
    EXPECT_EQ (kvane::home::reverseLaneRange (Corners { 20, 40, 60, 90 }), (Corners { 90, 70, 50, 20 }));

    kvane::test::HomeProcessor p;
    p.setPlain ("sceneCustom3Target", (float) kvane::customtarget::filter1Resonance); // a "%" row
    p.setPlain ("sceneCustom4Target", 0.0f);
    HomeModel model (p.processor);
    model.selectedCorner = 1;
    EXPECT_TRUE (model.enterLaneValue (2, "+1,5"));
    // On a percentage row the typed 1.5 means 0.015 of the target's value. That is turned into a
    // position and stored times 100. Lane index 2 is parameter lane 3, and corner 1 is B.
    EXPECT_NEAR (p.plain ("sceneCustom3B"), 100.0f * kvane::sceneCustomTargetPosition (kvane::customtarget::filter1Resonance, 0.015f), 0.01f);
    EXPECT_FALSE (model.enterLaneValue (2, "12k"));
    // Lane index 3 is Off, so it has no unit to read the number in. Neither refusal may add to the
    // single step checked next.
    EXPECT_FALSE (model.enterLaneValue (3, "50"));
    EXPECT_EQ (homeStepNames (p.history), juce::StringArray { "Custom scene value" });

    p.setPlain ("sceneCustom3A", 20.0f);
    p.setPlain ("sceneCustom3B", 80.0f);
    p.setPlain ("sceneCustom3C", 50.0f);
    p.setPlain ("sceneCustom3D", 50.0f);
    const float curve = p.plain ("sceneCustom3Curve");
    // Item 10 of the menu is the direction, not a curve: it mirrors the four corners and must
    // leave the curve parameter as it was.
    model.chooseLaneCurve (2, 10);
    EXPECT_EQ (p.plain ("sceneCustom3A"), 80.0f);
    EXPECT_EQ (p.plain ("sceneCustom3B"), 20.0f);
    EXPECT_EQ (p.plain ("sceneCustom3Curve"), curve);
    // Menu items count from 1 and stored curves from 0, so item 5 is stored as 4.
    model.chooseLaneCurve (2, 5);
    EXPECT_EQ (p.plain ("sceneCustom3Curve"), 4.0f);
    model.chooseLaneCurve (2, 7);
    // Three choices leave two steps, so a choice that changes nothing must not open one.
    EXPECT_EQ (homeStepNames (p.history), (juce::StringArray { "Scene lane curve / direction", "Scene lane curve / direction" }));
}

// The parser must give the same number whatever locale the host program has set, since a plug-in
// shares the C library's locale with it.
TEST (HomeLanes, TypedValuesReadTheSameUnderACommaDecimalLocale)
{
    kvane::test::HomeProcessor p;
    p.setPlain ("sceneCustom1Target", (float) kvane::customtarget::allOscPitch); // semitones
    HomeModel model (p.processor);
    kvane::test::CommaDecimalLocale comma;
    if (! comma.isActive())
        GTEST_SKIP() << "no comma-decimal locale could be set";
    // Proves that the comma locale is really in force; otherwise the cases below would pass
    // without testing anything.
    ASSERT_EQ (std::strtod ("3.5", nullptr), 3.0) << "the C library now stops at the point";

    const std::pair<const char*, std::optional<double>> cases[] {
        { "3.5", 3.5 }, { "3,5", 3.5 }, { "+1,25", 1.25 }, { "-0.5", -0.5 }, { ".5", 0.5 }, { "1.2.3", {} }, { "1,2,3", {} },
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (kvane::home::parseLaneEntry (text), value) << text;

    EXPECT_TRUE (model.enterLaneValue (0, "3.5"));
    // 3.5 semitones lie at 0.5 + 3.5 / 48, so about 57.29 is stored.
    EXPECT_NEAR (p.plain ("sceneCustom1A"), 100.0f * kvane::sceneCustomTargetPosition (kvane::customtarget::allOscPitch, 3.5f), 0.01f)
        << "to the parameter's step";
}

TEST (HomeLanes, TheResultShowsOscillatorOnesStoredAndEffectiveValue)
{
    // The effective values come as the editor publishes them, on a parent of the page.
    kvane::test::ShownHome home;
    ControlEnablement enablement;
    KorvaneAudioProcessorEditor::EffectiveValues values { home.p.processor, enablement };
    juce::Component editorArea;
    editorArea.addAndMakeVisible (home.dashboard);
    auto& d = home.dashboard;

    // All OSC WT Position with A at 50 % and the others at 90 % (80 % in the
    // middle of the field, where the base sits), the oscillators apart (their
    // average is 10 %); All OSC Pitch with every point at +12 st.
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "sceneCustomEnabled", 1 }, { "vectorAmount", 100 }, { "sceneCustom1Target", (float) kvane::customtarget::allOscPosition },
             { "sceneCustom2Target", (float) kvane::customtarget::allOscPitch }, { "wavetablePosition", 40 },
             { "osc2WavetablePosition", 0 }, { "osc3WavetablePosition", 0 }, { "osc4WavetablePosition", 0 } })
        home.p.setPlain (id, value);
    // Only lanes 1 and 2 stay assigned, so no other lane can act on the same oscillators.
    for (int k = 3; k <= 8; ++k)
        home.p.setPlain ("sceneCustom" + juce::String (k) + "Target", 0.0f);
    for (const char* c : { "A", "B", "C", "D" })
    {
        // With the base in the middle the four corners weigh the same: (50 + 90 + 90 + 90) / 4 =
        // 80.
        home.p.setPlain (juce::String ("sceneCustom1") + c, c[0] == 'A' ? 50.0f : 90.0f);
        home.p.setPlain (juce::String ("sceneCustom2") + c, 75.0f);
    }
    d.setScenesOpen (true);
    auto& lanes = d.getSceneControls().lanes;

    // Absolute, the lane plays 80 %; relative, it adds its 30 % rise from A to 40 %.
    const std::pair<bool, const char*> cases[] { { false, "40.0 % -> 80.0 %" }, { true, "40.0 % -> 70.0 %" } };
    for (const auto& [relative, text] : cases)
    {
        home.p.setPlain ("sceneCustomRelativeControls", relative ? 1.0f : 0.0f);
        // The effective values have to be published on the parent before the controls refresh,
        // because the lanes take the right-hand number from there.
        values.refreshSceneEffectiveValues (editorArea, {}, false);
        d.refreshSceneControls();
        EXPECT_EQ (lanes[0].result.getText(), text) << relative;
        // The pitch text is the same in both modes: the relative switch does not turn its +12 into
        // a rise from A, which would be 0 here.
        EXPECT_EQ (lanes[1].result.getText(), "0.0 st -> 12.0 st") << relative;
    }
}

TEST (HomeLanes, TheResultFollowsWhatModulationPlaysAtTheNextTickWithNoParameterMoving)
{
    // An LFO moves the cutoff: the editor publishes the new effective value on
    // a parent of the page, and no parameter changes.
    kvane::test::ShownHome home;
    juce::Component editorArea;
    editorArea.setVisible (true);
    editorArea.addAndMakeVisible (home.dashboard);
    auto& d = home.dashboard;
    // Stands in for the editor's publishing. Each call sets a new object holding the whole frame,
    // so values from the frame before are not carried over; the var takes ownership of the object.
    const auto publish = [&] (const std::initializer_list<std::pair<const char*, double>>& frame) {
        auto* object = new juce::DynamicObject();
        for (const auto& [id, value] : frame)
            object->setProperty (id, value);
        editorArea.getProperties().set (kvane::ui::props::kvaneEffectiveFrame, juce::var (object));
    };
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "sceneCustomEnabled", 1 }, { "sceneCustom1Target", (float) kvane::customtarget::filter1Cutoff },
             { "sceneCustom2Target", (float) kvane::customtarget::allOscPitch }, { "filterCutoffHz", 1000 }, { "vectorAmount", 100 } })
        home.p.setPlain (id, value);
    // A is at 0 semitones and the others at +24, so the pitch text tells whether the played base
    // is on A or has moved away.
    for (const char* c : { "A", "B", "C", "D" })
        home.p.setPlain (juce::String ("sceneCustom2") + c, c[0] == 'A' ? 50.0f : 100.0f);
    publish ({ { "filterCutoffHz", 1000.0 }, { "vectorX", 0.0 }, { "vectorY", 100.0 } });
    d.setScenesOpen (true);
    double now = 1000.0;
    d.refreshTick (now += 33.0);
    auto& lanes = d.getSceneControls().lanes;
    // Expected texts go through the page's own formatter, so the test depends on the value shown
    // and not on how a frequency is written.
    const auto hz = [&] (float value) { return d.formatSceneTargetValue (kvane::customtarget::filter1Cutoff, value); };
    ASSERT_EQ (lanes[0].result.getText(), hz (1000.0f) + " -> " + hz (1000.0f));
    ASSERT_EQ (lanes[1].result.getText(), "0.0 st -> 0.0 st") << "the base on point A";

    // The cutoff and the played base position move; the parameters stay.
    const struct
    {
        double cutoff, x, y;
        juce::String cutoffText, pitchText;
    } steps[] {
        { 500.0, 0.0, 100.0, hz (1000.0f) + " -> " + hz (500.0f), "0.0 st -> 0.0 st" },
        { 500.0, 100.0, 100.0, hz (1000.0f) + " -> " + hz (500.0f), "0.0 st -> 24.0 st" },
        { 1000.0, 100.0, 100.0, hz (1000.0f) + " -> " + hz (1000.0f), "0.0 st -> 24.0 st" },
    };
    // Each row changes one input from the state before it: first the cutoff, then X, then the
    // cutoff back. A lane that kept an old text, or reacted to the other's input, would show at
    // its row.
    for (const auto& step : steps)
    {
        publish ({ { "filterCutoffHz", step.cutoff }, { "vectorX", step.x }, { "vectorY", step.y } });
        // Only the tick runs here, with no refreshSceneControls, so the tick itself has to notice
        // the new frame.
        d.refreshTick (now += 33.0);
        EXPECT_EQ (lanes[0].result.getText(), step.cutoffText) << step.cutoff;
        EXPECT_EQ (lanes[1].result.getText(), step.pitchText) << step.x;
    }
}

TEST (HomeFields, HitOrderPressAreasAndADoubleClickResetInsideTheRunningDrag)
{
    const juce::Rectangle<int> modulation { 100, 600, 800, 260 };
    const auto field = kvane::ui::sceneField (modulation);
    EXPECT_EQ (field.bounds, juce::Rectangle<float> (125, 712, 130, 56));
    // A and B 8 px apart, the press between them: A is taken first.
    std::array<kvane::ScenePoint, 4> points { { { 0.5f, 0.5f }, { 0.5f + 8.0f / 130.0f, 0.5f }, { 0, 0 }, { 1, 0 } } };
    // The press is 4 px from both points, so distance cannot decide and the lower index wins. Once
    // A has moved to a corner, the same press finds B.
    const auto between = kvane::ui::fieldToScreen (field, { 0.5f + 4.0f / 130.0f, 0.5f });
    EXPECT_EQ (kvane::ui::hitScenePoint (field, points, between), 0);
    points[0] = { 0.0f, 1.0f };
    EXPECT_EQ (kvane::ui::hitScenePoint (field, points, between), 1);
    EXPECT_EQ (kvane::ui::hitScenePoint (field, points, { 400, 400 }), -1);

    // The press area reaches 11 px beyond the field, so a point on the edge can be grabbed from
    // outside. A press out there still maps into the field: x = 114 lies left of 125 and is held
    // at 0.
    EXPECT_TRUE (kvane::ui::inScenePressArea (modulation, { 125.0f - 10.9f, 720.0f }));
    EXPECT_FALSE (kvane::ui::inScenePressArea (modulation, { 125.0f - 11.1f, 720.0f }));
    EXPECT_EQ (kvane::ui::screenToField (field, { 114.0f, 720.0f }).x, 0.0f);
    const juce::Rectangle<int> vector { 457, 72, 686, 561 };
    // The field is inset 24 px at the sides and 60 px at the top. Its left edge, 457 + 24 = 481,
    // counts as inside, while the right edge, 1143 - 24, does not.
    EXPECT_TRUE (kvane::ui::inVectorPressArea (vector, { 481, 132 }));
    EXPECT_FALSE (kvane::ui::inVectorPressArea (vector, { 1143 - 24, 200 }));

    // The second press of a double-click starts a base drag; the reset joins it.
    kvane::test::HomeProcessor p;
    HomeModel model (p.processor);
    for (int press = 0; press < 2; ++press)
    {
        model.beginXyGesture (kvane::home::XyTarget::base, "Move Vector base");
        model.dragXyTo (0.9f, 0.1f);
        EXPECT_EQ (p.plain ("vectorX"), 90.0f);
        // The reset is called while the gesture is open and must write into that gesture's step
        // instead of starting its own.
        if (press == 1)
            model.resetXyBase();
        model.endXyGesture();
    }
    EXPECT_EQ (p.plain ("vectorX"), 50.0f);
    EXPECT_EQ (p.plain ("vectorY"), 50.0f);
    EXPECT_EQ (homeStepNames (p.history), (juce::StringArray { "Move Vector base", "Move Vector base" }));
    // The first press left the base at 90, so undoing the second step as a whole has to show 90
    // again.
    p.history.undo();
    EXPECT_EQ (p.plain ("vectorX"), 90.0f) << "the reset was part of the second press's step";
    p.history.redo();
    model.resetXyBase(); // with no drag running: a step of its own
    EXPECT_EQ (homeStepNames (p.history).size(), 2) << "nothing to reset, nothing recorded";

    // A point drag on CUSTOM moves that bank's anchor parameters.
    p.setPlain ("sceneCustomEnabled", 1.0f);
    model.beginXyGesture (kvane::home::XyTarget::pointC, "Move scene point");
    // Only one gesture can be open. If this call took over, the drag would move the base and the
    // step would carry the wrong name.
    model.beginXyGesture (kvane::home::XyTarget::base, "ignored while one is open");
    // Positions outside 0 to 1 are held at the edges, so 1.5 and -0.5 end as 100 and 0.
    model.dragXyTo (1.5f, -0.5f);
    model.endXyGesture();
    EXPECT_EQ (p.plain ("sceneAnchor32X"), 100.0f);
    EXPECT_EQ (p.plain ("sceneAnchor32Y"), 0.0f);
    EXPECT_EQ (p.history.getUndoDescription(), "Move scene point");
}

TEST (HomeMends, TheFxLockReadsTheSlotKindAsTheRackDoes)
{
    // A slot whose kind only "TypeV2" holds (a state from before "TypeCode"):
    // the rack plays a Delay there, so the FX scene at full depth holds its mix.
    kvane::test::HomeProcessor p;
    p.setPlain ("homeSceneBank", 2.0f);
    p.setPlain ("vectorAmount", 100.0f);
    p.setPlain ("sceneRelativeFx", 0.0f);
    p.setPlain ("fxSlot3TypeCode", 0.0f);
    p.setPlain ("fxSlot3Type", 0.0f);
    p.setPlain ("fxSlot3TypeV2", 5.0f); // kind 4 + 1: Delay
    // Slot index 2 is fxSlot3. TypeV2 stores the kind plus one, so 5 is kind 4; a lock that looked
    // only at TypeCode or Type would see 0 and leave the mix unlocked.
    ASSERT_EQ (p.processor.getFxSlotKind (2), 4);
    EXPECT_TRUE (kvane::isParameterSceneLocked (p.tree, "fxSlot3Mix"));
}

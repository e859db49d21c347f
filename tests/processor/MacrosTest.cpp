/*
 * Exercises the macro names, colours, route ranges and controller learning of
 * KorvaneAudioProcessor, and compares them with the properties of the "Macro2State" child of the
 * parameter tree. Method arguments count from 0 while property names count from 1, so macro index
 * 2 is stored under "name3". Route ranges are read back after direct writes, undo, redo and
 * replaceState, because the values handed out must follow the tree whichever side changed. Every
 * test builds its own processor, so nothing carries over between them.
 */
#include "processor/KorvaneAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

using kvane::test::setPlainValue;

TEST (Macros, NewInstanceHasACompleteMacroTree)
{
    KorvaneAudioProcessor p;
    const auto tree = p.getParameterTree().state.getChildWithName ("Macro2State");
    ASSERT_TRUE (tree.isValid());
    // Eight macros take a name and a colour each, 16 properties, and 64 routes take three each,
    // 208 in all.
    EXPECT_EQ (tree.getNumProperties(), 16 + 64 * 3);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "name1");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "colour1");
    EXPECT_EQ (tree.getPropertyName (16).toString(), "route1Enabled");
    EXPECT_EQ (tree["name8"].toString(), "Macro 8");
    EXPECT_EQ ((int) tree["colour8"], 7);
    // Filling in the defaults must leave no undo step, or the first undo would take them away
    // again.
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

TEST (Macros, NamesAreTrimmedCutAndNeverEmpty)
{
    KorvaneAudioProcessor p;
    struct Case
    {
        int macro;
        juce::String given, stored;
        const char* key;
    };
    // Blank input falls back to the macro's default name, so index 2 gives "Macro 3". The
    // 30-character name keeps its first 24 characters, A to X.
    const Case cases[] = {
        { 2, "   ", "Macro 3", "name3" },
        { 0, "  Wobble  ", "Wobble", "name1" },
        { 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVWX", "name2" },
        { 9, "Last", "Last", "name8" },   // index clamps to macro 8
        { -4, "First", "First", "name1" }, // and to macro 1
    };
    for (const auto& c : cases)
    {
        p.setMacroName (c.macro, c.given);
        EXPECT_EQ (p.getMacro2State()[c.key].toString(), c.stored) << c.given;
        // The read gets the same raw index, so 9 and -4 must clamp here just as they do in
        // setMacroName.
        EXPECT_EQ (p.getMacroName (c.macro), c.stored) << c.given;
    }
}

TEST (Macros, AnEmptyStoredNameSurvivesCompletionButReadsAsDefault)
{
    KorvaneAudioProcessor p;
    auto tree = p.getMacro2State();
    // Written straight into the tree, because setMacroName would replace an empty name with the
    // default.
    tree.setProperty ("name4", "", nullptr);
    tree.removeProperty ("colour6", nullptr);
    // The sync adds only what is missing: colour6 returns as its default 5, while name4 is present
    // and stays empty.
    p.syncMacroStateFromTree();
    EXPECT_EQ (tree["name4"].toString(), "");
    EXPECT_EQ (p.getMacroName (3), "Macro 4");
    EXPECT_EQ ((int) tree["colour6"], 5);

    // Without a tree every read gives the defaults.
    p.getParameterTree().state.removeChild (tree, nullptr);
    EXPECT_EQ (p.getMacroName (5), "Macro 6");
    EXPECT_EQ (p.getMacroColour (5), 5);
}

TEST (Macros, ColoursAreClampedAndUndoable)
{
    KorvaneAudioProcessor p;
    p.getUndoManager().beginNewTransaction ("Colour");
    p.setMacroColour (2, 11);
    EXPECT_EQ (p.getMacroColour (2), 7);
    // The null undo manager keeps this write out of the transaction, so the undo below reverts
    // macro 3 alone. The stored -5 is clamped when read.
    p.getMacro2State().setProperty ("colour2", -5, nullptr);
    EXPECT_EQ (p.getMacroColour (1), 0);

    p.getUndoManager().undo();
    EXPECT_EQ (p.getMacroColour (2), 2);
}

TEST (Macros, RouteRangesAreClampedIntoCacheAndTree)
{
    KorvaneAudioProcessor p;
    // Route 70 clamps to 63, the last one, whose properties are named route64.
    p.setMacroRouteRange (70, -3.0f, 0.5f, true);
    const auto range = p.getMacroRouteRange (63);
    EXPECT_TRUE (range.enabled);
    EXPECT_EQ (range.minimum, -1.0f);
    EXPECT_EQ (range.maximum, 0.5f);
    const auto tree = p.getMacro2State();
    EXPECT_TRUE ((bool) tree["route64Enabled"]);
    EXPECT_EQ ((double) tree["route64Min"], -1.0);
    EXPECT_EQ ((double) tree["route64Max"], 0.5);

    p.clearMacroRouteRange (63);
    const auto cleared = p.getMacroRouteRange (63);
    EXPECT_FALSE (cleared.enabled);
    EXPECT_EQ (cleared.minimum, 0.0f);
    EXPECT_EQ (cleared.maximum, 0.0f);

    // Stored ranges outside -1..1 load clamped.
    p.getMacro2State().setProperty ("route2Min", -7.5, nullptr);
    p.getMacro2State().setProperty ("route2Max", 3.0, nullptr);
    p.getMacro2State().setProperty ("route2Enabled", true, nullptr);
    p.syncMacroStateFromTree();
    const auto loaded = p.getMacroRouteRange (1);
    EXPECT_TRUE (loaded.enabled);
    EXPECT_EQ (loaded.minimum, -1.0f);
    EXPECT_EQ (loaded.maximum, 1.0f);
}

TEST (Macros, LearnTargetArmsCancelsAndClears)
{
    KorvaneAudioProcessor p;
    EXPECT_EQ (p.getMacroMidiLearnTarget(), -1);

    p.armHardwareXyLearn (0);
    p.armMacroMidiLearn (12); // clamps to 7 and withdraws the hardware XY learn
    EXPECT_EQ (p.getMacroMidiLearnTarget(), 7);
    EXPECT_EQ (p.getHardwareXyLearnAxis(), -1);
    EXPECT_EQ (p.cancelMacroMidiLearn(), 7);
    EXPECT_EQ (p.getMacroMidiLearnTarget(), -1);

    // Clearing the controller of the armed macro also withdraws the learn.
    setPlainValue (p.getParameterTree(), "macro6CC", 75.0f);
    // The parameter holds the controller number plus one: 75 reads as 74, and a cleared one reads
    // as -1.
    EXPECT_EQ (p.getMacroMidiCc (5), 74);
    p.armMacroMidiLearn (5);
    p.clearMacroMidiCc (5);
    EXPECT_EQ (p.getMacroMidiCc (5), -1);
    EXPECT_EQ (p.getMacroMidiLearnTarget(), -1);

    // Clearing another macro leaves the armed learn alone.
    p.armMacroMidiLearn (2);
    p.clearMacroMidiCc (5);
    EXPECT_EQ (p.getMacroMidiLearnTarget(), 2);
}

TEST (Macros, TheAudioSideFollowsUndoAndRestoredRanges)
{
    KorvaneAudioProcessor p;
    p.getUndoManager().beginNewTransaction ("Assign modulation route");
    p.setMacroRouteRange (4, -0.5f, 0.75f, true);
    // Closes the transaction, so the undo takes back exactly the range change.
    p.getUndoManager().beginNewTransaction();

    p.getUndoManager().undo();
    EXPECT_FALSE (p.getMacroRouteRange (4).enabled);
    EXPECT_EQ (p.getMacroRouteRange (4).maximum, 0.0f);
    p.getUndoManager().redo();
    EXPECT_TRUE (p.getMacroRouteRange (4).enabled);
    EXPECT_EQ (p.getMacroRouteRange (4).minimum, -0.5f);

    // A whole new tree (a restored state) replaces the ranges.
    auto state = p.getParameterTree().copyState();
    // copyState returns a separate copy, so the live ranges stay as they are until replaceState.
    // The redo left route 5 enabled, so reading it as disabled proves the reload.
    state.getChildWithName ("Macro2State").setProperty ("route5Enabled", false, nullptr);
    state.getChildWithName ("Macro2State").setProperty ("route9Max", 0.25, nullptr);
    p.getParameterTree().replaceState (state);
    EXPECT_FALSE (p.getMacroRouteRange (4).enabled);
    EXPECT_EQ (p.getMacroRouteRange (8).maximum, 0.25f);
}

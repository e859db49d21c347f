/*
 * Checks the preset library's two compare slots, A (false) and B (true), through capture, restore,
 * swap and undo. Each case sets parameters on the fixture's processor, captures them, changes the
 * live state, then restores and looks at the parameters and the state tree. Within a case the
 * order matters, since each step works on the slots the steps before it left.
 */
#include "PresetTestSupport.h"

using kvane::test::PresetLibraryFixture;

TEST_F (PresetLibraryFixture, CaptureRestoreAndSwap)
{
    EXPECT_FALSE (library().restoreCompare (false));
    EXPECT_EQ (library().getStatusText(), "Compare snapshot is empty.");
    EXPECT_FALSE (library().swapCompare());
    EXPECT_EQ (library().getStatusText(), "Compare A and B are both empty.");

    setValue ("filterCutoffHz", 0.3f);
    setValue ("macro1CC", 0.5f);
    const float cutoff = value ("filterCutoffHz");
    const float macroController = value ("macro1CC");
    ASSERT_TRUE (library().captureCompare (false, true));
    EXPECT_EQ (library().getStatusText(), "Captured Compare A.");
    // The snapshot leaves macro1CC out, so the restore below keeps the 0.0 set after the capture
    // instead of bringing back 0.5.
    EXPECT_FALSE (library().createCompareSnapshot().getChildWithName ("Parameters").hasProperty ("macro1CC"));

    setValue ("filterCutoffHz", 0.8f);
    setValue ("macro1CC", 0.0f);
    tree().state.appendChild (juce::ValueTree ("SceneMetadata"), nullptr);
    // copyState writes pending parameter values into the tree, and the new transaction keeps those
    // edits out of the restore's undo step, so one undo leads back to a cutoff of 0.8.
    tree().copyState();
    processor->getUndoManager().beginNewTransaction();

    ASSERT_TRUE (library().restoreCompare (false));
    EXPECT_EQ (library().getStatusText(), "Restored Compare A.");
    EXPECT_NEAR (value ("filterCutoffHz"), cutoff, 1e-6);
    EXPECT_FLOAT_EQ (value ("macro1CC"), 0.0f);
    EXPECT_FALSE (tree().state.getChildWithName ("SceneMetadata").isValid());
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), "Restore Compare A");
    ASSERT_TRUE (processor->getUndoManager().undo());
    EXPECT_NEAR (value ("filterCutoffHz"), 0.8f, 1e-3);
    EXPECT_TRUE (tree().state.getChildWithName ("SceneMetadata").isValid());
    juce::ignoreUnused (macroController);

    // Only A is filled here: the swap moves it to B, leaves A empty and still counts as a success.
    ASSERT_TRUE (library().swapCompare());
    EXPECT_FALSE (library().hasCompareSnapshot (false));
    EXPECT_TRUE (library().hasCompareSnapshot (true));
    EXPECT_EQ (library().getStatusText(), "Swapped Compare A / B snapshots.");

    // Saving keeps the slots; loading empties them.
    ASSERT_TRUE (library().saveUserPresetAs ("Keep", "", "", ""));
    EXPECT_TRUE (library().hasCompareSnapshot (true));
    library().loadInitPreset();
    EXPECT_FALSE (library().hasCompareSnapshot (true));
}

TEST_F (PresetLibraryFixture, CompareRestoreHonoursTheFxLock)
{
    setValue ("fxSlot2Mix", 0.2f);
    setValue ("filterCutoffHz", 0.2f);
    tree().state.getChildWithName ("FxRackState").setProperty ("mark", "captured", nullptr);
    library().captureCompare (true, false);

    setValue ("fxSlot2Mix", 0.9f);
    setValue ("filterCutoffHz", 0.9f);
    tree().state.getChildWithName ("FxRackState").setProperty ("mark", "current", nullptr);
    // The lock is set after the capture, so the restore has to go by the lock now in force: the FX
    // mix stays at 0.9 and the rack keeps its mark, while the cutoff returns to 0.2.
    tree().state.setProperty ("lockFx", true, nullptr);
    ASSERT_TRUE (library().restoreCompare (true));
    EXPECT_NEAR (value ("fxSlot2Mix"), 0.9f, 1e-4);
    EXPECT_NEAR (value ("filterCutoffHz"), 0.2f, 1e-3);
    EXPECT_EQ (tree().state.getChildWithName ("FxRackState").getProperty ("mark").toString(), "current");
}

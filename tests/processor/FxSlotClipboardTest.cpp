/*
 * Checks copying and pasting of FX slots and the stored snapshot each slot can be swapped with.
 * Copy fills one clipboard that a paste writes into a target slot as a single undo step, leaving
 * the target's position and hold pedal alone. Snapshots are kept per slot and do not touch that
 * clipboard. The tests set up a source slot, settle the history, and compare all of a slot's
 * parameters before and after by their name without the slot number.
 */
#include "processor/KorvaneAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <map>

using kvane::test::setPlainValue;

namespace
{
float plain (KorvaneAudioProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

void settle (KorvaneAudioProcessor& p)
{
    p.getParameterTree().copyState();
    p.getUndoManager().clearUndoHistory();
}

// Normalised values of one slot, keyed by the part of the ID behind the slot number, so that maps
// of different slots can be compared directly.
std::map<juce::String, float> slotValues (KorvaneAudioProcessor& p, int slot)
{
    // fxSlot1 is also the start of fxSlot10 to fxSlot16. The digit check below keeps those out:
    // fxSlot10Mix leaves 0Mix and is skipped.
    const auto prefix = "fxSlot" + juce::String (slot + 1);
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (const auto rest = withId->paramID.fromFirstOccurrenceOf (prefix, false, false);
                withId->paramID.startsWith (prefix) && rest.isNotEmpty() && ! juce::CharacterFunctions::isDigit (rest[0]))
                values[rest] = parameter->getValue();
    return values;
}

// The descriptor's id serves as the middle of a parameter ID, between the slot number and a suffix
// such as P2 or Mode.
juce::String extendedStem (int kind)
{
    return juce::String (kvane::getExtendedFxDescriptor (kind).id);
}

// Slot 1 as a Delay with its own levels, branch and settings.
void makeDelayInSlotOne (KorvaneAudioProcessor& p)
{
    auto& tree = p.getParameterTree();
    p.setFxSlotKindParameters (0, 5);
    setPlainValue (tree, "fxSlot1Enabled", 0.0f);
    setPlainValue (tree, "fxSlot1InputDb", -4.5f);
    setPlainValue (tree, "fxSlot1OutputDb", 3.0f);
    setPlainValue (tree, "fxSlot1Mix", 42.0f);
    setPlainValue (tree, "fxSlot1Quality", 1.0f);
    setPlainValue (tree, "fxSlot1DelayTimeLeftMs", 333.0f);
    setPlainValue (tree, "fxSlot1DelayFeedback", 55.0f);
    setPlainValue (tree, "fxSlot1DelaySyncLeftDivision", 4.0f);
    // This and the two extended settings belong to kinds other than the Delay in the slot. They
    // leave their defaults so that a paste of only the active kind's settings would be noticed.
    setPlainValue (tree, "fxSlot1ThermionMode", 1.0f);
    setPlainValue (tree, "fxSlot1" + extendedStem (17) + "P2", 0.25f);
    setPlainValue (tree, "fxSlot1" + extendedStem (29) + "Mode", 1.0f);
    p.setFxSlotBranch (0, 1);
    settle (p);
}
} // namespace

TEST (FxSlotClipboard, EveryClassicSettingNamesASlotParameter)
{
    KorvaneAudioProcessor p;
    // Slots 1 and 16 cover both ends of the rack and IDs with one and two digits.
    for (const auto* suffix : kvane::getFxClassicSettingSuffixes())
        for (int slot : { 1, 16 })
            EXPECT_NE (p.getParameterTree().getParameter ("fxSlot" + juce::String (slot) + suffix), nullptr) << suffix;

    const kvane::FxSlotClipboard fresh;
    EXPECT_FALSE (fresh.hasData);
    EXPECT_EQ (fresh.mix, 100.0f);
    EXPECT_EQ (fresh.enabled, 1);
    EXPECT_EQ (fresh.extendedSettings[7].division, 6);
}

TEST (FxSlotClipboard, PasteNeedsACopy)
{
    KorvaneAudioProcessor p;
    EXPECT_FALSE (p.pasteFxSlot (3));
    EXPECT_FALSE (p.getUndoManager().canUndo());

    // Pasting a slot onto itself writes nothing.
    makeDelayInSlotOne (p);
    p.copyFxSlot (0);
    // True here means that there was something to paste, not that anything changed: the history
    // stays empty.
    EXPECT_TRUE (p.pasteFxSlot (0));
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

TEST (FxSlotClipboard, PasteTakesEverythingButPositionAndPedal)
{
    KorvaneAudioProcessor p;
    auto& tree = p.getParameterTree();
    makeDelayInSlotOne (p);
    setPlainValue (tree, "fxSlot10HoldCc", 70.0f);
    setPlainValue (tree, "fxSlot10HoldLatch", 1.0f);
    // The target starts with another kind and with a setting that the source does not share, so
    // the paste has to overwrite what was there and not just add to it.
    p.setFxSlotKindParameters (9, 22);
    setPlainValue (tree, "fxSlot10" + extendedStem (22) + "P1", 1.0f);
    settle (p);
    const auto targetBefore = slotValues (p, 9);
    const auto source = slotValues (p, 0);

    p.copyFxSlot (0);
    EXPECT_TRUE (p.pasteFxSlot (9));
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Paste FX slot");
    EXPECT_EQ (p.getFxSlotKind (9), 5);
    EXPECT_EQ (p.getFxSlotPosition (9), 9);
    EXPECT_EQ (p.getFxSlotBranch (9), 1);
    EXPECT_EQ ((int) p.getFxRackState().getProperty ("slot10Branch"), 1);
    const auto pasted = slotValues (p, 9);
    // The pedal settings are left out because the target keeps its own. The Type parameters are
    // left out too, as the kind was already compared through getFxSlotKind.
    for (const auto& [suffix, value] : source)
    {
        if (suffix == "HoldCc" || suffix == "HoldLatch" || suffix.startsWith ("Type"))
            continue;
        EXPECT_EQ (pasted.at (suffix), value) << suffix;
    }
    EXPECT_EQ (pasted.at ("HoldCc"), targetBefore.at ("HoldCc"));
    EXPECT_EQ (pasted.at ("HoldLatch"), targetBefore.at ("HoldLatch"));

    // One step, back to exactly what the target held.
    EXPECT_TRUE (p.getUndoManager().undo());
    EXPECT_EQ (slotValues (p, 9), targetBefore);
    // After one undo nothing is left, so the kind, branch and settings were all written as one
    // step.
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

TEST (FxSlotClipboard, SwitchesAndDivisionsPasteAsWholeNumbers)
{
    KorvaneAudioProcessor p;
    const auto stem = extendedStem (15);
    // Values between steps, as only an automation lane leaves them.
    p.getParameterTree().getRawParameterValue ("fxSlot3" + stem + "Sync")->store (0.7f);
    // A store into the raw value bypasses the parameter's own rounding, which is how 6.9 can be
    // there at all.
    p.getParameterTree().getRawParameterValue ("fxSlot3" + stem + "Division")->store (6.9f);
    p.getParameterTree().getRawParameterValue ("fxSlot3Enabled")->store (1.0f);
    setPlainValue (p.getParameterTree(), "fxSlot5Enabled", 0.0f);
    p.copyFxSlot (2);
    EXPECT_TRUE (p.pasteFxSlot (4));
    // The switch at 0.7 counts as on, while the division loses its fraction: 6.9 becomes 6, where
    // rounding to the nearest would give 7.
    EXPECT_EQ (plain (p, "fxSlot5" + stem + "Sync"), 1.0f);
    EXPECT_EQ (plain (p, "fxSlot5" + stem + "Division"), 6.0f);
    EXPECT_EQ (plain (p, "fxSlot5Enabled"), 1.0f);
}

TEST (FxSlotClipboard, SnapshotSwapsToggleAndLeaveTheClipboard)
{
    KorvaneAudioProcessor p;
    auto& tree = p.getParameterTree();
    makeDelayInSlotOne (p);
    p.setFxSlotKindParameters (4, 9);
    setPlainValue (tree, "fxSlot5CompressorRatio", 4.0f);
    settle (p);
    const auto stored = slotValues (p, 4);

    p.copyFxSlot (0); // the clipboard holds the Delay throughout
    EXPECT_FALSE (p.hasFxSlotSnapshot (4));
    p.storeFxSlotSnapshot (4);
    EXPECT_TRUE (p.hasFxSlotSnapshot (4));
    // Storing a snapshot reads the slot and is not an edit, so nothing can be undone.
    EXPECT_FALSE (p.getUndoManager().canUndo());

    p.setFxSlotKindParameters (4, 11);
    setPlainValue (tree, "fxSlot5CompressorRatio", 9.0f);
    setPlainValue (tree, "fxSlot5Mix", 20.0f);
    settle (p);
    const auto changed = slotValues (p, 4);

    p.swapFxSlotSnapshot (4);
    EXPECT_EQ (slotValues (p, 4), stored);
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Paste FX slot");
    // The first swap put the changed settings into the snapshot in exchange, so a second one
    // brings them back.
    p.swapFxSlotSnapshot (4);
    EXPECT_EQ (slotValues (p, 4), changed);

    // Kind 5 comes from the copy of slot 0; had the swaps gone through the clipboard, the paste
    // would bring one of slot 4's own states.
    EXPECT_TRUE (p.pasteFxSlot (4));
    EXPECT_EQ (p.getFxSlotKind (4), 5);
}

TEST (FxSlotClipboard, SnapshotSlotsOutsideTheRack)
{
    KorvaneAudioProcessor p;
    p.setFxSlotKindParameters (0, 3);
    EXPECT_FALSE (p.hasFxSlotSnapshot (-1));
    EXPECT_FALSE (p.hasFxSlotSnapshot (16));
    // Storing clamps the index to the rack, but asking for a snapshot or swapping does not: there
    // an index outside simply has none.
    p.storeFxSlotSnapshot (-1); // stores slot 0
    EXPECT_TRUE (p.hasFxSlotSnapshot (0));
    EXPECT_FALSE (p.hasFxSlotSnapshot (-1));

    settle (p);
    p.setFxSlotKindParameters (0, 8);
    settle (p);
    p.swapFxSlotSnapshot (-1);
    p.swapFxSlotSnapshot (16);
    // Slot 0's snapshot holds kind 3. Had the swap clamped -1 to 0 as storing does, the slot would
    // now be back on 3.
    EXPECT_EQ (p.getFxSlotKind (0), 8);
    EXPECT_FALSE (p.getUndoManager().canUndo());
    // A stored snapshot does not count as a copy, so the clipboard is still empty.
    EXPECT_FALSE (p.pasteFxSlot (0)); // no copy was made
}

/*
 * Exercises the processor's sequencer pattern operations: copy and paste, the eight stored banks,
 * rotate, randomize, clear, and applying snapshots with arbitrary contents. Most tests set plain
 * values, call settle so that this setup sits in its own undo transaction, run one operation, and
 * then check the parameters and the undo description. Values are compared on two scales: plain
 * units through plain, and the 0 to 1 values of getValue, which are also what a snapshot holds.
 * The last two tests compare maps of parameter values from before and after, to show that pattern
 * data reaches the sequencer's parameters alone.
 */
#include "processor/KorvaneAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <set>

using kvane::test::setPlainValue;

namespace
{
// The order matters: tests pick a lane by its index, so 0 must stay Pitch and 4 must stay Ratchet.
const char* const lanes[] = { "Pitch", "Velocity", "Gate", "Probability", "Ratchet", "Mod" };

// laneId (3, 0) gives "seq3Pitch". The step is not range checked, which lets the random bank test
// build names outside steps 1 to 32; the lane must be 0 to 5.
juce::String laneId (int step1Based, int lane)
{
    return "seq" + juce::String (step1Based) + lanes[lane];
}

// Reads the tree's atomic for the ID, in plain units (a length of 12 reads as 12), unlike getValue
// with its 0 to 1 scale. The ID must exist, since the result is dereferenced at once.
float plain (KorvaneAudioProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// Sets up values the way a user would, then lets the parameter tree record
// them (it does so from a timer) so that they are not part of the next step.
void settle (KorvaneAudioProcessor& p)
{
    // The returned copy is dropped; the call matters because copyState first flushes pending
    // parameter values into the tree. It must come before beginNewTransaction, or the setup would
    // be recorded with the operation under test and undone with it.
    p.getParameterTree().copyState();
    p.getUndoManager().beginNewTransaction();
}

// Counts the gestures a host would see begin. The two empty overrides are needed because the
// listener declares them pure virtual.
struct GestureCounter : public juce::AudioProcessorListener
{
    int gestures = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
};

// Keyed by ID, so two maps can be compared entry by entry; a parameter without an ID is left out.
std::map<juce::String, float> normalisedValuesOfEveryParameter (KorvaneAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            values[withId->paramID] = parameter->getValue();
    return values;
}

bool isPatternParameter (const juce::String& id)
{
    // getIntValue reads leading digits: "seq12Gate" yields 12 and passes, "seq33Pitch" yields 33
    // and fails. "seqRate" and "seqLength" have no digits and would yield 0, so they are named
    // separately.
    return id == "seqRate" || id == "seqLength"
           || (id.startsWith ("seq") && id.substring (3).getIntValue() >= 1
               && id.substring (3).getIntValue() <= 32);
}
} // namespace

TEST (SequencerPatterns, PasteNeedsACopyAndRestoresExactValues)
{
    KorvaneAudioProcessor p;
    // With nothing copied yet, paste must report failure and leave the undo history empty.
    EXPECT_FALSE (p.pasteSequencerPattern());
    EXPECT_FALSE (p.getUndoManager().canUndo());

    auto& tree = p.getParameterTree();
    setPlainValue (tree, "seqRate", 4.0f);
    setPlainValue (tree, "seqLength", 12.0f);
    setPlainValue (tree, "seq3Pitch", -7.0f);
    setPlainValue (tree, "seq32Mod", 33.3f);
    settle (p);
    p.copySequencerPattern();
    const auto copied = p.createPatternSnapshot();
    // 32 steps with 6 lanes each make 192, plus seqRate and seqLength.
    EXPECT_EQ (copied.getNumProperties(), 194);

    setPlainValue (tree, "seqRate", 1.0f);
    setPlainValue (tree, "seqLength", 3.0f);
    setPlainValue (tree, "seq3Pitch", 5.0f);
    setPlainValue (tree, "seq32Mod", 90.0f);
    // Makes the overwriting values a transaction of their own, so undoing the paste returns to
    // them and not to the copied pattern.
    settle (p);

    EXPECT_TRUE (p.pasteSequencerPattern());
    for (int i = 0; i < copied.getNumProperties(); ++i)
    {
        const auto id = copied.getPropertyName (i).toString();
        // An exact comparison is possible because a float survives being stored as a double and
        // cast back, even for a value such as 33.3 that has no exact binary form.
        EXPECT_EQ (tree.getParameter (id)->getValue(), (float) (double) copied[id]) << id;
    }
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Paste sequencer pattern");

    // The named step holds the whole paste and nothing else.
    p.getUndoManager().undo();
    EXPECT_EQ (plain (p, "seq3Pitch"), 5.0f);
    EXPECT_EQ (plain (p, "seqLength"), 3.0f);
}

TEST (SequencerPatterns, StoringABankTwiceKeepsOneChildAndUndoBringsBackTheFirst)
{
    KorvaneAudioProcessor p;
    setPlainValue (p.getParameterTree(), "seq1Pitch", 7.0f);
    settle (p);
    p.storeSequencerBank (3);
    // A ValueTree is a handle to shared data, so a deep copy is needed to keep the first pattern
    // as it was through the second store.
    const auto first = p.getPatternBanks().getChild (0).createCopy();

    setPlainValue (p.getParameterTree(), "seq1Pitch", -12.0f);
    settle (p);
    p.storeSequencerBank (3);

    auto banks = p.getPatternBanks();
    ASSERT_EQ (banks.getNumChildren(), 1);
    // Indexes count from 0 while names and undo texts count from 1, so index 3 is "Pattern 4" and
    // "bank 4".
    EXPECT_EQ ((int) banks.getChild (0)["bankIndex"], 3);
    EXPECT_EQ (banks.getChild (0)["name"].toString(), "Pattern 4");
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Store sequencer bank 4");

    p.getUndoManager().undo();
    // Looked up again in the state, so the checks read what the undo left there and not a handle
    // obtained before it.
    banks = p.getParameterTree().state.getChildWithName ("PatternBanks");
    ASSERT_EQ (banks.getNumChildren(), 1);
    EXPECT_TRUE (banks.getChild (0).isEquivalentTo (first));
}

TEST (SequencerPatterns, BankIndexesClamp)
{
    KorvaneAudioProcessor p;
    EXPECT_FALSE (p.loadSequencerBank (0));
    EXPECT_FALSE (p.getUndoManager().canUndo()); // nothing begun for an empty bank

    // -2 is clamped to bank 0, the first one.
    p.storeSequencerBank (-2);
    EXPECT_TRUE (p.hasSequencerBank (0));
    EXPECT_EQ (p.getPatternBanks().getChild (0)["name"].toString(), "Pattern 1");

    setPlainValue (p.getParameterTree(), "seq2Gate", 50.0f);
    settle (p);
    p.storeSequencerBank (7);
    setPlainValue (p.getParameterTree(), "seq2Gate", 20.0f);
    settle (p);
    // 12 is clamped to 7, the last bank, so this loads the pattern stored just above and brings
    // the gate back from 20 to 50.
    EXPECT_TRUE (p.loadSequencerBank (12));
    EXPECT_NEAR (plain (p, "seq2Gate"), 50.0f, 1e-3f);
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Load sequencer bank 8");
}

TEST (SequencerPatterns, RotateMovesStepsWithinTheActiveLength)
{
    struct Case
    {
        int direction;
        int expectedSources[4]; // old step each of steps 1-4 takes
        const char* undoName;
    };
    const Case cases[] = {
        { -1, { 2, 3, 4, 1 }, "Rotate sequencer left" },
        { 1, { 4, 1, 2, 3 }, "Rotate sequencer right" },
    };

    for (const auto& c : cases)
    {
        // A fresh processor for each direction, so the second case does not start from rotated
        // steps.
        KorvaneAudioProcessor p;
        auto& tree = p.getParameterTree();
        setPlainValue (tree, "seqLength", 4.0f);
        for (int step = 1; step <= 5; ++step)
        {
            setPlainValue (tree, laneId (step, 0), (float) step);           // Pitch
            // Steps 1 to 4 get ratchets 2, 3, 4, 1, which differ from their pitches 1, 2, 3, 4. A
            // lane that failed to move with the others would show.
            setPlainValue (tree, laneId (step, 4), (float) (step % 4 + 1)); // Ratchet
        }
        settle (p);

        p.rotateSequencerPattern (c.direction);
        for (int step = 1; step <= 4; ++step)
        {
            // Rotating left, step 3 takes old step 4, so it must read pitch 4 and ratchet 4 % 4 +
            // 1 = 1.
            const int source = c.expectedSources[step - 1];
            EXPECT_EQ (plain (p, laneId (step, 0)), (float) source) << c.undoName << " step " << step;
            EXPECT_EQ (plain (p, laneId (step, 4)), (float) (source % 4 + 1)) << c.undoName;
        }
        EXPECT_EQ (plain (p, laneId (5, 0)), 5.0f); // beyond the length: untouched
        EXPECT_EQ (p.getUndoManager().getUndoDescription(), c.undoName);

        p.getUndoManager().undo();
        for (int step = 1; step <= 4; ++step)
            EXPECT_EQ (plain (p, laneId (step, 0)), (float) step) << "undo " << c.undoName;
    }
}

TEST (SequencerPatterns, RotatingOneStepDoesNothing)
{
    KorvaneAudioProcessor p;
    setPlainValue (p.getParameterTree(), "seqLength", 1.0f);
    settle (p);
    // Setting the length may itself be undoable, so the history is emptied first; anything
    // undoable afterwards would come from the rotation.
    p.getUndoManager().clearUndoHistory();
    p.rotateSequencerPattern (1);
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

TEST (SequencerPatterns, RandomizeStaysInsideItsValueTable)
{
    KorvaneAudioProcessor p;
    // Membership is tested by exact float equality, so a pitch must come back as precisely one of
    // these whole numbers.
    const std::set<float> pitches { -12, -7, -5, -2, 0, 2, 3, 5, 7, 10, 12, 14 };
    for (int round = 0; round < 5; ++round)
    {
        p.randomizeSequencerPattern();
        for (int step = 1; step <= 32; ++step)
        {
            EXPECT_EQ (pitches.count (plain (p, laneId (step, 0))), 1u);
            // The 0.01 margins here allow for rounding when a plain value passes through the 0 to
            // 1 range.
            EXPECT_GE (plain (p, laneId (step, 1)), 62.0f - 0.01f);
            EXPECT_GE (plain (p, laneId (step, 2)), 40.0f - 0.01f);
            EXPECT_LE (plain (p, laneId (step, 2)), 95.0f + 0.01f);
            EXPECT_GE (plain (p, laneId (step, 3)), 68.0f - 0.01f);
            const float ratchet = plain (p, laneId (step, 4));
            EXPECT_TRUE (ratchet == 1.0f || ratchet == 2.0f || ratchet == 3.0f) << ratchet;
        }
    }
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Randomize sequencer pattern");
}

TEST (SequencerPatterns, ClearWritesDefaultsOnceAndNothingOnAClearedPattern)
{
    KorvaneAudioProcessor p;
    setPlainValue (p.getParameterTree(), "seq9Velocity", 10.0f);
    setPlainValue (p.getParameterTree(), "seqLength", 7.0f);
    settle (p);

    p.clearSequencerPattern();
    EXPECT_EQ (plain (p, "seq9Velocity"), 100.0f);
    EXPECT_EQ (plain (p, "seqLength"), 7.0f); // rate and length stay
    EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Clear sequencer pattern");

    // Added after the first clear, so it counts only the second, which finds the defaults already
    // in place and must not begin a gesture.
    GestureCounter host;
    p.addListener (&host);
    p.clearSequencerPattern();
    EXPECT_EQ (host.gestures, 0);
    // Must happen before the end of the test: host is declared after p and is destroyed first,
    // which would leave p with a dangling listener.
    p.removeListener (&host);
}

TEST (SequencerPatterns, SnapshotsWriteOnlySequencerParameters)
{
    KorvaneAudioProcessor p;
    p.setLockFlag ("lockMaster", true);
    const auto before = normalisedValuesOfEveryParameter (p);

    // A crafted pattern from a preset or project.
    juce::ValueTree crafted ("PatternSnapshot");
    // These two are real parameters outside the sequencer, given legal values, so only a filter on
    // the ID can keep them from being written.
    crafted.setProperty ("masterGain", 1.0, nullptr);
    crafted.setProperty ("fxSlot1Mix", 0.0, nullptr);
    crafted.setProperty ("seq2Pitch", 7.5, nullptr);   // clamped to 1
    crafted.setProperty ("seq3Gate", -1.0, nullptr);   // clamped to 0
    crafted.setProperty ("seq4Mod", "not a number", nullptr);
    crafted.setProperty ("bankIndex", 2, nullptr);
    p.applyPatternSnapshot (crafted, "Load sequencer bank 3");

    const auto after = normalisedValuesOfEveryParameter (p);
    for (const auto& [id, value] : after)
        if (! isPatternParameter (id))
            EXPECT_EQ (value, before.at (id)) << id;
    EXPECT_EQ (p.getParameterTree().getParameter ("seq2Pitch")->getValue(), 1.0f);
    EXPECT_EQ (p.getParameterTree().getParameter ("seq3Gate")->getValue(), 0.0f);
}

TEST (SequencerPatterns, RandomPatternBanksNeverWriteOutsideTheSequencer)
{
    KorvaneAudioProcessor p;
    const auto before = normalisedValuesOfEveryParameter (p);
    std::vector<juce::String> allIds;
    for (const auto& entry : before)
        allIds.push_back (entry.first);

    // A fixed seed makes a failing run repeatable.
    juce::Random random (20240611);
    // Keep seven entries, or change the nextInt (7) that picks a bankIndex from this array below.
    const juce::var oddValues[] = { juce::var (std::numeric_limits<double>::quiet_NaN()),
                                    juce::var (std::numeric_limits<double>::infinity()),
                                    juce::var (-1.0e300), juce::var ("12abc"), juce::var(), juce::var (true),
                                    juce::var (1.0e300) };

    for (int round = 0; round < 40; ++round)
    {
        juce::ValueTree banks ("PatternBanks");
        for (int child = 0; child < 4; ++child)
        {
            juce::ValueTree pattern (random.nextBool() ? "PatternSnapshot" : "Junk");
            for (int k = 0; k < 30; ++k)
            {
                // A third of the IDs are lane names with steps 0 to 39, some of them outside the
                // pattern; the others are drawn from all real parameters.
                const auto id = random.nextInt (3) == 0 ? laneId (random.nextInt (40), random.nextInt (6))
                                                        : allIds[(size_t) random.nextInt ((int) allIds.size())];
                // Numbers run from -2 to 2, so about a quarter of them are legal 0 to 1 values and
                // the rest need clamping.
                const auto value = random.nextBool() ? juce::var (random.nextDouble() * 4.0 - 2.0)
                                                     : oddValues[random.nextInt ((int) std::size (oddValues))];
                pattern.setProperty (id, value, nullptr);
            }
            // The whole numbers run from -2 to 9, falling on both sides of the valid 0 to 7.
            pattern.setProperty ("bankIndex", random.nextBool() ? juce::var (random.nextInt (12) - 2) : oddValues[random.nextInt (7)],
                                 nullptr);
            banks.appendChild (pattern, nullptr);
        }

        auto state = p.getParameterTree().state;
        // The banks are swapped directly in the state, bypassing storeSequencerBank. If there is
        // no such child yet, removeChild gets an invalid tree and does nothing.
        state.removeChild (state.getChildWithName ("PatternBanks"), nullptr);
        state.appendChild (banks, nullptr);

        for (int bank = 0; bank < 8; ++bank)
            if (p.hasSequencerBank (bank))
                EXPECT_TRUE (p.loadSequencerBank (bank));
    }

    // Checked once after all rounds; nothing is reset in between, so a stray write in an earlier
    // round still shows unless a later one happens to restore the value.
    for (const auto& [id, value] : normalisedValuesOfEveryParameter (p))
    {
        if (! isPatternParameter (id))
            EXPECT_EQ (value, before.at (id)) << id;
        EXPECT_TRUE (std::isfinite (value)) << id;
        EXPECT_GE (value, 0.0f) << id;
        EXPECT_LE (value, 1.0f) << id;
    }
}

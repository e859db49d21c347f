#include "processor/KorvaneAudioProcessor.h"
#include "processor/OscillatorSlotRules.h"
#include "processor/RetiredWavetableBanks.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
const char* const slotKeys[4] = { "oscAWavetableId", "oscBWavetableId", "oscCWavetableId", "oscDWavetableId" };

// What the random choice did with a fake catalogue: the id each oscillator
// ended on, and every id it tried in order.
struct RandomRun
{
    std::array<juce::String, 4> loaded { "a", "a", "a", "a" };
    std::vector<std::pair<int, juce::String>> tries;
    int changed = 0;
};

RandomRun runRandomChoice (const juce::StringArray& ids, std::uint32_t seed, float probability,
                           const juce::StringArray& failing = {})
{
    RandomRun run;
    run.changed = kvane::oscillatorslots::chooseRandomWavetables (
        ids, seed, probability, [&run] (int o) { return run.loaded[(size_t) o]; },
        [&run, &failing] (int o, const juce::String& id) {
            run.tries.emplace_back (o, id);
            if (failing.contains (id))
                return false;
            run.loaded[(size_t) o] = id;
            return true;
        });
    return run;
}

std::shared_ptr<const kvane::WavetableBank> makeBank()
{
    kvane::WavetableBank::Frames frames (1, std::vector<float> (2048, 0.0f));
    for (size_t i = 0; i < 2048; ++i)
        frames[0][i] = (float) std::sin (2.0 * M_PI * (double) i / 2048.0);
    return kvane::WavetableBank::createFromFrames (frames, "Test");
}
} // namespace

TEST (OscillatorSlots, SlotIndexesAreClampedAndAFailedLoadChangesNothing)
{
    KorvaneAudioProcessor p;
    auto& state = p.getParameterTree().state;

    // Slot 7 is D, -2 is A; reads clamp the same way.
    juce::String error;
    state.setProperty ("oscDWavetableId", "user:marker", nullptr);
    state.setProperty ("oscAWavetableId", "user:marker", nullptr);
    EXPECT_TRUE (p.setOscillatorWavetable (7, "factory:core", error, false));
    EXPECT_EQ (state["oscDWavetableId"].toString(), "factory:core");
    EXPECT_TRUE (p.setOscillatorWavetable (-2, "factory:core", error, false));
    EXPECT_EQ (state["oscAWavetableId"].toString(), "factory:core");
    EXPECT_EQ (p.getOscillatorWavetableId (9), p.getOscillatorWavetableId (3));
    EXPECT_EQ (p.getOscillatorWavetableId (-1), p.getOscillatorWavetableId (0));

    // An id the library cannot load leaves slot, id and state alone.
    const auto bankBefore = p.getOscillatorWavetableBank (1);
    state.setProperty ("oscBWavetableId", "factory:core", nullptr);
    p.getUndoManager().clearUndoHistory();
    EXPECT_FALSE (p.setOscillatorWavetable (1, "user:missing.wav", error, true));
    EXPECT_FALSE (error.isEmpty());
    EXPECT_EQ (p.getOscillatorWavetableBank (1), bankBefore);
    EXPECT_EQ (p.getOscillatorWavetableId (1), "factory:core");
    EXPECT_EQ (state["oscBWavetableId"].toString(), "factory:core");
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

TEST (OscillatorSlots, UnknownIdsPlayFactoryCoreAfterEitherReload)
{
    KorvaneAudioProcessor p;
    auto& state = p.getParameterTree().state;

    // A restored state or preset: the slot falls back; the state keeps the
    // id so that saving again does not lose the reference.
    state.setProperty ("oscBWavetableId", "user:gone.wav", nullptr);
    p.onSoundStateApplied();
    EXPECT_EQ (p.getOscillatorWavetableId (1), "factory:core");
    EXPECT_EQ (p.getMissingOscillatorWavetableId (1), "user:gone.wav");
    EXPECT_EQ (state["oscBWavetableId"].toString(), "user:gone.wav");
    EXPECT_EQ (p.getOscillatorWavetableName (1), "Factory Core");

    // A preset load from the editor: the slot falls back, the state keeps the
    // id the preset named.
    state.setProperty ("oscCWavetableId", "user:gone.wav", nullptr);
    bool rescanned = false;
    EXPECT_TRUE (p.reloadOscillatorWavetableIfChanged (2, rescanned));
    EXPECT_TRUE (rescanned);
    EXPECT_EQ (p.getOscillatorWavetableId (2), "factory:core");
    EXPECT_EQ (state["oscCWavetableId"].toString(), "user:gone.wav");
    EXPECT_NE (p.getOscillatorWavetableBank (2), nullptr);

    // An unchanged slot is left alone.
    rescanned = false;
    EXPECT_FALSE (p.reloadOscillatorWavetableIfChanged (0, rescanned));
    EXPECT_FALSE (rescanned);
}

TEST (OscillatorSlots, SoundStateAppliedReleasesLatchedNotesAndCompletesMacros)
{
    KorvaneAudioProcessor p;
    auto& latch = p.getKeyboardLatch();
    latch.setLatchMode (true);
    latch.handleLatchingClick (1, 60, 0.8f);
    ASSERT_TRUE (p.getKeyboardState().isNoteOn (1, 60));

    p.getParameterTree().state.removeChild (p.getParameterTree().state.getChildWithName ("Macro2State"), nullptr);
    p.onSoundStateApplied();

    EXPECT_FALSE (latch.isLatchMode());
    EXPECT_FALSE (p.getKeyboardState().isNoteOn (1, 60));
    EXPECT_EQ (p.getParameterTree().state.getChildWithName ("Macro2State")["name3"].toString(), "Macro 3");
}

TEST (OscillatorSlots, RandomChoiceIsReproducibleAndHonoursTheProbability)
{
    const juce::StringArray ids { "a", "b", "c", "d", "e" };

    // Probability 0: a draw is never 0, so nothing changes.
    const auto none = runRandomChoice (ids, 1234, 0.0f);
    EXPECT_EQ (none.changed, 0);
    EXPECT_TRUE (none.tries.empty());

    // Probability 1: every oscillator changes to an id other than its own.
    const auto all = runRandomChoice (ids, 1234, 1.0f);
    EXPECT_EQ (all.changed, 4);
    for (const auto& id : all.loaded)
        EXPECT_NE (id, "a");

    // Same seed and catalogue, same choices; seed 0 is the golden-ratio seed.
    EXPECT_EQ (runRandomChoice (ids, 77, 0.5f).tries, runRandomChoice (ids, 77, 0.5f).tries);
    EXPECT_EQ (runRandomChoice (ids, 0, 1.0f).tries, runRandomChoice (ids, 0x9E3779B9u, 1.0f).tries);
    EXPECT_NE (runRandomChoice (ids, 1, 1.0f).tries, runRandomChoice (ids, 2, 1.0f).tries);

    // Fewer than two ids: nothing to choose from.
    EXPECT_EQ (runRandomChoice ({ "a" }, 5, 1.0f).changed, 0);

    // A candidate that fails to load is skipped for the next one.
    const auto skipping = runRandomChoice ({ "a", "b", "c" }, 99, 1.0f, { "b" });
    EXPECT_EQ (skipping.changed, 4);
    for (const auto& id : skipping.loaded)
        EXPECT_EQ (id, "c");
}

TEST (OscillatorSlots, RandomChoiceFollowsTheXorshiftSequence)
{
    // Seed 1: first draw 270369 (far below 0.5 x 2^32), second 67634689.
    EXPECT_EQ (kvane::oscillatorslots::nextRandomState (1u), 270369u);
    EXPECT_EQ (kvane::oscillatorslots::nextRandomState (270369u), 67634689u);

    const auto run = runRandomChoice ({ "a", "b", "c" }, 1, 0.5f);
    ASSERT_FALSE (run.tries.empty());
    // 67634689 mod 3 = 1: oscillator A starts its search at "b".
    EXPECT_EQ (run.tries.front(), std::make_pair (0, juce::String ("b")));
}

TEST (OscillatorSlots, TheProcessorsRandomiserNeedsTwoWavetables)
{
    KorvaneAudioProcessor p;
    // The catalogue holds only "factory:core", so nothing can change.
    EXPECT_EQ (p.randomizeOscillatorWavetables (5, 1.0f), 0);
    ASSERT_TRUE (p.getPresetLibrary().wavetableRandomizer != nullptr);
    EXPECT_EQ (p.getPresetLibrary().wavetableRandomizer (5, 1.0f, true), 0);
}

TEST (OscillatorSlots, ReplacedBanksAreFreedOffTheAudioThread)
{
    kvane::RetiredWavetableBanks retired;
    auto bank = makeBank();
    ASSERT_NE (bank, nullptr);
    const std::weak_ptr<const kvane::WavetableBank> watch = bank;

    // The audio thread still holds the bank for its block when it is replaced.
    auto audioThreadCopy = bank;
    retired.retire (std::move (bank));
    EXPECT_EQ (retired.size(), 1u);

    // Its release at the end of the block is not the last one...
    audioThreadCopy.reset();
    EXPECT_FALSE (watch.expired());

    // ...the message thread frees it.
    retired.releaseUnused();
    EXPECT_TRUE (watch.expired());
    EXPECT_EQ (retired.size(), 0u);

    // A bank nobody else holds goes at once; an empty pointer is ignored.
    retired.retire (makeBank());
    retired.retire (nullptr);
    EXPECT_EQ (retired.size(), 0u);
}

TEST (OscillatorSlots, ABankInTwoSlotsIsFreedOnceBothLetGo)
{
    kvane::RetiredWavetableBanks retired;
    auto bank = makeBank();
    const std::weak_ptr<const kvane::WavetableBank> watch = bank;
    auto otherSlot = bank;

    retired.retire (std::move (bank)); // slot A replaced; slot B still plays it
    EXPECT_EQ (retired.size(), 1u);
    retired.retire (std::move (otherSlot)); // slot B replaced too
    EXPECT_TRUE (watch.expired());
    EXPECT_EQ (retired.size(), 0u);

    // The process-wide factory bank is never held back.
    KorvaneAudioProcessor p;
    auto held = p.getOscillatorWavetableBank (0);
    juce::String error;
    ASSERT_TRUE (p.setOscillatorWavetable (0, "factory:core", error, false));
    EXPECT_EQ (p.getNumRetiredWavetableBanks(), 0u);
}

TEST (OscillatorSlots, ABankReplacedDuringABlockLivesUntilTheBlockEnds)
{
    // The audio thread holds plain pointers (a lock-free hand-over); the
    // retired list keeps a replaced bank until the block that took it is over.
    kvane::OscillatorBankSlots slots;
    auto bank = makeBank();
    const auto* raw = bank.get();
    const std::weak_ptr<const kvane::WavetableBank> watch = bank;
    slots.publish (0, std::move (bank));

    const auto held = slots.beginBlock();
    EXPECT_EQ (held[0], raw);
    EXPECT_EQ (held[1], nullptr); // an empty slot: the engine plays the factory bank

    slots.publish (0, makeBank()); // replaced while the block runs
    slots.releaseRetired();
    EXPECT_FALSE (watch.expired());
    EXPECT_EQ (slots.numRetired(), 1u);
    EXPECT_NE (slots.get (0).get(), raw);

    slots.endBlock();
    slots.releaseRetired();
    EXPECT_TRUE (watch.expired());
    EXPECT_EQ (slots.numRetired(), 0u);

    // Between blocks a replaced bank is freed at once, and the next block
    // sees the new one.
    const std::weak_ptr<const kvane::WavetableBank> second = slots.get (0);
    auto third = makeBank();
    const auto* thirdRaw = third.get();
    slots.publish (0, std::move (third));
    EXPECT_TRUE (second.expired());
    EXPECT_EQ (slots.beginBlock()[0], thirdRaw);
    slots.endBlock();
}

TEST (OscillatorSlots, UndoableChangeIsOneStepOfTheCallersTransaction)
{
    KorvaneAudioProcessor p;
    auto& state = p.getParameterTree().state;
    state.setProperty ("oscCWavetableId", "user:old", nullptr);

    p.getUndoManager().beginNewTransaction ("Change wavetable");
    juce::String error;
    ASSERT_TRUE (p.setOscillatorWavetable (2, "factory:core", error, true));
    EXPECT_TRUE (p.getUndoManager().canUndo());
    p.getUndoManager().undo();
    EXPECT_EQ (state["oscCWavetableId"].toString(), "user:old");
}

TEST (OscillatorSlots, BanksPublishedDuringAWholeSoundChangeReachTheAudioThreadWithIt)
{
    // While a change of the whole sound writes, the audio thread plays on
    // with the banks it has, which stay alive; at the release every slot's
    // newest bank arrives together, and the ones replaced are freed once no
    // block uses them. A bank published and replaced within the hold was
    // never played and goes at once.
    kvane::OscillatorBankSlots slots;
    auto old = makeBank();
    const auto* oldRaw = old.get();
    const std::weak_ptr<const kvane::WavetableBank> oldWatch = old;
    slots.publish (0, std::move (old));

    slots.hold();
    auto first = makeBank();
    const std::weak_ptr<const kvane::WavetableBank> firstWatch = first;
    slots.publish (0, std::move (first));
    auto second = makeBank();
    const auto* secondRaw = second.get();
    slots.publish (0, std::move (second));
    auto other = makeBank();
    const auto* otherRaw = other.get();
    slots.publish (2, std::move (other));

    EXPECT_EQ (slots.beginBlock()[0], oldRaw) << "a bank reached the audio thread in the middle of the change";
    EXPECT_EQ (slots.beginBlock()[2], nullptr);
    slots.endBlock();
    slots.endBlock();
    slots.releaseRetired();
    EXPECT_FALSE (oldWatch.expired()) << "the bank the audio thread plays was freed during the change";
    EXPECT_TRUE (firstWatch.expired());
    EXPECT_EQ (slots.get (0).get(), secondRaw) << "the message thread reads the newest bank at once";

    const auto during = slots.beginBlock(); // a block that spans the release
    slots.release();
    EXPECT_EQ (during[0], oldRaw);
    slots.releaseRetired();
    EXPECT_FALSE (oldWatch.expired());
    slots.endBlock();
    slots.releaseRetired();
    EXPECT_TRUE (oldWatch.expired());

    const auto after = slots.beginBlock();
    EXPECT_EQ (after[0], secondRaw);
    EXPECT_EQ (after[2], otherRaw);
    slots.endBlock();

    // Out of a hold, a bank arrives at once again.
    auto third = makeBank();
    const auto* thirdRaw = third.get();
    slots.publish (0, std::move (third));
    EXPECT_EQ (slots.beginBlock()[0], thirdRaw);
    slots.endBlock();
}

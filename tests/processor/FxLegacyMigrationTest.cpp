/*
 * Moves the legacy global effect settings into the rack's slots and checks the result. The move is
 * automatic when the rack tree lacks "bankSchema", and explicit through convertLegacyFxToRack.
 * Tests set the fxDelay parameters, remove that property and then sync directly, inside an open
 * undo step, after a host restore or from a second thread. Off the message thread the move waits,
 * so those tests pump the message loop before they read the slots. The closing tests turn the
 * reverb pre-delay's division and tempo into milliseconds.
 */
#include "processor/FxLegacyMigration.h"
#include "processor/KorvaneAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using kvane::test::setPlainValue;

namespace juce
{
// JUCE's one-message step of the Linux message loop (modal loops are off).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// copyState writes pending parameter values into the tree, and with an undo manager attached those
// writes are undoable themselves. The history is therefore cleared second, so that a later canUndo
// speaks only of what the test does next.
void settle (KorvaneAudioProcessor& p)
{
    p.getParameterTree().copyState();
    p.getUndoManager().clearUndoHistory();
}

// Gives the value in the parameter's own units, not normalised. The id must exist, since JUCE
// returns a null pointer for an unknown one.
float plain (KorvaneAudioProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// getDefaultValue is normalised, so it is converted to the units that plain returns before the two
// are compared.
float defaultOf (KorvaneAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

// Normalised values by parameter id. Tests compare two of these maps with EXPECT_EQ, so an undo
// has to restore the very same floats, not close ones.
std::map<juce::String, float> parameterValues (KorvaneAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            values[withId->paramID] = parameter->getValue();
    return values;
}

// Runs the message loop until the rack tree says it migrated (or 5 s pass:
// a loaded machine may be slow to fire the request poller).
void pumpUntilMigrated (KorvaneAudioProcessor& p)
{
    // A timeout is not reported here; the caller's own expectations fail instead. The loop sleeps
    // 1 ms only when no message was waiting.
    const auto until = juce::Time::getMillisecondCounter() + 5000;
    while (juce::Time::getMillisecondCounter() < until && ! p.getFxRackState().hasProperty ("bankSchema"))
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Legacy delay settings that differ from every slot's defaults.
void setLegacyDelay (KorvaneAudioProcessor& p)
{
    auto& tree = p.getParameterTree();
    setPlainValue (tree, "fxDelayTimeLeftMs", 410.0f);
    setPlainValue (tree, "fxDelayTimeRightMs", 620.0f);
    setPlainValue (tree, "fxDelayFeedback", 61.0f);
    setPlainValue (tree, "fxDelayCrossFeedback", 17.0f);
    setPlainValue (tree, "fxDelayLowpassHz", 5300.0f);
}

void expectSlotDelaysFollowTheLegacyOnes (KorvaneAudioProcessor& p)
{
    // Parameter names count slots from 1, and the same suffix after a bare "fx" names the global
    // setting. Both sides are read back from the processor, so this shows that they agree, not
    // which value they hold.
    for (int s = 1; s <= 16; ++s)
        for (auto* suffix : { "DelayTimeLeftMs", "DelayTimeRightMs", "DelayFeedback", "DelayCrossFeedback", "DelayLowpassHz" })
            EXPECT_NEAR (plain (p, "fxSlot" + juce::String (s) + suffix), plain (p, juce::String ("fx") + suffix), 1e-3f)
                << s << suffix;
}

// A host state whose rack tree predates per-slot settings.
juce::MemoryBlock legacyChunk()
{
    // The missing "bankSchema" is what marks the chunk as old, so it is removed before the state
    // is written. Slot 3's mix of 44 is there to show that a slot's level survives the move.
    KorvaneAudioProcessor source;
    setLegacyDelay (source);
    setPlainValue (source.getParameterTree(), "fxSlot3Mix", 44.0f);
    source.getParameterTree().copyState();
    source.getFxRackState().removeProperty ("bankSchema", nullptr);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    return chunk;
}
} // namespace

TEST (FxLegacyMigration, TheChainTableNamesSlotAndGlobalParameters)
{
    KorvaneAudioProcessor p;
    int settings = 0;
    for (const auto& effect : kvane::getLegacyFxChain())
    {
        EXPECT_NE (p.getParameterTree().getParameter (effect.switchId), nullptr);
        EXPECT_NE (p.getParameterTree().getParameter (effect.mixId), nullptr);
        // The suffix array can hold null entries, which are skipped and not counted.
        for (const auto* suffix : effect.settingSuffixes)
            if (suffix != nullptr)
            {
                ++settings;
                const auto& classic = kvane::getFxClassicSettingSuffixes();
                EXPECT_NE (std::find_if (classic.begin(), classic.end(), [suffix] (auto* s) { return juce::String (s) == suffix; }),
                           classic.end()) << suffix;
                EXPECT_NE (p.getParameterTree().getParameter (juce::String ("fx") + suffix), nullptr) << suffix;
            }
    }
    // Pins the size of the table: a setting added to or dropped from the chain must be matched
    // here. It also fails if the loops above found nothing to check.
    EXPECT_EQ (settings, 19);
}

TEST (FxLegacyMigration, AnOldRackTreeMovesTheGlobalSettingsOnce)
{
    KorvaneAudioProcessor p;
    setLegacyDelay (p);
    setPlainValue (p.getParameterTree(), "fxSlot2Mix", 33.0f);
    setPlainValue (p.getParameterTree(), "fxSlot2TypeCode", 3.0f);
    settle (p);
    p.getFxRackState().removeProperty ("bankSchema", nullptr);

    p.syncFxRackStateFromTree();
    expectSlotDelaysFollowTheLegacyOnes (p);
    EXPECT_EQ ((int) p.getFxRackState().getProperty ("bankSchema"), 1);
    // Kinds and levels are the slots' own; the move is no user edit.
    EXPECT_EQ (plain (p, "fxSlot2Mix"), 33.0f);
    EXPECT_EQ (plain (p, "fxSlot2TypeCode"), 3.0f);
    EXPECT_FALSE (p.getUndoManager().canUndo());

    // Once moved, a later sync leaves the slots alone.
    setPlainValue (p.getParameterTree(), "fxDelayFeedback", 5.0f);
    // The global feedback is now 5 and slot 7 has 70. A second move would turn slots 7 and 8 into
    // 5; instead slot 8 keeps the 61 of the first move.
    setPlainValue (p.getParameterTree(), "fxSlot7DelayFeedback", 70.0f);
    p.syncFxRackStateFromTree();
    EXPECT_EQ (plain (p, "fxSlot7DelayFeedback"), 70.0f);
    EXPECT_NEAR (plain (p, "fxSlot8DelayFeedback"), 61.0f, 1e-3f);
}

TEST (FxLegacyMigration, InsideALoadTheMoveJoinsTheLoadsStep)
{
    KorvaneAudioProcessor p;
    setLegacyDelay (p);
    settle (p);
    const auto before = parameterValues (p);

    // As a preset load does: its own writes, an old rack tree, then the
    // follow-up sync before the step closes.
    auto& um = p.getUndoManager();
    um.beginNewTransaction ("Load user preset Old");
    // Removed through the undo manager, so the removal belongs to the load's step and is undone
    // with it.
    p.getFxRackState().removeProperty ("bankSchema", &um);
    p.onSoundStateApplied();
    um.beginNewTransaction();
    expectSlotDelaysFollowTheLegacyOnes (p);

    EXPECT_EQ (um.getUndoDescription(), "Load user preset Old");
    // One undo must be enough. If the sync opened a transaction of its own, canUndo would still be
    // true afterwards and the step would carry another name.
    ASSERT_TRUE (um.undo());
    EXPECT_FALSE (um.canUndo());
    EXPECT_EQ (parameterValues (p), before);
}

TEST (FxLegacyMigration, ARestoredOldProjectMigratesOnTheMessageThread)
{
    const auto chunk = legacyChunk();
    KorvaneAudioProcessor p;

    // The host restores on its own thread: nothing host-notified moves there.
    std::thread host ([&] { p.setStateInformation (chunk.getData(), (int) chunk.getSize()); });
    // Joined before the reads below, so the deferred state is looked at with the restore finished
    // and no message dispatched yet.
    host.join();
    EXPECT_EQ (plain (p, "fxSlot9DelayFeedback"), defaultOf (p, "fxSlot9DelayFeedback"));
    EXPECT_FALSE (p.getFxRackState().hasProperty ("bankSchema"));

    pumpUntilMigrated (p);
    expectSlotDelaysFollowTheLegacyOnes (p);
    // The helper above would also pass if slots and globals agreed on a wrong value; the literal
    // 61 shows that the restored setting arrived.
    EXPECT_NEAR (plain (p, "fxSlot9DelayFeedback"), 61.0f, 1e-3f);
    EXPECT_EQ (plain (p, "fxSlot3Mix"), 44.0f);
    EXPECT_EQ ((int) p.getFxRackState().getProperty ("bankSchema"), 1);
    // Flushes the values the move wrote, so that a step they might leave in the history would show
    // in canUndo.
    p.getParameterTree().copyState();
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

TEST (FxLegacyMigration, TheSyncDefersTheMoveWhenCalledOffTheMessageThread)
{
    KorvaneAudioProcessor p;
    setLegacyDelay (p);
    settle (p);
    p.getFxRackState().removeProperty ("bankSchema", nullptr);
    // 9 is beyond the last topology and is read as 2. This part of the sync takes effect on the
    // calling thread, while the move of the settings waits.
    p.getFxRackState().setProperty ("routingMode", 9, nullptr);

    std::thread other ([&] { p.syncFxRackStateFromTree(); });
    other.join();
    EXPECT_EQ (p.getFxRoutingTopology(), 2); // the topology is loaded at once
    EXPECT_EQ (plain (p, "fxSlot4DelayFeedback"), defaultOf (p, "fxSlot4DelayFeedback"));

    pumpUntilMigrated (p);
    expectSlotDelaysFollowTheLegacyOnes (p);
    EXPECT_EQ ((int) p.getFxRackState().getProperty ("bankSchema"), 1);
}

//==============================================================================
TEST (FxLegacyConversion, EnabledLegacyEffectsBecomeSlotsInChainOrder)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> enabled;
        std::vector<int> kinds; // slots 0 onwards
    };
    // "all five" switches the effects on in a mixed order yet expects kinds 1 to 5, so the order
    // comes from the chain and not from the order of the edits.
    const Case cases[] = {
        { "chorus and reverb", { "fxChorusEnabled", "fxReverbEnabled" }, { 2, 5 } },
        { "none", {}, {} },
        { "all five", { "fxReverbEnabled", "fxDistEnabled", "fxDelayEnabled", "fxPhaserEnabled", "fxChorusEnabled" }, { 1, 2, 3, 4, 5 } },
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        auto& tree = p.getParameterTree();
        for (auto* id : c.enabled)
            setPlainValue (tree, id, 1.0f);
        setPlainValue (tree, "fxChorusMix", 37.0f);
        setPlainValue (tree, "fxChorusRateHz", 1.7f);
        setPlainValue (tree, "fxReverbMix", 23.0f);
        setPlainValue (tree, "fxReverbSize", 81.0f);
        setPlainValue (tree, "fxReverbPreDelayMs", 44.0f);
        // Gives the rack earlier contents, another topology and a disabled first slot, none of
        // which may survive the conversion.
        p.addFxEffect (9);
        p.addFxEffect (20);
        p.setFxRoutingTopology (1);
        setPlainValue (tree, "fxSlot1Enabled", 0.0f);
        settle (p);
        const auto before = parameterValues (p);
        const auto rackBefore = p.getFxRackState().createCopy();

        p.convertLegacyFxToRack();
        EXPECT_EQ (p.getFxRoutingTopology(), 0) << c.name;
        EXPECT_EQ ((int) p.getFxRackState().getProperty ("routingMode"), 0) << c.name;
        EXPECT_EQ (plain (p, "fxRackMode"), 1.0f) << c.name;
        for (int s = 0; s < 16; ++s)
        {
            // Slots past the list must be empty, kind 0. For "chorus and reverb", slots 0 and 1
            // expect 2 and 5, and slots 2 to 15 expect 0.
            const int expected = s < (int) c.kinds.size() ? c.kinds[(size_t) s] : 0;
            EXPECT_EQ (p.getFxSlotKind (s), expected) << c.name << " slot " << s;
            EXPECT_EQ (p.getFxSlotAtPosition (s), s) << c.name;
            if (expected > 0)
                EXPECT_EQ (plain (p, "fxSlot" + juce::String (s + 1) + "Enabled"), 1.0f) << c.name;
        }
        if (juce::String (c.name) == "chorus and reverb")
        {
            EXPECT_NEAR (plain (p, "fxSlot1Mix"), 37.0f, 1e-3f);
            EXPECT_NEAR (plain (p, "fxSlot1ChorusRateHz"), 1.7f, 1e-3f);
            EXPECT_NEAR (plain (p, "fxSlot2Mix"), 23.0f, 1e-3f);
            EXPECT_NEAR (plain (p, "fxSlot2ReverbSize"), 81.0f, 1e-3f);
            EXPECT_NEAR (plain (p, "fxSlot2ReverbPreDelayMs"), 44.0f, 1e-3f);
        }

        // One step, undone to the exact previous state; the legacy
        // parameters themselves never move.
        EXPECT_EQ (p.getUndoManager().getUndoDescription(), "Clear FX rack") << c.name;
        // The clearing and the filling of the slots share the step named after the clearing, so a
        // single undo takes back both.
        ASSERT_TRUE (p.getUndoManager().undo());
        EXPECT_FALSE (p.getUndoManager().canUndo()) << c.name;
        // Undo works on the trees; this brings the running state, such as the topology, back in
        // line with them before the comparison.
        p.syncRuntimeFromStateTrees();
        EXPECT_EQ (parameterValues (p), before) << c.name;
        EXPECT_TRUE (p.getFxRackState().isEquivalentTo (rackBefore)) << c.name;
        EXPECT_EQ (p.getFxRoutingTopology(), 1) << c.name;
    }
}

//==============================================================================
TEST (FxReverbPreDelay, DivisionsAsBeats)
{
    // Indices run in threes: a base length, 1.5 times it and two thirds of it, with the base
    // doubling from group to group. Index 3 is 0.0625, so 4 is 0.09375 and 5 is 0.0416667. Indices
    // outside 0 to 9 are clamped, as -1 and 40 show.
    const std::pair<int, float> table[] = { { -1, 0.03125f }, { 0, 0.03125f }, { 1, 0.046875f }, { 2, 0.0208333f },
                                            { 3, 0.0625f }, { 4, 0.09375f }, { 5, 0.0416667f }, { 6, 0.125f },
                                            { 7, 0.1875f }, { 8, 0.0833333f }, { 9, 0.25f }, { 40, 0.25f } };
    for (const auto& [index, beats] : table)
        EXPECT_NEAR (kvane::getPreDelayDivisionBeats (index), beats, 1e-7f) << index;
}

TEST (FxReverbPreDelay, SyncedPreDelayFollowsTheBlockTempo)
{
    struct Case
    {
        float tempo;
        bool sync;
        float division;
        float expectedMs;
    };
    // Synced time is beats * 60000 / tempo: division 9 at 120 BPM is 0.25 * 500 = 125 ms, and
    // division 4 at 90 BPM is 0.09375 * 666.67 = 62.5 ms. With sync off the slot's own 27 ms
    // holds, whatever the tempo and division.
    const Case cases[] = {
        { 120.0f, true, 9.0f, 125.0f },
        { 120.0f, true, 0.0f, 15.625f },
        { 90.0f, true, 4.0f, 62.5f },
        { 90.0f, false, 4.0f, 27.0f },
        { 200.0f, false, 9.0f, 27.0f },
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        auto& tree = p.getParameterTree();
        setPlainValue (tree, "performanceTempoBpm", c.tempo);
        setPlainValue (tree, "fxSlot6ReverbPreDelayMs", 27.0f);
        setPlainValue (tree, "fxSlot6ReverbPreDelaySync", c.sync ? 1.0f : 0.0f);
        setPlainValue (tree, "fxSlot6ReverbPreDelayDivision", c.division);

        // The tempo in force is the last block's.
        p.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        ASSERT_EQ (p.getDisplayTempo(), c.tempo);

        EXPECT_NEAR (p.getFxSlotReverbPreDelayMs (5), c.expectedMs, 1e-3f) << c.tempo << " " << c.division;
    }

    KorvaneAudioProcessor fresh; // before any block: 120 BPM
    setPlainValue (fresh.getParameterTree(), "fxSlot16ReverbPreDelaySync", 1.0f);
    setPlainValue (fresh.getParameterTree(), "fxSlot16ReverbPreDelayDivision", 9.0f);
    // Slot 99 is clamped to the last index, 15, which is fxSlot16: 0.25 beats of 500 ms are 125
    // ms.
    EXPECT_NEAR (fresh.getFxSlotReverbPreDelayMs (99), 125.0f, 1e-3f);
}

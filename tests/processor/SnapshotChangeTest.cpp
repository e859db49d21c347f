// A block in which nothing changed keeps last block's snapshot; these tests
// change the sound every way a host, the editor or a state restore can and
// require the change in the engine at the very next block.

#include "processor/KorvaneAudioProcessor.h"
#include "engine/scene/SceneModel.h"
#include "processor/EngineParametersFill.h"
#include "processor/ParameterChangeTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
void runBlock (KorvaneAudioProcessor& p, int numSamples = 128)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

void setPlain (KorvaneAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

struct IdleProcessor : ::testing::Test
{
    void SetUp() override
    {
        p.prepareToPlay (48000.0, 128);
        for (int b = 0; b < 3; ++b)
            runBlock (p); // the snapshot is settled and kept from here on
    }

    float engineCutoff() { return p.getEngine().getParameters().filter1CutoffHz; }

    KorvaneAudioProcessor p;
};

TEST_F (IdleProcessor, AParameterMovedBetweenBlocksReachesTheEngineAtTheNextBlock)
{
    // From the message thread, again after idle blocks, and from another
    // thread (a host's automation thread).
    setPlain (p, "filterCutoffHz", 1234.0f);
    runBlock (p);
    EXPECT_FLOAT_EQ (engineCutoff(), 1234.0f);

    runBlock (p);
    runBlock (p);
    setPlain (p, "filterCutoffHz", 567.0f);
    runBlock (p);
    EXPECT_FLOAT_EQ (engineCutoff(), 567.0f);

    std::thread host ([this] { setPlain (p, "filterCutoffHz", 2345.0f); });
    host.join();
    runBlock (p);
    EXPECT_FLOAT_EQ (engineCutoff(), 2345.0f);
    EXPECT_FLOAT_EQ (p.getBlockParameters().filter1CutoffHz, 2345.0f);
}

TEST_F (IdleProcessor, TreeWritesAndAStateRestoreReachTheEngineAtTheNextBlock)
{
    // Undo, redo and presets written into the tree take this way.
    auto child = p.getParameterTree().state.getChildWithProperty ("id", "filterCutoffHz");
    ASSERT_TRUE (child.isValid());
    child.setProperty ("value", 800.0f, nullptr);
    runBlock (p);
    ASSERT_FLOAT_EQ (engineCutoff(), 800.0f);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    setPlain (p, "filterCutoffHz", 3000.0f);
    runBlock (p);
    ASSERT_FLOAT_EQ (engineCutoff(), 3000.0f);

    p.setStateInformation (saved.getData(), (int) saved.getSize());
    runBlock (p);
    EXPECT_FLOAT_EQ (engineCutoff(), 800.0f);

    KorvaneAudioProcessor other;
    other.prepareToPlay (48000.0, 128);
    runBlock (other);
    runBlock (other);
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    runBlock (other);
    EXPECT_FLOAT_EQ (other.getEngine().getParameters().filter1CutoffHz, 800.0f);
}

TEST_F (IdleProcessor, InputsBesideTheParametersReachTheEngineAtTheNextBlock)
{
    p.setPolyphonyOverride (32);
    runBlock (p);
    EXPECT_EQ (p.getEngine().getParameters().voiceCount, 32);

    p.setFxRoutingTopology (2);
    runBlock (p);
    EXPECT_EQ (p.getBlockParameters().fxRoutingMode, 2);

    setPlain (p, "mod4Source", 10.0f); // Macro 3
    runBlock (p);
    ASSERT_FALSE (p.getBlockParameters().modRoutes[3].macroRangeEnabled);
    p.setMacroRouteRange (3, -0.5f, 0.25f, true);
    runBlock (p);
    EXPECT_TRUE (p.getBlockParameters().modRoutes[3].macroRangeEnabled);
    EXPECT_EQ (p.getBlockParameters().modRoutes[3].macroRangeMax, 0.25f);

    // A parameter stored past its object is noticed once marked.
    p.getParameterTree().getRawParameterValue ("filterCutoffHz")->store (432.0f);
    p.markParametersChanged();
    runBlock (p);
    EXPECT_FLOAT_EQ (engineCutoff(), 432.0f);
}

// Whether the rack holds the records of the engine's effects, in what it
// reads of them: the fixed chain (field by field: the rack copies a record
// without its tail padding), and of each slot all but the extended kinds it
// does not hold.
bool rackHoldsTheEffects (const kvane::FxRackSettings& rack, const kvane::FxRackSettings& engine)
{
    const auto same = [] (const auto& a, const auto& b) { return std::memcmp (&a, &b, sizeof (a)) == 0; };
    if (! (rack.legacyDistortion == engine.legacyDistortion && rack.legacyChorus == engine.legacyChorus
           && rack.legacyPhaser == engine.legacyPhaser && rack.legacyDelay == engine.legacyDelay
           && rack.legacyReverb == engine.legacyReverb))
        return false;
    for (std::size_t s = 0; s < rack.fxSlots.size(); ++s)
    {
        const auto& a = rack.fxSlots[s];
        const auto& b = engine.fxSlots[s];
        if (std::memcmp (&a, &b, offsetof (kvane::FxSlotSettings, extended)) != 0)
            return false;
        if (kvane::isExtendedFxKind (a.kind) && ! same (a.extendedFor (a.kind), b.extendedFor (a.kind)))
            return false;
    }
    return true;
}

TEST (SnapshotChange, EachParameterNeedsOnlyItsOwnPartOfTheFillAndTheEngineOnlyItsPieces)
{
    // A block in which only "fx" parameters moved fills the effects part
    // alone, one in which only a slot's "fxSlot<N>" parameters moved that
    // slot alone, one in which only other parameters moved the rest alone;
    // every parameter must end up as a whole fill would have it, from a
    // random sound, so no other part may read one. The engine compares only
    // the pieces of the record that part writes: the record may differ from
    // the one before only there, and what the engine and its rack hold after
    // the block must be what a block comparing everything leaves.
    //
    // The scenes and the vector keep their defaults in the random sound: a
    // scene that reaches beyond its own fields has the engine take every
    // record whole, and the pieces would not be looked at.
    KorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 16);
    std::mt19937 random (77);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<juce::RangedAudioParameter*> moved;
    int effects = 0, slots = 0;
    for (auto* parameter : p.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            // A moving vector moves the scene fields in every block.
            if (ranged->paramID == "vectorMotionEnabled")
                continue;
            const auto& id = ranged->paramID;
            if (! (id.startsWith ("scene") || id.startsWith ("soundDna") || id.startsWith ("vector")))
                ranged->setValueNotifyingHost (unit (random));
            moved.push_back (ranged);
            effects += ranged->paramID.startsWith ("fx") ? 1 : 0;
            slots += ranged->paramID.startsWith ("fxSlot") ? 1 : 0;
        }
    }
    ASSERT_GT (effects, 1000);
    ASSERT_GT (slots, 1000);
    ASSERT_GT (moved.size() - (std::size_t) effects, 500u);
    runBlock (p, 16);
    runBlock (p, 16);
    ASSERT_TRUE (kvane::sceneEvaluationKeepsSound (p.getBlockParameters()));
    ASSERT_TRUE (p.getBlockParameters().fxRackMode);

    using Bytes = std::vector<unsigned char>;
    const auto bytesOf = [] (const auto& record)
    {
        Bytes b (sizeof (record));
        std::memcpy (b.data(), &record, b.size());
        return b;
    };
    const auto& sections = p.getEngine().getRecordSections();
    auto before = std::make_unique<kvane::EngineParameters>(), after = std::make_unique<kvane::EngineParameters>();
    int mismatches = 0;
    const auto fail = [&mismatches] (const juce::String& id, const char* what)
    {
        if (++mismatches <= 8)
            ADD_FAILURE() << id << ": " << what;
    };
    for (auto* parameter : moved)
    {
        std::memcpy (static_cast<void*> (before.get()), &p.getBlockParameters(), sizeof (kvane::EngineParameters));
        const auto id = parameter->paramID;
        const float oldValue = parameter->getValue();
        parameter->setValueNotifyingHost (std::fmod (parameter->getValue() + 0.25f + 0.5f * unit (random), 1.0f));
        runBlock (p, 16);
        const auto partly = bytesOf (p.getBlockParameters());
        const auto engineHeld = bytesOf (p.getEngine().getParameters());
        const auto rackHeld = bytesOf (p.getEngine().getCurrentFxRack().getSettings());

        std::memcpy (static_cast<void*> (after.get()), partly.data(), partly.size());
        // The host tempo parameter reaches the effects as the block tempo too.
        const auto parts = kvane::ParameterChangeTracker::familyOf (id)
                           | (id == "performanceTempoBpm" ? kvane::FillParts::effects : 0u);
        const auto written = kvane::piecesFilledBy (sections, parts);
        if ((sections.takeChanged (*after, *before).pieces & ~written) != 0)
            fail (id, "the record moved outside the pieces its part of the fill writes");

        p.markParametersChanged();
        runBlock (p, 16);
        if (partly != bytesOf (p.getBlockParameters()))
            fail (id, "reaches a part of the record its part of the fill does not fill");
        if (engineHeld != bytesOf (p.getEngine().getParameters()))
            fail (id, "the engine missed a change that comparing the whole record finds");
        if (rackHeld != bytesOf (p.getEngine().getCurrentFxRack().getSettings()))
            fail (id, "the rack took a change only at a block comparing the whole record");
        if (! rackHoldsTheEffects (p.getEngine().getCurrentFxRack().getSettings(), p.getEngine().getParameters()))
            fail (id, "the rack holds effect settings other than the engine's");

        // Back to the sound every move starts from.
        parameter->setValueNotifyingHost (oldValue);
        runBlock (p, 16);
    }
    EXPECT_EQ (mismatches, 0);
}
} // namespace

// A block in which nothing changed keeps last block's snapshot; these tests
// change the sound every way a host, the editor or a state restore can and
// require the change in the engine at the very next block.

#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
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

TEST (SnapshotChange, AnEffectParameterNeedsOnlyTheEffectsPartOfTheFill)
{
    // A block in which only "fx" parameters moved fills the effects part
    // alone; every one of them must end up as a whole fill would have it,
    // from a random sound, so no other part may read one.
    KorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 16);
    std::mt19937 random (77);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<juce::RangedAudioParameter*> effects;
    for (auto* parameter : p.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            ranged->setValueNotifyingHost (unit (random));
            if (ranged->paramID.startsWith ("fx"))
                effects.push_back (ranged);
        }
    }
    ASSERT_GT (effects.size(), 1000u);
    runBlock (p, 16);

    std::vector<unsigned char> partly (sizeof (kvane::EngineParameters));
    int mismatches = 0;
    for (auto* parameter : effects)
    {
        parameter->setValueNotifyingHost (unit (random));
        runBlock (p, 16);
        std::memcpy (partly.data(), &p.getBlockParameters(), partly.size());
        p.markParametersChanged();
        runBlock (p, 16);
        if (std::memcmp (partly.data(), &p.getBlockParameters(), partly.size()) != 0 && ++mismatches <= 5)
            ADD_FAILURE() << parameter->paramID << " reaches a part of the record the effects part does not fill";
    }
    EXPECT_EQ (mismatches, 0);
}
} // namespace

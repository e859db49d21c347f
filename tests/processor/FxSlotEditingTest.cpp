/*
 * Checks how the processor writes an FX slot's kind and how it returns a slot's settings to their
 * defaults. Each test builds its own processor, changes it through setFxSlotKindParameters or
 * applyFxSlotDefaults, then reads the result from the parameter tree and getFxSlotKind. Those
 * calls take a slot index counted from 0 while the parameter IDs count from 1, so index 1 is
 * fxSlot2.
 */
#include "processor/KorvaneAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
float plain (KorvaneAudioProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

struct ChangeCounter : public juce::AudioProcessorListener
{
    int changes = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

TEST (FxSlotEditing, KindIsWrittenForEveryGenerationOfReader)
{
    struct Case
    {
        int slot, kind;
        const char* prefix;
        float type, typeV2, typeCode;
        int resolved;
    };
    // TypeCode holds the kind plus one; Type and TypeV2 read 0 for a kind they do not carry, so
    // kind 6 gives 0, 7, 7 and kind 12 gives 0, 0, 13. Input out of range is clamped: kind 35
    // becomes 29 (code 30), -4 becomes 0, and slot 99 becomes index 15, fxSlot16.
    const Case cases[] = {
        { 0, 3, "fxSlot1", 3, 4, 4, 3 },     { 1, 6, "fxSlot2", 0, 7, 7, 6 },
        { 2, 12, "fxSlot3", 0, 0, 13, 12 },  { 3, 35, "fxSlot4", 0, 0, 30, 29 },
        { 4, -4, "fxSlot5", 0, 1, 1, 0 },    { -3, 14, "fxSlot1", 0, 0, 15, 14 },
        { 99, 22, "fxSlot16", 0, 0, 23, 22 },
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor p;
        p.setFxSlotKindParameters (c.slot, c.kind);
        const juce::String prefix (c.prefix);
        EXPECT_EQ (plain (p, prefix + "Type"), c.type) << c.kind;
        EXPECT_EQ (plain (p, prefix + "TypeV2"), c.typeV2) << c.kind;
        EXPECT_EQ (plain (p, prefix + "TypeCode"), c.typeCode) << c.kind;
        EXPECT_EQ (p.getFxSlotKind (juce::jlimit (0, 15, c.slot)), c.resolved) << c.kind;
    }
}

TEST (FxSlotEditing, RewritingTheSameKindSendsNothing)
{
    KorvaneAudioProcessor p;
    p.setFxSlotKindParameters (2, 15);
    ChangeCounter counter;
    // Added after the first write so that only the second is counted. It must be removed again
    // because counter is destroyed before p.
    p.addListener (&counter);
    p.setFxSlotKindParameters (2, 15);
    p.removeListener (&counter);
    EXPECT_EQ (counter.changes, 0);
}

TEST (FxSlotEditing, DefaultsResetSettingsButNotKindLevelsOrPedal)
{
    KorvaneAudioProcessor p;
    auto& tree = p.getParameterTree();
    p.setFxSlotKindParameters (1, 4);
    const char* kept[] = { "fxSlot2Enabled", "fxSlot2InputDb", "fxSlot2OutputDb", "fxSlot2Mix", "fxSlot2HoldCc",
                           "fxSlot2HoldLatch" };
    const char* reset[] = { "fxSlot2Quality", "fxSlot2ReactorTwist", "fxSlot2DistMode", "fxSlot2DelayFeedback",
                            "fxSlot2DelayTempoSync", "fxSlot2ReverbPreDelayDivision", "fxSlot2SpaceP3",
                            "fxSlot2LimitV2Division", "fxSlot2EchoMode" };

    std::map<juce::String, float> before;
    for (auto* id : kept)
    {
        auto* param = tree.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        param->setValueNotifyingHost (0.7f);
        // Read back rather than assumed to be 0.7, since a stepped parameter may snap to a nearby
        // value.
        before[id] = param->getValue();
    }
    for (auto* id : reset)
    {
        auto* param = tree.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        // Moves to the end farther from the default so that a reset shows: a default of 0.3 goes
        // to 1.
        param->setValueNotifyingHost (param->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    }
    // Taken before slot 3 is moved, so finding this value again at the end would mean the reset
    // had spilled into the next slot.
    const auto untouched = tree.getParameter ("fxSlot3ReactorTwist")->getValue();
    tree.getParameter ("fxSlot3ReactorTwist")->setValueNotifyingHost (0.9f);

    p.applyFxSlotDefaults (1);

    for (auto* id : reset)
        EXPECT_FLOAT_EQ (tree.getParameter (id)->getValue(), tree.getParameter (id)->getDefaultValue()) << id;
    for (auto* id : kept)
        EXPECT_FLOAT_EQ (tree.getParameter (id)->getValue(), before[id]) << id;
    EXPECT_EQ (p.getFxSlotKind (1), 4);
    EXPECT_NE (tree.getParameter ("fxSlot3ReactorTwist")->getValue(), untouched);
}

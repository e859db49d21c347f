// The layout as a host meets it: handed to a parameter tree, in layout order, and
// the same every time it is built.

#include "processor/ParameterLayoutTestSupport.h"

#include <gtest/gtest.h>
#include "TestHelpers.h"


namespace
{
// The smallest processor that owns a parameter tree built from the layout.
class LayoutOnlyProcessor : public kvane::test::EmptyProcessor
{
public:
    // The base class is built first, so the tree gets a processor that already exists. The tree
    // adds the layout's parameters to that processor, which owns them from then on, so they can be
    // listed as soon as the constructor returns. The nullptr means that changes are not recorded
    // by an undo manager.
    LayoutOnlyProcessor()
        : EmptyProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          tree (*this, nullptr, "KorvaneState", createParameterLayout())
    {
    }

    const juce::String getName() const override { return "LayoutOnly"; }
    bool acceptsMidi() const override { return true; }

    juce::AudioProcessorValueTreeState tree;
};
} // namespace

TEST (ParameterLayoutHost, AParameterTreeExposesTheLayoutInOrder)
{
    LayoutOnlyProcessor processor;
    const auto& hostOrder = processor.getParameters();
    const auto& expected = kvane::test::BuiltLayout::get();

    // Guards the loop, which takes its count from the host's list and uses it to index the
    // expected one.
    ASSERT_EQ (hostOrder.size(), expected.size());

    for (int i = 0; i < hostOrder.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hostOrder[i]);
        ASSERT_NE (p, nullptr) << i;
        // The host's list counts from 0 and the built layout from 1, hence i + 1. ASSERT stops at
        // the first difference, since one inserted parameter would shift each one after it.
        ASSERT_EQ (p->paramID, expected.idAt (i + 1)) << "position " << i + 1;
        ASSERT_EQ (p->getName (128), expected.at (i + 1).getName (128));
        ASSERT_EQ (p->getDefaultValue(), expected.at (i + 1).getDefaultValue());
    }

    // Values are reachable by ID, as the processor's cached pointers need.
    auto* cutoff = processor.tree.getRawParameterValue ("filterCutoffHz");
    ASSERT_NE (cutoff, nullptr);
    // The raw value is in real units, so it reads 18000 and not a fraction.
    EXPECT_FLOAT_EQ (cutoff->load(), 18000.0f);
    EXPECT_EQ (processor.tree.getParameter ("fxSlot16Quality")->getCurrentValueAsText(), "ECO");
}

// Builds twice in one process, so anything the first build left behind would show as a difference
// in the second.
TEST (ParameterLayoutHost, EveryBuildIsTheSame)
{
    const auto first = kvane::buildLayoutParameters();
    const auto second = kvane::buildLayoutParameters();
    ASSERT_EQ (first.size(), second.size());

    for (std::size_t i = 0; i < first.size(); ++i)
    {
        ASSERT_EQ (first[i]->paramID, second[i]->paramID);
        ASSERT_EQ (first[i]->getName (128), second[i]->getName (128));
        ASSERT_EQ (first[i]->getDefaultValue(), second[i]->getDefaultValue());
        ASSERT_EQ (first[i]->getNumSteps(), second[i]->getNumSteps());
    }
}

TEST (ParameterLayoutHost, TextUsesTheDefaultConversions)
{
    LayoutOnlyProcessor processor;
    auto* cutoff = processor.tree.getParameter ("filterCutoffHz");
    // getText takes a normalised value, which is what getDefaultValue returns. A length of 0
    // leaves the text uncut.
    EXPECT_EQ (cutoff->getText (cutoff->getDefaultValue(), 0), "18000.00");
    auto* voices = processor.tree.getParameter ("unisonVoices");
    EXPECT_EQ (voices->getCurrentValueAsText(), "1");
    auto* keepLow = processor.tree.getParameter ("soundDnaKeepLow");
    EXPECT_EQ (keepLow->getCurrentValueAsText(), "On");
    auto* mode = processor.tree.getParameter ("voiceMode");
    EXPECT_EQ (mode->getCurrentValueAsText(), "Poly");
}

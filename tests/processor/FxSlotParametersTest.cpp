// The FX slot parameters: the per-kind families of slots 1-8, the copies that make
// slots 9-16, and the settings kept once per slot outside the copy.

#include "effects/ExtendedFxDescriptors.h"
#include "processor/ParameterLayoutTestSupport.h"

#include <gtest/gtest.h>

using kvane::test::as;
using kvane::test::BuiltLayout;
using kvane::test::defaultOf;

namespace
{
const BuiltLayout& layout() { return BuiltLayout::get(); }

juce::String slotPrefix (int slot) { return "fxSlot" + juce::String (slot); }

// The digit check separates slot 1 from slots 10 to 16: "fxSlot10Type" also starts with "fxSlot1",
// but the next character is '0', so it is rejected.
bool belongsToSlot (const juce::String& id, int slot)
{
    const auto prefix = slotPrefix (slot);
    return id.startsWith (prefix) && ! juce::CharacterFunctions::isDigit (id[prefix.length()]);
}

// Slot 1's parameters from the blocks that the copy repeats (everything before the
// hold settings), in creation order.
std::vector<const juce::RangedAudioParameter*> slotOneFamily()
{
    std::vector<const juce::RangedAudioParameter*> family;
    // The hold settings lie behind the copied slots, so the scan below also passes slots 9 to 16
    // and relies on belongsToSlot to leave them out.
    const auto holdBlock = layout().positionOf ("fxSlot1HoldCc");

    for (int position = 1; position < holdBlock; ++position)
        if (belongsToSlot (layout().idAt (position), 1))
            family.push_back (&layout().at (position));

    return family;
}
} // namespace

TEST (FxSlotParameters, EverySlotHas246Parameters)
{
    for (int slot = 1; slot <= 16; ++slot)
    {
        int count = 0;
        for (const auto& p : layout().all())
            count += belongsToSlot (p->paramID, slot) ? 1 : 0;

        EXPECT_EQ (count, 246) << "slot " << slot;
    }

    // The three parameters missing from the 246 are HoldCc, HoldLatch and Quality, which are not
    // part of the copied blocks.
    EXPECT_EQ (slotOneFamily().size(), 243u);
}

TEST (FxSlotParameters, SlotsNineToSixteenCopySlotOne)
{
    const auto family = slotOneFamily();

    for (int slot = 9; slot <= 16; ++slot)
    {
        // Each copy is contiguous and in slot 1's creation order.
        const auto first = 3450 + 243 * (slot - 9);

        for (std::size_t i = 0; i < family.size(); ++i)
        {
            const auto& source = *family[i];
            const auto& copy = layout().at (first + static_cast<int> (i));
            SCOPED_TRACE (copy.paramID);

            // Seven is the length of "fxSlot1", so "fxSlot1Type" leaves "Type" to go behind the
            // new prefix.
            EXPECT_EQ (copy.paramID, slotPrefix (slot) + source.paramID.substring (7));
            EXPECT_EQ (copy.getName (128),
                       source.getName (128).replace ("FX Slot 1 ", "FX Slot " + juce::String (slot) + " "));

            // A parameter is either a choice or a float here. Any other type fails the assertions
            // in the else branch, so a new parameter type in the family needs its own comparison.
            if (auto* sourceChoice = as<juce::AudioParameterChoice> (&source))
            {
                auto* copyChoice = as<juce::AudioParameterChoice> (&copy);
                ASSERT_NE (copyChoice, nullptr);
                EXPECT_EQ (copyChoice->choices, sourceChoice->choices);
                EXPECT_EQ (defaultOf (*copyChoice), defaultOf (*sourceChoice));
            }
            else
            {
                auto* sourceFloat = as<juce::AudioParameterFloat> (&source);
                auto* copyFloat = as<juce::AudioParameterFloat> (&copy);
                ASSERT_NE (sourceFloat, nullptr);
                ASSERT_NE (copyFloat, nullptr);
                const auto& a = sourceFloat->getNormalisableRange();
                const auto& b = copyFloat->getNormalisableRange();
                EXPECT_EQ (b.start, a.start);
                EXPECT_EQ (b.end, a.end);
                EXPECT_EQ (b.interval, a.interval);
                EXPECT_EQ (b.skew, a.skew);
                // Defaults may differ by one step of the range, or by 0.0001 where the interval is
                // zero or finer than that. The range itself has to match exactly.
                EXPECT_NEAR (defaultOf (*copyFloat), defaultOf (*sourceFloat), std::max (a.interval, 1.0e-4f));
            }
        }
    }

    // The seam between two copies: 3450 + 242 is the last parameter of slot 9, and the next
    // position opens slot 10.
    EXPECT_EQ (layout().idAt (3692), "fxSlot9LimitV2Division");
    EXPECT_EQ (layout().idAt (3693), "fxSlot10Type");
    EXPECT_EQ (layout().at (3693).getName (128), "FX Slot 10 Type");
}

TEST (FxSlotParameters, HoldAndQualitySettingsStandOutsideTheCopy)
{
    for (int slot = 1; slot <= 16; ++slot)
        for (const char* suffix : { "HoldCc", "HoldLatch", "Quality" })
        {
            const auto id = slotPrefix (slot) + suffix;
            // 5393 is the last position of slot 16's copy (5151 + 242), so these settings come
            // after all the copied blocks, for slots 1 to 8 as well.
            EXPECT_GT (layout().positionOf (id), 5393) << id;
        }
}

TEST (FxSlotParameters, ExtendedKindsFollowTheirDescriptors)
{
    // The first and last slot of each group: 1 and 8 have their own families, 9 and 16 are copies.
    for (int slot : { 1, 8, 9, 16 })
    {
        for (const auto& kind : kvane::extendedFxDescriptors)
        {
            const auto id = slotPrefix (slot) + kind.id;
            // The ID uses the descriptor's short id and the display name its title, as in
            // "fxSlot9SpaceMode" and "FX Slot 9 Space Reverb Mode".
            const auto name = "FX Slot " + juce::String (slot) + " " + kind.title + " ";
            SCOPED_TRACE (id);

            auto* mode = as<juce::AudioParameterChoice> (layout().find (id + "Mode"));
            ASSERT_NE (mode, nullptr);
            EXPECT_EQ (mode->getName (128), name + "Mode");
            // Stops the test on a wrong count, because the loop below indexes both lists up to
            // modeCount.
            ASSERT_EQ (mode->choices.size(), kind.modeCount);
            for (int m = 0; m < kind.modeCount; ++m)
                EXPECT_EQ (mode->choices[m], kind.modeNames[(std::size_t) m]);

            for (int k = 1; k <= kind.parameterCount; ++k)
            {
                // Parameter IDs count from P1 but descriptor rows from 0, so P9 is checked against
                // row 8.
                const auto& row = kind.parameters[(std::size_t) (k - 1)];
                auto* p = as<juce::AudioParameterFloat> (layout().find (id + "P" + juce::String (k)));
                ASSERT_NE (p, nullptr) << k;
                EXPECT_EQ (p->getName (128), name + row.label);
                EXPECT_EQ (p->getNormalisableRange().start, row.minimum);
                EXPECT_EQ (p->getNormalisableRange().end, row.maximum);
                EXPECT_EQ (p->getNormalisableRange().interval, row.step);
                EXPECT_EQ (p->getNormalisableRange().skew, 1.0f);
                EXPECT_NEAR (defaultOf (*p), row.defaultValue, 1.0e-3f);
            }

            // Only as many P parameters as the kind declares.
            EXPECT_EQ (layout().find (id + "P" + juce::String (kind.parameterCount + 1)), nullptr);

            auto* sync = as<juce::AudioParameterChoice> (layout().find (id + "Sync"));
            auto* division = as<juce::AudioParameterChoice> (layout().find (id + "Division"));
            ASSERT_NE (sync, nullptr);
            ASSERT_NE (division, nullptr);
            // The ID ends in "Sync" while the name shown to the user ends in "Clock"; both
            // spellings are checked.
            EXPECT_EQ (sync->getName (128), name + "Clock");
            // Nothing has changed the layout's parameters here, so the current choice stands for
            // the default.
            EXPECT_EQ (sync->getCurrentChoiceName(), "Free");
            EXPECT_EQ (division->getCurrentChoiceName(), "1/16");
            EXPECT_EQ (division->choices.size(), 13);
        }
    }

    // Literal names tie down the result without the descriptor table, which the loops above use
    // for their expected values.
    EXPECT_EQ (layout().find ("fxSlot3SpaceP9")->getName (128), "FX Slot 3 Space Reverb DUCK");
    EXPECT_EQ (layout().find ("fxSlot9SpaceMode")->getName (128), "FX Slot 9 Space Reverb Mode");
}

/*
 * Pins the text and position of every entry in the three tempo division lists, and checks that
 * each getter hands back one shared object.
 */
#include "processor/TempoDivisions.h"

#include <gtest/gtest.h>

TEST (TempoDivisions, ListsHoldTheirDivisionsInOrder)
{
    const auto& sync = kvane::getSyncDivisionNames();
    const auto& delay = kvane::getDelaySyncDivisionNames();
    const auto& preDelay = kvane::getPreDelayDivisionNames();

    ASSERT_EQ (sync.size(), 33);
    ASSERT_EQ (delay.size(), 13);
    ASSERT_EQ (preDelay.size(), 10);

    // Index i: base i / 3, form i % 3 (plain, dotted, triplet).
    const char* bases[] = { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "2/1", "4/1", "8/1", "16/1" };
    const char* forms[] = { "", " D", " T" };
    // Eleven bases times three forms make the 33 entries: index 10 is base 3, form 1, so "1/8 D".
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ (sync[i], juce::String (bases[i / 3]) + forms[i % 3]) << i;

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (delay[i], sync[i]) << i;

    EXPECT_EQ (sync[12], "1/4");
    EXPECT_EQ (delay[12], "1/4");
    EXPECT_EQ (delay[6], "1/16");
    EXPECT_EQ (delay[10], "1/8 D");
    EXPECT_EQ (delay[11], "1/8 T");

    EXPECT_EQ (preDelay.joinIntoString (","), "1/128,1/128 D,1/128 T,1/64,1/64 D,1/64 T,1/32,1/32 D,1/32 T,1/16");
}

TEST (TempoDivisions, EachListIsOneProcessWideObject)
{
    // Addresses are compared, not contents, so two equal copies would not pass.
    EXPECT_EQ (&kvane::getSyncDivisionNames(), &kvane::getSyncDivisionNames());
    EXPECT_EQ (&kvane::getDelaySyncDivisionNames(), &kvane::getDelaySyncDivisionNames());
    EXPECT_EQ (&kvane::getPreDelayDivisionNames(), &kvane::getPreDelayDivisionNames());
}

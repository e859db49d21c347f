/*
 * Checks HOME's logic without showing a page: layout sizes, parameter reads and writes, the evolve
 * variation and the filter response rules. The layout and filter tests compare plain functions
 * with tables of expected results. The parameter and evolve tests build their own processors, so
 * no value or undo step passes from one test to another. They set plain values, act through the
 * free functions or the model, then read back parameters, host counts or undo step names.
 */
#include "editor/home/HomeModel.h"
#include "editor/home/HomePageGrid.h"

#include "HomeTestSupport.h"

#include <gtest/gtest.h>

using kvane::home::HomeModel;

TEST (HomePageGrid, ElevenAreasAtTheDesignSizeAndTheSmallCase)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int width, height;
        // Order matters: four oscillator strips, the centre block, the two right-hand cards, then
        // the bottom row. The last two entries are equal because both areas take the bottom right
        // cell.
        std::array<R, 11> areas;
    };
    // Each row fills the page inside 12 px margins and gaps: at 1600 wide, 433 + 12 + 686 + 12 +
    // 433 = 1576 = 1600 - 24.
    const Case cases[] = {
        // 1200 x 800: the main block is raised to its 520 px floor.
        { 1200, 800, { R { 12, 72, 323, 121 }, R { 12, 205, 323, 121 }, R { 12, 338, 323, 121 }, R { 12, 471, 323, 121 },
                       R { 347, 72, 506, 520 }, R { 865, 72, 323, 254 }, R { 865, 338, 323, 254 },
                       R { 12, 604, 260, 184 }, R { 284, 604, 632, 184 }, R { 928, 604, 260, 184 }, R { 928, 604, 260, 184 } } },
        // 1600 x 915: the size the page is drawn for.
        { 1600, 915, { R { 12, 72, 433, 131 }, R { 12, 215, 433, 131 }, R { 12, 358, 433, 131 }, R { 12, 501, 433, 132 },
                       R { 457, 72, 686, 561 }, R { 1155, 72, 433, 274 }, R { 1155, 358, 433, 275 },
                       R { 12, 645, 350, 258 }, R { 374, 645, 852, 258 }, R { 1238, 645, 350, 258 }, R { 1238, 645, 350, 258 } } },
    };
    for (const auto& c : cases)
    {
        const auto layout = kvane::ui::computeHomeLayout (c.width, c.height);
        for (size_t i = 0; i < 11; ++i)
            EXPECT_EQ (layout.areas[i], c.areas[i]) << c.width << " x " << c.height << " area " << i;
    }

    // 1600 x 1000: oscillator strips 145, 146, 146, 146; a page too short for
    // the bottom row gives it no height instead of a negative one.
    const auto tall = kvane::ui::computeHomeLayout (1600, 1000);
    // The strips share 583 px, 145.75 each. Cutting the running totals 145.75, 291.5, 437.25 and
    // 583 to whole pixels gives these heights, so rounding never leaves a gap at the block's end.
    EXPECT_EQ (tall.oscillator (0).getHeight(), 145);
    EXPECT_EQ (tall.oscillator (3).getHeight(), 146);
    EXPECT_EQ (tall.oscillator (0).getWidth(), 433);
    // With the 520 px floor the bottom row would start at 604, already below a 500 px page.
    EXPECT_EQ (kvane::ui::computeHomeLayout (800, 500).soundDnaCard().getHeight(), 0);
}

TEST (HomeParameters, VectorReadsFollowOwnXyWritesNeverRedirectAndEqualWritesSendNothing)
{
    kvane::test::HomeProcessor p;
    p.setPlain ("sceneCustomEnabled", 1.0f);
    p.setPlain ("scenePosition3X", 20.0f);
    p.setPlain ("vectorX", 70.0f);

    struct Case
    {
        float ownXy, expected;
    };
    // The order counts: the loop ends with sceneOwnXY on, so the writes below run while reads of
    // vectorX are redirected.
    for (const auto& c : { Case { 0.0f, 70.0f }, Case { 1.0f, 20.0f } })
    {
        p.setPlain ("sceneOwnXY", c.ownXy);
        EXPECT_EQ (kvane::home::readParameter (p.tree, "vectorX"), c.expected) << c.ownXy;
    }
    EXPECT_EQ (kvane::home::readParameter (p.tree, "noSuchParameter", -3.0f), -3.0f);

    // Created after the setup, so the changes made above are not counted.
    kvane::test::HostCounter host (p.processor);
    EXPECT_TRUE (kvane::home::writeParameter (p.tree, "vectorX", 40.0f));
    EXPECT_EQ (p.plain ("vectorX"), 40.0f) << "the write goes to vectorX itself";
    EXPECT_EQ (p.plain ("scenePosition3X"), 20.0f);
    EXPECT_EQ (host.gestures, 1);
    // A read of vectorX gives 20 here, yet 40 counts as equal: the comparison uses the parameter's
    // own value, not the redirected one.
    EXPECT_FALSE (kvane::home::writeParameter (p.tree, "vectorX", 40.0f));
    EXPECT_FALSE (kvane::home::writeParameter (p.tree, "noSuchParameter", 1.0f));
    EXPECT_EQ (host.changes, 1) << "an equal write sends nothing to the host";
    EXPECT_EQ (host.gestures, 1);
}

TEST (HomeEvolve, OneNumberGivesOneVariationInRangeAndKeepLowHoldsMass)
{
    for (const std::uint32_t seed : { 0u, 1u, 0xdeadbeefu, 0xffffffffu })
    {
        kvane::test::HomeProcessor a, b;
        // With KEEP LOW on, evolve leaves mass alone and the mass range check below would prove
        // nothing.
        a.setPlain ("soundDnaKeepLow", 0.0f); // on by default
        b.setPlain ("soundDnaKeepLow", 0.0f);
        HomeModel first (a.processor), second (b.processor);
        first.evolve (seed);
        second.evolve (seed);
        for (const auto* id : { "soundDnaMass", "soundDnaGrain", "soundDnaMotion" })
            EXPECT_EQ (a.plain (id), b.plain (id)) << id << " seed " << seed;
        EXPECT_GE (a.plain ("soundDnaMass"), 15.0f - 0.01f);
        EXPECT_LE (a.plain ("soundDnaMass"), 85.0f + 0.01f);
        EXPECT_GE (a.plain ("soundDnaGrain"), 10.0f - 0.01f);
        EXPECT_LE (a.plain ("soundDnaGrain"), 90.0f + 0.01f);
        EXPECT_GE (a.plain ("soundDnaMotion"), 8.0f - 0.01f);
        EXPECT_LE (a.plain ("soundDnaMotion"), 83.0f + 0.01f);
    }
    // The three values are successive states of x -> 1664525 x + 1013904223.
    const auto u = kvane::home::evolveUnitValues (0u);
    // From seed 0 the first state is the increment itself. Dropping 8 of 32 bits leaves at most
    // 16777215, so the quotient stays within 0 to 1.
    EXPECT_FLOAT_EQ (u[0], (float) ((1013904223u >> 8) / 16777215.0));

    kvane::test::HomeProcessor p;
    p.setPlain ("soundDnaKeepLow", 1.0f);
    p.setPlain ("soundDnaMass", 42.0f);
    HomeModel model (p.processor);
    model.evolve (12345u);
    EXPECT_EQ (p.plain ("soundDnaMass"), 42.0f);
    // Grain was never set here, so a new processor's default is its value before evolve.
    EXPECT_NE (p.plain ("soundDnaGrain"), kvane::test::HomeProcessor().plain ("soundDnaGrain"));
    EXPECT_EQ (kvane::test::homeStepNames (p.history), juce::StringArray { "Evolve Zuzar IRU" });
    p.history.undo();
    EXPECT_EQ (p.plain ("soundDnaGrain"), kvane::test::HomeProcessor().plain ("soundDnaGrain")) << "one undo restores all";
}

TEST (HomeFilterResponse, EachFamilyAcceptsItsResponsesAndBypassAlways)
{
    struct Case
    {
        bool legacy;
        int family;
        std::vector<int> accepted; // item IDs 1 LP ... 9 Comb -
    };
    const Case cases[] = {
        { true, 1, { 1, 2, 3, 4 } },         { false, 0, { 1, 2, 3, 4, 5, 6 } }, { false, 1, { 1, 4 } },
        { false, 2, { 1, 2, 3, 4, 5 } },     { false, 4, { 1, 2, 3, 4, 5 } },    { false, 3, { 4, 8, 9 } },
        { false, 5, { 4, 7 } },              { false, 9, { 4 } },
    };
    // IDs 0 and 10 lie just outside the item list and must be refused for each family.
    for (const auto& c : cases)
        for (int id = 0; id <= 10; ++id)
        {
            const bool expected = std::find (c.accepted.begin(), c.accepted.end(), id) != c.accepted.end();
            EXPECT_EQ (kvane::home::acceptsFilterResponse (c.legacy, c.family, id), expected)
                << "legacy " << c.legacy << " family " << c.family << " item " << id;
        }
    // Item IDs and V2 responses are numbered differently: 2 stays 2, but bypass, item 4, becomes 9
    // and item 9 becomes 8.
    EXPECT_EQ (kvane::home::responseV2OfItem (2), 2);
    EXPECT_EQ (kvane::home::responseV2OfItem (4), 9);
    EXPECT_EQ (kvane::home::responseV2OfItem (9), 8);
}

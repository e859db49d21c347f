/*
 * Exercises the browser's filter functions on rows built in memory, so no plugin instance or
 * preset file is involved. Tables of cases cover the free-text search and the rating bands, then
 * type, source and MPE filters are each tried in a query of their own. The last test passes a
 * whole list through filterPresetBrowserRows, which answers with row indexes, so both the
 * selection and its order can be compared.
 */
#include "content/PresetBrowserSearch.h"

#include <gtest/gtest.h>

using kvane::PresetBrowserQuery;
using kvane::PresetBrowserRow;

namespace
{
PresetBrowserRow row (const char* name, const char* type, const char* character = "", bool factory = true)
{
    PresetBrowserRow r;
    r.name = name;
    r.type = type;
    r.character = character;
    r.factory = factory;
    return r;
}
} // namespace

TEST (PresetBrowserSearch, TextTokensMatchAnywhereInAnyOrder)
{
    const struct
    {
        const char* text;
        bool warmPad, warmLead, eAcute;
    } cases[] = {
        { "", true, true, true },
        { "   ", true, true, true },
        { "  WARM   pad ", true, false, false },
        { "pad warm", true, false, false },
        { "arm", true, true, false },
        { "x", false, false, true },
        { "\xc3\xa9", false, false, false }, // é does not fold to É
        { "\xc3\x89", false, false, true },
        { "lead\twarm", false, true, false },
    };
    // The rows stand for the columns warmPad, warmLead and eAcute, in that order. "pad warm"
    // passes the first row although its words sit in two fields, because each token is searched
    // for separately. "arm" passes because a token may match inside a word.
    const PresetBrowserRow rows[] = { row ("Soft", "Pad", "Warm"), row ("Hot", "Lead", "Warm"), row ("\xc3\x89TE X", "Keys") };
    for (const auto& c : cases)
    {
        PresetBrowserQuery q;
        q.text = c.text;
        EXPECT_EQ (kvane::matchesPresetBrowserQuery (rows[0], q), c.warmPad) << c.text;
        EXPECT_EQ (kvane::matchesPresetBrowserQuery (rows[1], q), c.warmLead) << c.text;
        EXPECT_EQ (kvane::matchesPresetBrowserQuery (rows[2], q), c.eAcute) << c.text;
    }
    PresetBrowserQuery q;
    q.text = "a";
    EXPECT_FALSE (kvane::matchesPresetBrowserQuery (PresetBrowserRow {}, q));
    // The spaces between the fields matter: without them a token such as "nt" would match across
    // the end of the name and the start of the type.
    EXPECT_EQ (kvane::buildPresetSearchText (row ("N", "T", "C")), "n t c");
}

TEST (PresetBrowserSearch, FiltersAndRatingBands)
{
    // The bands meet at 33/34 and 66/67. Ratings outside the scale fall into the end bands: -5
    // into band 1, 120 into band 3. Bands 0 and -2 filter nothing here, while band 7 behaves like
    // band 3 and passes 90 but not 10.
    const struct
    {
        int rating, band;
        bool passes;
    } bands[] = { { 33, 1, true }, { 34, 1, false }, { 34, 2, true }, { 66, 2, true }, { 67, 3, true },
                  { 120, 3, true }, { -5, 1, true }, { -5, 0, true }, { 50, -2, true }, { 90, 7, true }, { 10, 7, false } };
    for (const auto& b : bands)
        EXPECT_EQ (kvane::matchesRatingBand (b.rating, b.band), b.passes) << b.rating << " " << b.band;

    for (const auto* word : { "", "all", "ALL TYPES", "All Banks", "all characters", "All Genres" })
        EXPECT_TRUE (kvane::isNoFilterText (word)) << word;
    // The phrase must match as a whole, space included, so this counts as real filter text.
    EXPECT_FALSE (kvane::isNoFilterText ("alltypes"));

    PresetBrowserQuery q;
    q.type = "bass";
    EXPECT_TRUE (kvane::matchesPresetBrowserQuery (row ("A", "Bass"), q));
    EXPECT_FALSE (kvane::matchesPresetBrowserQuery (row ("A", "Bass Mono"), q));
    // A phrase meant for another column still switches the type filter off.
    q.type = "All Genres";
    EXPECT_TRUE (kvane::matchesPresetBrowserQuery (row ("A", "Lead"), q));

    PresetBrowserQuery source;
    source.source = 2;
    EXPECT_FALSE (kvane::matchesPresetBrowserQuery (row ("A", "Lead"), source));
    // row() makes factory rows by default, so the user row has to ask for factory = false.
    EXPECT_TRUE (kvane::matchesPresetBrowserQuery (row ("A", "Lead", "", false), source));
    source.source = 1;
    EXPECT_TRUE (kvane::matchesPresetBrowserQuery (row ("A", "Lead"), source));

    PresetBrowserQuery mpe;
    mpe.mpe = 2;
    auto expressive = row ("A", "Lead");
    expressive.mpe = true;
    EXPECT_FALSE (kvane::matchesPresetBrowserQuery (expressive, mpe));
    mpe.mpe = 1;
    EXPECT_TRUE (kvane::matchesPresetBrowserQuery (expressive, mpe));
}

TEST (PresetBrowserSearch, RecentsComeNewestFirstAndFavouritesCombine)
{
    std::vector<PresetBrowserRow> rows (6, row ("A", "Lead"));
    // -1 means not recent and 0 is the newest. Rows 0 and 3 share index 2, so they come last among
    // the recents and keep their list order: 2, 4, 0, 3.
    const int recent[] = { 2, -1, 0, 2, 1, -1 };
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].recentIndex = recent[i];
    rows[0].favorite = rows[2].favorite = rows[5].favorite = true;

    PresetBrowserQuery all;
    EXPECT_EQ (kvane::filterPresetBrowserRows (rows, all), (std::vector<std::uint64_t> { 0, 1, 2, 3, 4, 5 }));
    PresetBrowserQuery recents;
    recents.recentsOnly = true;
    EXPECT_EQ (kvane::filterPresetBrowserRows (rows, recents), (std::vector<std::uint64_t> { 2, 4, 0, 3 }));
    // Rows 0, 2 and 5 are favourites, but row 5 is not recent, so only 2 and 0 pass both
    // conditions.
    recents.favoritesOnly = true;
    EXPECT_EQ (kvane::filterPresetBrowserRows (rows, recents), (std::vector<std::uint64_t> { 2, 0 }));
}

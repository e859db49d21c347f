// The preset browser drawer against a real preset library in a private data
// folder, without a window: stepping, empty results, filter refills, the
// hidden filters' count, keys in the search field and a rebuild held back
// while the pointer is down on the list.

#include "content/PresetTestSupport.h"
#include "editor/chrome/PresetBrowserDrawer.h"
#include "editor/chrome/PresetBrowserModel.h"

#include <gtest/gtest.h>

namespace
{
class PresetBrowserDrawerTest : public kvane::test::PresetLibraryFixture
{
protected:
    // Saves a user preset that becomes the library's current one, so callers read its id from
    // getCurrentPresetId() straight after. The ASSERT inside returns from this helper alone, and
    // the calling test goes on after a failure.
    void addUser (const juce::String& name, const juce::String& bank, const juce::String& genre = {}, int cpu = 50)
    {
        // Each preset starts from the init preset, so nothing of the one saved before is carried
        // over into it.
        library().loadInitPreset();
        KorvanePresetLibrary::PresetEntry e;
        e.name = name;
        e.category = "Pad";
        e.bank = bank;
        e.genre = genre;
        e.cpu = cpu;
        ASSERT_TRUE (library().saveUserPreset (e)) << library().getStatusText();
    }

    std::unique_ptr<KorvanePresetBrowserDrawer> makeDrawer()
    {
        // The rescan comes before the drawer is built, so presets a test has just added are in its
        // list and filter choices.
        library().rescan();
        auto d = std::make_unique<KorvanePresetBrowserDrawer> (library(), processor->getWavetableLibrary());
        // The callback writes into the fixture, so a drawer must not outlive it. It is set before
        // the first refresh below, which then fills the recorded values.
        d->onStepButtonsChanged = [this] (bool enabled, const juce::String& tooltip, const juce::String&) {
            stepEnabled = enabled;
            stepTooltip = tooltip;
            ++stepUpdates;
        };
        d->refreshPresetBrowser (false);
        return d;
    }

    // Passing false to setText() sends no change message, and these tests run no message loop, so
    // the refresh is called by hand and its outcome can be checked on the next line.
    static void search (KorvanePresetBrowserDrawer& d, const juce::String& text)
    {
        d.searchField.setText (text, false);
        d.refreshPresetBrowser (false); // what the field's change message runs
    }

    bool stepEnabled = false;
    juce::String stepTooltip;
    // Counts the reports, so a test can tell that no refresh took place even where the values
    // would have stayed the same.
    int stepUpdates = 0;
};
} // namespace

TEST (PresetBrowserModel, SteppingWrapsAndAnUnlistedPresetStepsToAnEnd)
{
    struct Case
    {
        // Here -1 as current means that the preset is not in the list, and -1 as expected means
        // that there is no row to go to.
        int rows, current, delta, expected;
    };
    // With five rows, +1 from row 4 wraps to 0 and -1 from row 0 wraps to 4. For an unlisted
    // preset just a positive step goes to the first row; a step of 0 gives the last one, as -1
    // does.
    const Case cases[] = {
        { 5, 4, +1, 0 }, { 5, 0, -1, 4 }, { 5, 2, +1, 3 }, { 5, 2, -1, 1 }, // inside and across both ends
        { 5, -1, +1, 0 }, { 5, -1, -1, 4 }, { 5, -1, 0, 4 },                // not listed: first or last
        { 1, 0, +1, 0 }, { 1, 0, -1, 0 },                                   // one row steps onto itself
        { 0, -1, +1, -1 }, { 0, -1, -1, -1 },                               // nothing to step through
    };
    for (const auto& c : cases)
        EXPECT_EQ (kvane::chrome::stepTargetRow (c.rows, c.current, c.delta), c.expected)
            << c.rows << " rows, at " << c.current << ", by " << c.delta;
}

TEST (PresetBrowserModel, RecentsKeepTheirOnScreenOrderAndNewOnesGoLast)
{
    // Previous screen: 7, 3, 5 (the library now orders 3, 9, 7, 5).
    std::vector<std::uint64_t> result { 3, 9, 7, 5 };
    // The function returns a preset's former row, or -1 if it had none. 7, 3 and 5 had rows 0, 1
    // and 2 and come first in that order; 9 is new and goes to the end, though the library has it
    // second.
    kvane::chrome::keepPreviousOrder (result, [] (std::uint64_t i) { return i == 7 ? 0 : i == 3 ? 1 : i == 5 ? 2 : -1; });
    EXPECT_EQ (result, (std::vector<std::uint64_t> { 7, 3, 5, 9 }));
}

TEST (PresetBrowserModel, FilterValuesDropBlanksAndCaseDuplicatesAndSortIgnoringCase)
{
    std::vector<KorvanePresetLibrary::PresetEntry> entries (6);
    const char* banks[] { "beta", "Alpha", "  ", "BETA", "", "gamma" };
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].bank = banks[i];
    const auto values = kvane::chrome::collectFilterValues (entries, [] (const auto& e) { return e.bank; });
    // "beta" and "BETA" are one value, kept in the spelling met first, and the two blank names are
    // dropped. The sort ignores case; by character code "beta" would still follow "Alpha", but
    // mixed spellings would not stay together.
    EXPECT_EQ (values, juce::StringArray ({ "Alpha", "beta", "gamma" }));
    // Id 1 is the "All" choice, so the values begin at 2: "Alpha" is 2, "beta" 3 and "gamma" 4.
    // "BETA" is matched ignoring case and gives 3; a text that is no longer offered falls back to
    // 1.
    EXPECT_EQ (kvane::chrome::idForRememberedText (values, "BETA"), 3);
    EXPECT_EQ (kvane::chrome::idForRememberedText (values, "Gone"), 1);
    EXPECT_EQ (kvane::chrome::idForRememberedText (values, "All Banks"), 1);
}

TEST_F (PresetBrowserDrawerTest, AnEmptyResultDisablesSteppingAndSaysSo)
{
    auto d = makeDrawer();
    const int size = (int) library().getEntries().size();
    // More than two presets are needed, so that an empty result differs clearly from the full one.
    ASSERT_GT (size, 2);
    EXPECT_TRUE (stepEnabled);
    EXPECT_EQ (d->getResultCount(), size);

    search (*d, "zzqqxx no such preset");
    EXPECT_FALSE (stepEnabled);
    EXPECT_EQ (d->getResultCount(), 0);
    EXPECT_EQ (d->title.getText(), "PRESET BROWSER   /   0 OF " + juce::String (size));
    EXPECT_EQ (d->nameLabel.getText(), "No matching presets");
    EXPECT_FALSE (d->loadButton.isEnabled());
    EXPECT_FALSE (d->favoriteButton.isEnabled());
    EXPECT_FALSE (d->manageButton.isEnabled());
    EXPECT_EQ (d->getSelectedBrowserCatalogueIndex(), -1);
    EXPECT_TRUE (d->resetFiltersButton.isEnabled());

    // Both calls below meet an empty list and must leave the loaded preset alone. They go to the
    // methods directly, so the disabled buttons do not shield them.
    const auto before = library().getCurrentPresetId();
    d->step (+1);
    d->loadSelectedBrowserPreset();
    EXPECT_EQ (library().getCurrentPresetId(), before);

    // Spaces only match every preset but still count as a search to reset.
    search (*d, "   ");
    EXPECT_TRUE (stepEnabled);
    EXPECT_EQ (d->getResultCount(), size);
    EXPECT_TRUE (d->resetFiltersButton.isEnabled());
    EXPECT_TRUE (stepTooltip.contains (juce::String (size) + " presets"));
}

TEST_F (PresetBrowserDrawerTest, SteppingLoadsAndWrapsAtBothEnds)
{
    auto d = makeDrawer();
    juce::StringArray loads;
    // Logs the id that is current when the callback runs, so the log shows both the order of the
    // loads and that the preset was already in force by then.
    d->onPresetLoaded = [&] (bool ok, const juce::String&) { loads.add (ok ? library().getCurrentPresetId() : "failed"); };
    const int n = d->getResultCount();
    ASSERT_GT (n, 2);
    const auto first = d->listModel.getRow (0)->id, last = d->listModel.getRow (n - 1)->id;

    // Loaded through the library and not the drawer, so onPresetLoaded is not called and the log
    // below holds just the two steps.
    ASSERT_TRUE (library().loadPresetById (last));
    d->refreshPresetBrowser (false);
    d->step (+1);
    EXPECT_EQ (library().getCurrentPresetId(), first);
    d->step (-1);
    EXPECT_EQ (library().getCurrentPresetId(), last);
    EXPECT_EQ (loads.joinIntoString ("|"), first + "|" + last);

    // The loaded preset filtered out of the list: "<" takes the last row, ">" the first.
    addUser ("Outside", "User");
    library().rescan();
    d->refreshPresetBrowserFilterChoices();
    d->filters[KorvanePresetBrowserDrawer::sourceFilter].setSelectedId (2, juce::dontSendNotification);
    d->refreshPresetBrowser (false);
    // Makes sure the filter really hides the loaded preset; otherwise the steps below would be
    // ordinary ones from a listed row.
    ASSERT_EQ (d->listModel.findRowById (library().getCurrentPresetId()), -1);
    d->step (-1);
    EXPECT_EQ (library().getCurrentPresetId(), last);
    ASSERT_TRUE (library().loadPresetById (library().getEntries().back().id));
    d->step (+1);
    EXPECT_EQ (library().getCurrentPresetId(), first);
}

TEST_F (PresetBrowserDrawerTest, AVanishedBankFallsBackToAllBanksWithoutARefreshOfItsOwn)
{
    addUser ("One", "Alpha");
    addUser ("Two", "Beta");
    const auto twoId = library().getCurrentPresetId();
    auto d = makeDrawer();
    auto& bank = d->filters[KorvanePresetBrowserDrawer::bankFilter];
    // The item is looked up by its text, because its position depends on which other banks the
    // library holds.
    for (int i = 0; i < bank.getNumItems(); ++i)
        if (bank.getItemText (i) == "Beta")
            bank.setSelectedItemIndex (i, juce::dontSendNotification);
    // The loop selects nothing if the bank is missing, and this stops the test before the later
    // checks lose their meaning.
    ASSERT_EQ (bank.getText(), "Beta");
    d->refreshPresetBrowser (false);
    EXPECT_EQ (d->getResultCount(), 1);

    // The Beta preset goes; the refill no longer offers Beta.
    ASSERT_TRUE (library().deleteUserPreset (twoId)) << library().getStatusText();
    library().rescan();
    // Taken just before the refill. The choice falls back silently to id 1, and the number of
    // reports must not change; the caller decides when the result is rebuilt.
    const int updates = stepUpdates;
    d->refreshPresetBrowserFilterChoices();
    EXPECT_EQ (bank.getSelectedId(), 1);
    EXPECT_EQ (bank.getText(), "All Banks");
    EXPECT_EQ (stepUpdates, updates) << "the refill must not refresh the result by itself";
    for (int i = 0; i < bank.getNumItems(); ++i)
        EXPECT_NE (bank.getItemText (i), "Beta");
}

TEST_F (PresetBrowserDrawerTest, HiddenFiltersAreCountedAndStayInForce)
{
    addUser ("Heavy House", "User", "House", 90);
    addUser ("Light House", "User", "House", 10);
    auto d = makeDrawer();
    ASSERT_FALSE (d->moreFiltersButton.getToggleState());
    EXPECT_EQ (d->moreFiltersButton.getButtonText(), "MORE FILTERS");
    EXPECT_FALSE (d->resetFiltersButton.isEnabled());

    auto& genre = d->filters[KorvanePresetBrowserDrawer::genreFilter];
    for (int i = 0; i < genre.getNumItems(); ++i)
        if (genre.getItemText (i) == "House")
            genre.setSelectedItemIndex (i, juce::dontSendNotification);
    // The two presets share the genre and differ in load, 90 against 10, so the genre filter
    // leaves both and this one leaves just the heavier.
    d->filters[KorvanePresetBrowserDrawer::cpuFilter].setSelectedId (4, juce::dontSendNotification); // Heavy
    d->refreshPresetBrowser (false);
    // The button is off, so the genre and load filters are out of sight while they narrow the
    // list; the 2 in its text tells the user that they are at work.
    EXPECT_EQ (d->moreFiltersButton.getButtonText(), "MORE FILTERS (2)");
    EXPECT_TRUE (d->resetFiltersButton.isEnabled());
    ASSERT_EQ (d->getResultCount(), 1);
    EXPECT_EQ (d->listModel.getRow (0)->name, "Heavy House");

    // RESET FILTERS clears filters and toggles but keeps favourites.
    ASSERT_TRUE (library().toggleFavorite (d->listModel.getRow (0)->id));
    d->favoritesToggle.setToggleState (true, juce::dontSendNotification);
    d->resetFilters();
    EXPECT_EQ (d->moreFiltersButton.getButtonText(), "MORE FILTERS");
    EXPECT_FALSE (d->favoritesToggle.getToggleState());
    EXPECT_EQ (d->getResultCount(), (int) library().getEntries().size());
    // The toggle that shows favourites is off again, but the mark set above stays in the library.
    EXPECT_EQ (library().getFavoriteIds().size(), 1);
}

TEST_F (PresetBrowserDrawerTest, KeysInTheSearchMoveTheSelectionAndReturnLoads)
{
    auto d = makeDrawer();
    // Without a size the list would have no visible rows, and page down moves by what fits on a
    // page.
    d->setSize (1000, 760);
    d->list.selectRow (0);
    // False leaves the key to the search field, so letters are still typed while the arrow and
    // page keys move the selection.
    EXPECT_FALSE (d->handleSearchKey (juce::KeyPress ('a')));
    EXPECT_TRUE (d->handleSearchKey (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (d->list.getSelectedRow(), 1);
    EXPECT_TRUE (d->handleSearchKey (juce::KeyPress (juce::KeyPress::upKey)));
    // The first up goes from row 1 to 0; this one finds no row above and stays there. It still
    // counts as handled, and unlike the step buttons it does not wrap to the end.
    EXPECT_TRUE (d->handleSearchKey (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (d->list.getSelectedRow(), 0) << "held keys stop at the top";
    EXPECT_TRUE (d->handleSearchKey (juce::KeyPress (juce::KeyPress::pageDownKey)));
    EXPECT_GT (d->list.getSelectedRow(), 1);

    // The id is taken before the load, because loading refreshes the rows and the selection.
    const auto wanted = d->listModel.getRow (d->list.getSelectedRow())->id;
    d->searchField.onReturnKey();
    EXPECT_EQ (library().getCurrentPresetId(), wanted);
    EXPECT_TRUE (d->listModel.getRow (d->list.getSelectedRow())->loaded);

    // Return on the focused list and a double click load the row too.
    d->list.selectRow (0);
    d->listModel.returnKeyPressed (0);
    EXPECT_EQ (library().getCurrentPresetId(), d->listModel.getRow (0)->id);
    const auto third = d->listModel.getRow (2)->id;
    d->listModel.onRowDoubleClicked (2);
    EXPECT_EQ (library().getCurrentPresetId(), third);
    // The double click also has to move the selection, which stood on row 0.
    EXPECT_EQ (d->listModel.getRow (d->list.getSelectedRow())->id, third);
}

TEST_F (PresetBrowserDrawerTest, NoRebuildWhileThePointerIsDownOnTheList)
{
    auto d = makeDrawer();
    const int all = d->getResultCount();
    d->listPointerDown();
    search (*d, "zzqqxx no such preset");
    // The old count stays although the search text has changed; the refresh is noted as pending
    // and runs when the pointer is released.
    EXPECT_EQ (d->getResultCount(), all) << "rows must not move under a dragging pointer";
    EXPECT_TRUE (d->isRefreshPending());
    d->listPointerUp();
    EXPECT_FALSE (d->isRefreshPending());
    EXPECT_EQ (d->getResultCount(), 0);
}

TEST_F (PresetBrowserDrawerTest, SaveManageFollowsTheSelectedPresetsKind)
{
    addUser ("Mine", "User");
    auto d = makeDrawer();
    juce::StringArray managed;
    d->onManagePreset = [&] (const juce::String& id) { managed.add (id); };

    // The preset saved above is still the current one, so its row is found by that id whatever
    // place the sort gave it.
    d->list.selectRow (d->listModel.findRowById (library().getCurrentPresetId()));
    EXPECT_EQ (d->manageButton.getButtonText(), "MANAGE USER");
    EXPECT_TRUE (d->manageButton.isEnabled());
    d->manageSelected();
    EXPECT_EQ (managed.joinIntoString ("|"), library().getCurrentPresetId());

    d->list.selectRow (0);
    // User presets have ids that begin with "user:", so this confirms that the first row is a
    // factory preset before its texts are checked.
    ASSERT_FALSE (d->listModel.getRow (0)->id.startsWith ("user:"));
    EXPECT_EQ (d->manageButton.getButtonText(), "FACTORY READ ONLY");
    EXPECT_FALSE (d->manageButton.isEnabled());
    EXPECT_TRUE (d->detailsLabel.getText().contains ("Factory preset is read-only."));
    d->manageSelected();
    // Called directly, past the disabled button, manageSelected() must refuse a factory preset by
    // itself; the list keeps the one id from before.
    EXPECT_EQ (managed.size(), 1);
}

TEST_F (PresetBrowserDrawerTest, LoadingFromTheRecentsKeepsTheirOrderOnScreen)
{
    addUser ("Recent A", "User");
    const auto a = library().getCurrentPresetId();
    addUser ("Recent B", "User");
    const auto b = library().getCurrentPresetId();
    addUser ("Recent C", "User");
    const auto c = library().getCurrentPresetId();
    auto d = makeDrawer();
    // The recents are emptied so that just the three loads that follow decide their order: a, b, c
    // loaded in turn gives c, b, a.
    library().clearRecents();
    for (const auto& id : { a, b, c })
        ASSERT_TRUE (library().loadPresetById (id));

    d->recentsToggle.setToggleState (true, juce::dontSendNotification);
    d->refreshPresetBrowser (false);
    auto order = [&] {
        juce::StringArray ids;
        // Ids are read from the model's rows, so this is the order on screen and not the
        // library's.
        for (const auto& row : d->listModel.rows)
            ids.add (row.id);
        return ids.joinIntoString ("|");
    };
    ASSERT_EQ (order(), c + "|" + b + "|" + a) << "newest first";

    d->list.selectRow (2);
    d->loadSelectedBrowserPreset();
    EXPECT_EQ (library().getCurrentPresetId(), a);
    // The library has already moved the preset to the front, while the list still shows it third;
    // rows do not jump away under a user who works through them.
    EXPECT_EQ (library().getRecentIndex (a), 0);
    EXPECT_EQ (order(), c + "|" + b + "|" + a) << "the loaded preset keeps its place";
    EXPECT_EQ (d->listModel.getRow (d->list.getSelectedRow())->id, a);

    // A filter change afterwards shows the library's order again.
    d->refreshPresetBrowser (false);
    // The library's order is a, then c and b: the load put the third one first and left the other
    // two as they were.
    EXPECT_EQ (order(), a + "|" + c + "|" + b);
}

TEST_F (PresetBrowserDrawerTest, ASelectionThatLeavesTheResultMovesToTheFirstRow)
{
    addUser ("Keep Alpha", "User");
    addUser ("Keep Beta", "User");
    auto d = makeDrawer();
    search (*d, "keep");
    ASSERT_EQ (d->getResultCount(), 2);
    d->list.selectRow (1);
    EXPECT_EQ (d->nameLabel.getText(), "Keep Beta");
    // The selected row 1 no longer exists. The selection goes to row 0 and the name follows, so
    // LOAD and the details do not refer to a preset that has left the list.
    search (*d, "keep alpha");
    ASSERT_EQ (d->getResultCount(), 1);
    EXPECT_EQ (d->list.getSelectedRow(), 0);
    EXPECT_EQ (d->nameLabel.getText(), "Keep Alpha");
}

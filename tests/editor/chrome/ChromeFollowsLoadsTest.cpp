// What the chrome shows after a preset load, and from the editor's opening:
// the compare drawer and the A/B tooltip, the toolbar's "<" and ">", an open
// preset browser after INIT, INIT's fresh look at the user folder, and the
// tools menu's save and help items.

#include "content/PresetTestSupport.h"
#include "content/ContentIdentifiers.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/CreativePresetDrawer.h"
#include "editor/chrome/KorvaneUpdatesPanel.h"
#include "editor/chrome/PresetBrowserDrawer.h"
#include "editor/chrome/SavePresetDrawer.h"
#include "editor/chrome/ToolsMenu.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Runs each test against an editor opened through the processor, on top of the preset library
// fixture. The tests press the editor's controls, then compare what the controls show with what
// library() holds.
class ChromeFollowsLoads : public kvane::test::PresetLibraryFixture
{
protected:
    // The base comes first, as it provides the processor that creates the editor. If the cast
    // gives null, the ASSERT ends SetUp, gtest skips the test body and TearDown still runs.
    void SetUp() override
    {
        PresetLibraryFixture::SetUp();
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    // The reverse of SetUp: the processor is told while the editor still exists, then the editor
    // goes, then the base with the processor. The null check covers a SetUp that got no editor.
    void TearDown() override
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        PresetLibraryFixture::TearDown();
    }

    // Saves the current sound as a user preset and returns its id, relying on a save making the
    // new preset the current one. ASSERT can't be used in a function that returns a value, so a
    // failed save is recorded and the id of whatever is current comes back.
    juce::String saveUser (const juce::String& name, const juce::String& category = "Pad")
    {
        EXPECT_TRUE (library().saveUserPresetAs (name, category, "", "")) << library().getStatusText();
        return library().getCurrentPresetId();
    }

    // Counts root itself and everything below it, hidden components included, so a result of 1
    // proves that an ID is unique in the tree.
    static int countWithId (juce::Component& root, const juce::String& id)
    {
        int n = root.getComponentID() == id ? 1 : 0;
        for (auto* child : root.getChildren())
            n += countWithId (*child, id);
        return n;
    }

    // Gives a copy of the browser's row for a preset, or nothing when the list has no such id. The
    // copy doesn't follow later loads, so the tests ask again after each one.
    std::optional<KorvanePresetBrowserListModel::Row> browserRow (const juce::String& id)
    {
        auto& model = editor->getPresetBrowserDrawer()->listModel;
        return model.getRow (model.findRowById (id));
    }

    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
};

// Builds the whole A/B tooltip from the two slot states, which are lower case here and upper case
// in the drawer's status label.
juce::String compareTooltip (const char* a, const char* b)
{
    return juce::String ("Compare captured sounds. A: ") + a + ", B: " + b + ". Open Capture / Restore controls.";
}
} // namespace

TEST_F (ChromeFollowsLoads, TheCompareDrawerAndAbTooltipForgetSnapshotsAPresetLoadCleared)
{
    using D = KorvaneCreativePresetDrawer;
    auto& drawer = editor->getCreativeDrawer();
    auto& ab = editor->getHeader().compare;
    EXPECT_EQ (ab.getTooltip(), compareTooltip ("empty", "empty")) << "from the editor's opening";

    editor->setCreativeDrawerVisible (true);
    // Calling onClick directly runs the handler at once, without a message loop and whether or not
    // the button is enabled.
    drawer.getButton (D::captureA).onClick();
    ASSERT_TRUE (drawer.getButton (D::restoreA).isEnabled());
    EXPECT_EQ (ab.getTooltip(), compareTooltip ("captured", "empty"));

    // Each way of loading a preset clears both snapshots in the library; the
    // drawer and A/B say so at once.
    const std::pair<const char*, std::function<void()>> loads[] {
        { ">", [&] { editor->getPresetToolbar().next.onClick(); } },
        { "<", [&] { editor->getPresetToolbar().previous.onClick(); } },
        { "INIT", [&] { editor->getPresetToolbar().init.onClick(); } },
    };
    // Every round captures both slots again, because the load of the round before emptied them.
    // Without that, the second and third ways of loading would pass with nothing to clear.
    for (const auto& [name, load] : loads)
    {
        drawer.getButton (D::captureA).onClick();
        drawer.getButton (D::captureB).onClick();
        load();
        // Slot A is false and slot B is true. This has to hold first: the checks after it ask
        // whether the display follows a library that really is empty.
        ASSERT_FALSE (library().hasCompareSnapshot (false) || library().hasCompareSnapshot (true)) << name;
        EXPECT_EQ (drawer.getStatusLabel().getText(), "COMPARE  |  A: EMPTY  |  B: EMPTY  |  snapshots are runtime-only")
            << name;
        // Swap belongs here too, as it is off when neither slot holds a sound.
        for (const auto b : { D::restoreA, D::restoreB, D::swap })
            EXPECT_FALSE (drawer.getButton (b).isEnabled()) << name << " " << drawer.getButton (b).getButtonText();
        EXPECT_EQ (ab.getTooltip(), compareTooltip ("empty", "empty")) << name;
    }
}

TEST_F (ChromeFollowsLoads, StepButtonsHaveTheirStateFromTheOpeningAndInitRefreshesAnOpenBrowser)
{
    // "<" and ">" step through the browser's result before it was ever shown.
    auto& bar = editor->getPresetToolbar();
    auto* browser = editor->getPresetBrowserDrawer();
    ASSERT_NE (browser, nullptr);
    ASSERT_GT (browser->getResultCount(), 0);
    EXPECT_FALSE (browser->isVisible());
    // The expected text is built from the browser's own count, so it holds however many presets
    // the library has.
    const auto tooltip = "Browse the " + juce::String (browser->getResultCount())
                         + " presets matching the Browser filters. Reset filters in BROWSE to return to the full library.";
    for (auto* button : { &bar.previous, &bar.next })
    {
        EXPECT_TRUE (button->isEnabled());
        EXPECT_EQ (button->getTooltip(), tooltip);
    }

    // INIT with the browser open: the rows say what is loaded now.
    const auto user = saveUser ("Glass Pad");
    // The preset is saved before the browser opens, so its row is there, tagged as loaded, when
    // INIT is pressed.
    editor->setPresetBrowserVisible (true);
    ASSERT_TRUE (browserRow (user).has_value());
    ASSERT_TRUE (browserRow (user)->loaded);
    const int shownBefore = browser->getResultCount();

    bar.init.onClick();
    const auto initId = library().getCurrentPresetId();
    // If INIT kept the same id, the user preset would rightly stay tagged and the check on its row
    // would mean nothing.
    ASSERT_NE (initId, user);
    ASSERT_TRUE (browserRow (user).has_value());
    EXPECT_FALSE (browserRow (user)->loaded) << "the preset INIT replaced is no longer tagged LOADED";
    // The sound INIT loads need not have a row of its own. Its tag is checked when it has one.
    if (const auto init = browserRow (initId))
        EXPECT_TRUE (init->loaded);
    EXPECT_EQ (browser->getResultCount(), shownBefore);
}

TEST_F (ChromeFollowsLoads, InitReadsTheUserFolderAgain)
{
    // A preset file copied into the user folder while the editor is open, or
    // removed from it: INIT's list and the browser show what is there now.
    auto& bar = editor->getPresetToolbar();
    const juce::String id ("user:dropped-in");
    // The file is written straight to disk, past the library, so the list can't know of it until
    // something reads the folder again.
    const auto file = writePreset (userFolder().getChildFile ("Dropped In.korvanepreset"),
                                   "formatVersion=\"2\" presetId=\"user:dropped-in\" name=\"Dropped In\" category=\"Pad\"",
                                   "<Parameters/>");
    ASSERT_FALSE (bar.presetIds.contains (id)) << "not listed before INIT";

    // The order matters: the first round finds the added file, the second deletes that same file
    // and expects INIT to drop it from both the toolbar's list and the browser.
    for (const bool present : { true, false })
    {
        if (! present)
            ASSERT_TRUE (file.deleteFile());
        bar.init.onClick();
        EXPECT_EQ (bar.presetIds.contains (id), present) << (present ? "added" : "removed");
        EXPECT_EQ (browserRow (id).has_value(), present) << (present ? "added" : "removed");
        // The toolbar keeps one id for each library entry, so an id left over from before the
        // re-read would show up as a wrong size.
        EXPECT_EQ (bar.presetIds.size(), (int) library().getEntries().size());
        EXPECT_EQ (editor->getSaveDrawer().getField (KorvaneSavePresetDrawer::nameField).getText(), "Init");
    }
    if (const auto init = browserRow (library().getCurrentPresetId()))
        EXPECT_TRUE (init->loaded);
}

// Loads presets in several ways and compares the save form right after each load with the form as
// it reads when the drawer is opened afresh. The two must agree whether the drawer was open or
// closed during the load.
TEST_F (ChromeFollowsLoads, TheSaveFormReadsEveryLoadAsAnOpeningOnItDoes)
{
    using D = KorvaneSavePresetDrawer;
    auto& bar = editor->getPresetToolbar();
    auto& save = editor->getSaveDrawer();
    auto* browser = editor->getPresetBrowserDrawer();
    // Matches the name and source 0, the factory presets, so a user preset of the same name isn't
    // picked. An unknown name records a failure and gives an empty id.
    const auto factoryId = [this] (const char* name) {
        for (const auto& e : library().getEntries())
            if (e.name == name && e.source == 0)
                return e.id;
        ADD_FAILURE() << name;
        return juce::String();
    };
    const auto saw = factoryId ("ZBQ Wide Saw"), bass = factoryId ("Neon Bass");
    const auto own = kvane::test::glassPadEntry();
    // This save goes directly to the library, not through the drawer, so the editor's list and
    // selection are brought up to date by hand below.
    ASSERT_TRUE (library().saveUserPreset (own)) << library().getStatusText();
    const auto glass = library().getCurrentPresetId();
    editor->refreshPresetList();
    editor->syncPresetSelection();

    // One control under each ID: the drawer's.
    for (const auto* id : { "preset.save.name", "preset.delete" })
        EXPECT_EQ (countWithId (*editor, id), 1) << id;

    // Every field of the form, as text.
    const auto form = [&save] {
        juce::StringArray f;
        for (int i = 0; i < D::numFields; ++i)
            f.add (save.getField ((D::Field) i).getText());
        f.add (save.getTypeList().getText());
        for (int r = 0; r < D::numRatings; ++r)
            f.add (juce::String (save.getRating ((D::Rating) r).getValue()));
        f.add (save.getMpeToggle().getToggleState() ? "MPE" : "-");
        return f;
    };
    // What the drawer reads when it is opened afresh on the loaded preset.
    const auto formOnOpening = [&] {
        editor->setSaveDrawerVisible (false);
        editor->setSaveDrawerVisible (true);
        return form();
    };

    // The list's items and presetIds share their indexes. The synchronous notification makes the
    // load finish before the call returns, so the form can be read straight after.
    const auto fromList = [&] (const juce::String& id) {
        bar.presetList.setSelectedItemIndex (bar.presetIds.indexOf (id), juce::sendNotificationSync);
    };
    const auto fromBrowser = [&] (const juce::String& id) {
        browser->list.selectRow (browser->listModel.findRowById (id));
        browser->loadButton.onClick();
    };
    // The order keeps neighbours different: saw, bass, Init, pad, saw, Init. A form that missed a
    // load would still show the preset before it and fail the comparison with previous.
    struct Load
    {
        const char* what;
        std::function<void()> load;
        const char *name, *type;
    } const loads[] {
        { "the list", [&] { fromList (saw); }, "ZBQ Wide Saw", "Lead" },
        { "the list, from the saw", [&] { fromList (bass); }, "Neon Bass", "Bass" },
        { "INIT", [&] { bar.init.onClick(); }, "Init", "User" },
        { "the browser", [&] { fromBrowser (glass); }, "Glass Pad", "Pad" },
        { "the browser, from the pad", [&] { fromBrowser (saw); }, "ZBQ Wide Saw", "Lead" },
        { "INIT, from the saw", [&] { bar.init.onClick(); }, "Init", "User" },
    };
    for (const bool open : { true, false })
    {
        editor->setSaveDrawerVisible (open);
        // Starts empty in each pass, so the first load is compared with no form at all and can't
        // fail there.
        juce::StringArray previous;
        for (const auto& l : loads)
        {
            const auto what = juce::String (l.what) + (open ? ", drawer open" : ", drawer closed");
            // Text typed by hand must give way to the loaded preset's, so a load that left the
            // fields alone would be caught by the name check.
            save.getField (D::nameField).setText ("Typed Over");
            save.getField (D::tagsField).setText ("typed tags");
            l.load();
            // Read before formOnOpening runs, since that reopens the drawer and would hide a form
            // that had not followed the load.
            const auto followed = form();
            // A load must neither open nor close the drawer.
            ASSERT_EQ (save.isVisible(), open) << what;
            EXPECT_EQ (followed[D::nameField], l.name) << what;
            EXPECT_EQ (followed[D::numFields], l.type) << what;
            EXPECT_NE (followed, previous) << what << ": the loads differ";
            EXPECT_EQ (followed, formOnOpening()) << what;
            editor->setSaveDrawerVisible (open);
            previous = followed;
            // The browser's rows say what is loaded now, whichever way it was loaded.
            const auto current = library().getCurrentPresetId();
            // At most the current preset's row may be tagged. If the current preset has no row,
            // every row must be untagged.
            for (const auto& row : browser->listModel.rows)
                EXPECT_EQ (row.loaded, row.id == current) << what << " " << row.name;
        }
    }

    // ">" loads through the browser too.
    editor->setSaveDrawerVisible (true);
    bar.next.onClick();
    EXPECT_EQ (save.getField (D::nameField).getText(), library().getCurrentPresetName());
    // Kept in a variable because the order in which a call's arguments are evaluated isn't fixed:
    // formOnOpening could run first and refresh the form.
    const auto afterStep = form();
    EXPECT_EQ (afterStep, formOnOpening());

    // SAVE after a load stores the loaded sound's metadata.
    fromList (saw);
    fromList (bass);
    save.getField (D::nameField).setText ("My Bass");
    save.getCommitButton().onClick();
    // The save has made the new preset current, so the current id finds it. Both pointers are
    // looked up after the save, and nothing changes the library while they are in use.
    const auto* saved = library().findPreset (library().getCurrentPresetId());
    ASSERT_NE (saved, nullptr);
    const auto* neon = library().findPreset (bass);
    ASSERT_NE (neon, nullptr);
    EXPECT_EQ (saved->name, "My Bass");
    const juce::StringArray savedTexts { saved->character, saved->tags, saved->description },
        bassTexts { neon->character, neon->tags, neon->description };
    EXPECT_EQ (savedTexts, bassTexts);
    const std::vector<int> savedRatings { saved->brightness, saved->motion, saved->cpu },
        bassRatings { neon->brightness, neon->motion, neon->cpu };
    EXPECT_EQ (savedRatings, bassRatings);

    // Managing a preset: the form stays that preset's whatever is loaded.
    editor->manageUserPreset (glass);
    ASSERT_TRUE (save.isManaging());
    const auto managed = form();
    fromList (saw);
    EXPECT_EQ (form(), managed);
    EXPECT_EQ (save.getField (D::nameField).getText(), "Glass Pad");
    EXPECT_EQ (save.getTypeList().getText(), "Pad");
}

TEST_F (ChromeFollowsLoads, DeleteUserPresetFollowsTheStatusLine)
{
    auto& save = editor->getSaveDrawer();
    auto& deleteButton = save.getDeleteButton();
    const auto kept = saveUser ("Kept Pad");
    const auto doomed = saveUser ("Doomed Pad");
    // A file without a format version is a legacy preset, named by its path.
    const auto legacyFile = writePreset (userFolder().getChildFile ("Old Keys.korvanepreset"),
                                         "name=\"Old Keys\" category=\"Keys\"", "<Parameters/>");
    editor->refreshPresetList();
    // The id comes from the file's full path, through the same function the program has for legacy
    // presets, so the refreshed library can be asked for it.
    const auto legacyId = kvane::makeLegacyPresetId (legacyFile.getFullPathName());
    const auto* legacy = library().findPreset (legacyId);
    ASSERT_TRUE (legacy != nullptr && legacy->legacy && legacy->source == 1);

    // Save mode: the loaded preset is the one DELETE would delete.
    struct Case
    {
        // An empty id stands for pressing INIT; the other cases are loaded by their id.
        const char* what;
        juce::String id;
        bool enabled;
    } const cases[] { { "a loaded user preset", kept, true }, { "a legacy user preset", legacyId, false }, { "Init", "", false } };
    for (const auto& c : cases)
    {
        if (c.id.isEmpty())
            editor->getPresetToolbar().init.onClick();
        else
            ASSERT_TRUE (library().loadPresetById (c.id)) << c.what;
        editor->setSaveDrawerVisible (true);
        EXPECT_EQ (deleteButton.isEnabled(), c.enabled) << c.what << ", on opening";
        editor->setSaveDrawerVisible (false);
        // Puts the button in the wrong state on purpose, so the status refresh has to correct it.
        // For the kept pad it goes from on to off, and the refresh must turn it on again, with the
        // drawer closed.
        deleteButton.setEnabled (! c.enabled);
        editor->updateStatusLine (false);
        EXPECT_EQ (deleteButton.isEnabled(), c.enabled) << c.what << ", on the status refresh";
    }

    // Managing a preset that is not loaded: DELETE is for it, until its file goes.
    ASSERT_TRUE (library().loadPresetById (kept));
    editor->manageUserPreset (doomed);
    ASSERT_TRUE (save.isManaging());
    editor->updateStatusLine (false);
    EXPECT_TRUE (deleteButton.isEnabled());
    // The file is deleted behind the library's back, so the list is refreshed before the status
    // line looks at the button again.
    ASSERT_TRUE (library().findPreset (doomed)->file.deleteFile());
    editor->refreshPresetList();
    editor->updateStatusLine (false);
    EXPECT_FALSE (deleteButton.isEnabled()) << "the managed preset's file is gone";
}

TEST_F (ChromeFollowsLoads, ToolsMenuSaveItemLeavesManageModeAndHelpClosesTheUpdatesPanel)
{
    namespace ids = kvane::editor::toolsMenuIds;
    auto& save = editor->getSaveDrawer();
    const auto managed = saveUser ("Managed Pad");
    // Loads Init so that the managed preset is not also the loaded one.
    library().loadInitPreset();

    // Managing a preset, then OPTIONS > "Save / manage user preset": save mode, still open.
    editor->manageUserPreset (managed);
    ASSERT_TRUE (save.isManaging());
    // Passes the item's id directly to the handler, so no popup menu has to open.
    editor->handleToolsMenuResult (ids::saveDrawer);
    EXPECT_TRUE (save.isVisible());
    EXPECT_FALSE (save.isManaging());
    EXPECT_TRUE (save.getManagedPresetId().isEmpty());
    EXPECT_EQ (save.getCommitButton().getButtonText(), "SAVE PRESET");

    // OPTIONS > "Help / diagnostics": the drawers and every other panel close.
    editor->showUpdatesPanel();
    auto* updates = editor->getUpdatesPanel();
    auto* options = editor->getPerformanceOptionsPanel();
    auto* midiXy = editor->getMidiXyPanel();
    // The panels are shown first, so that finding them hidden later proves they were closed. The
    // save drawer is still open from the steps above for the same check.
    for (auto* panel : std::initializer_list<juce::Component*> { options, midiXy })
        if (panel != nullptr)
            panel->setVisible (true);
    editor->handleToolsMenuResult (ids::diagnostics);
    ASSERT_NE (editor->getDiagnosticsPanel(), nullptr);
    EXPECT_TRUE (editor->getDiagnosticsPanel()->isVisible());
    EXPECT_FALSE (save.isVisible());
    for (auto* panel : std::initializer_list<juce::Component*> { updates, options, midiXy })
        if (panel != nullptr)
            EXPECT_FALSE (panel->isVisible()) << panel->getComponentID();
    // The loops skip a null panel, so without this check a missing updates panel would pass
    // unnoticed.
    EXPECT_NE (updates, nullptr) << "the editor has an updates panel to close";
}

// The name, type, bank and status the window gives the sound belong to the
// sound that plays: undo and redo of a load bring back the identity of the
// sound they restore (header, save form, SAVE, the project's state), a
// user's copy of a factory preset is filed as the user's, the header says
// when "<" and ">" step through a search, and no status describes a step the
// user took back.

#include "content/PresetTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/CreativePresetDrawer.h"
#include "editor/chrome/PresetBrowserDrawer.h"
#include "editor/chrome/PresetToolbar.h"
#include "editor/chrome/SavePresetDrawer.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using D = KorvaneSavePresetDrawer;
using C = KorvaneCreativePresetDrawer;
using B = KorvanePresetBrowserDrawer;

// Every test starts from the same library state: two factory presets known by id, one saved user
// preset and an open editor over the fixture's processor. Tests act through the editor's own
// controls, then compare what the library, the toolbar and the drawers say.
class SoundIdentityFollowsTheSound : public kvane::test::PresetLibraryFixture
{
protected:
    // The base fixture comes first, because the lookups below need its library. A fatal failure
    // here makes gtest skip the test body but still run TearDown, so TearDown must cope with an
    // editor that was not made.
    void SetUp() override
    {
        PresetLibraryFixture::SetUp();
        saw = factoryId ("ZBQ Wide Saw");
        bass = factoryId ("Neon Bass");
        ASSERT_TRUE (library().saveUserPreset (kvane::test::glassPadEntry())) << library().getStatusText();
        // Saving has just made the user preset the current one, so its id must be read now, before
        // any load replaces it.
        glass = library().getCurrentPresetId();
        // The caller owns what createEditorIfNeeded returns, and the unique_ptr takes that
        // ownership. A failed cast leaves it null, which the next line catches.
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->refreshPresetList();
    }

    void TearDown() override
    {
        // A JUCE processor keeps a pointer to its active editor and has to be told before that
        // editor is deleted. The editor then goes before the base fixture clears up.
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        PresetLibraryFixture::TearDown();
    }

    // The source must match as well as the name, since a user preset (source 1) may carry the same
    // name as a factory one (source 0). The first match wins.
    juce::String factoryId (const char* name)
    {
        for (const auto& e : library().getEntries())
            if (e.name == name && e.source == 0)
                return e.id;
        // An ASSERT cannot be used in a function that returns a value, so a missing preset is
        // recorded as a failure and the caller gets an empty id.
        ADD_FAILURE() << name;
        return {};
    }

    D& save() { return editor->getSaveDrawer(); }
    PresetToolbarControls& bar() { return editor->getPresetToolbar(); }
    B& browser() { return *editor->getPresetBrowserDrawer(); }

    // As the user loads: from the toolbar's list.
    void load (const juce::String& id)
    {
        // A failed ASSERT leaves this helper alone, not the test that called it, so the test goes
        // on with the sound it had before.
        ASSERT_TRUE (bar().presetIds.contains (id)) << id;
        // A ComboBox sends no change when asked for the item it already shows. Clearing it
        // silently first makes loading the same preset twice in a row a real load.
        bar().presetList.setSelectedId (0, juce::dontSendNotification);
        // The synchronous notification runs the list's handler before this call returns, so the
        // library can be checked on the next line.
        bar().presetList.setSelectedItemIndex (bar().presetIds.indexOf (id), juce::sendNotificationSync);
        ASSERT_EQ (library().getCurrentPresetId(), id);
    }

    // The identity as the header, the status line and the project show it.
    juce::String identity()
    {
        // Joining the four parts into one string lets a single comparison catch a step that
        // restores the name but leaves the type, source or id of the other sound.
        return library().getCurrentPresetName() + " | " + library().getCurrentCategory() + " | "
               + juce::String (library().getCurrentPresetSource()) + " | " + library().getCurrentPresetId();
    }

    // Read from the toolbar's label rather than from the library, so a library text that failed to
    // reach the header shows up.
    juce::String status() { return bar().statusLabel.getText(); }

    // Counting, rather than finding, tells a preset that was overwritten (1) from one that was
    // saved a second time (2).
    int userEntriesNamed (const juce::String& name)
    {
        int n = 0;
        for (const auto& e : library().getEntries())
            n += e.source == 1 && e.name == name ? 1 : 0;
        return n;
    }

    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
    juce::String saw, bass, glass;
};
} // namespace

TEST_F (SoundIdentityFollowsTheSound, UndoAndRedoOfALoadNameTheSoundTheyRestore)
{
    // The steps are stored as functions so that they run inside the loop, each after the previous
    // case has finished. The expected name and status are spelled out, so they do not depend on
    // the code under test.
    struct Case
    {
        const char* what;
        std::function<void()> first, second;
        const char* firstName;
        const char* firstStatus;
    } const cases[] {
        { "a factory preset over a user preset", [&] { load (glass); }, [&] { load (saw); }, "Glass Pad",
          "User / Pad / Glass Pad" },
        { "a user preset over a factory preset", [&] { load (bass); }, [&] { load (glass); }, "Neon Bass",
          "Factory / Bass / Neon Bass" },
        { "INIT over a user preset", [&] { load (glass); }, [&] { bar().init.onClick(); }, "Glass Pad",
          "User / Pad / Glass Pad" },
    };
    // The cases share one processor and one undo history. Each starts from the sound the previous
    // case's redo left, which is why it loads its own first sound.
    for (const auto& c : cases)
    {
        c.first();
        const auto before = identity();
        c.second();
        const auto after = identity();
        const auto afterStatus = status();
        // Were the two identities equal, the undo and redo checks below would pass without proving
        // anything.
        ASSERT_NE (after, before) << c.what;

        // The save drawer is open over the sound when UNDO is pressed.
        editor->setSaveDrawerVisible (true);
        // Calling onClick runs the button's handler directly, without a mouse event.
        bar().undo.onClick();
        EXPECT_EQ (identity(), before) << c.what;
        EXPECT_EQ (save().getField (D::nameField).getText(), c.firstName) << c.what;
        EXPECT_EQ (status(), c.firstStatus) << c.what;
        // The project saved now names the sound it holds.
        juce::MemoryBlock chunk;
        processor->getStateInformation (chunk);
        // A second processor has not seen these loads, so the name it reports after reading the
        // chunk shows what the project data carries.
        KorvaneAudioProcessor reopened;
        reopened.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (reopened.getPresetLibrary().getCurrentPresetName(), c.firstName) << c.what;

        // The project was saved between undo and redo, so this also shows that saving keeps the
        // redo step.
        bar().redo.onClick();
        EXPECT_EQ (identity(), after) << c.what;
        EXPECT_EQ (save().getField (D::nameField).getText(), library().getCurrentPresetName()) << c.what;
        EXPECT_EQ (status(), afterStatus) << c.what;
        editor->setSaveDrawerVisible (false);
    }

    // SAVE after the undo files the restored user sound under its own name:
    // over its own file, keeping its id, with no user preset named after the
    // preset taken back.
    load (glass);
    // The factory sound goes on top of the user one, so that the undo below has a load to take
    // back before SAVE is pressed.
    load (saw);
    editor->setSaveDrawerVisible (true);
    bar().undo.onClick();
    ASSERT_EQ (save().getField (D::nameField).getText(), "Glass Pad");
    save().getCommitButton().onClick();
    // The same id as at the start means SAVE wrote over the existing preset. A new file would also
    // raise the count below from 1 to 2.
    EXPECT_EQ (library().getCurrentPresetId(), glass) << library().getStatusText();
    EXPECT_EQ (userEntriesNamed ("Glass Pad"), 1);
    // The factory preset of this name has source 0 and is not counted, so any hit would be a user
    // file named after the sound that was undone.
    EXPECT_EQ (userEntriesNamed ("ZBQ Wide Saw"), 0);
    const auto* saved = library().findPreset (glass);
    ASSERT_NE (saved, nullptr);
    // Bank and author must come back with the undone sound too. Had the drawer kept what it showed
    // for the factory preset, the bank would be "User".
    EXPECT_EQ (saved->bank, "Winter");
    EXPECT_EQ (saved->author, "Ines");
}

TEST_F (SoundIdentityFollowsTheSound, TheFirstLoadOfANewInstanceUndoesToTheIdentityItStartedWith)
{
    KorvaneAudioProcessor fresh;
    auto& freshLibrary = fresh.getPresetLibrary();
    // The null undo manager keeps this removal out of the history, so the undo below takes back
    // the load and not the removal. If the child is absent, nothing happens.
    fresh.getParameterTree().state.removeChild (fresh.getParameterTree().state.getChildWithName ("PresetIdentity"), nullptr);
    // The starting name is read rather than written out, so the test holds whatever a new instance
    // starts with.
    const auto startName = freshLibrary.getCurrentPresetName();
    ASSERT_TRUE (freshLibrary.loadPresetById (saw));
    // undo() returns false when there is nothing to take back, so the assertion also proves that
    // the load was recorded as an undoable step.
    ASSERT_TRUE (fresh.getUndoManager().undo());
    EXPECT_EQ (freshLibrary.getCurrentPresetName(), startName);
    ASSERT_TRUE (fresh.getUndoManager().redo());
    EXPECT_EQ (freshLibrary.getCurrentPresetName(), "ZBQ Wide Saw");
    EXPECT_EQ (freshLibrary.getCurrentPresetId(), saw);
}

TEST_F (SoundIdentityFollowsTheSound, AUserCopyOfAFactoryPresetIsFiledAsTheUsers)
{
    load (saw);
    editor->setSaveDrawerVisible (true);
    // The drawer must not offer the factory preset's own bank and author for the copy. The type
    // describes the sound and is kept.
    EXPECT_EQ (save().getField (D::bankField).getText(), "User");
    EXPECT_EQ (save().getField (D::authorField).getText(), "Brindle Mill Audio") << "a new user preset's author";
    EXPECT_EQ (save().getTypeList().getText(), "Lead") << "what describes the sound carries over";
    save().getField (D::nameField).setText ("My Saw");
    save().getCommitButton().onClick();
    // Looked up after the commit through the current id, because SAVE makes the new copy the
    // current preset.
    const auto* copy = library().findPreset (library().getCurrentPresetId());
    ASSERT_NE (copy, nullptr);
    ASSERT_EQ (copy->source, 1);
    EXPECT_EQ (copy->bank, "User");
    // The bank is checked again in the saved file, since an entry corrected in memory alone would
    // show the old bank after the next scan.
    const auto xml = juce::parseXML (copy->file);
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("Metadata"), nullptr);
    EXPECT_EQ (xml->getChildByName ("Metadata")->getStringAttribute ("bank"), "User");

    // The browser lists it under User, never among the factory bank's.
    editor->setPresetBrowserVisible (true);
    // Picks the bank by its visible text, which applies the filter at once, then looks for the
    // copy among the rows that remain.
    const auto listed = [&] (const char* bankName) {
        auto& bank = browser().filters[B::bankFilter];
        for (int i = 0; i < bank.getNumItems(); ++i)
            if (bank.getItemText (i) == bankName)
                bank.setSelectedItemIndex (i, juce::sendNotificationSync);
        // If no item has this name the selection stays where it was, and this check reports it
        // instead of letting the row lookup answer for the wrong bank.
        EXPECT_EQ (bank.getText(), bankName);
        return browser().listModel.findRowById (copy->id) >= 0;
    };
    EXPECT_FALSE (listed ("Factory"));
    EXPECT_TRUE (listed ("User"));
    editor->setPresetBrowserVisible (false);

    // However the library is asked: a built-in's bank, or "Factory" typed,
    // gives a user file the user's bank; other banks stay as typed.
    struct Case
    {
        const char* what;
        std::function<juce::String()> save; // the saved preset's id, empty when refused
        const char* expectedBank;
    } const cases[] {
        { "saved by name over a built-in", [&] {
              // Loading a built-in first makes it the current sound, so its bank is the one a save
              // by name could wrongly inherit.
              load (bass);
              return library().saveUserPresetAs ("Named", "Bass", "", "") ? library().getCurrentPresetId() : juce::String();
          }, "User" },
        { "typed Factory", [&] {
              auto e = kvane::test::glassPadEntry();
              e.name = "Typed";
              // Spaces and lower case must not get round the rule: " factory " counts as
              // "Factory".
              e.bank = " factory ";
              return library().saveUserPreset (e) ? library().getCurrentPresetId() : juce::String();
          }, "User" },
        { "renamed into Factory", [&] {
              auto e = kvane::test::glassPadEntry();
              e.bank = "FACTORY";
              // A metadata update keeps the id, so the same preset is looked up again afterwards.
              return library().updateUserPresetMetadata (glass, e) ? glass : juce::String();
          }, "User" },
        { "a bank of the user's", [&] {
              auto e = kvane::test::glassPadEntry();
              e.name = "Own Bank";
              // The name merely begins with "Factory". The rule applies to the whole bank name, so
              // this one stays as typed.
              e.bank = "Factory Tones";
              return library().saveUserPreset (e) ? library().getCurrentPresetId() : juce::String();
          }, "Factory Tones" },
    };
    for (const auto& c : cases)
    {
        const auto id = c.save();
        // An empty id means the library refused the save, and its status text then gives the
        // reason.
        ASSERT_TRUE (id.isNotEmpty()) << c.what << ": " << library().getStatusText();
        const auto* e = library().findPreset (id);
        ASSERT_NE (e, nullptr) << c.what;
        EXPECT_EQ (e->source, 1) << c.what;
        EXPECT_EQ (e->bank, c.expectedBank) << c.what;
    }
}

TEST_F (SoundIdentityFollowsTheSound, TheHeaderSaysWhenItsStepsFollowASearch)
{
    const auto total = (int) library().getEntries().size();
    EXPECT_EQ (editor->getPresetStepScope(), "") << "the whole library";

    editor->setPresetBrowserVisible (true);
    browser().searchField.setText ("bass", false);
    // The text was set without a change message, so the refresh has to be called by hand.
    browser().refreshPresetBrowser (false); // what the field's change message runs
    const int found = browser().getResultCount();
    // More than one result is needed for stepping to mean anything, and fewer than the total for
    // the search to count as narrowing.
    ASSERT_GT (found, 1);
    ASSERT_LT (found, total);
    editor->setPresetBrowserVisible (false);
    // With 3 results in a library of 40 this reads "Filtered: 3 of 40". The browser is closed by
    // now, so the scope has to outlive it.
    const auto scope = "Filtered: " + juce::String (found) + " of " + juce::String (total);
    EXPECT_EQ (editor->getPresetStepScope(), scope);

    // ">" steps through the search's results, and the header keeps saying so.
    juce::StringArray stepped;
    // One press more than there are results: with 3 results, four presses must visit three
    // different presets, the extra one landing on a preset already seen.
    for (int i = 0; i < found + 1; ++i)
    {
        bar().next.onClick();
        const auto& id = library().getCurrentPresetId();
        EXPECT_GE (browser().listModel.findRowById (id), 0) << library().getCurrentPresetName();
        stepped.addIfNotAlreadyThere (id);
        EXPECT_EQ (editor->getPresetStepScope(), scope);
    }
    EXPECT_EQ (stepped.size(), found) << "every result in turn, then round again";

    // Other ways of narrowing say it too; RESET FILTERS ends it.
    editor->setPresetBrowserVisible (true);
    // The search has to go first, or the source filter below would be counted together with
    // "bass".
    browser().resetFilters();
    EXPECT_EQ (editor->getPresetStepScope(), "");
    browser().filters[B::sourceFilter].setSelectedId (3, juce::sendNotificationSync); // User
    EXPECT_EQ (editor->getPresetStepScope(), "Filtered: " + juce::String (browser().getResultCount()) + " of " + juce::String (total));
    browser().resetFilters();
    EXPECT_EQ (editor->getPresetStepScope(), "");
}

TEST_F (SoundIdentityFollowsTheSound, NoStatusDescribesAStepTheUserTookBack)
{
    auto& creative = editor->getCreativeDrawer();
    struct Case
    {
        const char* what;
        std::function<void()> step;
        // A prefix, compared with startsWith, because the rest of the message may vary.
        const char* said; // what the status says of the step
    } const cases[] {
        { "a randomize", [&] { creative.getButton (C::randomize).onClick(); }, "Randomized " },
        { "a mutate", [&] { creative.getButton (C::mutate).onClick(); }, "Mutated " },
        { "a compare recall", [&] {
              // Compare A is captured before the randomize, so recalling it is a real change of
              // sound and leaves a step to undo.
              creative.getButton (C::captureA).onClick();
              creative.getButton (C::randomize).onClick();
              creative.getButton (C::restoreA).onClick();
          }, "Restored Compare A" },
    };
    for (const auto& c : cases)
    {
        // A fresh load in each case fixes the preset line expected after the undo and the redo.
        load (saw);
        editor->setCreativeDrawerVisible (true);
        creative.getAmountSlider().setValue (100.0, juce::sendNotificationSync);
        c.step();
        // The message must have been there first. Otherwise the checks below would pass even if
        // the step had said nothing.
        ASSERT_TRUE (library().getStatusText().startsWith (c.said)) << c.what << ": " << library().getStatusText();

        // Undo comes before redo because redo needs a step taken back. The redo must not bring the
        // old message back either.
        for (auto* button : { &bar().undo, &bar().redo })
        {
            button->onClick();
            EXPECT_EQ (status(), "Factory / Lead / ZBQ Wide Saw") << c.what;
            // Still so on the pages that follow, at every refresh.
            for (int page = 1; page < 4; ++page)
            {
                editor->showPage (page);
                // Runs the refresh directly instead of waiting for the timer, so a stale message
                // put back by a later refresh would be caught.
                editor->runRefreshTick();
                EXPECT_EQ (status(), "Factory / Lead / ZBQ Wide Saw") << c.what << " on page " << page;
            }
        }
        editor->setCreativeDrawerVisible (false);
    }
}

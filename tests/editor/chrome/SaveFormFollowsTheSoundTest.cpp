// The open save form after each way the current sound is replaced under it
// other than a load from the editor (those are in ChromeFollowsLoadsTest):
// a host restoring a state, undo and redo of a load, a compare recall and a
// variation. The form reads, field for field and with its wavetable list,
// what an opening on the new sound reads, and the toolbar's list and the
// browser's rows show the preset now loaded; text typed into the form goes
// with the sound it was typed for; SAVE never files the new sound under the
// old form.

#include "content/PresetTestSupport.h"
#include "editor/EditorTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/CreativePresetDrawer.h"
#include "editor/chrome/PresetBrowserDrawer.h"
#include "editor/chrome/PresetToolbar.h"
#include "editor/chrome/SavePresetDrawer.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
using D = KorvaneSavePresetDrawer;
using C = KorvaneCreativePresetDrawer;

class SaveFormFollowsTheSound : public kvane::test::PresetLibraryFixture
{
protected:
    void SetUp() override
    {
        PresetLibraryFixture::SetUp();
        // Two user wavetables, so that sounds differ in what the form's
        // wavetable list says.
        const auto wavetables = KorvaneWavetableLibrary::getUserWavetableFolder();
        ASSERT_TRUE (wavetables.createDirectory());
        ASSERT_TRUE (kvane::test::writeSineWav (wavetables.getChildFile ("Glass.wav"), 2048 * 4, 2048.0));
        ASSERT_TRUE (kvane::test::writeSineWav (wavetables.getChildFile ("Reed.wav"), 2048 * 4, 512.0));
        processor->getWavetableLibrary().rescan();

        // A project state that names no preset: the processor's before any
        // load (a load writes the identity).
        tree().state.removeChild (tree().state.getChildWithName ("PresetIdentity"), nullptr);
        processor->getStateInformation (projectChunk);

        saw = factoryId ("ZBQ Wide Saw");
        bass = factoryId ("Neon Bass");
        // A user preset whose every field differs from the factory ones, on
        // user wavetables.
        juce::String error;
        for (int slot = 0; slot < 4; ++slot)
            ASSERT_TRUE (processor->setOscillatorWavetable (slot, slot % 2 == 0 ? "user:Glass.wav" : "user:Reed.wav", error, false))
                << error;
        const auto own = kvane::test::glassPadEntry();
        ASSERT_TRUE (library().saveUserPreset (own)) << library().getStatusText();
        glass = library().getCurrentPresetId();

        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        if (! kvane::test::showOnTestDisplay (*editor))
            GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
        editor->refreshPresetList();

        for (const auto& id : { saw, glass })
        {
            load (id);
            processor->getStateInformation (chunks[id == saw ? 0 : 1]);
        }
    }

    void TearDown() override
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        PresetLibraryFixture::TearDown();
    }

    juce::String factoryId (const char* name)
    {
        for (const auto& e : library().getEntries())
            if (e.name == name && e.source == 0)
                return e.id;
        ADD_FAILURE() << name;
        return {};
    }

    D& save() { return editor->getSaveDrawer(); }
    C& creative() { return editor->getCreativeDrawer(); }
    PresetToolbarControls& bar() { return editor->getPresetToolbar(); }

    // As the user loads: from the toolbar's list (whatever row it shows).
    void load (const juce::String& id)
    {
        ASSERT_TRUE (bar().presetIds.contains (id)) << id;
        bar().presetList.setSelectedId (0, juce::dontSendNotification);
        bar().presetList.setSelectedItemIndex (bar().presetIds.indexOf (id), juce::sendNotificationSync);
        ASSERT_EQ (library().getCurrentPresetId(), id);
    }

    void restore (const juce::MemoryBlock& chunk) { processor->setStateInformation (chunk.getData(), (int) chunk.getSize()); }

    // A variation through the creative drawer at full amount, which gives the
    // oscillators other wavetables too.
    void vary (bool randomize)
    {
        editor->setCreativeDrawerVisible (true);
        creative().getAmountSlider().setValue (100.0, juce::sendNotificationSync);
        creative().getButton (randomize ? C::randomize : C::mutate).onClick();
    }

    // The editor's slow refresh pass, as its timer runs it.
    void refreshPass()
    {
        juce::Thread::sleep (130);
        editor->runRefreshTick();
    }

    // Everything the form shows, as text, one line each.
    static juce::String lines (const juce::StringArray& f) { return f.joinIntoString ("\n"); }
    juce::StringArray form()
    {
        juce::StringArray f;
        for (int i = 0; i < D::numFields; ++i)
            f.add (save().getField ((D::Field) i).getText());
        f.add (save().getTypeList().getText());
        for (int r = 0; r < D::numRatings; ++r)
            f.add (juce::String (save().getRating ((D::Rating) r).getValue()));
        f.add (save().getMpeToggle().getToggleState() ? "MPE" : "-");
        f.add (save().getTitle().getText());
        f.add (save().getCommitButton().getButtonText());
        f.add (save().getDependencyLabel().getText());
        f.add (save().getDeleteButton().isEnabled() ? "delete" : "-");
        f.add (save().getDuplicateButton().isEnabled() ? "duplicate" : "-");
        return f;
    }

    // What the form shows when it is opened afresh on the sound now loaded.
    juce::StringArray formOnOpening()
    {
        editor->setSaveDrawerVisible (false);
        editor->setSaveDrawerVisible (true);
        return form();
    }

    static constexpr int dependencyRow = D::numFields + 1 + D::numRatings + 1 + 2;

    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
    juce::String saw, bass, glass;
    juce::MemoryBlock chunks[2], projectChunk;
};
} // namespace

TEST_F (SaveFormFollowsTheSound, EveryWayTheSoundIsReplacedLeavesTheFormAsAnOpeningOnIt)
{
    const auto& sawChunk = chunks[0];
    const auto& glassChunk = chunks[1];
    struct Path
    {
        const char* what;
        std::function<void()> before, replace;
        bool host; // done behind the editor's back: the form follows at the next refresh pass
    } const paths[] {
        { "a host restore of another preset's state", [&] { load (bass); }, [&] { restore (sawChunk); }, true },
        { "a host restore on the host's thread", [&] { load (bass); },
          [&] {
              std::thread host ([&] { restore (sawChunk); });
              host.join();
              kvane::test::runPendingMessages();
          },
          true },
        { "a host restore of a state on other wavetables", [&] { load (bass); }, [&] { restore (glassChunk); }, true },
        { "a host restore of a state that names no preset", [&] { load (glass); }, [&] { restore (projectChunk); }, true },
        { "undo of a load", [&] { load (glass); load (saw); }, [&] { bar().undo.onClick(); }, false },
        { "redo of a load", [&] { load (glass); load (saw); bar().undo.onClick(); }, [&] { bar().redo.onClick(); }, false },
        { "undo of a compare recall",
          [&] {
              load (glass);
              vary (true);
              creative().getButton (C::restoreA).onClick();
          },
          [&] { bar().undo.onClick(); }, false },
        { "redo of a random", [&] { load (glass); vary (true); bar().undo.onClick(); }, [&] { bar().redo.onClick(); }, false },
        { "undo of a mutate", [&] { load (glass); vary (false); }, [&] { bar().undo.onClick(); }, false },
    };

    for (const auto& path : paths)
    {
        path.before();
        const auto before = formOnOpening();
        path.replace();
        if (path.host)
            refreshPass();
        ASSERT_TRUE (save().isVisible()) << path.what;
        const auto followed = form();
        const auto fresh = formOnOpening();
        ASSERT_NE (lines (fresh), lines (before)) << path.what << ": the path changes what an opening shows";
        EXPECT_EQ (lines (followed), lines (fresh)) << path.what;
        // The toolbar's list and the browser's rows show the current preset
        // (none for a project state).
        const auto current = library().getCurrentPresetId();
        EXPECT_EQ (bar().presetList.getSelectedItemIndex(), bar().presetIds.indexOf (current)) << path.what;
        for (const auto& row : editor->getPresetBrowserDrawer()->listModel.rows)
            EXPECT_EQ (row.loaded, row.id == current) << path.what << ": " << row.name;
        editor->setSaveDrawerVisible (false);
    }
}

TEST_F (SaveFormFollowsTheSound, TypedTextGoesWithItsSoundAndSaveNeverFilesTheNewSoundUnderTheOldForm)
{
    // A change that keeps the preset (undo of a variation): what was typed
    // stays, the wavetable list follows.
    load (glass);
    vary (true);
    editor->setSaveDrawerVisible (true);
    save().getField (D::nameField).setText ("My Glass");
    save().getField (D::descriptionField).setText ("Typed while it played.");
    const auto typed = form();
    bar().undo.onClick();
    auto followed = form();
    auto fresh = formOnOpening();
    ASSERT_NE (fresh[dependencyRow], typed[dependencyRow]) << "the undo names other wavetables";
    EXPECT_EQ (followed[D::nameField], "My Glass");
    EXPECT_EQ (followed[D::descriptionField], "Typed while it played.");
    for (const int row : { (int) D::nameField, (int) D::descriptionField })
        followed.set (row, fresh[row]);
    EXPECT_EQ (lines (followed), lines (fresh)) << "the untouched fields and the wavetable list are the sound's";

    // The host replaces the sound with another preset's: every field is the
    // saw's, the typed one too, and a SAVE before the next refresh saves
    // nothing under the bass's form: it shows the saw's, to be saved next.
    load (bass);
    editor->setSaveDrawerVisible (true);
    save().getField (D::tagsField).setText ("typed tags");
    const auto userPresetsBefore = library().getEntries().size();
    restore (chunks[0]);
    save().getCommitButton().onClick();
    EXPECT_EQ (library().getEntries().size(), userPresetsBefore) << "nothing saved on the first click";
    ASSERT_TRUE (save().isVisible());
    const auto shown = form();
    EXPECT_EQ (lines (shown), lines (formOnOpening()));
    EXPECT_EQ (save().getField (D::nameField).getText(), "ZBQ Wide Saw");
    EXPECT_NE (save().getField (D::tagsField).getText(), "typed tags");

    save().getCommitButton().onClick();
    const auto* saved = library().findPreset (library().getCurrentPresetId());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->source, 1);
    EXPECT_EQ (saved->name, "ZBQ Wide Saw");
    EXPECT_EQ (saved->category, "Lead");
    for (const auto& e : library().getEntries())
        EXPECT_FALSE (e.source == 1 && e.name == "Neon Bass") << "the saw filed under the bass's name";
}

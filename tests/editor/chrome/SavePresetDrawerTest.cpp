/*
 * Drives the save form without an editor, straight against the fixture's processor and preset
 * library. The form has two modes: saving the loaded sound as a new user preset, and managing an
 * existing user preset named by id. A test puts the form in one mode, types into its fields, calls
 * commit, duplicate or delete, then checks both the form and the library's entries. Status
 * messages and the delete question arrive through callbacks that the fixture stores in members. A
 * delete stays undecided until the test calls the stored answer.
 */
#include "content/PresetTestSupport.h"
#include "editor/chrome/SavePresetDrawer.h"

#include <gtest/gtest.h>

using kvane::test::PresetLibraryFixture;

class SavePresetDrawerTest : public PresetLibraryFixture
{
protected:
    void SetUp() override
    {
        PresetLibraryFixture::SetUp();
        makeDrawer();
    }

    // Separate from SetUp because the delete test destroys its drawer and needs another with the
    // same callbacks wired.
    void makeDrawer()
    {
        drawer = std::make_unique<KorvaneSavePresetDrawer> (*processor);
        drawer->setBounds (0, 0, 760, 720);
        drawer->onTransientStatus = [this] (const juce::String& text, bool isError)
        {
            transientText = text;
            transientIsError = isError;
        };
        // The delete question is answered by the test.
        drawer->askQuestion = [this] (const juce::String&, const juce::String& message, const juce::String&,
                                      const juce::String&, std::function<void (int)> answer)
        {
            questionText = message;
            pendingAnswer = std::move (answer);
        };
    }

    void TearDown() override
    {
        // The drawer was built on the processor, so it goes before the base fixture tears down.
        drawer.reset();
        PresetLibraryFixture::TearDown();
    }

    // Saving makes the new preset the current one, which is how its id is found. The last call
    // therefore decides which preset is loaded, and several tests rely on that order. The check is
    // an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    juce::String saveUser (const juce::String& name)
    {
        EXPECT_TRUE (library().saveUserPresetAs (name, "Pad", "", "")) << library().getStatusText();
        return library().getCurrentPresetId();
    }

    std::unique_ptr<KorvaneSavePresetDrawer> drawer;
    // These keep the last callback's values; nothing here clears them between steps, so a check is
    // meaningful only after an action that reports again.
    juce::String transientText, questionText;
    bool transientIsError = false;
    // Empty until the drawer asks. Calling it with 1 stands for Delete and with 0 for Cancel.
    std::function<void (int)> pendingAnswer;
};

TEST_F (SavePresetDrawerTest, TypedFieldsKeepTheirLimits)
{
    using D = KorvaneSavePresetDrawer;
    const std::pair<D::Field, int> cases[] { { D::nameField, 64 },      { D::authorField, 64 }, { D::bankField, 48 },
                                             { D::characterField, 48 }, { D::genreField, 48 },  { D::tagsField, 192 },
                                             { D::descriptionField, 768 } };
    for (const auto& [field, limit] : cases)
    {
        auto& editor = drawer->getField (field);
        // Emptied first so that the whole limit is open to the inserted text.
        editor.setText ({});
        // insertTextAtCaret passes through the editor's input filter as typing does, while setText
        // bypasses it. For the name, 74 characters are offered and 64 must stay.
        editor.insertTextAtCaret (juce::String::repeatedString ("x", limit + 10));
        EXPECT_EQ (editor.getText().length(), limit) << "field " << (int) field;
    }
}

TEST_F (SavePresetDrawerTest, SaveTwiceReturnsToSaveMode)
{
    const auto id = saveUser ("Warm Pad");
    drawer->manageUserPreset (id);
    ASSERT_TRUE (drawer->isVisible());
    ASSERT_TRUE (drawer->isManaging());
    EXPECT_EQ (drawer->getTitle().getText(), "MANAGE USER PRESET");
    EXPECT_EQ (drawer->getCommitButton().getButtonText(), "APPLY METADATA");
    EXPECT_TRUE (drawer->getDeleteButton().isEnabled());

    // Pressing SAVE on the open manage form closes it and also drops the managed id, so the next
    // press opens the form for the loaded sound.
    drawer->toggleFromSaveButton();
    EXPECT_FALSE (drawer->isVisible());
    EXPECT_FALSE (drawer->isManaging());
    EXPECT_TRUE (drawer->getManagedPresetId().isEmpty());

    drawer->toggleFromSaveButton();
    EXPECT_TRUE (drawer->isVisible());
    EXPECT_FALSE (drawer->isManaging());
    EXPECT_EQ (drawer->getTitle().getText(), "SAVE CURRENT SOUND AS USER PRESET");
    EXPECT_EQ (drawer->getCommitButton().getButtonText(), "SAVE PRESET");
    // In save mode DELETE is for the loaded preset, here the user preset just saved.
    EXPECT_TRUE (drawer->getDeleteButton().isEnabled());
    EXPECT_FALSE (drawer->getDuplicateButton().isEnabled());
}

TEST_F (SavePresetDrawerTest, OnlyVersion2UserPresetsCanBeManaged)
{
    drawer->manageUserPreset ("factory:init");
    EXPECT_FALSE (drawer->isVisible());
    // With no formatVersion attribute the file is listed as a legacy entry.
    writePreset (userFolder().getChildFile ("Old.korvanepreset"), "name=\"Old\"", "<Parameters/>");
    library().rescan();
    // Counted so that the loop cannot pass by finding no legacy entry to try.
    int legacy = 0;
    for (const auto& entry : library().getEntries())
        if (entry.legacy && entry.source == 1)
        {
            ++legacy;
            drawer->manageUserPreset (entry.id);
        }
    ASSERT_EQ (legacy, 1);
    EXPECT_FALSE (drawer->isVisible());
    drawer->manageUserPreset ("user:nothing-here");
    EXPECT_FALSE (drawer->isVisible());
}

TEST_F (SavePresetDrawerTest, SaveModeCommitSavesAndCloses)
{
    library().loadInitPreset();
    drawer->setDrawerVisible (true);
    EXPECT_EQ (drawer->getField (KorvaneSavePresetDrawer::nameField).getText(), "Init");
    EXPECT_EQ (drawer->getTypeList().getText(), "User"); // "Init" is no type
    // The outer spaces are trimmed on saving: the status below names "Night Keys".
    drawer->getField (KorvaneSavePresetDrawer::nameField).setText ("  Night Keys ");
    drawer->getField (KorvaneSavePresetDrawer::tagsField).setText ("soft dark");
    drawer->commitSaveDrawer();
    EXPECT_FALSE (drawer->isVisible());
    EXPECT_FALSE (transientIsError);
    EXPECT_EQ (transientText, "Saved v2 user preset: Night Keys");
    const auto* saved = library().findPreset (library().getCurrentPresetId());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->tags, "soft dark");

    // A refused save keeps the form open with the library's reason.
    drawer->setDrawerVisible (true);
    // Trimming leaves nothing of this name, so the save is refused.
    drawer->getField (KorvaneSavePresetDrawer::nameField).setText ("   ");
    drawer->commitSaveDrawer();
    EXPECT_TRUE (drawer->isVisible());
    EXPECT_TRUE (transientIsError);
    EXPECT_EQ (transientText, "Enter a preset name first.");
}

TEST_F (SavePresetDrawerTest, ManageCommitOfAVanishedPresetSaysSo)
{
    const auto id = saveUser ("Warm Pad");
    const auto other = saveUser ("Cold Pad");
    drawer->manageUserPreset (id);
    // Deleted through the library, behind the open form, which still holds the id.
    ASSERT_TRUE (library().deleteUserPreset (id));
    library().loadPresetById (other); // the library's last text is now about something else
    // Compared after the commit to show that applying metadata did not bring the preset back as a
    // new entry.
    const auto entriesBefore = library().getEntries().size();

    drawer->commitSaveDrawer();
    EXPECT_TRUE (transientIsError);
    EXPECT_EQ (transientText, "Preset no longer exists.");
    EXPECT_TRUE (drawer->isVisible());
    EXPECT_TRUE (drawer->isManaging());
    EXPECT_EQ (library().getEntries().size(), entriesBefore);
}

TEST_F (SavePresetDrawerTest, DeleteAnswerActsOnlyWhileNothingMoved)
{
    struct Case
    {
        const char* what;
        int answer;
        // The first two flags say what happens between question and answer; the last is the
        // expected outcome.
        bool loadAnotherFirst, dropDrawerFirst, deleted;
    };
    const Case cases[] { { "Delete", 1, false, false, true },
                         { "Cancel", 0, false, false, false },
                         { "another preset loaded while asking", 1, true, false, false },
                         { "drawer gone while asking", 1, false, true, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The same name each round: the file is written again where the last one was.
        const juce::String name ("Warm Pad");
        const auto id = saveUser (name);
        drawer->manageUserPreset (id);
        drawer->confirmDeleteUserPreset();
        ASSERT_TRUE (pendingAnswer != nullptr);
        EXPECT_TRUE (questionText.contains ("Permanently delete \"" + name + "\" from the User library?"));
        EXPECT_TRUE (questionText.contains ("This is the active preset."));

        // The question was asked about the active preset. With another one loaded by the time the
        // answer comes, even a Delete answer must leave the file alone.
        if (c.loadAnotherFirst)
            library().loadInitPreset();
        std::unique_ptr<KorvaneSavePresetDrawer> keep;
        // Moving the drawer out leaves the member null, which the checks below test for. The
        // drawer itself dies at the reset, before the answer runs, so the stored callback must
        // cope with its absence.
        if (c.dropDrawerFirst)
            keep = std::move (drawer);
        keep.reset();
        // The exchange empties the member before the call, so the next round's check for a pending
        // answer can only be met by a new question.
        std::exchange (pendingAnswer, nullptr) (c.answer);

        EXPECT_EQ (library().findPreset (id) == nullptr, c.deleted);
        if (drawer != nullptr)
            EXPECT_EQ (drawer->isVisible(), ! c.deleted);
        // A round that kept the preset removes it here, so the next one saves the name afresh.
        if (! c.deleted)
            library().deleteUserPreset (id);
        if (drawer == nullptr)
            makeDrawer();
    }
}

TEST_F (SavePresetDrawerTest, DeletingANotLoadedPresetSaysTheSoundStays)
{
    const auto id = saveUser ("Warm Pad");
    // This second save makes "Cold Pad" the current preset, so the managed one is not the loaded
    // one.
    saveUser ("Cold Pad");
    drawer->manageUserPreset (id);
    drawer->confirmDeleteUserPreset();
    EXPECT_TRUE (questionText.contains ("The current sound will remain loaded."));
}

TEST_F (SavePresetDrawerTest, DuplicateTakesTheFormAndManagesTheCopy)
{
    const auto id = saveUser ("Warm Pad");
    drawer->manageUserPreset (id);
    // Typed but never applied to the original; the copy must still carry it.
    drawer->getField (KorvaneSavePresetDrawer::genreField).setText ("Ambient");
    drawer->duplicateManagedUserPreset();
    const auto copyId = drawer->getManagedPresetId();
    ASSERT_NE (copyId, id);
    const auto* copy = library().findPreset (copyId);
    ASSERT_NE (copy, nullptr);
    // The name was left as it stood, so the copy gets " Copy" added. The form then manages the
    // copy, and once its name is edited to "Warm Pad 2" the next duplicate takes that name
    // unchanged.
    EXPECT_EQ (copy->name, "Warm Pad Copy");
    EXPECT_EQ (copy->genre, "Ambient");
    EXPECT_EQ (drawer->getField (KorvaneSavePresetDrawer::nameField).getText(), "Warm Pad Copy");

    drawer->getField (KorvaneSavePresetDrawer::nameField).setText ("Warm Pad 2");
    drawer->duplicateManagedUserPreset();
    ASSERT_NE (library().findPreset (drawer->getManagedPresetId()), nullptr);
    EXPECT_EQ (library().findPreset (drawer->getManagedPresetId())->name, "Warm Pad 2");
}

TEST_F (SavePresetDrawerTest, FactoryWavetablesNeedNoRepair)
{
    drawer->setDrawerVisible (true);
    // The tooltip starts with the wavetables found out of the four oscillators' total.
    EXPECT_TRUE (drawer->getDependencyLabel().getTooltip().startsWith ("4/4"));
    EXPECT_FALSE (drawer->getLocateButton().isEnabled());
    EXPECT_FALSE (drawer->getRelinkButton().isEnabled());
}

TEST_F (SavePresetDrawerTest, ManageModeDescribesTheManagedPresetsWavetables)
{
    // A preset whose oscillators B and C share a user WAV that is gone.
    const auto v2 = juce::String ("formatVersion=\"2\" presetId=\"user:moved\" name=\"Moved\"");
    // The file lists only B and C. The unlisted A and D count as found, which gives the 2/4 below,
    // and the shared WAV is reported once per oscillator.
    writePreset (userFolder().getChildFile ("Moved.korvanepreset"), v2,
                 "<Parameters/><Dependencies><Wavetable oscillator=\"B\" id=\"user:Gone.wav\"/>"
                 "<Wavetable oscillator=\"C\" id=\"user:Gone.wav\"/></Dependencies>");
    library().rescan();
    ASSERT_NE (library().findPreset ("user:moved"), nullptr);

    drawer->manageUserPreset ("user:moved");
    ASSERT_TRUE (drawer->isManaging());
    const auto lines = juce::StringArray::fromLines (drawer->getDependencyLabel().getText());
    ASSERT_EQ (lines.size(), 4);
    EXPECT_TRUE (lines[0].endsWith ("  [OK]")) << lines[0];
    EXPECT_EQ (lines[1], "WT B: user:Gone.wav  [MISSING]");
    EXPECT_EQ (lines[2], "WT C: user:Gone.wav  [MISSING]");
    EXPECT_TRUE (drawer->getDependencyLabel().getTooltip().startsWith ("2/4"));
    EXPECT_TRUE (drawer->getLocateButton().isEnabled());
    EXPECT_TRUE (drawer->getRelinkButton().isEnabled());

    // The loaded sound (all factory tables) is what save mode describes.
    drawer->setDrawerVisible (false);
    // Closing leaves manage mode, so this opening describes the loaded sound. "Moved" was managed
    // without being loaded, hence nothing to locate.
    drawer->setDrawerVisible (true);
    EXPECT_FALSE (drawer->getLocateButton().isEnabled());
}

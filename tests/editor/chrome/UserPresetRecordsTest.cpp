// The save and manage drawer's records against a real preset library in a
// private data folder: the entry the form starts from, the duplicate, the
// delete question and its late answers, and the dependency ids it describes.

#include "content/PresetTestSupport.h"
#include "editor/chrome/UserPresetRecords.h"

#include <gtest/gtest.h>

namespace
{
using kvane::chrome::PresetDrawerFields;

// Adds a way to put a named user preset into the fixture's library and get its id, and holds the
// four wavetable ids the tests pass as those of the current sound.
class UserPresetRecordsTest : public kvane::test::PresetLibraryFixture
{
protected:
    juce::String saveUser (const juce::String& name)
    {
        // Each saved preset starts from Init, whatever the test had loaded before.
        library().loadInitPreset();
        KorvanePresetLibrary::PresetEntry e;
        e.name = name;
        e.category = "Pad";
        e.author = "Someone";
        // EXPECT rather than ASSERT, because a fatal assertion cannot stand in a function that
        // returns a value. If saving fails, the id returned is that of whatever preset is current.
        EXPECT_TRUE (library().saveUserPreset (e)) << library().getStatusText();
        return library().getCurrentPresetId();
    }

    // One id differs from the other three, so an array that was reordered or filled with a single
    // id would not compare equal.
    const std::array<juce::String, 4> currentIds { "factory:core", "user:A.wav", "factory:core", "factory:core" };
};
} // namespace

// Source 1 marks a user preset and 2 a project's sound; factory keeps the defaults. legacyUser
// differs from user in the legacy flag alone, so that flag decides its case.
TEST (UserPresetRecords, OnlyUserPresetsThatAreNotLegacyAreManaged)
{
    KorvanePresetLibrary::PresetEntry factory, user, legacyUser, project;
    user.source = legacyUser.source = 1;
    legacyUser.legacy = true;
    project.source = 2;
    // Null is accepted, so the result of a lookup that found nothing can be passed straight in.
    EXPECT_FALSE (kvane::chrome::isManageableUserPreset (nullptr));
    EXPECT_FALSE (kvane::chrome::isManageableUserPreset (&factory));
    EXPECT_TRUE (kvane::chrome::isManageableUserPreset (&user));
    EXPECT_FALSE (kvane::chrome::isManageableUserPreset (&legacyUser));
    EXPECT_FALSE (kvane::chrome::isManageableUserPreset (&project));
}

TEST (UserPresetRecords, DuplicateNamesAndLateDeleteAnswers)
{
    struct NameCase
    {
        const char *field, *source, *expected;
    };
    // The field is trimmed first. If nothing is left, or the source's own name, the result is the
    // source's name with " Copy" added; otherwise the trimmed text stands. The comparison minds
    // case, so "warm pad" counts as a new name beside "Warm Pad".
    for (const auto& c : { NameCase { "Warm Pad", "Warm Pad", "Warm Pad Copy" }, { "  ", "Warm Pad", "Warm Pad Copy" },
                           { " Warm Pad 2 ", "Warm Pad", "Warm Pad 2" }, { "warm pad", "Warm Pad", "warm pad" } })
        EXPECT_EQ (kvane::chrome::duplicateName (c.field, c.source), c.expected) << c.field;

    struct AnswerCase
    {
        int answer;
        bool alive;
        const char *asked, *now;
        bool deletes;
    };
    // Deleting needs three things at once: the answer 1, a drawer that is still alive, and the
    // same preset now as when the question was asked. Each row after the first breaks just one of
    // them.
    for (const auto& c : { AnswerCase { 1, true, "user:a", "user:a", true }, { 0, true, "user:a", "user:a", false },
                           { 1, false, "user:a", "user:a", false }, { 1, true, "user:a", "user:b", false } })
        EXPECT_EQ (kvane::chrome::deleteAnswerApplies (c.answer, c.alive, c.asked, c.now), c.deletes)
            << c.answer << " " << c.alive << " " << c.now;

    EXPECT_EQ (kvane::chrome::deleteQuestionText ("Warm Pad", true),
               "Permanently delete \"Warm Pad\" from the User library?\n\nThis is the active preset. Deleting it loads Init "
               "and discards current sound edits.\n\nThis file deletion cannot be undone.");
    EXPECT_TRUE (kvane::chrome::deleteQuestionText ("Warm Pad", false).contains ("\n\nThe current sound will remain loaded.\n\n"));
}

// Covers both sources of the form's starting entry: the current sound, whose project name and
// category give way to user defaults, and a managed preset, which is taken over with its own
// fields.
TEST_F (UserPresetRecordsTest, ARestoredProjectSoundStartsAsAUserPreset)
{
    // A project restore whose preset id the catalogue does not know.
    auto identity = tree().state.getOrCreateChildWithName ("PresetIdentity", nullptr);
    identity.setProperty ("schema", 1, nullptr);
    identity.setProperty ("name", "Project State", nullptr);
    identity.setProperty ("category", "Project", nullptr);
    identity.setProperty ("id", "user:not-in-the-catalogue", nullptr);
    identity.setProperty ("source", 2, nullptr);
    // The identity is read from the tree's state, so the properties have to be in place before
    // this call.
    library().restoreProjectIdentity();
    ASSERT_EQ (library().getCurrentPresetSource(), 2);

    // Starts as true, so the false expected below must come from the call.
    bool found = true;
    const auto entry = kvane::chrome::drawerWorkingEntry (library(), {}, currentIds, &found);
    EXPECT_FALSE (found);
    EXPECT_EQ (entry.name, "User Preset");
    EXPECT_EQ (entry.category, "User");
    EXPECT_EQ (entry.bank, "User");
    EXPECT_EQ (entry.author, "Brindle Mill Audio");
    EXPECT_EQ (entry.wavetableIds, currentIds);

    // A managed preset that is known wins over the current sound, unchanged.
    const auto id = saveUser ("Managed");
    // Loads another preset, so that "Managed" is no longer the current sound and its fields can
    // only come from the id passed in.
    ASSERT_TRUE (library().loadPresetById (library().getEntries().front().id));
    const auto managed = kvane::chrome::drawerWorkingEntry (library(), id, currentIds, &found);
    EXPECT_TRUE (found);
    EXPECT_EQ (managed.name, "Managed");
    EXPECT_EQ (managed.category, "Pad");
    EXPECT_EQ (managed.author, "Someone");
}

TEST (UserPresetRecords, TheFormMakesATrimmedEntryWithRoundedRatings)
{
    const std::array<juce::String, 4> ids { "factory:core", "user:A.wav", "", "factory:core" };
    // The fields are given by position: name, category, author and bank, then two left empty,
    // tags, description, the three ratings and the MPE flag. The ratings become whole numbers:
    // 49.5 gives 50, 10.4 gives 10 and 99.6 gives 100.
    const auto built = kvane::chrome::presetEntryFromFields (
        { " Name ", " Pad ", " Me ", " B ", "", "", " t ", " d ", 49.5, 10.4, 99.6, true }, ids);
    EXPECT_EQ (built.name, "Name");
    EXPECT_EQ (built.category, "Pad");
    EXPECT_EQ (built.author, "Me");
    EXPECT_EQ (built.bank, "B");
    EXPECT_EQ (built.tags, "t");
    EXPECT_EQ (built.description, "d");
    EXPECT_EQ (built.brightness, 50);
    EXPECT_EQ (built.motion, 10);
    EXPECT_EQ (built.cpu, 100);
    EXPECT_TRUE (built.mpe);
    // The ids are taken over untouched, the empty third one included.
    EXPECT_EQ (built.wavetableIds, ids);
    // The form has no say over id, source and format version, so these must equal those of an
    // entry nobody filled in.
    const KorvanePresetLibrary::PresetEntry blank;
    EXPECT_EQ (built.id, blank.id);
    EXPECT_EQ (built.source, blank.source);
    EXPECT_EQ (built.formatVersion, blank.formatVersion);
}

// A duplicate takes its metadata from the form, not from the source preset, and leaves the source
// as it was. The same presets then serve to check which one a delete would hit.
TEST_F (UserPresetRecordsTest, DuplicatingTakesTheFormsFieldsAndFactoryPresetsAreRefused)
{
    const auto source = saveUser ("Warm Pad");
    library().rescan();

    // The form still holds the source's name, the case in which the copy gets " Copy" added.
    PresetDrawerFields unchanged { "Warm Pad", "Pad", "Someone", "User", "", "", "", "", 50, 50, 50, false };
    const auto copy = kvane::chrome::duplicateUserPresetWithFields (library(), source, unchanged, currentIds);
    ASSERT_TRUE (copy.has_value()) << library().getStatusText();
    ASSERT_NE (library().findPreset (*copy), nullptr);
    EXPECT_EQ (library().findPreset (*copy)->name, "Warm Pad Copy");

    PresetDrawerFields changed { "Warm Pad 2", "Keys", "Me", "Bank B", "Soft", "Ambient", "calm", "From the form", 20, 30, 40, true };
    const auto second = kvane::chrome::duplicateUserPresetWithFields (library(), source, changed, currentIds);
    ASSERT_TRUE (second.has_value()) << library().getStatusText();
    const auto* made = library().findPreset (*second);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->name, "Warm Pad 2");
    EXPECT_EQ (made->category, "Keys");
    EXPECT_EQ (made->author, "Me");
    EXPECT_EQ (made->genre, "Ambient");
    EXPECT_EQ (made->brightness, 20);
    EXPECT_EQ (library().findPreset (source)->category, "Pad") << "the source keeps its own metadata";

    const auto factoryId = library().getEntries().front().id;
    ASSERT_EQ (library().getEntries().front().source, 0);
    // The refusal is an empty optional; the same fields made a copy from a user preset above, so
    // only the source is to blame.
    EXPECT_FALSE (kvane::chrome::duplicateUserPresetWithFields (library(), factoryId, changed, currentIds).has_value());

    // Delete targets: the managed preset while managing, else the current one; never a factory preset.
    EXPECT_EQ (kvane::chrome::deleteTargetId (library(), true, *second).value_or ("none"), *second);
    ASSERT_TRUE (library().loadPresetById (factoryId));
    // When not managing, the id passed in is ignored: it names a user preset that could be
    // deleted, yet the result is empty because the current preset is now a factory one.
    EXPECT_FALSE (kvane::chrome::deleteTargetId (library(), false, *second).has_value());
    EXPECT_FALSE (kvane::chrome::deleteTargetId (library(), true, factoryId).has_value());
}

TEST_F (UserPresetRecordsTest, ManagingDescribesTheManagedPresetsWavetables)
{
    const auto id = saveUser ("Mine");
    library().rescan();
    const auto managed = library().findPreset (id)->wavetableIds;
    EXPECT_EQ (kvane::chrome::dependencyWavetableIds (library(), true, id, currentIds), managed);
    EXPECT_EQ (kvane::chrome::dependencyWavetableIds (library(), false, id, currentIds), currentIds);
    // A managed id the library does not know gives four empty ids, not those of the current sound,
    // which would describe the wrong preset.
    EXPECT_EQ (kvane::chrome::dependencyWavetableIds (library(), true, "user:gone", currentIds), (std::array<juce::String, 4> {}));
    // An empty id means that no preset is managed yet, so the current sound's ids are used even
    // with the flag set.
    EXPECT_EQ (kvane::chrome::dependencyWavetableIds (library(), true, {}, currentIds), currentIds);
}

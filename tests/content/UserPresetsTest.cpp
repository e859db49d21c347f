/*
 * Drives the preset library through saving, renaming, duplicating and deleting user presets, and
 * checks the current preset, its id, the files on disk and the status text. A preset's identity is
 * its id and not its name or file: the tests follow one id through overwrites and renames, and
 * look for a new one where a separate preset must arise. Favourites and recent places hang on that
 * id. Presets written straight to disk are unknown to the library until rescan() runs, so this
 * call precedes loading them.
 */
#include "PresetTestSupport.h"

using kvane::test::PresetLibraryFixture;

TEST_F (PresetLibraryFixture, SaveTrimsNamesAndFindsLegalFileNames)
{
    // The stored name is just trimmed, while the file name also loses characters that file systems
    // reject: A:B? is kept as a name but saved as AB, and /// has nothing left and falls back to
    // Preset.
    struct Case
    {
        const char* name;
        const char* storedName;
        const char* fileName;
    };
    const Case cases[] = {
        { "  Warm Pad  ", "Warm Pad", "Warm Pad.korvanepreset" },
        { "///", "///", "Preset.korvanepreset" },
        { "A:B?", "A:B?", "AB.korvanepreset" },
    };
    for (const auto& c : cases)
    {
        // Back to the init preset first, so each save starts without a link to the preset saved in
        // the round before.
        library().loadInitPreset();
        ASSERT_TRUE (library().saveUserPresetAs (c.name, " Pad ", "", "")) << library().getStatusText();
        EXPECT_EQ (library().getStatusText(), juce::String ("Saved v2 user preset: ") + c.storedName);
        EXPECT_EQ (library().getCurrentPresetName(), c.storedName);
        EXPECT_EQ (library().getCurrentFile(), userFolder().getChildFile (c.fileName));
        EXPECT_EQ (library().getCurrentCategory(), "Pad");
        EXPECT_TRUE (library().getCurrentPresetId().startsWith ("user:"));
        EXPECT_EQ (library().getCurrentPresetId().length(), 37);
        EXPECT_EQ (library().getRecentIndex (library().getCurrentPresetId()), 0);
        const auto* entry = library().findPreset (library().getCurrentPresetId());
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->author, "Brindle Mill Audio");
    }
    EXPECT_FALSE (library().saveUserPresetAs ("   ", "", "", ""));
    EXPECT_EQ (library().getStatusText(), "Enter a preset name first.");
}

TEST_F (PresetLibraryFixture, SavingOverItselfKeepsIdAndCreationButOthersAreRefused)
{
    ASSERT_TRUE (library().saveUserPresetAs ("Mine", "", "", ""));
    const auto id = library().getCurrentPresetId();
    // auto copies the value, so the later comparison does not depend on an entry pointer that the
    // second save may invalidate.
    const auto created = library().findPreset (id)->createdUtc;
    juce::Thread::sleep (5);
    setValue ("masterGain", 0.2f);
    ASSERT_TRUE (library().saveUserPresetAs ("Mine", "", "", ""));
    EXPECT_EQ (library().getCurrentPresetId(), id);
    EXPECT_EQ (library().findPreset (id)->createdUtc, created);
    EXPECT_EQ (library().getEntries().size(), library().getFactoryPresets().size() + 1);

    // With the init preset current, saving as Mine is no longer an overwrite but a clash with
    // another preset's name.
    library().loadInitPreset();
    EXPECT_FALSE (library().saveUserPresetAs ("Mine", "", "", ""));
    EXPECT_EQ (library().getStatusText(), "A different user preset with that name already exists.");

    userFolder().getChildFile ("Junk.korvanepreset").replaceWithText ("junk");
    EXPECT_FALSE (library().saveUserPresetAs ("Junk", "", "", ""));
    EXPECT_EQ (library().getStatusText(), "A file with that preset name already exists and is not a readable Korvane preset.");
}

TEST_F (PresetLibraryFixture, SaveAsUnderANewNameKeepsTheOriginal)
{
    const auto sub = userFolder().getChildFile ("Sub");
    writePreset (sub.getChildFile ("Orig.korvanepreset"), "formatVersion=\"2\" presetId=\"user:orig\" name=\"Orig\"", "<Parameters/>");
    library().rescan();
    ASSERT_TRUE (library().loadPresetById ("user:orig"));
    library().setFavorite ("user:orig", true);

    // The new file goes to Sub, beside the preset it came from, and not to the top of the user
    // folder. The original still exists, so it keeps its favourite mark.
    ASSERT_TRUE (library().saveUserPresetAs ("Second", "", "", ""));
    EXPECT_TRUE (sub.getChildFile ("Orig.korvanepreset").existsAsFile());
    EXPECT_TRUE (sub.getChildFile ("Second.korvanepreset").existsAsFile());
    EXPECT_NE (library().getCurrentPresetId(), "user:orig");
    EXPECT_NE (library().findPreset ("user:orig"), nullptr);
    EXPECT_TRUE (library().isFavorite ("user:orig"));
}

TEST_F (PresetLibraryFixture, SavingAPresetWhoseFileIsGoneHandsOnItsFavouriteAndRecentPlace)
{
    const auto file = writePreset (userFolder().getChildFile ("Lost.korvanepreset"),
                                   "formatVersion=\"2\" presetId=\"user:lost\" name=\"Lost\"", "<Parameters/>");
    library().rescan();
    ASSERT_TRUE (library().loadPresetById ("user:lost"));
    library().setFavorite ("user:lost", true);
    // Loading put user:lost at index 0; this entry pushes it to 1, so the later index 0 shows that
    // saving moves the preset to the front.
    library().addRecent ("user:other");
    ASSERT_EQ (library().getRecentIndex ("user:lost"), 1);

    // Deleted outside Korvane while loaded; saving again makes a new preset.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (library().saveUserPresetAs ("Lost", "", "", ""));
    const auto id = library().getCurrentPresetId();
    ASSERT_NE (id, "user:lost");
    EXPECT_TRUE (library().isFavorite (id));
    EXPECT_FALSE (library().isFavorite ("user:lost"));
    EXPECT_EQ (library().getRecentIndex ("user:lost"), -1);
    EXPECT_EQ (library().getRecentIndex (id), 0);
}

TEST_F (PresetLibraryFixture, SavingALegacyPresetUnderItsOwnNameUpgradesIt)
{
    // Neither formatVersion nor presetId is given, which makes this a legacy preset with an id
    // chosen by the library.
    const auto file = writePreset (userFolder().getChildFile ("Old.korvanepreset"), "name=\"Old\"", "<Parameters/>");
    library().rescan();
    // The factory presets come first in the list, so the last entry is the lone user preset.
    const auto legacyId = library().getEntries().back().id;
    ASSERT_TRUE (library().loadPresetById (legacyId));
    ASSERT_TRUE (library().saveUserPresetAs ("Old", "", "", ""));
    EXPECT_EQ (library().getCurrentPresetId(), legacyId);
    const auto* entry = library().findPreset (legacyId);
    ASSERT_NE (entry, nullptr);
    EXPECT_FALSE (entry->legacy);
    EXPECT_EQ (entry->formatVersion, 2);
}

TEST_F (PresetLibraryFixture, RenameDuplicateAndDelete)
{
    const auto sub = userFolder().getChildFile ("Sub");
    const auto file = writePreset (sub.getChildFile ("Orig.korvanepreset"), "formatVersion=\"2\" presetId=\"user:orig\" name=\"Orig\"",
                                   "<Parameters><Parameter id=\"masterGain\" value=\"0.4\"/></Parameters>");
    // No name attribute here: the refused rename below clashes on the file name,
    // Taken.korvanepreset in the same folder.
    writePreset (sub.getChildFile ("Taken.korvanepreset"), "formatVersion=\"2\" presetId=\"user:taken\"", "<Parameters/>");
    library().rescan();
    ASSERT_TRUE (library().loadPresetById ("user:orig"));

    KorvanePresetLibrary::PresetEntry meta;
    meta.name = "Taken";
    EXPECT_FALSE (library().updateUserPresetMetadata ("user:orig", meta));
    EXPECT_EQ (library().getStatusText(), "A user preset with that file name already exists.");

    meta.name = " Renamed ";
    meta.brightness = 300;
    meta.tags = " a b ";
    ASSERT_TRUE (library().updateUserPresetMetadata ("user:orig", meta)) << library().getStatusText();
    EXPECT_EQ (library().getStatusText(), "Updated user preset metadata: Renamed");
    EXPECT_FALSE (file.exists());
    const auto renamed = sub.getChildFile ("Renamed.korvanepreset");
    EXPECT_EQ (library().getCurrentFile(), renamed);
    EXPECT_EQ (library().getCurrentPresetName(), "Renamed");
    const auto* entry = library().findPreset ("user:orig");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->brightness, 100);
    EXPECT_EQ (entry->tags, "a b");

    EXPECT_FALSE (library().updateUserPresetMetadata ("factory:init", meta));
    EXPECT_EQ (library().getStatusText(), "Only user presets can be managed.");

    juce::String copyId;
    // With no usable character in the name, the file is called Preset Copy, and it goes to the top
    // of the user folder although the source lies in Sub.
    ASSERT_TRUE (library().duplicateUserPreset ("user:orig", "///", copyId));
    EXPECT_EQ (library().getStatusText(), "Duplicated user preset: ///");
    EXPECT_TRUE (userFolder().getChildFile ("Preset Copy.korvanepreset").existsAsFile());
    ASSERT_NE (library().findPreset (copyId), nullptr);
    EXPECT_EQ (library().getCurrentPresetId(), "user:orig");
    // The same request again meets the existing file and is refused, without a number being added
    // to the name; copyId, still set from the first call, has to come back empty.
    EXPECT_FALSE (library().duplicateUserPreset ("user:orig", "///", copyId));
    EXPECT_EQ (library().getStatusText(), "A user preset with that duplicate name already exists.");
    EXPECT_TRUE (copyId.isEmpty());

    // Deleting the current preset cannot leave it current, so the library falls back to
    // factory:init and drops the id from the recent list.
    ASSERT_TRUE (library().deleteCurrentUserPreset());
    EXPECT_EQ (library().getStatusText(), "Deleted user preset: Renamed");
    EXPECT_EQ (library().getCurrentPresetId(), "factory:init");
    EXPECT_FALSE (renamed.exists());
    EXPECT_EQ (library().getRecentIndex ("user:orig"), -1);
    EXPECT_FALSE (library().deleteUserPreset ("factory:init"));
    EXPECT_EQ (library().getStatusText(), "Only user presets can be deleted.");
}

TEST_F (PresetLibraryFixture, LegacyPresetsMustBeUpgradedBeforeManagement)
{
    writePreset (userFolder().getChildFile ("Old.korvanepreset"), "name=\"Old\"", "<Parameters/>");
    library().rescan();
    const auto id = library().getEntries().back().id;
    KorvanePresetLibrary::PresetEntry meta;
    // Nothing else has this name, so the refusal can come only from the legacy format.
    meta.name = "New";
    EXPECT_FALSE (library().updateUserPresetMetadata (id, meta));
    EXPECT_EQ (library().getStatusText(), "Legacy v1 preset must be loaded and saved to upgrade before metadata editing.");
    juce::String copy;
    EXPECT_FALSE (library().duplicateUserPreset (id, "Copy", copy));
    EXPECT_EQ (library().getStatusText(), "Upgrade the legacy preset to v2 before duplicating it.");
}

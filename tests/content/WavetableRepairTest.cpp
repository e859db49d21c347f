/*
 * Checks how the wavetable library brings back user wavetables whose files have gone missing,
 * either by relinking one chosen file or by searching a folder. The tests share a fixture that
 * gives the library a fresh data root and writes the "moved" WAVs into a scratch folder. A test
 * then calls a repair and compares the result's flags, count and exact message with what lies in
 * the user folder afterwards. The message texts are part of the contract here, so rewording one in
 * the library breaks these tests.
 */
#include "content/KorvaneWavetableLibrary.h"
#include "WavetableTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class WavetableRepair : public kvane::test::PrivateDataRoot
{
protected:
    void SetUp() override
    {
        // The library member is constructed before SetUp runs, while the former data root is still
        // in force. The base class has to switch the root first, so that the rescan indexes the
        // private folder.
        PrivateDataRoot::SetUp();
        library.rescan();
    }

    // Gives a decodable WAV below the scratch folder "moved". With the default period of 2048, the
    // 2048 samples hold exactly one sine cycle.
    juce::File movedWav (const juce::String& relativePath)
    {
        auto f = scratch ("moved/" + relativePath);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (kvane::test::writeSineWav (f, 2048));
        return f;
    }

    KorvaneWavetableLibrary library;
};
} // namespace

TEST_F (WavetableRepair, RelinkPutsTheChosenWavUnderTheExpectedName)
{
    const auto chosen = movedWav ("Renamed Lead.wav");
    const auto result = library.repairMissingDependency ("user:Lead.wav", chosen);
    ASSERT_TRUE (result.success) << result.message;
    EXPECT_EQ (result.repairedCount, 1);
    EXPECT_EQ (result.wavetableId, "user:Lead.wav");
    EXPECT_EQ (result.message, "Repaired wavetable dependency: user:Lead.wav");
    EXPECT_TRUE (userFolder().getChildFile ("Lead.wav").existsAsFile());
    EXPECT_TRUE (userFolder().getChildFile ("Lead.korvanewt").existsAsFile());
    EXPECT_TRUE (chosen.existsAsFile()); // copied, not moved
    juce::String error;
    // Files on disk are not enough: the bank must also load under the id that was missing.
    EXPECT_NE (library.loadBank ("user:Lead.wav", error, true), nullptr);

    // A second repair of the same id succeeds without work, and only the message tells the two
    // cases apart. The user folder still holds two files, Lead.wav and Lead.korvanewt.
    const auto again = library.repairMissingDependency ("user:Lead.wav", chosen);
    EXPECT_TRUE (again.success);
    EXPECT_EQ (again.message, "Dependency is already available: user:Lead.wav");
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 2);
}

TEST_F (WavetableRepair, RefusalsTouchNothing)
{
    const auto chosen = movedWav ("Any.wav");
    // Passes as an existing .wav file by name, so the refusal has to come from the decoder. The
    // .aif below exists too but fails on its extension.
    const auto junk = scratch ("junk.wav");
    junk.replaceWithText ("nope");
    const auto aiff = scratch ("table.aif");
    aiff.replaceWithText ("nope");

    // The first seven rows pair a good file with a bad id, the last three a good id with a bad
    // file, so each row has one reason to be refused.
    const struct
    {
        const char* id;
        juce::File file;
        const char* message;
    } cases[] = {
        { "factory:starter:v1:Lead.wav", chosen, "Only missing user:*.wav dependencies can be repaired." },
        { "user:sub/Lead.wav", chosen, "Only missing user:*.wav dependencies can be repaired." },
        { "user:Lead.aif", chosen, "Only missing user:*.wav dependencies can be repaired." },
        // Names from shared preset files that could reach another file.
        { "user:.wav", chosen, "Only missing user:*.wav dependencies can be repaired." },
        { "user:..wav", chosen, "Only missing user:*.wav dependencies can be repaired." },
        { "user:~Lead.wav", chosen, "Only missing user:*.wav dependencies can be repaired." },
        { "user:C:Lead.wav", chosen, "Only missing user:*.wav dependencies can be repaired." },
        { "user:Lead.wav", scratch ("missing.wav"), "Select an existing WAV file." },
        { "user:Lead.wav", aiff, "Select an existing WAV file." },
        { "user:Lead.wav", junk, "WAV decoder could not open the file." },
    };
    for (const auto& c : cases)
    {
        const auto result = library.repairMissingDependency (c.id, c.file);
        EXPECT_FALSE (result.success) << c.id;
        EXPECT_EQ (result.repairedCount, 0) << c.id;
        EXPECT_EQ (result.message, c.message) << c.id;
        // Checked after each row, so a failed decode may not leave a partial copy or a companion
        // file behind.
        EXPECT_TRUE (userFolder().findChildFiles (juce::File::findFiles, false).isEmpty()) << c.id;
    }
    EXPECT_FALSE (root.getChildFile ("Lead.wav").exists());

    // A file of another case under the expected name is not the listed id.
    userFolder().createDirectory();
    ASSERT_TRUE (kvane::test::writeSineWav (userFolder().getChildFile ("Pad.wav"), 2048));
    // Where case counts, pad.WAV is a free name and the copy goes ahead. Elsewhere the name leads
    // to the existing Pad.wav, which must be neither overwritten nor taken for the dependency.
    EXPECT_EQ (library.repairMissingDependency ("user:pad.WAV", chosen).message,
               juce::File::areFileNamesCaseSensitive()
                   ? "Repaired wavetable dependency: user:pad.WAV"
                   : "Expected destination exists but is not a valid indexed wavetable.");
}

TEST_F (WavetableRepair, FolderRepairMatchesByNameAnywhereBelow)
{
    // Differs from the wanted Lead.wav in case only, and still has to match. The two Pad.wav files
    // below make that name ambiguous.
    movedWav ("a/LEAD.WAV");
    movedWav ("b/c/Bass.wav");
    movedWav ("x/Pad.wav");
    movedWav ("y/Pad.wav");
    movedWav ("Notes.wav.txt");

    const auto result = library.repairMissingDependenciesFromFolder (
        { "user:Lead.wav", "user:Bass.wav", "user:Pad.wav", "user:Gone.wav", "user:Lead.wav", "factory:core",
          "", "user:sub/x.wav" },
        scratch ("moved"));
    EXPECT_TRUE (result.success);
    // Lead and Bass are repaired, and the repeated Lead id counts once. Pad is the ambiguous one
    // and Gone the one not found; the factory id, the empty id and the id with a subfolder enter
    // no count.
    EXPECT_EQ (result.repairedCount, 2);
    EXPECT_TRUE (result.wavetableId.isEmpty());
    EXPECT_EQ (result.message, "Repaired 2 missing wavetable(s). 1 ambiguous match(es) skipped. 1 file(s) not found.");
    EXPECT_TRUE (userFolder().getChildFile ("Lead.wav").existsAsFile());
    EXPECT_TRUE (userFolder().getChildFile ("Bass.wav").existsAsFile());
    EXPECT_FALSE (userFolder().getChildFile ("Pad.wav").exists());
    EXPECT_NE (library.findEntry ("user:Lead.wav"), nullptr);

    // With nothing to repair the call reports failure, and the message leaves out the parts whose
    // count is zero.
    const auto none = library.repairMissingDependenciesFromFolder ({}, scratch ("moved"));
    EXPECT_FALSE (none.success);
    EXPECT_EQ (none.message, "Repaired 0 missing wavetable(s).");

    // scratch() creates only the parent folder, so "nowhere" does not exist.
    EXPECT_EQ (library.repairMissingDependenciesFromFolder ({ "user:X.wav" }, scratch ("nowhere")).message,
               "Select a folder containing the moved wavetable files.");
}

TEST_F (WavetableRepair, EveryNameAnImportGivesCanBeRepaired)
{
    // Names a file system takes that a "legal file name" rule would rewrite.
    const juce::String names[] = { "Kick #1.wav", "mail@home.wav", "Bass, low; wide.wav", "Le*ad?.wav",
                                   juce::String::repeatedString ("Long ", 30) + "Pad.wav" };
    for (const auto& name : names)
    {
        const auto source = movedWav (name);
        const auto imported = library.importWav (source);
        ASSERT_TRUE (imported.success) << imported.message;
        const auto id = imported.wavetableId;
        ASSERT_EQ (id, "user:" + name);

        // The user moves the file away: one relink by hand brings it back ...
        userFolder().getChildFile (name).deleteFile();
        // Without this rescan the index could still list the deleted file, and the repair would
        // have nothing to do.
        library.rescan();
        const auto single = library.repairMissingDependency (id, source);
        EXPECT_TRUE (single.success) << name << ": " << single.message;
        EXPECT_NE (library.findEntry (id), nullptr) << name;

        // ... and so does the folder repair.
        userFolder().getChildFile (name).deleteFile();
        library.rescan();
        // The folder keeps the files of earlier rounds, but one id is asked for, so the count
        // stays at 1.
        const auto folder = library.repairMissingDependenciesFromFolder ({ id }, scratch ("moved"));
        EXPECT_EQ (folder.message, "Repaired 1 missing wavetable(s).") << name;
        EXPECT_NE (library.findEntry (id), nullptr) << name;
    }
}

/*
 * Exercises the wavetable library end to end against real files in a private data root: what it
 * lists, how it loads and keeps banks, and when it reads, writes or removes the analysis file
 * beside a WAV. A library scans when it is constructed, so the tests put their files in place
 * first and build a fresh library whenever a new scan is needed. Loading goes by id, reports
 * failure through a null bank and an error text, and updates the entry that findEntry returns. Its
 * last argument decides whether the analysis may be written to disk. Weak pointers and file times
 * serve as witnesses for what the library still holds and what it rewrote.
 */
#include "content/KorvaneWavetableLibrary.h"
#include "content/StarterContentInstaller.h"
#include "WavetableTestSupport.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
class WavetableLibrary : public kvane::test::PrivateDataRoot
{
protected:
    // With the defaults the sine has 131072 / 2048 = 64 cycles, which is where the 64 frames
    // expected by the loading test come from. EXPECT is used rather than ASSERT because a fatal
    // assertion cannot appear in a function that returns a value, so a failed write is reported
    // but the test goes on.
    juce::File addUserWav (const juce::String& name, size_t samples = 131072, double period = 2048.0)
    {
        userFolder().createDirectory();
        auto f = userFolder().getChildFile (name);
        EXPECT_TRUE (kvane::test::writeSineWav (f, samples, period));
        return f;
    }
};

// Keeps the order of the entries, so comparing the result with a list checks sorting, duplicates
// and omissions together.
juce::StringArray names (const KorvaneWavetableLibrary& library)
{
    juce::StringArray n;
    for (const auto& e : library.getEntries())
        n.add (e.name);
    return n;
}
} // namespace

TEST_F (WavetableLibrary, ListsFactoryCoreFirstThenUserTablesInNaturalOrder)
{
    // Written out of order on purpose. Plain text order would put "Table 10" before "table 2", and
    // a case-sensitive sort would put the lower-case name last; the expected order is 1, 2, 10.
    // The upper-case extension must be accepted and the text file skipped.
    addUserWav ("Table 10.wav", 2048);
    addUserWav ("table 2.wav", 2048);
    addUserWav ("Table 1.WAV", 2048);
    addUserWav ("notes.txt", 16);
    // A directory whose name ends in .wav must not be listed as a table.
    userFolder().getChildFile ("Folder.wav").createDirectory();

    KorvaneWavetableLibrary library;
    EXPECT_EQ (names (library), juce::StringArray ({ "Factory Core", "Table 1", "table 2", "Table 10" }));

    const auto& core = library.getEntries().front();
    EXPECT_EQ (core.id, "factory:core");
    EXPECT_EQ (core.frames, 4);
    EXPECT_TRUE (core.analysed);

    // A user WAV that has never been analysed shows the starting values.
    const auto* user = library.findEntry ("user:Table 1.WAV");
    ASSERT_NE (user, nullptr);
    // User tables are kind 1; the starter table checked further down is kind 0.
    EXPECT_EQ (user->kind, 1);
    EXPECT_EQ (user->frameSize, 2048);
    EXPECT_EQ (user->frames, 1);
    EXPECT_EQ (user->confidence, 0.0f);
    EXPECT_FALSE (user->analysed);
    EXPECT_EQ (library.findEntry ("user:table 1.WAV"), nullptr); // ids are case-sensitive
}

TEST_F (WavetableLibrary, FactoryCoreIsOneObjectAndLoadsWithoutCatalogue)
{
    // Two separate libraries must hand out the very same factory bank, whether or not persisting
    // is asked for.
    KorvaneWavetableLibrary a, b;
    juce::String error;
    const auto first = a.loadBank ("factory:core", error, true);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first.get(), &kvane::WavetableBank::getFactoryBank());
    EXPECT_EQ (a.loadBank ("factory:core", error, true), first);
    EXPECT_EQ (b.loadBank ("factory:core", error, false), first);
    EXPECT_TRUE (error.isEmpty());
}

TEST_F (WavetableLibrary, LoadingAUserTableWritesItsAnalysisAndCachesTheBank)
{
    const auto wav = addUserWav ("Lead.wav");
    KorvaneWavetableLibrary library;
    const auto analysis = userFolder().getChildFile ("Lead.korvanewt");
    // Listing a WAV does not analyse it: the file appears only after the load below.
    EXPECT_FALSE (analysis.exists());

    juce::String error;
    auto bank = library.loadBank ("user:Lead.wav", error, true);
    ASSERT_NE (bank, nullptr) << error;
    EXPECT_EQ (bank->getNumFrames(), 64);
    EXPECT_EQ (bank->getName(), "Lead");
    EXPECT_TRUE (analysis.existsAsFile());

    const auto* entry = library.findEntry ("user:Lead.wav");
    EXPECT_EQ (entry->frames, 64);
    EXPECT_EQ (entry->frameSize, 2048);
    EXPECT_EQ (entry->sampleRate, 48000.0);
    EXPECT_TRUE (entry->analysed);

    // A rescan reads the analysis file instead of the audio.
    library.rescan();
    // Without the analysis file a rescan would fall back to the starting value of 1 frame, so 64
    // shows that the file was read.
    EXPECT_EQ (library.findEntry ("user:Lead.wav")->frames, 64);

    // The same bank while someone holds it, even once the WAV is gone...
    EXPECT_EQ (library.loadBank ("user:Lead.wav", error, true), bank);
    ASSERT_TRUE (wav.deleteFile());
    // A bank still in use is found before the missing WAV matters, so a sound that holds it can go
    // on asking for it by id.
    EXPECT_EQ (library.loadBank ("user:Lead.wav", error, true), bank);

    // ...and not once it has expired.
    bank.reset();
    // Cleared so that the message checked next can only come from the load that follows.
    error = {};
    EXPECT_EQ (library.loadBank ("user:Lead.wav", error, true), nullptr);
    EXPECT_EQ (error, "Wavetable is not present in the library.");
    EXPECT_EQ (library.loadBank ("user:Other.wav", error, true), nullptr);
    EXPECT_EQ (error, "Wavetable is not present in the library.");
}

TEST_F (WavetableLibrary, LoadWithoutPersistingWritesNoFileAndBadAudioKeepsTheCatalogue)
{
    addUserWav ("Quiet.wav");
    // Listed because of its extension alone; the failure shows only when the audio is decoded.
    userFolder().getChildFile ("Broken.wav").replaceWithText ("RIFF but not really");
    KorvaneWavetableLibrary library;
    juce::String error;
    ASSERT_NE (library.loadBank ("user:Quiet.wav", error, false), nullptr);
    EXPECT_FALSE (userFolder().getChildFile ("Quiet.korvanewt").exists());

    EXPECT_EQ (library.loadBank ("user:Broken.wav", error, true), nullptr);
    EXPECT_EQ (error, "WAV decoder could not open the file.");
    // A failed load leaves the entry in the list, still unanalysed, rather than removing it.
    EXPECT_FALSE (library.findEntry ("user:Broken.wav")->analysed);
}

TEST_F (WavetableLibrary, DeletingRemovesWavAnalysisAndEntry)
{
    const auto wav = addUserWav ("Gone.wav", 2048);
    KorvaneWavetableLibrary library;
    juce::String error;
    ASSERT_NE (library.loadBank ("user:Gone.wav", error, true), nullptr);
    // Makes sure there is an analysis file to delete, otherwise the check for its absence at the
    // end would prove nothing.
    ASSERT_TRUE (KorvaneWavetableLibrary::getAnalysisFile (wav).existsAsFile());

    EXPECT_FALSE (library.deleteUserWavetable ("factory:core", error));
    EXPECT_EQ (error, "Only user wavetables can be deleted.");
    // An id that is not in the list is also a failure, unlike a listed table whose WAV has
    // vanished.
    EXPECT_FALSE (library.deleteUserWavetable ("user:Nope.wav", error));

    // Already removed behind the program's back: still succeeds.
    wav.deleteFile();
    // The missing WAV does not cut the work short: the analysis file and the entry still have to
    // go.
    EXPECT_TRUE (library.deleteUserWavetable ("user:Gone.wav", error));
    EXPECT_FALSE (KorvaneWavetableLibrary::getAnalysisFile (wav).exists());
    EXPECT_EQ (library.findEntry ("user:Gone.wav"), nullptr);
}

TEST_F (WavetableLibrary, StarterTablesAreListedAndTheirFolderIsNeverWritten)
{
    // A pack with two starter tables, one of them with its analysis file.
    kvane::test::TestPack pack;
    const auto wavA = scratch ("KV WT 10 - B.wav");
    const auto wavB = scratch ("KV WT 2 - A.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (wavA, 131072));
    ASSERT_TRUE (kvane::test::writeSineWav (wavB, 8192, 1024.0));
    pack.add ("Wavetables/KV WT 10 - B.wav", kvane::test::fileBytes (wavA));
    pack.add ("Wavetables/KV WT 2 - A.wav", kvane::test::fileBytes (wavB));
    // Only table 10 brings an analysis, so its entry shows 64 frames and a confidence straight
    // after the scan, while table 2 has to be loaded before its values are known.
    pack.add ("Wavetables/KV WT 10 - B.korvanewt",
              juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KorvaneWavetable version=\"2\" frameSize=\"2048\" "
                            "sourceFrames=\"64\" frames=\"64\" sampleRate=\"48000.0\" confidence=\"0.8830022811889648\" "
                            "sampledAudio=\"0\"/>\r\n"));
    const auto zip = pack.zip();
    // The override is given a pointer and a size, so zip stays alive as a local for the whole
    // test.
    kvane::setStarterPackOverride ({ zip.getData(), zip.getSize() });
    // Declared after zip, so it runs before zip is destroyed. It also runs when an ASSERT returns
    // early, which keeps this pack out of the tests that follow.
    const juce::ScopeGuard restore { [] { kvane::test::useNoStarterPack(); } };

    addUserWav ("KV WT 2 - A.wav", 2048); // same name as a starter table
    KorvaneWavetableLibrary library;
    // Starter and user tables share one natural order, 2 before 10, and equal names are both kept
    // because their ids differ.
    EXPECT_EQ (names (library), juce::StringArray ({ "Factory Core", "KV WT 2 - A", "KV WT 2 - A", "KV WT 10 - B" }));
    EXPECT_EQ (library.getEntries()[1].id, "factory:starter:v1:KV WT 2 - A.wav"); // starter before user
    EXPECT_EQ (library.getEntries()[2].id, "user:KV WT 2 - A.wav");

    const auto* starter = library.findEntry ("factory:starter:v1:KV WT 10 - B.wav");
    ASSERT_NE (starter, nullptr);
    EXPECT_EQ (starter->kind, 0);
    EXPECT_EQ (starter->frames, 64);
    EXPECT_FLOAT_EQ (starter->confidence, 0.8830022811889648f);
    // The table lies in a Wavetables folder inside the install folder, hence two steps up from the
    // file.
    const auto installFolder = starter->file.getParentDirectory().getParentDirectory();
    EXPECT_EQ (installFolder.getParentDirectory(), contentRoot().getChildFile ("FactoryContent"));

    // Loading updates the entry but writes nothing into the install folder.
    const auto before = installFolder.findChildFiles (juce::File::findFiles, true).size();
    juce::String error;
    // Persisting is requested here, yet nothing may be written for a starter table. The entry in
    // memory is still updated: 8192 samples / 1024 per cycle = 8 frames.
    ASSERT_NE (library.loadBank ("factory:starter:v1:KV WT 2 - A.wav", error, true), nullptr) << error;
    EXPECT_EQ (library.findEntry ("factory:starter:v1:KV WT 2 - A.wav")->frames, 8);
    EXPECT_EQ (library.findEntry ("factory:starter:v1:KV WT 2 - A.wav")->frameSize, 1024);
    EXPECT_EQ (installFolder.findChildFiles (juce::File::findFiles, true).size(), before);
    EXPECT_FALSE (installFolder.getChildFile ("Wavetables/KV WT 2 - A.korvanewt").exists());
    EXPECT_FALSE (library.deleteUserWavetable ("factory:starter:v1:KV WT 2 - A.wav", error));
}

TEST_F (WavetableLibrary, AnalysisFilesAreReadLeniently)
{
    // No WAV is written at this path: reading an analysis needs only the path, from which the name
    // of the analysis file is derived.
    const auto wav = scratch ("T.wav");
    const auto analysis = KorvaneWavetableLibrary::getAnalysisFile (wav);
    EXPECT_EQ (analysis.getFileName(), "T.korvanewt");

    // Missing attributes of an accepted file become 2048, 1, 1 and zeros. The root name ignores
    // case but attribute names do not, so "FrameSize" is passed over and 2048 stays. Version 3 is
    // refused while -4 is accepted, " yes" counts as true and "2" as false, and a frame count of
    // -7 comes through unclamped. Rejected rows expect the zeros set in the loop, meaning that the
    // entry was left alone.
    const struct
    {
        const char* text;
        bool accepted;
        int frameSize, frames, sourceFrames;
        double sampleRate;
        float confidence;
        bool sampledAudio;
    } cases[] = {
        { "<KorvaneWavetable/>", true, 2048, 1, 1, 0.0, 0.0f, false },
        { "<korvanewavetable frameSize=\"512\"/>", true, 512, 1, 1, 0.0, 0.0f, false },
        { "<KorvaneWavetable FrameSize=\"512\"/>", true, 2048, 1, 1, 0.0, 0.0f, false },
        { "<KorvaneWavetable version=\"3\" frames=\"9\"/>", false, 0, 0, 0, 0.0, 0.0f, false },
        { "<KorvaneWavetable version=\"-4\" frames=\"9\" sampledAudio=\"true\"/>", true, 2048, 9, 1, 0.0, 0.0f, true },
        { "<KorvaneWavetable sampledAudio=\" yes\"/>", true, 2048, 1, 1, 0.0, 0.0f, true },
        { "<KorvaneWavetable sampledAudio=\"2\"/>", true, 2048, 1, 1, 0.0, 0.0f, false },
        { "<KorvaneWavetable frames=\"-7\" sampleRate=\"44100.5\" confidence=\"0.25\"/>", true, 2048, -7, 1, 44100.5, 0.25f, false },
        { "<OtherRoot frames=\"9\"/>", false, 0, 0, 0, 0.0, 0.0f, false },
        { "plain text, no markup", false, 0, 0, 0, 0.0, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (analysis.replaceWithText (c.text));
        KorvaneWavetableLibrary::Entry e;
        // Zeroed so that an accepted file has to write 2048, 1 and 1 itself; values the entry
        // already had could otherwise pass for a successful read.
        e.frameSize = 0;
        e.frames = e.sourceFrames = 0;
        EXPECT_EQ (KorvaneWavetableLibrary::readAnalysisCache (wav, e), c.accepted) << c.text;
        EXPECT_EQ (e.analysed, c.accepted) << c.text;
        EXPECT_EQ (e.frameSize, c.frameSize) << c.text;
        EXPECT_EQ (e.frames, c.frames) << c.text;
        EXPECT_EQ (e.sourceFrames, c.sourceFrames) << c.text;
        EXPECT_EQ (e.sampleRate, c.sampleRate) << c.text;
        EXPECT_EQ (e.confidence, c.confidence) << c.text;
        EXPECT_EQ (e.sampledAudio, c.sampledAudio) << c.text;
    }

    analysis.deleteFile();
    KorvaneWavetableLibrary::Entry untouched;
    EXPECT_FALSE (KorvaneWavetableLibrary::readAnalysisCache (wav, untouched));
}

TEST_F (WavetableLibrary, HostileAnalysisFilesLeaveTheStartingValues)
{
    // Every start reads the analysis file of every user WAV: one that is too
    // large, nested too deep or carries a document type is not parsed (the
    // parser recurses per level and expands entities without bound), and the
    // entry keeps the values it starts with, as if there were no file.
    const auto wav = addUserWav ("Hostile.wav", 4096);
    const auto analysis = KorvaneWavetableLibrary::getAnalysisFile (wav);
    // Its frame size of 512 and its 8 frames differ from the starting values 2048 and 1, so a
    // document that was parsed after all would be noticed.
    const juce::String valid ("<KorvaneWavetable version=\"2\" frameSize=\"512\" sourceFrames=\"8\" frames=\"8\" "
                              "sampleRate=\"48000.0\" confidence=\"0.9\" sampledAudio=\"0\"/>");
    // Reopens the self-closing root and puts the nested elements inside it. Each level costs 7
    // bytes, "<a>" and "</a>", so 40000 levels make about 280 KB and 2000 about 14 KB.
    const auto nestedIn = [&valid] (int depth) {
        return valid.replace ("/>", ">") + juce::String::repeatedString ("<a>", depth)
               + juce::String::repeatedString ("</a>", depth) + "</KorvaneWavetable>";
    };
    // The frame count is supplied through an entity. The replacement is case-sensitive, so
    // sourceFrames keeps its plain 8.
    const auto withDocumentType = "<!DOCTYPE KorvaneWavetable [<!ENTITY n \"8\">]>" + valid.replace ("frames=\"8\"", "frames=\"&n;\"");
    // Takes the bytes without a terminating null, so the size of the file is exactly the length of
    // the text. The limit cases depend on that.
    const auto bytesOf = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    // The last case pads the valid document with trailing spaces to the limit plus one byte.
    // Spaces after the root are legal XML, so size is the only ground for refusing it. The text is
    // plain ASCII, which makes its length in characters equal to its bytes.
    std::vector<kvane::test::EncodedText> cases {
        { "40,000 deep (280 KB)", bytesOf (nestedIn (40000)) },
        { "2,000 deep, within the size limit", bytesOf (nestedIn (2000)) },
        { "document type", bytesOf (withDocumentType) },
        { "one byte over the size limit",
          bytesOf (valid + juce::String::repeatedString (" ", (int) KorvaneWavetableLibrary::maxAnalysisFileBytes - valid.length() + 1)) },
    };
    // The document type must be refused in these encodings as well, not just when its markup is
    // plain ASCII.
    for (auto& hidden : kvane::test::encodingsThatHideMarkup (withDocumentType))
        cases.push_back (std::move (hidden));
    // Proves that the 2000-level case is turned down for its depth and not for its size.
    ASSERT_LT (cases[1].bytes.getSize(), (size_t) KorvaneWavetableLibrary::maxAnalysisFileBytes);

    for (const auto& [name, bytes] : cases)
    {
        ASSERT_TRUE (analysis.replaceWithData (bytes.getData(), bytes.getSize())) << name;
        KorvaneWavetableLibrary::Entry e;
        // A value that neither the document (8) nor the starting state (1) contains, so any write
        // to the entry would show.
        e.frames = -3;
        EXPECT_FALSE (KorvaneWavetableLibrary::readAnalysisCache (wav, e)) << name;
        EXPECT_EQ (e.frames, -3) << name;

        // Built anew for each case because the scan in the constructor is what reads the file just
        // written.
        const KorvaneWavetableLibrary library;
        const auto* entry = library.findEntry ("user:Hostile.wav");
        ASSERT_NE (entry, nullptr) << name;
        EXPECT_FALSE (entry->analysed) << name;
        EXPECT_EQ (entry->frameSize, 2048) << name;
        EXPECT_EQ (entry->frames, 1) << name;
        EXPECT_EQ (entry->sourceFrames, 1) << name;
        EXPECT_EQ (entry->sampleRate, 0.0) << name;
        EXPECT_EQ (entry->confidence, 0.0f) << name;
    }

    // The same document plainly written, at the size limit or in UTF-16, is read.
    const auto atLimit = valid + juce::String::repeatedString (" ", (int) KorvaneWavetableLibrary::maxAnalysisFileBytes - valid.length());
    std::vector<kvane::test::EncodedText> readable { { "at the size limit", bytesOf (atLimit) } };
    // The counterpart of the refused encodings: an unusual encoding alone is no reason to turn a
    // valid document down.
    for (auto& encoded : kvane::test::encodingsThatHideMarkup (valid))
        readable.push_back (std::move (encoded));
    for (const auto& [name, bytes] : readable)
    {
        ASSERT_TRUE (analysis.replaceWithData (bytes.getData(), bytes.getSize())) << name;
        const KorvaneWavetableLibrary library;
        const auto* entry = library.findEntry ("user:Hostile.wav");
        ASSERT_NE (entry, nullptr) << name;
        EXPECT_TRUE (entry->analysed) << name;
        EXPECT_EQ (entry->frameSize, 512) << name;
        EXPECT_EQ (entry->frames, 8) << name;
    }
}

TEST_F (WavetableLibrary, AnalysisFilesRoundTripInTheirWrittenForm)
{
    KorvaneWavetableLibrary::Entry e;
    e.file = scratch ("Round.wav");
    e.frameSize = 2048;
    e.sourceFrames = 64;
    e.frames = 64;
    e.sampleRate = 48000.0;
    // Held as a float but written with the digits of its double value, so reading it back gives
    // the identical float and the comparison below can be exact.
    e.confidence = 0.8830022811889648f;
    e.writeAnalysisCache();

    const auto text = KorvaneWavetableLibrary::getAnalysisFile (e.file).loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KorvaneWavetable version=\"2\""));
    EXPECT_TRUE (text.contains ("sampleRate=\"48000.0\""));
    EXPECT_TRUE (text.contains ("confidence=\"0.8830022811889648\""));
    // Once each CR LF pair is removed no line feed may be left, which means that no line ends in a
    // bare LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    KorvaneWavetableLibrary::Entry back;
    ASSERT_TRUE (KorvaneWavetableLibrary::readAnalysisCache (e.file, back));
    EXPECT_EQ (back.frameSize, e.frameSize);
    EXPECT_EQ (back.sourceFrames, e.sourceFrames);
    EXPECT_EQ (back.frames, e.frames);
    EXPECT_EQ (back.sampleRate, e.sampleRate);
    EXPECT_EQ (back.confidence, e.confidence);

    // An entry without a file writes nothing.
    KorvaneWavetableLibrary::Entry noFile;
    noFile.writeAnalysisCache();
    // An empty file name plus the extension would give this name, so the working directory is
    // where a stray file would be looked for.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile (".korvanewt").exists());
}

TEST_F (WavetableLibrary, RecentBanksComeBackUnbuiltAndMatchAFreshBuild)
{
    const auto wav = addUserWav ("Recent.wav");
    KorvaneWavetableLibrary library;
    juce::String error;
    auto bank = library.loadBank ("user:Recent.wav", error, true);
    ASSERT_NE (bank, nullptr) << error;

    // Nobody holds it any more, yet it is kept: the next load is the same
    // object, with the same tables a library of its own builds afresh.
    std::weak_ptr<const kvane::WavetableBank> weak = bank;
    bank.reset();
    ASSERT_FALSE (weak.expired());
    auto again = library.loadBank ("user:Recent.wav", error, true);
    EXPECT_EQ (again.get(), weak.lock().get());

    // A second library shares no recent banks with the first, so it has to build its own object;
    // different pointers with equal tables show that the kept bank is still faithful.
    KorvaneWavetableLibrary other;
    const auto fresh = other.loadBank ("user:Recent.wav", error, true);
    ASSERT_NE (fresh, nullptr) << error;
    EXPECT_NE (fresh.get(), again.get());
    EXPECT_EQ (fresh->getName(), again->getName());
    EXPECT_EQ (fresh->getNumFrames(), again->getNumFrames());
    // Compared inside EXPECT_TRUE so that a mismatch does not print the whole tables.
    EXPECT_TRUE (fresh->getTableData() == again->getTableData());

    // A WAV rewritten since (other audio, other time) is built again once
    // nobody holds the old bank.
    std::weak_ptr<const kvane::WavetableBank> previous = again;
    // Needed before the reload: a bank that someone still holds is returned as it is, as the
    // loading test shows.
    again.reset();
    const auto old = wav.getLastModificationTime();
    ASSERT_TRUE (kvane::test::writeSineWav (wav, 4096, 1024.0));
    // Set explicitly, 10 seconds past the old time, because a rewrite this soon after the first
    // might otherwise carry the same time stamp.
    wav.setLastModificationTime (old + juce::RelativeTime::seconds (10.0));
    const auto rebuilt = library.loadBank ("user:Recent.wav", error, true);
    ASSERT_NE (rebuilt, nullptr) << error;
    // The outdated bank is released, not merely passed over. Expiry is checked instead of the
    // address, since a new object may be placed where the old one was.
    EXPECT_TRUE (previous.expired());
    KorvaneWavetableLibrary third;
    const auto freshAgain = third.loadBank ("user:Recent.wav", error, true);
    ASSERT_NE (freshAgain, nullptr) << error;
    EXPECT_EQ (rebuilt->getNumFrames(), freshAgain->getNumFrames());
    EXPECT_TRUE (rebuilt->getTableData() == freshAgain->getTableData());
}

TEST_F (WavetableLibrary, RecentBanksAreBoundedAndForgottenOnDelete)
{
    // Two more than the library keeps, so exactly the first two, T0 and T1, have to make way.
    const int count = (int) KorvaneWavetableLibrary::maxRecentBanks + 2;
    for (int i = 0; i < count; ++i)
        addUserWav ("T" + juce::String (i) + ".wav", 2048 * 2);
    KorvaneWavetableLibrary library;
    juce::String error;
    std::vector<std::weak_ptr<const kvane::WavetableBank>> built;
    for (int i = 0; i < count; ++i)
    {
        // This reference ends with each pass of the loop, so afterwards only the library can be
        // keeping a bank alive.
        const auto bank = library.loadBank ("user:T" + juce::String (i) + ".wav", error, true);
        ASSERT_NE (bank, nullptr) << error;
        built.push_back (bank);
    }
    EXPECT_EQ (library.getNumRecentBanks(), KorvaneWavetableLibrary::maxRecentBanks);
    EXPECT_TRUE (built[0].expired());  // the oldest went first
    EXPECT_TRUE (built[1].expired());
    EXPECT_FALSE (built.back().expired());

    // Deletes the newest bank, which is certain to be among those kept. It has to be released at
    // once, leaving one fewer than the maximum.
    ASSERT_TRUE (library.deleteUserWavetable ("user:T" + juce::String (count - 1) + ".wav", error)) << error;
    EXPECT_TRUE (built.back().expired());
    EXPECT_EQ (library.getNumRecentBanks(), KorvaneWavetableLibrary::maxRecentBanks - 1);
}

TEST_F (WavetableLibrary, AnAnalysisFileThatAlreadyAgreesIsNotRewritten)
{
    const auto wav = addUserWav ("Same.wav");
    const auto analysis = userFolder().getChildFile ("Same.korvanewt");
    juce::String error;
    {
        KorvaneWavetableLibrary first;
        ASSERT_NE (first.loadBank ("user:Same.wav", error, true), nullptr) << error;
    }
    ASSERT_TRUE (analysis.existsAsFile());
    // JUCE counts months from 0, so this is 1 January 2020. Any rewrite would replace this old
    // time with the current one, which makes it a marker for whether the file was touched.
    const juce::Time old (2020, 0, 1, 0, 0);
    analysis.setLastModificationTime (old);
    {
        KorvaneWavetableLibrary second; // lists the file's analysis, builds the bank afresh
        ASSERT_NE (second.loadBank ("user:Same.wav", error, true), nullptr) << error;
    }
    EXPECT_EQ (analysis.getLastModificationTime(), old);

    // Other audio under the same name: the analysis is written again.
    ASSERT_TRUE (kvane::test::writeSineWav (wav, 4096, 1024.0));
    KorvaneWavetableLibrary third;
    ASSERT_NE (third.loadBank ("user:Same.wav", error, true), nullptr) << error;
    EXPECT_NE (analysis.getLastModificationTime(), old);
    // Never loads the bank, so its frame count can come only from the analysis file; a match with
    // the third library's entry shows that the new values reached the disk.
    KorvaneWavetableLibrary fourth;
    EXPECT_EQ (fourth.findEntry ("user:Same.wav")->frames, third.findEntry ("user:Same.wav")->frames);
}

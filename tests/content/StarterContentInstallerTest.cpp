/*
 * Unpacks small in-memory packs into a private content root and checks which folder results, what
 * lies inside it and what is left beside it. The fixture supplies the pack, the install call and
 * the folder name to expect; the tests then alter the pack, the installed files or the folder and
 * install again. An empty juce::File means refusal, a staging- folder unfinished work, and a
 * damaged- folder an install that was replaced. Results of earlier checks are remembered within
 * the process, so the order of installs, edits and time stamps matters.
 */
#include "content/StarterContentInstaller.h"
#include "WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class StarterContentInstaller : public kvane::test::PrivateDataRoot
{
protected:
    // Keep the order of the entries: tests reach One and Two as files[0] and files[1], and one
    // test overwrites Two's 16 characters with text of equal length.
    static kvane::test::TestPack makePack()
    {
        kvane::test::TestPack pack;
        pack.add ("Presets/Atelier Signature/One.korvanepreset", juce::String ("<KorvanePreset formatVersion=\"2\"/>"));
        pack.add ("Presets/Performance Scenes/Lite/Two.korvanepreset", juce::String ("<KorvanePreset/>"));
        pack.add ("Wavetables/KV WT 01 - Velvet Prism.wav", juce::String ("RIFF....WAVE pretend audio"));
        pack.add ("Wavetables/KV WT 01 - Velvet Prism.korvanewt", juce::String ("<KorvaneWavetable version=\"2\"/>"));
        return pack;
    }

    // The call gets a pointer and a size, so zip must outlive it. contentRoot() is asked anew each
    // time, which lets a test redirect the root between installs.
    juce::File install (const juce::MemoryBlock& zip)
    {
        return kvane::installStarterContent (contentRoot(), { zip.getData(), zip.getSize() });
    }

    juce::File base() const { return contentRoot().getChildFile ("FactoryContent"); }

    // Takes the first 24 of the digest's 64 hex digits, so the name follows from the zip's bytes
    // alone and a changed pack lands in another folder.
    juce::File expectedFolder (const juce::MemoryBlock& zip) const
    {
        return base().getChildFile (kvane::sha256Hex (zip.getData(), zip.getSize()).substring (0, 24));
    }
};
} // namespace

TEST_F (StarterContentInstaller, FirstCallUnpacksLaterCallsOnlyVerify)
{
    const auto pack = makePack();
    const auto zip = pack.zip();
    const auto folder = install (zip);
    ASSERT_EQ (folder, expectedFolder (zip));
    EXPECT_EQ (folder.getFileName().length(), 24);
    for (const auto& [path, bytes] : pack.files)
        EXPECT_EQ (kvane::test::fileBytes (folder.getChildFile (path)), bytes) << path;
    EXPECT_TRUE (folder.getChildFile ("manifest.json").existsAsFile());
    EXPECT_TRUE (kvane::test::childrenStartingWith (base(), "staging-").isEmpty());

    // A second call finds the folder verified and leaves its files alone; a
    // file the manifest does not list does not matter.
    const auto wav = folder.getChildFile ("Wavetables/KV WT 01 - Velvet Prism.wav");
    // juce::Time counts months from 0, so this is 1 January 2020. The old stamp must survive the
    // next install, which shows that the file was hashed in place and not rewritten.
    const juce::Time old (2020, 0, 1, 0, 0);
    folder.getChildFile ("extra.txt").replaceWithText ("mine");
    EXPECT_EQ (install (zip), folder);
    wav.setLastModificationTime (old); // a fresh check hashes it, and it still matches
    EXPECT_EQ (install (zip), folder);
    EXPECT_EQ (wav.getLastModificationTime(), old);
    EXPECT_TRUE (folder.getChildFile ("extra.txt").existsAsFile());
    EXPECT_TRUE (kvane::test::childrenStartingWith (base(), "damaged-").isEmpty());

    // Another pack gets another folder; the first stays.
    auto other = makePack();
    other.add ("Presets/Atelier Signature/Three.korvanepreset", juce::String ("<KorvanePreset/>"));
    const auto otherZip = other.zip();
    EXPECT_EQ (install (otherZip), expectedFolder (otherZip));
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (StarterContentInstaller, ADamagedInstallIsMovedAsideAndReplaced)
{
    const auto pack = makePack();
    const auto zip = pack.zip();
    const auto folder = install (zip);
    ASSERT_TRUE (folder.isDirectory());

    const auto preset = folder.getChildFile ("Presets/Atelier Signature/One.korvanepreset");
    preset.replaceWithText ("<KorvanePreset formatVersion=\"2\" tampered=\"1\"/>");
    EXPECT_EQ (install (zip), folder);
    EXPECT_EQ (kvane::test::fileBytes (preset), pack.files[0].second);
    const auto damaged = kvane::test::childrenStartingWith (base(), "damaged-");
    ASSERT_EQ (damaged.size(), 1);
    // Eight characters for damaged- plus a 16-character suffix; the suffix lets the second
    // replacement below leave a second folder beside the first.
    EXPECT_EQ (damaged[0].getFileName().length(), 8 + 16);
    EXPECT_TRUE (damaged[0].getChildFile ("Presets/Atelier Signature/One.korvanepreset").loadFileAsString().contains ("tampered"));

    // A lost manifest is a damaged install too.
    folder.getChildFile ("manifest.json").deleteFile();
    EXPECT_EQ (install (zip), folder);
    EXPECT_EQ (kvane::test::childrenStartingWith (base(), "damaged-").size(), 2);
    EXPECT_TRUE (kvane::test::childrenStartingWith (base(), "staging-").isEmpty());
}

TEST_F (StarterContentInstaller, UnsafeOrUnlistedEntriesFailTheWholeInstall)
{
    // The size limit is exclusive: 4 * 1024 * 1024 = 4194304 bytes are refused, while one byte
    // fewer, the block below, installs.
    const auto bigEntry = [] {
        juce::MemoryBlock b (4194304);
        b.fillWith ('x');
        return b;
    }();
    juce::MemoryBlock justBelow (4194303);
    justBelow.fillWith ('y');

    const struct
    {
        const char* label;
        juce::String path;
        juce::MemoryBlock bytes;
        bool listed;
        bool installs;
    } cases[] = {
        { "dot-dot", "Presets/../../escape.korvanepreset", juce::MemoryBlock ("x", 1), true, false },
        { "backslash", "Presets\\evil.korvanepreset", juce::MemoryBlock ("x", 1), true, false },
        { "colon", "C:evil.korvanepreset", juce::MemoryBlock ("x", 1), true, false },
        { "leading slash", "/tmp/evil.korvanepreset", juce::MemoryBlock ("x", 1), true, false },
        { "empty", "Presets/empty.korvanepreset", juce::MemoryBlock(), true, false },
        { "4 MiB", "Wavetables/big.wav", bigEntry, true, false },
        { "unlisted", "Presets/unlisted.korvanepreset", juce::MemoryBlock ("x", 1), false, false },
        { "just below 4 MiB", "Wavetables/large.wav", justBelow, true, true },
    };
    for (const auto& c : cases)
    {
        auto pack = makePack();
        pack.add (c.path, c.bytes);
        if (! c.listed)
            pack.extraListed.push_back ("Presets/placeholder.korvanepreset"); // keeps the entry count right
        // The predicate is false for just the unlisted case's own path, which keeps it out of the
        // manifest. With the placeholder listed instead, the totals agree, so a comparison of
        // counts alone would let this pack through.
        const auto bytes = pack.zip ([&c] (const juce::String& p) { return c.listed || p != c.path; });

        const auto result = install (bytes);
        EXPECT_EQ (result != juce::File(), c.installs) << c.label;
        EXPECT_TRUE (kvane::test::childrenStartingWith (base(), "staging-").isEmpty()) << c.label;
        EXPECT_FALSE (root.getChildFile ("tmp/evil.korvanepreset").exists()) << c.label;
        EXPECT_FALSE (contentRoot().getChildFile ("escape.korvanepreset").exists()) << c.label;
        if (! c.installs)
            EXPECT_FALSE (expectedFolder (bytes).exists()) << c.label;
    }
}

TEST_F (StarterContentInstaller, ABadManifestTouchesNothing)
{
    auto wrongSchema = makePack();
    wrongSchema.schema = 2;
    auto wrongCount = makePack();
    // The manifest now names five files while the zip carries four.
    wrongCount.extraListed.push_back ("Presets/ghost.korvanepreset");

    juce::MemoryOutputStream noManifest;
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream ("x", 1, true), 9, "Presets/a.korvanepreset", juce::Time());
        builder.writeToStream (noManifest, nullptr);
    }
    const juce::MemoryBlock notZip ("definitely not a zip", 20);

    for (const auto& zip : { wrongSchema.zip(), wrongCount.zip(), noManifest.getMemoryBlock(), notZip })
    {
        EXPECT_EQ (install (zip), juce::File());
        // Not even the parent folder may appear, so these packs have to be turned down before any
        // directory is made. The check works because nothing in this test installs successfully
        // first.
        EXPECT_FALSE (base().exists());
    }
    EXPECT_EQ (kvane::installStarterContent (contentRoot(), {}), juce::File());
}

TEST_F (StarterContentInstaller, SymbolicLinksAreRefused)
{
    const auto zip = makePack().zip();

    // An install folder that is a link to a good copy never verifies and is
    // never moved aside.
    const auto elsewhere = root.getChildFile ("elsewhere");
    {
        // contentRoot() follows this override, so the good copy is made under elsewhere. The root
        // has to be set back before base() and expectedFolder() are used, or they would name the
        // good copy itself instead of the place for the link.
        kvane::platform::setUserApplicationDataRootOverride (elsewhere);
        const auto good = install (zip);
        ASSERT_TRUE (good.isDirectory());
        kvane::platform::setUserApplicationDataRootOverride (root);
        base().createDirectory();
        ASSERT_TRUE (good.createSymbolicLink (expectedFolder (zip), false));
    }
    EXPECT_EQ (install (zip), juce::File());
    EXPECT_TRUE (expectedFolder (zip).isSymbolicLink());
    EXPECT_TRUE (kvane::test::childrenStartingWith (base(), "staging-").isEmpty());
    EXPECT_TRUE (kvane::test::childrenStartingWith (base(), "damaged-").isEmpty());

    // Entry paths through a link are unsafe.
    const auto folder = root.getChildFile ("check");
    folder.getChildFile ("real").createDirectory();
    ASSERT_TRUE (root.createSymbolicLink (folder.getChildFile ("link"), false));
    const struct
    {
        // This test creates no a.wav, so the verdict rests on the path. real/../../a.wav goes down
        // one level and up two, ending in root, outside folder.
        const char* path;
        bool safe;
    } cases[] = {
        { "real/a.wav", true }, { "a.wav", true }, { "./a.wav", true }, { "link/a.wav", false }, { "link", false },
        { "", false },          { "../a.wav", false }, { "real/../../a.wav", false }, { "a\\b.wav", false },
        { "c:a.wav", false },   { "/a.wav", false },   { ".", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kvane::isSafeStarterEntry (folder, c.path), c.safe) << c.path;
    // Here the folder is itself the link, so even a plain file name is refused.
    EXPECT_FALSE (kvane::isSafeStarterEntry (folder.getChildFile ("link"), "a.wav"));
}

TEST_F (StarterContentInstaller, TwoProcessesInstallingAtOnceAgree)
{
    // A pack large enough that unpacking and hashing take a while.
    auto pack = makePack();
    // A fixed seed gives the same noise on every run, and noise hardly compresses. Twelve blocks
    // of 3 MiB make 36 MiB, each below the 4 MiB entry limit.
    juce::Random random (7);
    for (int i = 0; i < 12; ++i)
    {
        juce::MemoryBlock noise (3 * 1024 * 1024);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        pack.add ("Wavetables/noise" + juce::String (i) + ".wav", noise);
    }
    const auto zip = pack.zip();

    pid_t children[2] = {};
    for (auto& child : children)
    {
        child = ::fork();
        if (child == 0)
        {
            // The child inherits zip through fork(). It leaves through _exit(), which skips the
            // fixture's TearDown and exit handlers, so it cannot clean up the root that the parent
            // and the other child still use.
            const auto folder = install (zip);
            ::_exit (folder == expectedFolder (zip) ? 0 : 1);
        }
        ASSERT_GT (child, 0);
    }
    // Waiting starts once both children have been started, so their installs can overlap. What
    // they remembered died with them, and the parent's own install below checks the folder for
    // itself.
    for (auto child : children)
    {
        int status = -1;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }

    // One of them unpacked, the other found it installed: nothing was moved
    // aside and nothing half-done remains.
    EXPECT_EQ (install (zip), expectedFolder (zip));
    EXPECT_TRUE (kvane::test::childrenStartingWith (base(), "damaged-").isEmpty());
    EXPECT_TRUE (kvane::test::childrenStartingWith (base(), "staging-").isEmpty());
}

TEST_F (StarterContentInstaller, VerifiedFoldersAreTrustedBySizeAndTimeUntilTheCacheFills)
{
    const auto pack = makePack();
    const auto zip = pack.zip();
    const auto folder = install (zip);
    ASSERT_EQ (install (zip), folder); // hashed once more and remembered

    // Same size, same time, other bytes: trusted while remembered.
    const auto preset = folder.getChildFile ("Presets/Performance Scenes/Lite/Two.korvanepreset");
    const auto time = preset.getLastModificationTime();
    preset.replaceWithText ("<KorvanePreset!!");
    // Writing moved the time stamp, which is put back below. If the sizes differed, the folder
    // would be replaced for that reason alone and the test would prove nothing.
    ASSERT_EQ (preset.getSize(), (juce::int64) pack.files[1].second.getSize());
    preset.setLastModificationTime (time);
    EXPECT_EQ (install (zip), folder);
    EXPECT_TRUE (kvane::test::childrenStartingWith (base(), "damaged-").isEmpty());

    // 64 more verified folders empty the cache: the next check hashes again.
    for (int i = 0; i < 64; ++i)
        ASSERT_NE (kvane::installStarterContent (root.getChildFile ("other" + juce::String (i)), { zip.getData(), zip.getSize() }),
                   juce::File());
    // The altered bytes still carry the old size and time, so only a fresh hash can find them. The
    // one damaged- folder therefore shows that the remembered result is gone.
    EXPECT_EQ (install (zip), folder);
    EXPECT_EQ (kvane::test::childrenStartingWith (base(), "damaged-").size(), 1);
    EXPECT_EQ (kvane::test::fileBytes (preset), pack.files[1].second);
}

TEST_F (StarterContentInstaller, DigestsAgreeWithTheReferenceAcrossLargeReads)
{
    const struct
    {
        const char* text;
        const char* digest;
    } vectors[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    };
    // strlen() leaves out the terminating zero, so abc is hashed as three bytes.
    for (const auto& v : vectors)
        EXPECT_EQ (kvane::sha256Hex (v.text, std::strlen (v.text)), v.digest) << v.text;

    // A table larger than one read piece, so its digest spans several reads.
    juce::MemoryBlock table ((1 << 20) * 2 + 3);
    // The table's length, 2 * 1048576 + 3 = 2097155, is odd, so with any even piece size the last
    // read is a short one.
    juce::Random random (7);
    for (size_t i = 0; i < table.getSize(); ++i)
        table[i] = (char) random.nextInt (256);
    auto pack = makePack();
    pack.add ("Wavetables/KV WT 02 - Large.wav", table);
    const auto zip = pack.zip();
    const auto folder = install (zip);
    ASSERT_EQ (folder, expectedFolder (zip));

    // As at a process start: the installed copy is hashed again and matches.
    kvane::forgetVerifiedStarterFolders();
    EXPECT_EQ (install (zip), folder);
    EXPECT_TRUE (kvane::test::childrenStartingWith (base(), "damaged-").isEmpty());

    // One byte changed in the last piece, size and time kept: found at the
    // next fresh check, and the folder is replaced.
    const auto wav = folder.getChildFile ("Wavetables/KV WT 02 - Large.wav");
    const auto time = wav.getLastModificationTime();
    auto changed = table;
    changed[changed.getSize() - 1] = (char) (changed[changed.getSize() - 1] ^ 1);
    ASSERT_TRUE (wav.replaceWithData (changed.getData(), changed.getSize()));
    wav.setLastModificationTime (time);
    // Without this call the matching size and time would be enough and the change would pass
    // unnoticed, as in the test before.
    kvane::forgetVerifiedStarterFolders();
    EXPECT_EQ (install (zip), folder);
    EXPECT_EQ (kvane::test::childrenStartingWith (base(), "damaged-").size(), 1);
    EXPECT_EQ (kvane::test::fileBytes (wav), table);
}

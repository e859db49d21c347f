// The updates lock's name is what lets two builds of the program, or the
// program and a host's copy of it, exclude each other: it must stay the same
// text for the same settings folder from build to build. The expected names
// were worked out by hand from the folder path (h = h x 101 + code point over
// the path, 64-bit wrap, lowercase hex without leading zeros).
#include "services/distribution/UpdateService.h"

#include <gtest/gtest.h>

using kvane::services::distribution::UpdatesLock;

TEST (UpdatesLock, NameIsTheFoldersPathHashInPlainHex)
{
    struct Case
    {
        const char* utf8Path;
        const char* name;
    };
    const Case cases[] = {
        { "/a", "KorvaneUpdates-12ec" }, // 47 x 101 + 97: short, no leading zeros
        { "/\xc3\xa9", "KorvaneUpdates-1374" }, // U+00E9 counts once, as 233, not as its two UTF-8 bytes
        { "/x/\xe6\x97\xa5\xe6\x9c\xac/\xf0\x9f\x8e\xb9", "KorvaneUpdates-2e8d5d8f527f" }, // a code point above U+FFFF counts once too
        // Long paths wrap past 2^63: the top bit is part of the hex, no minus sign.
        { "/tmp/korvane-lock-name/Updates", "KorvaneUpdates-e41d7b8ed279dffa" },
        { "/home/ana/.config/Brindle Mill Audio/Korvane/Updates", "KorvaneUpdates-bccb25b32cb32eff" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdatesLock::nameFor (juce::File (juce::String::fromUTF8 (c.utf8Path))), juce::String (c.name)) << c.utf8Path;
}

TEST (UpdatesLock, HoldingItTakesTheFileOfThatName)
{
    // The inter-process lock is a file of the lock's name in /var/tmp; the
    // test's folder is its own, so the file is removed before and after.
    const juce::File folder ("/tmp/korvane-lock-name/Updates");
    const auto lockFile = juce::File ("/var/tmp").getChildFile ("KorvaneUpdates-e41d7b8ed279dffa");
    lockFile.deleteFile();
    {
        UpdatesLock lock (folder);
        ASSERT_TRUE (lock.enter (1000));
        EXPECT_TRUE (lockFile.existsAsFile());
        lock.exit();
    }
    lockFile.deleteFile();
}

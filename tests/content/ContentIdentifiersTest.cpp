/*
 * Checks the string ids made for factory presets, preset paths and user wavetables, and the
 * reading of a wavetable id back into a file name. Tables of inputs and expected strings run
 * through the conversion functions, and the tests share no state. The strings are compared
 * exactly, so a change in case folding, trimming or hashing shows as a mismatch.
 */
#include "content/ContentIdentifiers.h"

#include <gtest/gtest.h>

TEST (ContentIdentifiers, SlugsAndFactoryIds)
{
    // Runs of anything but ASCII letters and digits become one dash, and dashes at either end are
    // dropped. A name with nothing left becomes "preset". One literal is split before its "b"
    // because the hex escape would otherwise take the letter in as a further digit.
    const struct
    {
        const char* name;
        const char* id;
    } cases[] = {
        { "Init", "factory:init" },
        { "Neon Bass", "factory:neon-bass" },
        { "One Finger Minor 7", "factory:one-finger-minor-7" },
        { "ZBQ Wide Saw", "factory:zbq-wide-saw" },
        { "  Pad -- \xc3\x89volution!  ", "factory:pad-volution" },
        { "", "factory:preset" },
        { "****", "factory:preset" },
        { "a\xc3\xa9" "b", "factory:a-b" },
        { "--X--", "factory:x" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kvane::makeFactoryPresetId (juce::String::fromUTF8 (c.name)), c.id) << c.name;
}

TEST (ContentIdentifiers, Fnv1aVectorsAndLegacyIds)
{
    EXPECT_EQ (kvane::hashFnv1a64 (""), 0xcbf29ce484222325ull);
    EXPECT_EQ (kvane::hashFnv1a64 ("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ (kvane::hashFnv1a64 ("foobar"), 0x85944171f73967e8ull);
    EXPECT_EQ (kvane::makeLegacyPresetId ("foobar"), "user:legacy:85944171f73967e8");

    // Leading zero digits are kept: find a path whose hash starts with one.
    for (int i = 0;; ++i)
    {
        const auto path = "C:/Presets/p" + juce::String (i) + ".korvanepreset";
        // The top four bits are the first hex digit, so only a hash below 2^60 gets past this
        // line; about one path in sixteen should.
        if ((kvane::hashFnv1a64 (path.toRawUTF8()) >> 60) != 0)
            continue;
        const auto id = kvane::makeLegacyPresetId (path);
        // Twelve characters of "user:legacy:" plus sixteen hex digits; a dropped leading zero
        // would make it shorter.
        EXPECT_EQ (id.length(), 28);
        EXPECT_TRUE (id.startsWith ("user:legacy:0"));
        break;
    }

    // Another path, another id.
    EXPECT_NE (kvane::makeLegacyPresetId ("D:/a.korvanepreset"), kvane::makeLegacyPresetId ("E:/a.korvanepreset"));
}

TEST (ContentIdentifiers, UserWavetableIdsAndRepairableDependencies)
{
    // Only the file name enters the id, so files of the same name in different folders get the
    // same id.
    EXPECT_EQ (kvane::makeUserWavetableId (juce::File ("/tmp/x/Lead Table.wav")), "user:Lead Table.wav");

    // A valid id is "user:" followed by a bare file name ending in ".wav" in either case. A slash
    // of either kind refuses it, and a refused id gives an empty file name.
    const struct
    {
        const char* id;
        bool valid;
        const char* fileName;
    } cases[] = {
        { "user:Lead.wav", true, "Lead.wav" },
        { "user:.wav", true, ".wav" },
        { "user:Pad.WAV", true, "Pad.WAV" },
        { "user:sub/Lead.wav", false, "" },
        { "user:sub\\Lead.wav", false, "" },
        { "user:Lead.aif", false, "" },
        { "user:Pad.aiff", false, "" },
        { "factory:starter:v1:Lead.wav", false, "" },
        { "user:", false, "" },
        { "user:wav", false, "" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = kvane::parseUserWavDependency (c.id);
        EXPECT_EQ (parsed.valid, c.valid) << c.id;
        EXPECT_EQ (parsed.fileName, c.fileName) << c.id;
    }

    // File names match regardless of case, but the id must be valid too: "Lead.aif" equals its own
    // name and is still refused.
    EXPECT_TRUE (kvane::matchesUserWavDependency ("user:Lead.wav", "LEAD.WAV"));
    EXPECT_FALSE (kvane::matchesUserWavDependency ("user:Lead.wav", "Lead2.wav"));
    EXPECT_FALSE (kvane::matchesUserWavDependency ("user:Lead.wav", ""));
    EXPECT_FALSE (kvane::matchesUserWavDependency ("user:Lead.wav", "x/Lead.wav"));
    EXPECT_FALSE (kvane::matchesUserWavDependency ("user:Lead.aif", "Lead.aif"));

    std::string text ("AbC.WaV");
    EXPECT_EQ (kvane::toLowerAscii (text), "abc.wav");
}

/*
 * Tests the rules behind update decisions: which version texts are valid, how versions compare,
 * and how the settings file is read and written. The settings tests write a file, read it into an
 * UpdateSettings that already holds values, and check which of them survive. The current time is
 * passed in as an argument, so the handling of future times can be checked exactly.
 */
#include "services/ServiceTestFolders.h"
#include "services/distribution/ReleaseVersion.h"
#include "services/distribution/UpdateSettings.h"

#include <gtest/gtest.h>

using namespace kvane::services::distribution;

// The cases sit on the edges: 65535 is the largest part accepted and 65536 fails, a lone 0 is fine
// but 01 and 00 are not, and spaces, signs and missing or extra parts are refused.
TEST (ReleaseVersion, SyntaxIsThreeShortNumbers)
{
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        { "1.0.5", true },   { "0.0.0", true },    { "65535.65535.65535", true }, { "1.0.10", true },
        { "", false },       { "1.0", false },     { "1.0.5.1", false },          { "01.0.5", false },
        { "1.00.1", false }, { "1.0.65536", false }, { "1.0.x", false },          { "1..5", false },
        { "1.0.5 ", false }, { "+1.0.5", false },  { "123456.0.0", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseVersion (c.text).valid, c.valid) << c.text;
}

TEST (ReleaseVersion, OrderRules)
{
    // Parts compare as numbers: as plain text, "1.0.10" would sort before "1.0.9".
    EXPECT_TRUE (isNewerThanInstalled ("1.0.10", "1.0.9"));
    EXPECT_FALSE (isNewerThanInstalled ("1.0.5", "1.0.5"));
    EXPECT_FALSE (isNewerThanInstalled ("1.0", "1.0.5"));   // an invalid release is never newer
    EXPECT_TRUE (isNewerThanInstalled ("0.0.1", "broken")); // any valid release beats an invalid installed one
    EXPECT_TRUE (isNewerThanInstalled ("2.0.0", "1.99.99"));

    EXPECT_TRUE (isOlderThanAvailable ("1.0.6", "1.0.7"));
    EXPECT_FALSE (isOlderThanAvailable ("1.0.7", "1.0.7"));
    // An installed version that cannot be parsed counts as older than a valid release, but an
    // invalid available version gives false whatever is installed, as the next two lines show.
    EXPECT_TRUE (isOlderThanAvailable ("bad", "1.0.7"));
    EXPECT_FALSE (isOlderThanAvailable ("1.0.6", ""));
    EXPECT_FALSE (isOlderThanAvailable ("bad", "worse"));
}

class UpdateSettingsFile : public ::testing::Test
{
protected:
    juce::File file = kvane::test::makeServiceTestFolder ("settings").getChildFile ("settings.json");
    // Read once per test, so the expected limits are computed from the same moment that is passed
    // to the reader.
    juce::int64 now = juce::Time::currentTimeMillis();
};

TEST_F (UpdateSettingsFile, OversizedMissingEmptyOrNonObjectFilesChangeNothing)
{
    UpdateSettings s;
    s.automatic = false;
    s.skippedVersion = "1.0.9";
    // Valid JSON whose values differ from those in s, padded with spaces to 8193 bytes. Only its
    // size can be the reason it is ignored.
    juce::String text = "{\"automatic\": true, \"skippedVersion\": \"\"}";
    text << juce::String::repeatedString (" ", 8193 - text.length());
    file.replaceWithText (text);
    ASSERT_EQ (file.getSize(), 8193);
    readUpdateSettings (file, now, s);
    EXPECT_FALSE (s.automatic);
    EXPECT_EQ (s.skippedVersion, "1.0.9");

    // No object, an empty file, no file: unchanged as well.
    for (const auto* text : { "[1, 2]", "", static_cast<const char*> (nullptr) })
    {
        // The null entry stands for a missing file, so the file is deleted before reading. s
        // carries over from one round to the next and must keep its values throughout.
        if (text != nullptr)
            ASSERT_TRUE (file.replaceWithText (text));
        else
            ASSERT_TRUE (file.deleteFile());
        readUpdateSettings (file, now, s);
        EXPECT_FALSE (s.automatic) << (text != nullptr ? text : "no file");
        EXPECT_EQ (s.skippedVersion, "1.0.9") << (text != nullptr ? text : "no file");
    }
}

TEST_F (UpdateSettingsFile, MissingKeysTakeDefaultsAndFutureTimesArePulledBack)
{
    UpdateSettings s;
    // Set to non-default values first, to show that a readable object resets the keys it lacks
    // instead of leaving the old values.
    s.lastCheck = 5;
    s.skippedVersion = "1.0.9";
    file.replaceWithText ("{\"automatic\": false}");
    readUpdateSettings (file, now, s);
    EXPECT_FALSE (s.automatic);
    EXPECT_EQ (s.lastCheck, 0);
    EXPECT_EQ (s.remindUntil, 0);
    EXPECT_TRUE (s.skippedVersion.isEmpty());
    EXPECT_TRUE (s.noticeVersion.isEmpty());

    // The int64 factor comes first because the product, 315360000000 ms, does not fit in 32 bits.
    const auto tenYears = now + juce::int64 (10) * 365 * 86400000;
    file.replaceWithText ("{\"lastCheck\": " + juce::String (tenYears) + ", \"remindUntil\": " + juce::String (tenYears)
                          + ", \"automatic\": \"yes\"}");
    readUpdateSettings (file, now, s);
    // A value that is not a boolean gives the default, true, although s held false before. A
    // future lastCheck goes back to 0, while a reminder too far ahead is shortened to one week
    // from now.
    EXPECT_TRUE (s.automatic);
    EXPECT_EQ (s.lastCheck, 0);
    EXPECT_EQ (s.remindUntil, now + remindLaterWeekMs);

    file.replaceWithText ("{\"remindUntil\": -5}");
    readUpdateSettings (file, now, s);
    EXPECT_EQ (s.remindUntil, 0);
}

TEST_F (UpdateSettingsFile, WrittenInKeyOrderWithWindowsLineEnds)
{
    UpdateSettings s;
    s.automatic = false;
    s.lastCheck = 1700000000123;
    s.skippedVersion = "1.0.6";
    s.remindUntil = 1700000000456;
    s.noticeVersion = "1.0.7";
    writeUpdateSettings (file, s);

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once each CRLF pair is removed, a line feed still present would have been written without
    // its carriage return.
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n"));
    const char* keys[] = { "\"automatic\"", "\"lastCheck\"", "\"skippedVersion\"", "\"remindUntil\"", "\"noticeVersion\"" };
    for (int i = 1; i < 5; ++i)
        EXPECT_LT (text.indexOf (keys[i - 1]), text.indexOf (keys[i])) << keys[i];

    UpdateSettings back;
    // This time lies after both stored times, so neither is pulled back and the values must return
    // exactly as written.
    readUpdateSettings (file, 1800000000000, back);
    EXPECT_FALSE (back.automatic);
    EXPECT_EQ (back.lastCheck, s.lastCheck);
    EXPECT_EQ (back.skippedVersion, "1.0.6");
    EXPECT_EQ (back.remindUntil, s.remindUntil);
    EXPECT_EQ (back.noticeVersion, "1.0.7");
}

/*
 * Exercises the choice of interface language: how codes are normalised, which source wins at
 * start-up, and what a change does to the saved file and the revision counter. The fixture gives
 * the tests an empty preference folder and a system language they can set through a member string.
 * A test arranges the file and that string, calls resolveLanguageStateAgain or
 * setInterfaceLanguage, then reads the resulting preference, code and revision. The state is
 * process-wide, so a change to the file or the string shows up after one of those calls.
 */
#include "ui/InterfaceLanguage.h"

#include "LanguageTestSupport.h"
#include "platform/PreferenceFiles.h"

namespace kvane::ui
{
namespace
{
class InterfaceLanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        languagePreferenceFile().getParentDirectory().deleteRecursively();
        // The lambda captures the fixture and reads systemLanguage when it is called, so a test
        // can assign a new value later without installing the source again.
        detail::setSystemDisplayLanguageSource ([this] { return systemLanguage; });
    }

    void TearDown() override
    {
        languagePreferenceFile().getParentDirectory().deleteRecursively();
    }

    void writePreferenceFile (const juce::String& text)
    {
        // A fatal assertion leaves just this helper. The calling test runs on after a failed
        // write, with the failure recorded.
        ASSERT_TRUE (platform::replaceFileWithText (languagePreferenceFile(), text));
    }

    test::LanguageStateGuard guard;
    juce::String systemLanguage { "en-US" };
};

TEST_F (InterfaceLanguageTest, NormalisesLanguageCodes)
{
    // The script subtag outranks the region, so "zh-Hant-CN" is Traditional, while a bare "zh" is
    // Simplified. Case and the separator do not matter. An unknown code or an empty language part
    // ("-de") gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        { "zh-TW", "zh-Hant" }, { "zh_HK", "zh-Hant" }, { "zh-Hant-CN", "zh-Hant" }, { "zh-MO", "zh-Hant" },
        { "zh", "zh-Hans" },    { "zh-CN", "zh-Hans" }, { "ZH-CN", "zh-Hans" },      { "ZH", "zh-Hans" },
        { "pt_BR", "pt" },      { "pt-BR", "pt" },      { "EN-us", "en" },           { "de", "de" },
        { "xx", "" },           { "System", "system" }, { "", "" },                  { "-de", "" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ (normaliseLanguageCode (input), juce::String (expected)) << input;
}

TEST_F (InterfaceLanguageTest, ResolvesFileThenSystemThenEnglish)
{
    struct Case
    {
        const char* file; // nullptr: no file
        const char* system;
        const char* preference;
        const char* code;
    };
    const Case cases[] = {
        { R"({"version": 1, "language": "fr"})", "de-DE", "fr", "fr" },
        { R"({"version": 1, "language": "system"})", "de-DE", "system", "de" },
        { R"({"version": 1, "language": "xx"})", "pt_BR", "system", "pt" },   // unknown code: next source
        { R"({"language": 5})", "ja-JP", "system", "ja" },
        { "not json", "zh-TW", "system", "zh-Hant" },
        { nullptr, "de-AT", "system", "de" },
        { nullptr, "xx-YY", "system", "en" },                                 // not one of the 25
        { nullptr, "", "system", "en" },
    };
    for (const auto& c : cases)
    {
        // Without this, a nullptr case would still find the file of the case before it.
        languagePreferenceFile().deleteFile();
        if (c.file != nullptr)
            writePreferenceFile (c.file);
        systemLanguage = c.system;
        detail::resolveLanguageStateAgain();
        EXPECT_EQ (languagePreference(), juce::String (c.preference)) << (c.file ? c.file : "(no file)") << " " << c.system;
        EXPECT_EQ (currentLanguageCode(), juce::String (c.code)) << (c.file ? c.file : "(no file)") << " " << c.system;
        // Resolving again restarts the count at 1, however many cases ran before.
        EXPECT_EQ (languageRevision(), 1);
    }
}

TEST_F (InterfaceLanguageTest, OversizedPreferenceFileIsRefusedUnread)
{
    auto text = juce::String (R"({"version": 1, "language": "fr", "padding": ")");
    // The padding alone reaches the limit, so the whole text exceeds it. It is still valid JSON
    // naming "fr", so ending up with "de" shows that its content was not used.
    text << juce::String::repeatedString ("x", static_cast<int> (platform::maxPreferenceFileBytes)) << "\"}";
    writePreferenceFile (text);
    systemLanguage = "de";
    detail::resolveLanguageStateAgain();
    EXPECT_EQ (currentLanguageCode(), "de");
}

TEST_F (InterfaceLanguageTest, EverySuccessfulChangeRaisesTheRevision)
{
    const auto before = languageRevision();
    EXPECT_TRUE (setInterfaceLanguage ("de", false));
    EXPECT_TRUE (setInterfaceLanguage ("de", false)); // the same choice counts too
    EXPECT_EQ (languageRevision(), before + 2);

    EXPECT_FALSE (setInterfaceLanguage ("xx", false));
    EXPECT_FALSE (setInterfaceLanguage ("", true));
    EXPECT_EQ (languageRevision(), before + 2);
    EXPECT_EQ (currentLanguageCode(), "de");
    // Nothing was written: the accepted changes passed false for saving, and the one call that
    // asked for a save had an empty code.
    EXPECT_FALSE (languagePreferenceFile().exists());
}

TEST_F (InterfaceLanguageTest, SavedSystemChoiceIsReadBackWithoutConsultingAnythingElse)
{
    systemLanguage = "uk-UA";
    ASSERT_TRUE (setInterfaceLanguage ("System", true));
    EXPECT_EQ (languagePreference(), "system");
    EXPECT_EQ (currentLanguageCode(), "uk");

    const auto text = languagePreferenceFile().loadFileAsString();
    // The exact text is pinned: CRLF line ends, two spaces of indent, no line end after the brace,
    // and the lower-case form of "System".
    EXPECT_EQ (text, juce::String ("{\r\n  \"version\": 1,\r\n  \"language\": \"system\"\r\n}"));

    // The file holds "system" and not the "uk" it resolved to, so a new system language takes
    // effect on the next resolve.
    systemLanguage = "sv-SE";
    detail::resolveLanguageStateAgain();
    EXPECT_EQ (languagePreference(), "system");
    EXPECT_EQ (currentLanguageCode(), "sv");
}

TEST_F (InterfaceLanguageTest, FailedSaveKeepsTheChoiceForTheSession)
{
    // The folder cannot be created: its name is taken by a file.
    const auto folder = languagePreferenceFile().getParentDirectory();
    // SetUp deleted the preference folder, and the level above it may not exist yet either.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    // False reports the failed save alone; the language has changed all the same.
    EXPECT_FALSE (setInterfaceLanguage ("it", true));
    EXPECT_EQ (currentLanguageCode(), "it");
    EXPECT_EQ (folder.loadFileAsString(), "not a folder");
    ASSERT_TRUE (folder.deleteFile());

    // The file cannot be replaced: its name is taken by a folder with content.
    const auto blocked = languagePreferenceFile();
    // Creating "keep" also creates its missing parents, which turns the preference file's own path
    // into a folder. That needs the blocking file removed first.
    ASSERT_TRUE (blocked.getChildFile ("keep").create().wasOk());
    EXPECT_FALSE (setInterfaceLanguage ("fr", true));
    EXPECT_EQ (currentLanguageCode(), "fr");
    EXPECT_TRUE (blocked.getChildFile ("keep").existsAsFile());
}

} // namespace
} // namespace kvane::ui

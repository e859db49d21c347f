/*
 * Gives displayLanguageFromEnvironment made-up environments through a lookup callback, without
 * setting process variables, and compares the language it picks.
 */
#include "platform/DisplayLanguage.h"

#include <gtest/gtest.h>

#include <map>

namespace kvane::platform
{
namespace
{
TEST (DisplayLanguageTest, TakesTheFirstVariableThatNamesALanguage)
{
    struct Case
    {
        std::map<std::string, std::string> variables;
        const char* expected;
    };
    // LC_ALL outranks LC_MESSAGES, which outranks LANG. "C" in LC_ALL settles on "en" even with a
    // German LANG, while an empty or "C" LANGUAGE is passed over. Encoding and modifier are cut
    // off: "sr_RS@latin" gives "sr_RS".
    const Case cases[] = {
        { {}, "en" },
        { { { "LANG", "de_DE.UTF-8" } }, "de_DE" },
        { { { "LANG", "de_DE.UTF-8" }, { "LC_MESSAGES", "fr_FR.UTF-8" } }, "fr_FR" },
        { { { "LC_MESSAGES", "fr_FR" }, { "LC_ALL", "pt_BR.UTF-8" } }, "pt_BR" },
        { { { "LC_ALL", "C" }, { "LANG", "de_DE.UTF-8" } }, "en" },
        { { { "LANGUAGE", "zh_TW:zh:en" }, { "LANG", "de_DE.UTF-8" } }, "zh_TW" },
        { { { "LANGUAGE", "" }, { "LANG", "sr_RS@latin" } }, "sr_RS" },
        { { { "LANGUAGE", "C" }, { "LANG", "uk_UA.UTF-8" } }, "uk_UA" },
        { { { "LANG", "POSIX" } }, "en" },
    };
    for (const auto& c : cases)
    {
        const auto result = displayLanguageFromEnvironment ([&] (const char* name)
        {
            const auto it = c.variables.find (name);
            // An unset variable reads as an empty string, just like one set to nothing.
            return it != c.variables.end() ? juce::String (it->second) : juce::String();
        });
        EXPECT_EQ (result, juce::String (c.expected));
    }
}
} // namespace
} // namespace kvane::platform

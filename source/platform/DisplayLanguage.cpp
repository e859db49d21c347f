#include "platform/DisplayLanguage.h"

#include <cstdlib>

namespace kvane::platform
{
namespace
{
// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" say nothing about a language.
juce::String tagFromLocaleName (const juce::String& value)
{
    auto tag = value.upToFirstOccurrenceOf (".", false, false)
                   .upToFirstOccurrenceOf ("@", false, false)
                   .trim();
    if (tag == "C" || tag == "POSIX")
        return {};
    return tag;
}
} // namespace

juce::String displayLanguageFromEnvironment (const std::function<juce::String (const char*)>& getVariable)
{
    // LANGUAGE is a colon-separated priority list; only its first entry counts.
    const auto language = tagFromLocaleName (getVariable ("LANGUAGE").upToFirstOccurrenceOf (":", false, false));
    if (language.isNotEmpty())
        return language;

    for (const auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const auto value = getVariable (name);
        if (value.isEmpty())
            continue;
        // The first variable that is set decides, even when it names "C".
        const auto tag = tagFromLocaleName (value);
        return tag.isNotEmpty() ? tag : juce::String ("en");
    }
    return "en";
}

juce::String getDisplayLanguage()
{
   #if JUCE_LINUX || JUCE_BSD
    return displayLanguageFromEnvironment ([] (const char* name)
    {
        const auto* value = std::getenv (name);
        return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
    });
   #else
    return juce::SystemStats::getDisplayLanguage();
   #endif
}
} // namespace kvane::platform

/*
 * Holds one language state for the process, resolved on first use and changed in place afterwards.
 * Codes from the preference file, the registry, the operating system and setInterfaceLanguage all
 * pass through normaliseLanguageCode, where an empty result means no usable choice. The preference
 * keeps what was chosen, perhaps "system", while the code is the locale that follows from it.
 */
#include "ui/InterfaceLanguage.h"

#include "platform/AppDataPaths.h"
#include "platform/DisplayLanguage.h"
#include "platform/PreferenceFiles.h"
#include "ui/LanguageCatalogue.h"

namespace kvane::ui
{
namespace
{
std::function<juce::String()>& displayLanguageSource()
{
    static std::function<juce::String()> source;
    return source;
}

// A missing file, bad JSON, a missing "language" entry and an unknown code all end as an empty
// string, which sends the caller on to the next source.
juce::String readPreferenceFileChoice()
{
    const auto text = platform::readSmallTextFile (languagePreferenceFile());
    if (! text.has_value())
        return {};

    juce::var root;
    if (! juce::JSON::parse (*text, root).wasOk() || ! root.isObject())
        return {};
    return normaliseLanguageCode (root["language"].toString());
}

LanguageState resolveLanguageState()
{
    LanguageState state;
    auto choice = readPreferenceFileChoice();
    if (choice.isEmpty())
        choice = registryInterfaceLanguage();
    // A stored "system" is a choice too: it keeps the registry from being asked and leads straight
    // to the operating system's language.
    if (choice.isNotEmpty())
        state.preference = choice;
    state.code = state.preference == "system" ? systemLanguageCode() : state.preference;
    return state;
}

LanguageState& languageStateStorage()
{
    static LanguageState state = resolveLanguageState();
    return state;
}
} // namespace

LanguageState& currentLanguage()
{
    return languageStateStorage();
}

juce::String languagePreference()
{
    return currentLanguage().preference;
}

juce::String currentLanguageCode()
{
    return currentLanguage().code;
}

int languageRevision()
{
    return currentLanguage().revision;
}

juce::File languagePreferenceFile()
{
    return platform::getKorvaneDataFolder().getChildFile ("Preferences").getChildFile ("language.json");
}

bool setInterfaceLanguage (const juce::String& choice, bool save)
{
    const auto c = normaliseLanguageCode (choice);
    if (c.isEmpty())
        return false;

    // The state changes before anything is written, so a failed save leaves the new language in
    // force. The revision moves even when the same language is chosen again.
    auto& state = currentLanguage();
    state.preference = c;
    state.code = c == "system" ? systemLanguageCode() : c;
    ++state.revision;

    if (! save)
        return true;

    auto* object = new juce::DynamicObject();
    object->setProperty ("version", 1);
    object->setProperty ("language", c);
    // The var takes shared ownership of the reference-counted object, so it needs no delete.
    return platform::replaceFileWithText (languagePreferenceFile(), platform::formatPreferenceJson (juce::var (object)));
}

juce::String normaliseLanguageCode (const juce::String& code)
{
    const auto s = code.replaceCharacter ('_', '-');
    if (s.equalsIgnoreCase ("system"))
        return "system";

    // Chinese is told apart by script or region and returned without asking the catalogue: "zh_TW"
    // becomes "zh-TW" and then "zh-Hant", while a bare "zh" gives "zh-Hans".
    if (s.startsWithIgnoreCase ("zh"))
    {
        const auto traditional = s.containsIgnoreCase ("Hant") || s.endsWithIgnoreCase ("TW")
                              || s.endsWithIgnoreCase ("HK") || s.endsWithIgnoreCase ("MO");
        return traditional ? "zh-Hant" : "zh-Hans";
    }

    // Other languages lose their region: "pt_BR" is looked up as "pt".
    const auto language = s.upToFirstOccurrenceOf ("-", false, false).toLowerCase();
    return language.isNotEmpty() && languageCatalogue().hasLocale (language) ? language : juce::String();
}

juce::String systemLanguageCode()
{
    const auto& source = displayLanguageSource();
    const auto code = normaliseLanguageCode (source ? source() : platform::getDisplayLanguage());
    // "system" is refused as an answer here, so callers get a concrete locale.
    return code.isEmpty() || code == "system" ? juce::String ("en") : code;
}

juce::String registryInterfaceLanguage()
{
   #if JUCE_WINDOWS
    const auto machine = juce::WindowsRegistry::getValue (
        "HKEY_LOCAL_MACHINE\\Software\\Brindle Mill Audio\\Korvane\\InterfaceLanguage", {});
    // The machine's value is the default for the user's, so a user value wins; if it is unknown
    // the result is empty, not the machine's.
    const auto user = juce::WindowsRegistry::getValue (
        "HKEY_CURRENT_USER\\Software\\Brindle Mill Audio\\Korvane\\InterfaceLanguage", machine);
    return normaliseLanguageCode (user);
   #else
    // The product keeps no machine-wide setting outside the Windows registry.
    return {};
   #endif
}

namespace detail
{
void resolveLanguageStateAgain()
{
    // Assigning over the stored object keeps references from currentLanguage valid; the revision
    // starts again at 1.
    languageStateStorage() = resolveLanguageState();
}

void setSystemDisplayLanguageSource (std::function<juce::String()> source)
{
    // The resolved state stays as it was until it is resolved again or "system" is chosen.
    displayLanguageSource() = std::move (source);
}
} // namespace detail
} // namespace kvane::ui

/*
 * Turns a JSON document into locale records and per-locale translation tables, and answers lookups
 * in them. The process-wide catalogue lives in one static object that is filled on first access.
 * Parsing and lookup both pass text through the same normalisation, so a change there affects
 * stored keys and queries alike.
 */
#include "ui/LanguageCatalogue.h"

#include "KorvaneBinaryData.h"

namespace kvane::ui
{
namespace
{
LanguageCatalogue& catalogueStorage()
{
    static LanguageCatalogue catalogue = parseLanguageCatalogue (
        juce::String::fromUTF8 (KorvaneBinaryData::KorvaneLanguages_json, KorvaneBinaryData::KorvaneLanguages_jsonSize));
    return catalogue;
}

std::string toKey (const juce::String& s)
{
    return s.toStdString();
}
} // namespace

const LanguageCatalogue::Table* LanguageCatalogue::findTable (const juce::String& code) const
{
    const auto it = translations.find (toKey (code));
    // Points into this catalogue's own map, so the pointer must not outlive the catalogue or a
    // replacement of its contents.
    return it != translations.end() ? &it->second : nullptr;
}

bool LanguageCatalogue::hasLocale (const juce::String& code) const
{
    for (const auto& locale : locales)
        if (locale.code == code)
            return true;
    return false;
}

const LanguageCatalogue& languageCatalogue()
{
    return catalogueStorage();
}

LanguageCatalogue parseLanguageCatalogue (const juce::String& jsonText)
{
    LanguageCatalogue catalogue;
    juce::var root;
    if (! juce::JSON::parse (jsonText, root).wasOk() || ! root.isObject())
        return catalogue;

    if (const auto* locales = root["locales"].getArray())
    {
        for (const auto& entry : *locales)
        {
            LocaleInfo info;
            if (entry.isObject())
            {
                info.code = entry.hasProperty ("code") ? entry["code"].toString() : juce::String();
                info.name = entry.hasProperty ("name") ? entry["name"].toString() : juce::String();
                info.rtl = static_cast<bool> (entry["rtl"]);
            }
            // An entry that is not an object is still added, with empty code and name, so list
            // positions match the file.
            catalogue.locales.push_back (std::move (info));
        }
    }

    if (auto* tables = root["translations"].getDynamicObject())
    {
        for (const auto& locale : tables->getProperties())
        {
            // The table is created before its value is checked, so a locale with a malformed value
            // gets an empty table and findTable returns non-null.
            auto& table = catalogue.translations[toKey (locale.name.toString())];
            if (auto* entries = locale.value.getDynamicObject())
                for (const auto& entry : entries->getProperties())
                    table.emplace (normaliseTranslationKey (entry.name.toString()), entry.value.toString());
        }
    }
    return catalogue;
}

std::string normaliseTranslationKey (const juce::String& text)
{
    // Trimming comes first, so breaks at the ends vanish instead of becoming spaces. Each inner
    // character is replaced singly: "A\r\nB" becomes A and B with two spaces between.
    auto key = text.trim().toStdString();
    for (auto& c : key)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return key;
}

juce::String lookupTranslation (const LanguageCatalogue::Table& table, const juce::String& text)
{
    if (const auto it = table.find (normaliseTranslationKey (text)); it != table.end())
        return it->second;
    // Tried second, so an entry in the text's own case wins.
    if (const auto it = table.find (normaliseTranslationKey (text.toUpperCase())); it != table.end())
        return it->second;
    return {};
}

bool containsArabicScript (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F))
            return true;
    }
    return false;
}

namespace detail
{
void replaceLanguageCatalogue (LanguageCatalogue catalogue)
{
    // Assigns in place: references from languageCatalogue() stay valid, but earlier findTable
    // pointers do not.
    catalogueStorage() = std::move (catalogue);
}
} // namespace detail
} // namespace kvane::ui

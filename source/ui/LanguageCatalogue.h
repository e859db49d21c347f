#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace kvane::ui
{
// One selectable interface language.
struct LocaleInfo
{
    juce::String code;
    juce::String name; // the language's own name for itself, as the menu shows it
    bool rtl = false;
};

// The translation catalogue: English source text (normalised) -> translation,
// one table per locale code.
struct LanguageCatalogue
{
    using Table = std::unordered_map<std::string, juce::String>;

    std::vector<LocaleInfo> locales;                 // in file (menu) order
    std::unordered_map<std::string, Table> translations;

    const Table* findTable (const juce::String& code) const;
    bool hasLocale (const juce::String& code) const;
};

// The process-wide catalogue, parsed from the embedded resource on first use.
const LanguageCatalogue& languageCatalogue();

// Parses a catalogue document. A document that does not parse, or lacks a
// member, leaves that part empty. For one key the first occurrence wins.
LanguageCatalogue parseLanguageCatalogue (const juce::String& jsonText);

// Trims the text and turns every remaining tab, CR and LF into one space, so
// a text broken over lines finds the catalogue entry written on one line.
std::string normaliseTranslationKey (const juce::String& text);

// Exact lookup, then the upper-case form ('Filter' finds "FILTER"); empty
// when neither is there.
juce::String lookupTranslation (const LanguageCatalogue::Table& table, const juce::String& text);

// True when a code point lies in U+0600-U+06FF or U+0750-U+077F.
bool containsArabicScript (const juce::String& text);

namespace detail
{
// Replaces the process-wide catalogue. Tests use it to run the translation
// rules against a small fixture; nothing else calls it.
void replaceLanguageCatalogue (LanguageCatalogue catalogue);
} // namespace detail
} // namespace kvane::ui

#pragma once

#include "KorvaneBinaryData.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"

#include <gtest/gtest.h>

namespace kvane::test
{
// Keeps the process-wide catalogue and language choice of a test to itself:
// whatever the test installs or selects is undone afterwards.
class LanguageStateGuard
{
public:
    LanguageStateGuard()
        : catalogue (ui::languageCatalogue()), preference (ui::languagePreference())
    {
    }

    ~LanguageStateGuard()
    {
        ui::detail::replaceLanguageCatalogue (catalogue);
        ui::detail::setSystemDisplayLanguageSource ({});
        ui::setInterfaceLanguage (preference, false);
    }

private:
    ui::LanguageCatalogue catalogue;
    juce::String preference;
};

// Installs the catalogue the program ships (every locale) in place of the
// current one; a LanguageStateGuard puts the old one back.
inline void installShippedCatalogue()
{
    ui::detail::replaceLanguageCatalogue (ui::parseLanguageCatalogue (juce::String::fromUTF8 (
        KorvaneBinaryData::KorvaneLanguages_json, KorvaneBinaryData::KorvaneLanguages_jsonSize)));
}

// A small catalogue in the embedded format: three locales, German and Arabic
// tables. Keys are written the way the interface sends them.
inline juce::String fixtureCatalogueJson()
{
    return juce::String::fromUTF8 (R"({
  "version": 1, "complete": false, "sourceLanguage": "en",
  "locales": [
    { "code": "en", "name": "English", "rtl": false, "contentTag": "en" },
    { "code": "de", "name": "Deutsch", "rtl": false, "contentTag": "de" },
    { "code": "ar", "name": "العربية", "rtl": true, "contentTag": "ar" },
    { "code": "fr", "name": "Français", "rtl": false, "contentTag": "fr" }
  ],
  "translations": {
    "en": { "FILTER": "FILTER" },
    "de": {
      "FILTER": "FILTER-DE",
      "OPERATOR": "OPERATOR-DE",
      "CUTOFF": "FREQUENZ",
      "RESONANCE:": "RESONANZ:",
      "frames": "Frames-DE",
      "VOICES": "STIMMEN",
      "Save preset": "Preset speichern",
      "Line one Line two": "Zeile eins Zeile zwei",
      "Line one": "Zeile eins",
      "Line two": "Zeile zwei",
      "Loaded %1": "%1 geladen",
      "Moved %1 to %2": "%1 nach %2 verschoben",
      "\tPadded\tkey ": "Aufgefüllt",
      "Padded key": "zweiter Eintrag verliert",
      "OSC Z": "OSZ Z",
      "LEVEL": "PEGEL",
      "LEVEL {game}": "STUFE"
    },
    "ar": { "FILTER": "مرشح" }
  }
})");
}
} // namespace kvane::test

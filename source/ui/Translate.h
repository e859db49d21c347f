#pragma once

#include <juce_core/juce_core.h>

namespace kvane::ui
{
// The text in the current interface language. English is the source: with
// "en" every text comes back unchanged. Product names, units and numbers with
// units are never translated; composite texts ("A / B", "LABEL: value", line
// breaks) are translated piece by piece; a missing translation shows English.
juce::String translate (const juce::String& text);

// One English word with two meanings ("LEVEL" of an oscillator, "LEVEL" of the
// game) is catalogued once per meaning: the second is written with its context
// in braces after the text, "LEVEL {game}". translate looks the whole key up and
// never shows the braces: English, and a missing translation, show the text
// before them.
juce::String withoutContext (const juce::String& text);

// translate, then "%1", "%2" ... replaced by the arguments in order. The
// arguments are inserted after translation and are never translated.
juce::String translateWithArgs (const juce::String& text, const juce::StringArray& args);

// Marks an English interface text that is held before it is translated: in a
// constant, a table, a member or a variable. scripts/catalogue check collects
// every marked text, and refuses a text that reaches translation (translate,
// the text-drawing helpers, button, label, menu and tooltip texts) neither
// written there as a literal nor marked where it was defined. The text comes
// back unchanged.
constexpr const char* translatable (const char* english) noexcept
{
    return english;
}

// A macro's name as shown: the untouched default "Macro n" in the interface
// language, any other (the user's or a preset's) name as it is. The stored
// name stays English so presets read the same everywhere.
juce::String shownMacroName (const juce::String& storedName, int macroIndex);

// The fixed vocabularies of the rule, exposed for the catalogue tooling.
const juce::StringArray& neverTranslatedTerms();
} // namespace kvane::ui

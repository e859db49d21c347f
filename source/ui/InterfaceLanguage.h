#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kvane::ui
{
// The process-wide interface language choice. Every open editor polls
// `revision` and re-runs its translation pass when it moves.
struct LanguageState
{
    juce::String preference { "system" }; // "system" or a locale code
    juce::String code;                    // the effective locale code
    int revision = 1;
};

// The language state, resolved on first call: preference file, then the
// registry (Windows only), then the operating system's display language, then "en".
LanguageState& currentLanguage();
juce::String languagePreference();
juce::String currentLanguageCode();
int languageRevision();

// Changes the language. An unknown choice returns false and changes nothing.
// With save, writes "language.json"; when that fails the choice still holds
// for this process and false is returned.
bool setInterfaceLanguage (const juce::String& choice, bool save);

// Canonical locale code of the catalogue, "system", or empty.
juce::String normaliseLanguageCode (const juce::String& code);

// The operating system's language as a catalogue code; "en" when it is not
// one of the catalogue's languages.
juce::String systemLanguageCode();

// The read-only machine- and user-wide language setting; empty where there is
// no registry.
juce::String registryInterfaceLanguage();

// "Brindle Mill Audio/Korvane/Preferences/language.json" under the user's
// application-data root.
juce::File languagePreferenceFile();

namespace detail
{
// Tests: resolve the state again from the file and the system, as a new
// process would.
void resolveLanguageStateAgain();

// Tests: answer the operating system's display language with this function
// (an empty function restores the real source).
void setSystemDisplayLanguageSource (std::function<juce::String()> source);
} // namespace detail
} // namespace kvane::ui

#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kvane::platform
{
// The operating system's display language as a tag such as "de-DE" or
// "zh-TW", or "en" when the system cannot tell.
//
// On Windows and macOS this is juce::SystemStats::getDisplayLanguage. JUCE's
// Linux version answers with English language names taken from LC_IDENTIFICATION
// ("German-Germany") and only for generated locales, so on Linux the tag comes
// from the variables a desktop session sets, in gettext's order: the first entry
// of LANGUAGE, then LC_ALL, LC_MESSAGES and LANG.
juce::String getDisplayLanguage();

// The Linux rule on its own, with the variables supplied by the caller.
juce::String displayLanguageFromEnvironment (const std::function<juce::String (const char* name)>& getVariable);
} // namespace kvane::platform

#pragma once

#include <juce_core/juce_core.h>

// The wavetable library reports in English (its callers and tests rely on
// those texts); the browser shows its messages in the interface language.
namespace kvane::editor::wavetable
{
// A library message as shown: a message the library writes (an import or
// region refusal or result, a load, preview or delete error) translated; in
// one composed with a file name and counts the name and numbers are put into
// the translated sentence as they are. A text the library is not known to
// write stays as it is.
juce::String shownLibraryMessage (const juce::String& message);
} // namespace kvane::editor::wavetable

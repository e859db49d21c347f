#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace kvane::editor
{
// A message of the preset library that carries a name, in the interface
// language. The library speaks English and puts the name the musician typed
// into its message ("Saved v2 user preset: Glas Test"): the message is matched
// against the library's own patterns, the pattern is translated and the name
// goes back in as it was typed, never looked up, even when it holds ": " or
// " / ". Any other text gives nothing: the status line translates it as it
// stands when it draws it.
std::optional<juce::String> shownPresetLibraryMessage (const juce::String& english);

// The patterns of the messages that carry a name or figures, "%1" ... where they stand.
const juce::StringArray& presetLibraryMessagePatterns();
} // namespace kvane::editor

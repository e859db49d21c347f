#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace kvane::platform
{
// Small per-user settings files are refused above this size before anything
// parses them: a damaged or hostile file must not make the program read or
// parse megabytes on the message thread.
constexpr juce::int64 maxPreferenceFileBytes = 16 * 1024;

// The file's text when it exists and is at most maxBytes long; nothing
// otherwise. At most one byte past the limit is read, so a file that grew
// after its size was checked is refused too.
std::optional<juce::String> readSmallTextFile (const juce::File& file, juce::int64 maxBytes = maxPreferenceFileBytes);

// Writes the text (UTF-8, no byte-order mark) to a temporary sibling and lets
// it replace the target, so a failed write never leaves a torn file behind.
// Creates the parent folder first. Returns whether every step succeeded.
bool replaceFileWithText (const juce::File& file, const juce::String& text);

// The JSON text of a small preference object, laid out on several lines with
// CR LF line ends, members in insertion order.
juce::String formatPreferenceJson (const juce::var& object);
} // namespace kvane::platform

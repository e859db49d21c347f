#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace kvane::ui
{
// The pieces a message made from a format ("Saved v2 user preset: %1") holds
// in place of its markers, by marker number; nothing when the message is not
// made from the format. "%1" may hold any text (a name), the other markers
// numbers. For showing a library's English message in the interface
// language with the names it carries inserted as they are.
std::optional<juce::StringArray> formatArguments (const juce::String& format, const juce::String& message);
} // namespace kvane::ui

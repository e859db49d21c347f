#include "editor/pages/wavetable/WavetableLibraryMessages.h"

#include "content/WavetableMessages.h"
#include "ui/MessageFormats.h"
#include "ui/Translate.h"

#include <algorithm>
#include <iterator>

namespace kvane::editor::wavetable
{
namespace
{
namespace messages = kvane::wavetablemessages;

bool isLibraryMessage (const juce::String& text)
{
    return std::any_of (std::begin (messages::all), std::end (messages::all), [&text] (const char* known) { return text == known; });
}
} // namespace

juce::String shownLibraryMessage (const juce::String& message)
{
    if (isLibraryMessage (message))
        return kvane::ui::translate (message); // catalogue: one of the library's messages, marked where they are listed
    for (const auto* format : messages::all)
        if (const auto arguments = kvane::ui::formatArguments (format, message); arguments && juce::String (format).contains ("%1"))
            return messages::compose (kvane::ui::translate (format), *arguments); // catalogue: one of the library's formats, marked where they are listed
    return message;
}
} // namespace kvane::editor::wavetable

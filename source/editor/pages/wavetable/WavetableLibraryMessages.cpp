#include "editor/pages/wavetable/WavetableLibraryMessages.h"

#include "content/WavetableMessages.h"
#include "ui/Translate.h"

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>

namespace kvane::editor::wavetable
{
namespace
{
namespace messages = kvane::wavetablemessages;

bool isLibraryMessage (const juce::String& text)
{
    return std::any_of (std::begin (messages::all), std::end (messages::all), [&text] (const char* known) { return text == known; });
}

// The format's markers as a pattern: "%1" is the file's name (it may hold
// anything, so it takes what the rest leaves), the others are numbers.
std::regex patternOf (const std::string& format)
{
    static const std::regex marker ("%([1-9])");
    static const std::regex special (R"([.^$|()\[\]{}*+?\\])");
    std::string pattern;
    auto from = format.cbegin();
    for (std::sregex_iterator it (format.cbegin(), format.cend(), marker), end; it != end; ++it)
    {
        pattern += std::regex_replace (std::string (from, (*it)[0].first), special, R"(\$&)");
        pattern += (*it)[1] == "1" ? "(.+)" : "([0-9][0-9.e+-]*)";
        from = (*it)[0].second;
    }
    pattern += std::regex_replace (std::string (from, format.cend()), special, R"(\$&)");
    return std::regex (pattern);
}
} // namespace

juce::String shownLibraryMessage (const juce::String& message)
{
    if (isLibraryMessage (message))
        return kvane::ui::translate (message); // catalogue: one of the library's messages, marked where they are listed
    const auto text = message.toStdString();
    for (const auto* format : messages::all)
    {
        if (! juce::String (format).contains ("%1"))
            continue;
        std::smatch parts;
        if (! std::regex_match (text, parts, patternOf (format)))
            continue;
        juce::StringArray arguments;
        for (size_t i = 1; i < parts.size(); ++i)
            arguments.add (juce::String::fromUTF8 (parts[i].str().c_str()));
        return messages::compose (kvane::ui::translate (format), arguments); // catalogue: one of the library's formats, marked where they are listed
    }
    return message;
}
} // namespace kvane::editor::wavetable

#include "ui/MessageFormats.h"

#include <map>
#include <regex>
#include <string>

namespace kvane::ui
{
namespace
{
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

// A format's pattern, compiled once: the status line matches the current
// message against every library format on each refresh tick, and compiling
// a pattern costs far more than matching it. The formats are the code's own
// few, so the store stays small; one store per thread needs no lock.
const std::regex& compiledPatternOf (const std::string& format)
{
    thread_local std::map<std::string, std::regex> compiled;
    auto found = compiled.find (format);
    if (found == compiled.end())
        found = compiled.emplace (format, patternOf (format)).first;
    return found->second;
}
} // namespace

std::optional<juce::StringArray> formatArguments (const juce::String& format, const juce::String& message)
{
    if (! format.contains ("%"))
        return std::nullopt;
    const auto text = message.toStdString();
    const auto f = format.toStdString();
    std::smatch parts;
    if (! std::regex_match (text, parts, compiledPatternOf (f)))
        return std::nullopt;
    // By marker number: the markers may stand in any order in the format.
    static const std::regex marker ("%([1-9])");
    juce::StringArray arguments;
    size_t group = 1;
    for (std::sregex_iterator it (f.cbegin(), f.cend(), marker), end; it != end; ++it, ++group)
    {
        const int index = std::stoi ((*it)[1].str()) - 1;
        while (arguments.size() <= index)
            arguments.add ({});
        arguments.set (index, juce::String::fromUTF8 (parts[group].str().c_str()));
    }
    return arguments;
}
} // namespace kvane::ui

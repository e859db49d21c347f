#include "editor/pages/wavetable/WavetableLibraryMessages.h"

#include "ui/Translate.h"

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>

namespace kvane::editor::wavetable
{
namespace
{
using kvane::ui::translatable;

// What the library can answer the browser's import, region, preview, load and
// delete with, as the library writes it.
constexpr const char* libraryMessages[] {
    translatable ("File does not exist."),
    translatable ("Choose a WAV file to import a wavetable or create a source region."),
    translatable ("Cannot create the user wavetable directory."),
    translatable ("Could not copy WAV into the Korvane user library."),
    translatable ("Could not analyse WAV file."),
    translatable ("WAV decoder could not open the file."),
    translatable ("WAV file contains no audio samples."),
    translatable ("WAV is too long for the wavetable importer (maximum about 16 million samples)."),
    translatable ("Could not decode WAV audio data."),
    translatable ("Select a User WAV to create a region."),
    translatable ("Region START must be before END, within 0-100%."),
    translatable ("A region needs a new file; existing WAVs are never replaced."),
    translatable ("Could not open the source WAV."),
    translatable ("Choose a valid mono or stereo WAV within the import length limit."),
    translatable ("Select at least 32 source samples for the region."),
    translatable ("Could not create the region WAV."),
    translatable ("Could not write the selected WAV region."),
    translatable ("Could not save the region as a new WAV file."),
    translatable ("Wavetable is not present in the library."),
    translatable ("No wavetable frames could be extracted."),
    translatable ("Could not build the anti-aliased wavetable bank."),
    translatable ("Only user wavetables can be deleted."),
    translatable ("Could not delete the WAV file."),
    // Formats of the composed messages.
    translatable ("Imported %1 - %2 frames x %3 samples (audio scan; WT POS scans the recording)."),
    translatable ("Imported %1 - %2 frames x %3 samples (confidence %4%)."),
    translatable ("Created %1 (%2 frames). Select LOAD TO OSC to use this region."),
};

bool isLibraryMessage (const juce::String& text)
{
    return std::any_of (std::begin (libraryMessages), std::end (libraryMessages),
                        [&text] (const char* known) { return text == known; });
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

// The format with its markers replaced from the last down, so that a name
// holding "%2" stays as it is.
juce::String fill (juce::String format, const juce::StringArray& parts)
{
    for (int i = parts.size(); --i >= 0;)
        format = format.replace ("%" + juce::String (i + 1), parts[i]);
    return format;
}
} // namespace

juce::String shownLibraryMessage (const juce::String& message)
{
    if (isLibraryMessage (message))
        return kvane::ui::translate (message); // catalogue: one of the messages listed above
    const auto text = message.toStdString();
    for (const auto* format : libraryMessages)
    {
        if (! juce::String (format).contains ("%1"))
            continue;
        std::smatch parts;
        if (! std::regex_match (text, parts, patternOf (format)))
            continue;
        juce::StringArray arguments;
        for (size_t i = 1; i < parts.size(); ++i)
            arguments.add (juce::String::fromUTF8 (parts[i].str().c_str()));
        return fill (kvane::ui::translate (format), arguments); // catalogue: one of the formats listed above
    }
    return message;
}
} // namespace kvane::editor::wavetable

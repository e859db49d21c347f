#include "editor/chrome/PresetLibraryMessages.h"

#include "ui/Translate.h"

namespace kvane::editor
{
const juce::StringArray& presetLibraryMessagePatterns()
{
    using ui::translatable;
    static const juce::StringArray patterns { translatable ("Saved v2 user preset: %1"),
                                              translatable ("Updated user preset metadata: %1"),
                                              translatable ("Duplicated user preset: %1"),
                                              translatable ("Deleted user preset: %1"),
                                              translatable ("Project state loaded: %1"),
                                              translatable ("Randomized %1 sound controls and %2 wavetable selections (seed %3)."),
                                              translatable ("Mutated %1 sound controls and %2 wavetable selections (seed %3).") };
    return patterns;
}

namespace
{
// The pieces the pattern's markers stand for in the message, in marker order;
// nothing when the message is not made from the pattern. A marker takes the
// shortest text that lets the rest of the pattern follow, and at least one
// character.
std::optional<juce::StringArray> argumentsOf (const juce::String& pattern, const juce::String& message)
{
    juce::StringArray fixed;
    juce::Array<int> markers;
    juce::String rest = pattern;
    for (int at = rest.indexOfChar ('%'); at >= 0 && at + 1 < rest.length(); at = rest.indexOfChar ('%'))
    {
        if (! juce::CharacterFunctions::isDigit (rest[at + 1]))
            return std::nullopt;
        fixed.add (rest.substring (0, at));
        markers.add (rest[at + 1] - '0');
        rest = rest.substring (at + 2);
    }
    fixed.add (rest);
    if (! message.startsWith (fixed[0]))
        return std::nullopt;

    juce::StringArray arguments;
    for (int i = 0; i < markers.size(); ++i)
        arguments.add ({});
    int position = fixed[0].length();
    for (int i = 0; i < markers.size(); ++i)
    {
        const auto& next = fixed[i + 1];
        const bool last = i + 1 == markers.size();
        const int end = last ? message.length() - next.length()
                        : next.isEmpty() ? position + 1 : message.indexOf (position + 1, next);
        if (end <= position || (last && ! message.endsWith (next)))
            return std::nullopt;
        arguments.set (markers[i] - 1, message.substring (position, end));
        position = end + next.length();
    }
    return position == message.length() ? std::optional (arguments) : std::nullopt;
}
} // namespace

std::optional<juce::String> shownPresetLibraryMessage (const juce::String& english)
{
    for (const auto& pattern : presetLibraryMessagePatterns())
        if (const auto arguments = argumentsOf (pattern, english))
            return ui::translateWithArgs (pattern, *arguments); // catalogue: one of the marked patterns above
    return std::nullopt;
}
} // namespace kvane::editor

/*
 * Recognises an English library message by the fixed text around its %1 and rebuilds it from the
 * translated pattern, leaving the name as it was; a message that fits no pattern gives nullopt.
 */
#include "editor/chrome/LibraryMessages.h"

#include "ui/Translate.h"

namespace kvane::editor
{
const juce::StringArray& libraryMessagePatterns()
{
    using ui::translatable;
    static const juce::StringArray patterns { translatable ("Saved v2 user preset: %1"),
                                              translatable ("Updated user preset metadata: %1"),
                                              translatable ("Duplicated user preset: %1"),
                                              translatable ("Deleted user preset: %1"),
                                              translatable ("Project state loaded: %1") };
    return patterns;
}

std::optional<juce::String> shownLibraryMessage (const juce::String& english)
{
    for (const auto& pattern : libraryMessagePatterns())
    {
        const auto head = pattern.upToFirstOccurrenceOf ("%1", false, false);
        const auto tail = pattern.fromFirstOccurrenceOf ("%1", false, false);
        // The strict length test refuses an empty name and keeps head and tail from overlapping.
        // "Deleted user preset: Pad" has 24 characters against a head of 21, which leaves "Pad".
        if (english.length() > head.length() + tail.length() && english.startsWith (head) && english.endsWith (tail))
        {
            const auto name = english.substring (head.length(), english.length() - tail.length());
            return ui::translateWithArgs (pattern, { name }); // catalogue: one of the marked patterns above
        }
    }
    return std::nullopt;
}
} // namespace kvane::editor

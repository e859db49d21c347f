#include "editor/chrome/PresetLibraryMessages.h"

#include "ui/MessageFormats.h"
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

std::optional<juce::String> shownPresetLibraryMessage (const juce::String& english)
{
    for (const auto& pattern : presetLibraryMessagePatterns())
        if (const auto arguments = ui::formatArguments (pattern, english))
            return ui::translateWithArgs (pattern, *arguments); // catalogue: one of the marked patterns above
    return std::nullopt;
}
} // namespace kvane::editor

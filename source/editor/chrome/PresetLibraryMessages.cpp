#include "editor/chrome/PresetLibraryMessages.h"

#include "ui/CountTexts.h"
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
                                              translatable ("Project state loaded: %1") };
    return patterns;
}

namespace
{
// A message that counts things: its format, with each count's noun in its
// singular and plural ("Randomized 1 sound control and 5 wavetable selections
// (seed 3)."). Each language gives every count its own form of the noun.
struct CountedMessage
{
    const char* format;
    const char* nouns[2][2]; // per count: singular, plural ("%1 ...")
};

const CountedMessage countedMessages[] {
    { ui::translatable ("Randomized %1 and %2 (seed %3)."),
      { { ui::translatable ("%1 sound control"), ui::translatable ("%1 sound controls") },
        { ui::translatable ("%1 wavetable selection"), ui::translatable ("%1 wavetable selections") } } },
    { ui::translatable ("Mutated %1 and %2 (seed %3)."),
      { { ui::translatable ("%1 sound control"), ui::translatable ("%1 sound controls") },
        { ui::translatable ("%1 wavetable selection"), ui::translatable ("%1 wavetable selections") } } },
};

std::optional<juce::String> shownCountedMessage (const juce::String& english)
{
    for (const auto& message : countedMessages)
        for (int forms = 0; forms < 4; ++forms)
        {
            // The English the library writes for one choice of forms: the
            // nouns in place of the counts, each count keeping its number.
            juce::String format (message.format);
            for (int c = 1; c >= 0; --c)
                format = format.replace ("%" + juce::String (c + 1),
                                         juce::String (message.nouns[c][(forms >> c) & 1]).replace ("%1", "%" + juce::String (c + 1)));
            const auto arguments = ui::formatArguments (format, english);
            if (! arguments || arguments->size() < 3)
                continue;
            juce::StringArray shown;
            for (int c = 0; c < 2; ++c)
                shown.add (ui::translateCount ((*arguments)[c].getIntValue(), message.nouns[c][0], message.nouns[c][1])); // catalogue: marked above
            shown.add ((*arguments)[2]);
            return ui::translateWithArgs (message.format, shown); // catalogue: a marked format above
        }
    return std::nullopt;
}
} // namespace

std::optional<juce::String> shownPresetLibraryMessage (const juce::String& english)
{
    for (const auto& pattern : presetLibraryMessagePatterns())
        if (const auto arguments = ui::formatArguments (pattern, english))
            return ui::translateWithArgs (pattern, *arguments); // catalogue: one of the marked patterns above
    return shownCountedMessage (english);
}
} // namespace kvane::editor

#include "editor/pages/wavetable/WavetableLibraryMessages.h"

#include "content/WavetableMessages.h"
#include "ui/CountTexts.h"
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

// The library's messages that count frames (and samples per frame). Its English
// picks "frame" or "frames"; shown, each count is put in as its own phrase, so
// that every count takes the form its language gives the noun after it (Polish
// and Czech 2-4, Russian 21, Romanian "de" from 20).
struct CountedFormat
{
    const char* oneFrame;
    const char* frames;
    const char* shown; // %1 the name, %2 the frames, %3 the samples, %4 the confidence
};

const CountedFormat countedFormats[] {
    { messages::importedAudioScanOneFrame, messages::importedAudioScan,
      kvane::ui::translatable ("Imported %1 - %2 x %3 (audio scan; WT POS scans the recording).") },
    { messages::importedConfidenceOneFrame, messages::importedConfidence,
      kvane::ui::translatable ("Imported %1 - %2 x %3 (confidence %4%).") },
    { messages::regionCreatedOneFrame, messages::regionCreated,
      kvane::ui::translatable ("Created %1 (%2). Select LOAD TO OSC to use this region.") },
};

juce::String samplesText (int samples)
{
    return kvane::ui::translateCount (samples, "%1 sample", "%1 samples");
}

std::optional<juce::String> shownCountedMessage (const juce::String& message)
{
    for (const auto& counted : countedFormats)
        for (const auto* format : { counted.oneFrame, counted.frames })
            if (auto arguments = kvane::ui::formatArguments (format, message); arguments && arguments->size() >= 2)
            {
                arguments->set (1, framesText ((*arguments)[1].getIntValue()));
                if (arguments->size() >= 3)
                    arguments->set (2, samplesText ((*arguments)[2].getIntValue()));
                return messages::compose (kvane::ui::translate (counted.shown), *arguments); // catalogue: marked in the table above
            }
    return std::nullopt;
}
} // namespace

juce::String framesText (int frames)
{
    return kvane::ui::translateCount (frames, "%1 frame", "%1 frames");
}

juce::String channelsText (int channels)
{
    return kvane::ui::translateCount (channels, "%1 channel", "%1 channels");
}

juce::String sourceSamplesText (int samples)
{
    return kvane::ui::translateCount (samples, "%1 source sample", "%1 source samples");
}

juce::String previewReadyMessage (int frames)
{
    return kvane::ui::translateCount (frames, "Preview ready: %1 frame.", "Preview ready: %1 frames.");
}

juce::String shownLibraryMessage (const juce::String& message)
{
    if (isLibraryMessage (message))
        return kvane::ui::translate (message); // catalogue: one of the library's messages, marked where they are listed
    if (auto counted = shownCountedMessage (message))
        return *counted;
    for (const auto* format : messages::all)
        if (const auto arguments = kvane::ui::formatArguments (format, message); arguments && juce::String (format).contains ("%1"))
            return messages::compose (kvane::ui::translate (format), *arguments); // catalogue: one of the library's formats, marked where they are listed
    return message;
}
} // namespace kvane::editor::wavetable

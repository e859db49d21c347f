#pragma once

#include <juce_core/juce_core.h>

// The wavetable library reports in English (its callers and tests rely on
// those texts); the browser shows its messages in the interface language.
namespace kvane::editor::wavetable
{
// A library message as shown: a message the library writes (an import or
// region refusal or result, a load, preview or delete error) translated; in
// one composed with a file name and counts the name and numbers are put into
// the translated sentence as they are. A text the library is not known to
// write stays as it is.
juce::String shownLibraryMessage (const juce::String& message);

// The counts the WAVE page shows, each noun in the form the interface language
// gives it after that count ("1 frame", "2 ramki", "5 ramek").
juce::String framesText (int frames);
juce::String channelsText (int channels);
juce::String sourceSamplesText (int samples);

// The status once a selected wavetable's preview is built.
juce::String previewReadyMessage (int frames);
} // namespace kvane::editor::wavetable

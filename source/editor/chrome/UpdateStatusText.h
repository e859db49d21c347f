#pragma once

#include <juce_core/juce_core.h>

namespace kvane::editor
{
// The update service speaks English sentences (some with a version, a web
// address or a failure cause joined to a fixed ending); this gives the
// sentence in the interface language, translating each known part and
// keeping versions and addresses as they are. An unknown sentence is shown
// as the service wrote it.
juce::String localiseUpdateStatus (const juce::String& serviceText);

// Every sentence the service can show as a whole or as the part before the
// failure ending, for tests that check each one reaches the catalogue.
const juce::StringArray& knownUpdateSentences();
} // namespace kvane::editor

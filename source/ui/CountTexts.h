#pragma once

#include <juce_core/juce_core.h>

namespace kvane::ui
{
// The form a language gives a noun after a whole count: "zero", "one", "two",
// "few", "many" or "other" (Polish 1 / 2-4 / 5+, Russian 1 and 21 / 2-4 / 5-20,
// Czech 1 / 2-4 / 5+, French 0 and 1 / 2+, Arabic 0 / 1 / 2 / 3-10 / 11-99 /
// 100-102, each hundred again from its 3 and its 11; languages whose nouns do
// not change after a number answer "other").
juce::String pluralCategory (const juce::String& code, int count);

// A count and its noun as the interface language writes them: "1 wavetable
// selection", "2 wavetable selections", "5 wyborów wavetable". The keys are
// the English singular and plural with the count as "%1"; a language with
// more forms keeps them under the plural's key with "{zero}", "{two}",
// "{few}" or "{many}".
juce::String translateCount (int count, const juce::String& singular, const juce::String& plural);
} // namespace kvane::ui

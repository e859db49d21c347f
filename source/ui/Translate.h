#pragma once

#include <juce_core/juce_core.h>

namespace kvane::ui
{
// The text in the current interface language. English is the source: with
// "en" every text comes back unchanged. Product names, units and numbers with
// units are never translated; composite texts ("A / B", "LABEL: value", line
// breaks) are translated piece by piece; a missing translation shows English.
juce::String translate (const juce::String& text);

// translate, then "%1", "%2" ... replaced by the arguments in order. The
// arguments are inserted after translation and are never translated.
juce::String translateWithArgs (const juce::String& text, const juce::StringArray& args);

// The fixed vocabularies of the rule, exposed for the catalogue tooling.
const juce::StringArray& neverTranslatedTerms();
} // namespace kvane::ui

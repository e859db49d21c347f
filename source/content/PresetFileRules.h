#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

// Rules shared by the preset header reader and the full preset reader, kept
// in one place so the catalogue never lists a file the loader would refuse
// for its versions (and the other way round).
namespace kvane::presetfile
{
enum class Acceptance
{
    accepted,
    invalidFile,      // unreadable, too large, not XML or another root
    newerFormat,      // formatVersion above 2
    olderFormat,      // formatVersion 0 or below
    newerReader,      // minimumReaderVersion above 2
    newerState,       // stateSchemaVersion above 1
    newerDependency,  // dependencySchemaVersion above 1
    noParameters,     // full reader only: no "Parameters" child
    invalidValue      // full reader only: a "value" that is not a finite number
};

// The version rules (1 to 5) on a parsed document; null is an invalid file.
Acceptance checkVersions (const juce::XmlElement* root);

// The status text the full reader reports for a refusal (empty when accepted).
juce::String refusalText (Acceptance acceptance);

// The whole document of a file within the preset size limit, or null.
std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file);

// The document without its "Parameters" element: all the header reader
// needs, without parsing thousands of parameter elements. Falls back to the
// whole document when the shortened text does not parse.
std::unique_ptr<juce::XmlElement> readHeaderDocument (const juce::File& file);

// Wavetable ids of oscillators A-D: root attributes ("factory:core" when
// absent), then non-empty "Dependencies"/"Wavetable" ids, later ones winning.
std::array<juce::String, 4> readWavetableIds (const juce::XmlElement& root);

// The file's full path with "/" separators (the text its legacy id hashes).
juce::String slashPath (const juce::File& file);

extern const char* const wavetableIdKeys[4];
} // namespace kvane::presetfile

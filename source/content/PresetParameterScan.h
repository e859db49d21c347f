#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Reading a preset document for loading. Nearly all of a preset file is its
// thousands of "Parameter" elements, and building an XML element with four
// attributes for each costs most of a load. The parameter pairs are therefore
// read by a scanner that accepts only the plain form the library writes; the
// rest of the document goes through the XML parser without them. Anything
// the scanner does not accept makes the whole file go through the parser
// instead, so both ways give the same pairs for every file.
namespace kvane::presetfile
{
// One "Parameter" element: its "id" (empty when absent) and its "value" read
// as the XML element's double attribute reads it (0 when absent).
struct ParameterPair
{
    std::string_view id;
    double value = 0.0;
};

// The pairs of a "Parameters" element's content (the text between its start
// and end tags), in document order. True only when the content holds nothing
// but whitespace and empty "Parameter" elements whose attributes are quoted,
// separated by whitespace, with plain ASCII ids and values (other attributes
// may hold the five named entities), and no "id" or "value" twice. False
// for anything else; the pairs are then meaningless.
bool scanParameterPairs (std::string_view content, std::vector<ParameterPair>& pairs);

struct PresetDocument
{
    // The document; null when the file is unreadable, too large, unsafe or
    // not XML. When `scanned`, its "Parameters" element is an empty stand-in.
    std::unique_ptr<juce::XmlElement> root;
    bool scanned = false;
    // The root has a "Parameters" child.
    bool hasParameters = false;
    // Every "Parameter" child of the first "Parameters" element, in order.
    std::vector<ParameterPair> pairs;

    // What the pairs point into.
    juce::MemoryBlock bytes;
    std::vector<std::string> ownedIds;
};

// Reads a preset file within the preset size limit: scanned when the
// document allows it, parsed whole otherwise.
PresetDocument readPresetDocument (const juce::File& file);

// The same document parsed whole (the reference the scanner must agree with).
PresetDocument readPresetDocumentParsed (const juce::File& file);
} // namespace kvane::presetfile

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// Reading and rewriting the program's small XML files (presets, FX presets,
// browser state, hardware XY mapping, wavetable analysis files). A rewrite
// goes through a temporary sibling that then replaces the target, so a reader
// (or another instance writing at the same time) sees either the old or the
// new file, never a torn one. Reads are bounded: a file above the caller's
// limit, nested too deep or with a document type is refused before it is
// parsed.
namespace kvane::platform
{
// Writes the document (UTF-8 declaration, CR LF line ends, attributes wrapped
// at 60 columns) to a temporary sibling and moves it over the target. True
// when the target now holds the document; otherwise the target is unchanged.
bool writeXmlAtomically (const juce::File& target, const juce::XmlElement& xml);

// The bytes of a file of at most maxBytes. False when it is not a readable
// file or holds more (also when it grew while being read).
bool readFileWithLimit (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

// Text of the bytes: UTF-16 (either order) after its byte-order mark, else
// UTF-8 (a byte-order mark skipped), else Windows-1252.
juce::String textFromBytes (const juce::MemoryBlock& bytes);

// Whether the text is safe to hand to the XML parser: no document type
// declaration (the parser expands its entities recursively, so a few lines
// can exhaust memory or the stack) and elements nested at most maxDepth deep
// (the parser recurses per level). The count errs towards too deep; comments
// and character data are skipped. The text is UTF-8 in its shortest form
// (as plainXmlText leaves it): scan what the parser will read, never the raw
// bytes of a file (UTF-16 spells "<!" as "<\0!", over-long UTF-8 as "<\xC0\xA1").
bool isPlainXmlDocument (const char* text, size_t length, int maxDepth = 32) noexcept;

// Whether a decoded text is a plain document (isPlainXmlDocument). Non-ASCII
// text is first written again in its shortest form, which the parser reads
// the same; hand that on to the parser.
bool makePlainXmlText (juce::String& text, int maxDepth = 32);

// Whether the bytes of a file are a plain document. Non-ASCII bytes are
// first replaced by their decoded text (textFromBytes) in its shortest UTF-8
// form; ASCII bytes, nearly every file, are that text already. Either way
// the bytes are then the UTF-8 text the parser reads.
bool makePlainXmlBytes (juce::MemoryBlock& bytes, int maxDepth = 32);

// The decoded text of the bytes when it is a plain document; false, with the
// text empty, otherwise.
bool plainXmlText (const juce::MemoryBlock& bytes, juce::String& text, int maxDepth = 32);

// A file of at most maxBytes that is a plain document, as UTF-8 bytes
// (makePlainXmlBytes) or as text; false otherwise. Every reader of the
// program's XML files comes through here.
bool readPlainXmlBytes (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes, int maxDepth = 32);
bool readPlainXmlText (const juce::File& file, juce::int64 maxBytes, juce::String& text, int maxDepth = 32);

// The file's XML when it is at most maxBytes long and a plain document; null
// otherwise.
std::unique_ptr<juce::XmlElement> readXmlFileWithLimit (const juce::File& file, juce::int64 maxBytes,
                                                        int maxDepth = 32);
} // namespace kvane::platform

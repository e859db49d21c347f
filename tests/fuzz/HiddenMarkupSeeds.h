#pragma once

// Seeds for the XML file fuzzers in the encodings that spell markup other
// than as plain UTF-8 bytes: UTF-16 in either byte order after its
// byte-order mark, and UTF-8 with each "<!" written over-long ("<" C0 A1),
// which JUCE's parser still reads as "<!". A reader must look at the text the
// parser will read: a document type hidden this way expands without end.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace kvane::fuzz
{
inline std::vector<juce::MemoryBlock> hiddenMarkupSeeds (const juce::String& text)
{
    std::vector<juce::MemoryBlock> seeds;
    for (const bool bigEndian : { false, true })
    {
        juce::MemoryOutputStream utf16;
        utf16.writeShort (bigEndian ? (short) 0xfffe : (short) 0xfeff);
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = static_cast<short> (p.getAndAdvance());
            bigEndian ? utf16.writeShortBigEndian (c) : utf16.writeShort (c);
        }
        seeds.push_back (utf16.getMemoryBlock());
    }
    auto overLong = text.toStdString();
    for (auto at = overLong.find ("<!"); at != std::string::npos; at = overLong.find ("<!", at))
        overLong.replace (at, 2, "<\xC0\xA1");
    seeds.emplace_back (overLong.data(), overLong.size());
    return seeds;
}

// A document type whose entity refers to itself, put before the document's
// root (after its XML declaration, if any); the root's first attribute value
// is replaced by the entity.
inline juce::String withSelfReferencingEntity (const juce::String& document, const juce::String& rootTag)
{
    const auto at = document.indexOf ("<" + rootTag);
    auto body = document.substring (at);
    const auto quote = body.indexOfChar ('"');
    const auto close = body.indexOfChar (quote + 1, '"');
    if (quote > 0 && close > quote)
        body = body.substring (0, quote + 1) + "&a;" + body.substring (close);
    return document.substring (0, at) + "<!DOCTYPE " + rootTag + " [<!ENTITY a \"&a;&a;\">]>" + body;
}
} // namespace kvane::fuzz

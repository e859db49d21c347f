#include "content/PresetParameterScan.h"

#include "content/KorvanePresetLibrary.h"
#include "content/PresetFileRules.h"
#include "platform/AtomicXmlFile.h"

#include <cstring>

namespace kvane::presetfile
{
namespace
{
constexpr auto npos = std::string_view::npos;

// The attribute the stand-in for the cut-out "Parameters" element carries,
// so that the parsed document shows where the cut was.
constexpr const char* standInAttribute = "korvaneScannedParameters";

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == ':' || c == '.';
}

// Characters an id or a value may hold for the scanner: printable ASCII
// without the markup characters, so the text means the same before and after
// the XML reader's entity handling.
bool isPlainValueChar (char c) noexcept
{
    return c > ' ' && c < 127 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
}

// Whether an attribute value the scanner skips is one the XML reader accepts
// without doubt: no "<", no end of data, and "&" only in a named entity.
bool isAcceptedSkippedValue (std::string_view value) noexcept
{
    for (size_t i = 0; i < value.size(); ++i)
    {
        const char c = value[i];
        if (c == '<' || c == '\0')
            return false;
        if (c == '&')
        {
            bool named = false;
            for (const std::string_view entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
                if (value.substr (i, entity.size()) == entity)
                    named = true;
            if (! named)
                return false;
        }
    }
    return true;
}

// The value as XmlElement::getDoubleAttribute reads it: through the same
// out-of-line String::getDoubleValue (an inline use of JUCE's number reader
// would compile a second copy of it here, built with this code's flags).
bool readValue (std::string_view text, double& value)
{
    if (text.size() > 64)
        return false;
    value = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())).getDoubleValue();
    return true;
}

// The byte range of the first "<Parameters" start tag (exactly "<Parameters>"
// or "<Parameters/>", blanks allowed before the ">"), the end of that tag and
// the start of its end tag (npos for an empty element).
struct ParametersRange
{
    size_t start = npos, contentStart = npos, contentEnd = npos, end = npos;
};

ParametersRange findParameters (std::string_view text)
{
    ParametersRange r;
    const auto at = text.find ("<Parameters");
    if (at == npos)
        return r;
    auto i = at + 11;
    while (i < text.size() && isSpace (text[i]))
        ++i;
    if (i < text.size() && text[i] == '>')
    {
        const auto close = text.find ("</Parameters>", i + 1);
        if (close == npos)
            return r;
        r = { at, i + 1, close, close + 13 };
    }
    else if (i + 1 < text.size() && text[i] == '/' && text[i + 1] == '>')
    {
        r = { at, i + 2, i + 2, i + 2 };
    }
    return r;
}

bool isUtf8WithoutNul (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    const auto size = bytes.getSize();
    // Other encodings (UTF-16 or UTF-32, with or without a byte-order mark)
    // go to the full reader, which decodes them.
    if (size >= 2 && ((data[0] == 0xFE && data[1] == 0xFF) || (data[0] == 0xFF && data[1] == 0xFE)))
        return false;
    return std::memchr (data, 0, size) == nullptr;
}

PresetDocument parsedWhole (const juce::File& file)
{
    PresetDocument doc;
    doc.root = readDocument (file);
    if (doc.root == nullptr)
        return doc;

    const auto* list = doc.root->getChildByName ("Parameters");
    doc.hasParameters = list != nullptr;
    if (list == nullptr)
        return doc;

    size_t count = 0;
    for (const auto* e : list->getChildWithTagNameIterator ("Parameter"))
        count += e != nullptr ? 1 : 0;
    // Reserved first: the pairs point into these strings.
    doc.ownedIds.reserve (count);
    doc.pairs.reserve (count);
    for (const auto* e : list->getChildWithTagNameIterator ("Parameter"))
    {
        doc.ownedIds.push_back (e->getStringAttribute ("id").toStdString());
        doc.pairs.push_back ({ doc.ownedIds.back(), e->getDoubleAttribute ("value", 0.0) });
    }
    return doc;
}
} // namespace

bool scanParameterPairs (std::string_view content, std::vector<ParameterPair>& pairs)
{
    pairs.clear();
    size_t i = 0;
    const auto n = content.size();
    for (;;)
    {
        while (i < n && isSpace (content[i]))
            ++i;
        if (i == n)
            return true;

        if (content.compare (i, 10, "<Parameter") != 0)
            return false;
        i += 10;

        ParameterPair pair;
        bool haveId = false, haveValue = false;
        for (;;)
        {
            const auto beforeSpace = i;
            while (i < n && isSpace (content[i]))
                ++i;
            if (i + 1 < n && content[i] == '/' && content[i + 1] == '>')
            {
                i += 2;
                break;
            }
            // An attribute, after at least one blank.
            if (i == beforeSpace || i >= n || ! isNameChar (content[i]))
                return false;
            const auto nameStart = i;
            while (i < n && isNameChar (content[i]))
                ++i;
            const auto name = content.substr (nameStart, i - nameStart);
            if (i + 1 >= n || content[i] != '=' || (content[i + 1] != '"' && content[i + 1] != '\''))
                return false;
            const char quote = content[i + 1];
            const auto valueStart = i + 2;
            const auto valueEnd = content.find (quote, valueStart);
            if (valueEnd == npos)
                return false;
            const auto text = content.substr (valueStart, valueEnd - valueStart);
            i = valueEnd + 1;

            if (name == "id" || name == "value")
            {
                for (const char c : text)
                    if (! isPlainValueChar (c))
                        return false;
                if (name == "id")
                {
                    if (haveId)
                        return false;
                    haveId = true;
                    pair.id = text;
                }
                else
                {
                    if (haveValue || ! readValue (text, pair.value))
                        return false;
                    haveValue = true;
                }
            }
            else if (! isAcceptedSkippedValue (text))
            {
                return false;
            }
        }
        pairs.push_back (pair);
    }
}

PresetDocument readPresetDocument (const juce::File& file)
{
    PresetDocument doc;
    if (! platform::readFileWithLimit (file, KorvanePresetLibrary::maxPresetFileBytes, doc.bytes)
        || ! isUtf8WithoutNul (doc.bytes)
        || ! platform::makePlainXmlBytes (doc.bytes))
        return parsedWhole (file);

    std::string_view text (static_cast<const char*> (doc.bytes.getData()), doc.bytes.getSize());
    if (text.substr (0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix (3); // a UTF-8 byte-order mark is not part of the text
    const auto range = findParameters (text);
    if (range.start == npos || ! scanParameterPairs (text.substr (range.contentStart, range.contentEnd - range.contentStart), doc.pairs))
        return parsedWhole (file);

    // The document with an empty stand-in where the parameters were.
    const std::string standIn = std::string ("<Parameters ") + standInAttribute + "=\"1\"/>";
    juce::MemoryOutputStream shortened (range.start + standIn.size() + (text.size() - range.end) + 1);
    shortened.write (text.data(), range.start);
    shortened.write (standIn.data(), standIn.size());
    shortened.write (text.data() + range.end, text.size() - range.end);
    doc.root = juce::parseXML (shortened.toUTF8());

    // The stand-in must be the root's first "Parameters" child: otherwise the
    // cut was inside a comment, another element or character data, and the
    // pairs belong to something the full reader never looks at.
    const auto* list = doc.root != nullptr ? doc.root->getChildByName ("Parameters") : nullptr;
    if (list == nullptr || ! list->hasAttribute (standInAttribute))
        return parsedWhole (file);

    doc.scanned = true;
    doc.hasParameters = true;
    return doc;
}

PresetDocument readPresetDocumentParsed (const juce::File& file)
{
    return parsedWhole (file);
}
} // namespace kvane::presetfile

#include "platform/AtomicXmlFile.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace kvane::platform
{
bool writeXmlAtomically (const juce::File& target, const juce::XmlElement& xml)
{
    juce::TemporaryFile temp (target);
    bool written = false;
    {
        juce::FileOutputStream out (temp.getFile());
        if (out.openedOk())
        {
            xml.writeTo (out); // JUCE's default text format
            out.flush();
            written = out.getStatus().wasOk();
        }
    }
    // The temporary file is removed by its destructor whatever happens.
    return written && temp.overwriteTargetFileWithTemporary();
}

bool readFileWithLimit (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    // One byte beyond the limit tells a file that grew since the size check.
    in.readIntoMemoryBlock (bytes, static_cast<ssize_t> (maxBytes + 1));
    if (static_cast<juce::int64> (bytes.getSize()) > maxBytes || in.getStatus().failed())
    {
        bytes.reset();
        return false;
    }
    return true;
}

juce::String textFromBytes (const juce::MemoryBlock& bytes)
{
    return juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize()));
}

bool isPlainXmlDocument (const char* text, size_t length, int maxDepth) noexcept
{
    const std::string_view all (text, length);
    const auto skipPast = [&all] (size_t from, std::string_view end) {
        const auto at = all.find (end, from);
        return at == std::string_view::npos ? all.size() : at + end.size();
    };

    int depth = 0;
    size_t i = 0;
    while (i < all.size())
    {
        if (all[i] != '<')
        {
            ++i;
            continue;
        }
        const auto rest = all.substr (i);
        if (rest.substr (0, 4) == "<!--")
            i = skipPast (i + 4, "-->");
        else if (rest.substr (0, 9) == "<![CDATA[")
            i = skipPast (i + 9, "]]>");
        else if (rest.substr (0, 2) == "<!")
            return false; // a document type: its entities expand recursively, without bound
        else if (rest.substr (0, 2) == "<?")
            i = skipPast (i + 2, ">");
        else if (rest.substr (0, 2) == "</")
        {
            --depth;
            i = skipPast (i + 2, ">");
        }
        else
        {
            if (++depth > maxDepth)
                return false;
            // Through the tag, past quoted values, to see whether it closes itself.
            char quote = 0;
            for (++i; i < all.size(); ++i)
            {
                const char c = all[i];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                {
                    if (all[i - 1] == '/')
                        --depth;
                    ++i;
                    break;
                }
            }
        }
    }
    return true;
}

namespace
{
// Whether every byte is below 0x80: eight at a time, without an early exit,
// so that it costs little beside the scan even for a large preset.
bool isAscii (const char* data, size_t size) noexcept
{
    std::uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        std::uint64_t word;
        std::memcpy (&word, data + i, 8);
        high |= word;
    }
    for (; i < size; ++i)
        high |= static_cast<unsigned char> (data[i]);
    return (high & 0x8080808080808080ull) == 0;
}

// The parser decodes UTF-8 leniently: an over-long sequence such as C0 A1
// reads as "!". Written again from its characters, a text spells each
// character the one way the scan (and the header cut of a preset) looks for.
juce::String inShortestForm (const juce::String& text)
{
    return juce::String (text.toUTF32());
}
} // namespace

bool makePlainXmlText (juce::String& text, int maxDepth)
{
    // (JUCE counts a string's UTF-8 bytes character by character: the
    // terminating zero is found much faster.)
    std::string_view raw (text.toRawUTF8());
    if (! isAscii (raw.data(), raw.size()))
    {
        text = inShortestForm (text);
        raw = text.toRawUTF8();
    }
    return isPlainXmlDocument (raw.data(), raw.size(), maxDepth);
}

bool makePlainXmlBytes (juce::MemoryBlock& bytes, int maxDepth)
{
    // ASCII bytes (nearly every file) are the text the parser reads. Others
    // are decoded first: a UTF-16 file hides every markup character behind a
    // zero byte from a scan of its bytes, and UTF-8 may be over-long.
    if (! isAscii (static_cast<const char*> (bytes.getData()), bytes.getSize()))
    {
        const auto text = inShortestForm (textFromBytes (bytes));
        bytes.replaceAll (text.toRawUTF8(), std::strlen (text.toRawUTF8()));
    }
    return isPlainXmlDocument (static_cast<const char*> (bytes.getData()), bytes.getSize(), maxDepth);
}

bool plainXmlText (const juce::MemoryBlock& bytes, juce::String& text, int maxDepth)
{
    auto plain = bytes;
    if (makePlainXmlBytes (plain, maxDepth))
    {
        text = textFromBytes (plain);
        return true;
    }
    text = {};
    return false;
}

bool readPlainXmlBytes (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes, int maxDepth)
{
    if (readFileWithLimit (file, maxBytes, bytes) && makePlainXmlBytes (bytes, maxDepth))
        return true;
    bytes.reset();
    return false;
}

bool readPlainXmlText (const juce::File& file, juce::int64 maxBytes, juce::String& text, int maxDepth)
{
    text = {};
    juce::MemoryBlock bytes;
    if (! readPlainXmlBytes (file, maxBytes, bytes, maxDepth))
        return false;
    text = textFromBytes (bytes);
    return true;
}

std::unique_ptr<juce::XmlElement> readXmlFileWithLimit (const juce::File& file, juce::int64 maxBytes, int maxDepth)
{
    juce::String text;
    if (! readPlainXmlText (file, maxBytes, text, maxDepth))
        return {};
    return juce::parseXML (text);
}
} // namespace kvane::platform

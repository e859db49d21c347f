#include "platform/AtomicXmlFile.h"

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

std::unique_ptr<juce::XmlElement> readXmlFileWithLimit (const juce::File& file, juce::int64 maxBytes)
{
    juce::MemoryBlock bytes;
    if (! readFileWithLimit (file, maxBytes, bytes))
        return {};
    if (! isPlainXmlDocument (static_cast<const char*> (bytes.getData()), bytes.getSize()))
        return {};
    return juce::parseXML (textFromBytes (bytes));
}
} // namespace kvane::platform

#include "platform/AtomicXmlFile.h"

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

std::unique_ptr<juce::XmlElement> readXmlFileWithLimit (const juce::File& file, juce::int64 maxBytes)
{
    juce::MemoryBlock bytes;
    if (! readFileWithLimit (file, maxBytes, bytes))
        return {};
    return juce::parseXML (textFromBytes (bytes));
}
} // namespace kvane::platform

/*
 * Reads small settings files whole or not at all, and replaces them through a temporary file that
 * takes the target's place only after the stream reports success.
 */
#include "platform/PreferenceFiles.h"

namespace kvane::platform
{
std::optional<juce::String> readSmallTextFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return std::nullopt;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    juce::MemoryBlock data;
    // With a limit of 16384, a file that grew past it after the size check yields 16385 bytes here
    // and is refused below.
    in.readIntoMemoryBlock (data, static_cast<ssize_t> (maxBytes + 1));
    if (static_cast<juce::int64> (data.getSize()) > maxBytes)
        return std::nullopt;

    return juce::String::createStringFromData (data.getData(), static_cast<int> (data.getSize()));
}

bool replaceFileWithText (const juce::File& file, const juce::String& text)
{
    if (! file.getParentDirectory().createDirectory().wasOk())
        return false;

    juce::TemporaryFile temp (file);
    bool written = false;
    {
        // The inner scope closes the stream before the temporary file replaces the target.
        juce::FileOutputStream out (temp.getFile());
        if (out.openedOk())
        {
            out.writeText (text, false, false, nullptr);
            out.flush();
            written = out.getStatus().wasOk();
        }
    }
    return written && temp.overwriteTargetFileWithTemporary();
}

juce::String formatPreferenceJson (const juce::var& object)
{
    // JUCE's writer already ends lines with CR LF (juce::newLine).
    return juce::JSON::toString (object, false);
}
} // namespace kvane::platform

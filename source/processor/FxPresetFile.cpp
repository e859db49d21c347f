// Saving and loading FX presets: the processor's document as XML files.

#include "processor/FxPresetFile.h"

#include "platform/AtomicXmlFile.h"

#include <string_view>

namespace kvane::fxpreset
{
namespace
{
// A document nests three deep; anything far beyond that is not one.
constexpr int maxNesting = 32;
} // namespace

bool writeFile (const juce::File& target, const juce::ValueTree& document)
{
    const auto xml = document.createXml();
    return xml != nullptr && kvane::platform::writeXmlAtomically (target, *xml);
}

juce::ValueTree readFile (const juce::File& file, const juce::String& expectedKind)
{
    juce::MemoryBlock bytes;
    if (! kvane::platform::readFileWithLimit (file, maxFileBytes, bytes))
        return {};
    if (! isPlainDocument (static_cast<const char*> (bytes.getData()), bytes.getSize(), maxNesting))
        return {};

    const auto xml = juce::parseXML (kvane::platform::textFromBytes (bytes));
    if (xml == nullptr)
        return {};
    auto document = juce::ValueTree::fromXml (*xml);
    if (! document.isValid() || document.getProperty ("kind").toString() != expectedKind)
        return {};
    return document;
}

bool isPlainDocument (const char* text, size_t length, int maxDepth) noexcept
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
} // namespace kvane::fxpreset

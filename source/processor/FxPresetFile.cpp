// Saving and loading FX presets: the processor's document as XML files.

#include "processor/FxPresetFile.h"

#include "platform/AtomicXmlFile.h"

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
    const auto xml = kvane::platform::readXmlFileWithLimit (file, maxFileBytes, maxNesting);
    if (xml == nullptr)
        return {};
    auto document = juce::ValueTree::fromXml (*xml);
    if (! document.isValid() || document.getProperty ("kind").toString() != expectedKind)
        return {};
    return document;
}

} // namespace kvane::fxpreset

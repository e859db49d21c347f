// ".korvanewt" analysis files: the last frame analysis of a WAV, kept beside
// it so the catalogue can show a table's layout without decoding audio.

#include "content/KorvaneWavetableLibrary.h"

#include "platform/AtomicXmlFile.h"

namespace
{
constexpr int analysisFormatVersion = 2;
// The document is one element; a later format may add a few levels.
constexpr int maxAnalysisNesting = 8;
}

juce::File KorvaneWavetableLibrary::getAnalysisFile (const juce::File& wavFile)
{
    return wavFile.withFileExtension (".korvanewt");
}

bool KorvaneWavetableLibrary::readAnalysisCache (const juce::File& wavFile, Entry& entry)
{
    // Read at every start for every user WAV: a file that is not one small
    // plain document (oversized, deeply nested, with a document type) is
    // never parsed, so it cannot stall or crash the library's construction.
    juce::String text;
    if (! kvane::platform::readPlainXmlText (getAnalysisFile (wavFile), maxAnalysisFileBytes, text, maxAnalysisNesting))
        return false;

    juce::XmlDocument document (text);
    const auto xml = document.getDocumentElement();
    if (xml == nullptr || document.getLastParseError().isNotEmpty()
        || ! xml->getTagName().equalsIgnoreCase ("KorvaneWavetable"))
        return false;

    // Files of a later format are left for that format's reader; the next
    // analysis replaces them.
    if (xml->getIntAttribute ("version", 0) > analysisFormatVersion)
        return false;

    entry.frameSize = xml->getIntAttribute ("frameSize", 2048);
    entry.sourceFrames = xml->getIntAttribute ("sourceFrames", 1);
    entry.frames = xml->getIntAttribute ("frames", 1);
    entry.sampleRate = xml->getDoubleAttribute ("sampleRate", 0.0);
    entry.confidence = static_cast<float> (xml->getDoubleAttribute ("confidence", 0.0));
    entry.sampledAudio = xml->getBoolAttribute ("sampledAudio", false);
    entry.analysed = true;
    return true;
}

void KorvaneWavetableLibrary::Entry::writeAnalysisCache() const
{
    if (file == juce::File())
        return;

    juce::XmlElement xml ("KorvaneWavetable");
    xml.setAttribute ("version", analysisFormatVersion);
    xml.setAttribute ("frameSize", frameSize);
    xml.setAttribute ("sourceFrames", sourceFrames);
    xml.setAttribute ("frames", frames);
    xml.setAttribute ("sampleRate", sampleRate);
    xml.setAttribute ("confidence", static_cast<double> (confidence));
    xml.setAttribute ("sampledAudio", sampledAudio ? 1 : 0);

    // Written through a temporary sibling that then replaces the target.
    getAnalysisFile (file).replaceWithText (xml.toString(), false, false, "\r\n");
}

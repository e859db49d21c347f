/*
 * Builds the text of a support report and packs it with recent run files into a ZIP. The caller
 * first turns its facts into text with buildSupportReportText, then hands that text to
 * writeSupportZipFile, whose bool result picks the sentence from supportExportResultText. The
 * functions share no state, so the ZIP depends only on the arguments and on what the folder holds
 * at that moment.
 */
#include "services/diagnostics/SupportReport.h"

#include "services/diagnostics/DiagnosticService.h"

namespace kvane::services::diagnostics
{
juce::String buildSupportReportText (const SupportReportFacts& facts)
{
    juce::String text;
    text << "Korvane support report\n"
         << "version=" JucePlugin_VersionString "\n"
         << "os=" << facts.operatingSystem << "\n"
         << "sample_rate=" << juce::String (facts.sampleRate) << "\n"
         << "block_size=" << facts.blockSize << "\n"
         << "polyphony=" << facts.polyphony << "\n"
         << "visual_quality=" << facts.visualQuality << "\n"
         << "fx_slots=" << facts.activeFxSlots << "\n"
         << "dsp_average_percent=" << juce::String (facts.dspAveragePercent, 2) << "\n"
         << "dsp_peak_percent=" << juce::String (facts.dspPeakPercent, 2) << "\n"
         << "late_blocks=" << juce::String (static_cast<juce::uint64> (facts.lateBlocks)) << "\n"
         << "This report holds no project, audio or MIDI data; it was exported at the user's request.\n";
    return text;
}

juce::String supportExportResultText (bool saved, const juce::String& languageCode)
{
    // The match is exact, so "pl-PL" gets the English sentence. The Polish literals hold non-ASCII
    // characters and therefore go through CharPointer_UTF8.
    if (languageCode == "pl")
        return juce::String (juce::CharPointer_UTF8 (saved ? "Raport ZIP zapisany. Możesz przekazać go do wsparcia."
                                                           : "Nie udało się zapisać raportu. Wybierz inny folder."));
    return saved ? "ZIP saved. You can share it with support." : "Could not save the report. Choose another folder.";
}

namespace
{
juce::Array<juce::File> newestFirst (const juce::File& folder)
{
    // The search does not descend into subfolders. Files with equal times keep the order in which
    // the folder listed them, because the sort is stable.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getLastModificationTime() > b.getLastModificationTime(); });
    return files;
}

bool qualifiesForZip (const juce::File& file, const juce::File& folder)
{
    // The link test comes before getSize, so a symbolic link is never measured by what it points
    // to.
    if (! isRunFileName (file.getFileName()) || file.isSymbolicLink() || file.getParentDirectory() != folder)
        return false;
    const auto size = file.getSize();
    // Both ends are inclusive: a file of 1,048,576 bytes is taken, one byte more or an empty file
    // is not.
    return size >= 1 && size <= maxSupportFileBytes;
}
} // namespace

bool writeSupportZipFile (const juce::File& folder, const juce::File& target, const juce::String& reportText)
{
    juce::ZipFile::Builder builder;
    // The builder takes ownership of the stream, and the last argument makes the stream copy the
    // text.
    builder.addEntry (new juce::MemoryInputStream (reportText.toRawUTF8(), reportText.getNumBytesAsUTF8(), true), 6,
                      "system.txt", juce::Time::getCurrentTime());

    int added = 0;
    for (const auto& file : newestFirst (folder))
    {
        // Only files actually added count towards the cap, so skipped ones do not use up places.
        if (added >= maxFilesInSupportZip)
            break;
        if (! qualifiesForZip (file, folder))
            continue;

        // An unreadable file still gets its (empty) entry, so support sees it existed.
        juce::MemoryBlock content;
        file.loadFileAsData (content);
        builder.addEntry (new juce::MemoryInputStream (std::move (content)), 6, file.getFileName(),
                          file.getLastModificationTime());
        ++added;
    }

    juce::TemporaryFile temporary (target);
    bool written = false;
    {
        // The inner scope closes the stream before the replacement below, since an open file
        // cannot be moved on every platform.
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (out.openedOk())
        {
            written = builder.writeToStream (out, nullptr);
            // Buffered bytes may fail only when flushed, so the status is read after the flush.
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    const bool replaced = written && temporary.overwriteTargetFileWithTemporary();
    // Removes the leftover when writing or replacing failed.
    temporary.deleteTemporaryFile();
    return replaced;
}
} // namespace kvane::services::diagnostics

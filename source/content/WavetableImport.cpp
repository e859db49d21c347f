// WAV import, source overviews and regions: how the user's own audio becomes
// user wavetables. Files of the library are never replaced behind the user's
// back: imports and regions always take the first free name.

#include "content/AudioFileSource.h"
#include "content/ContentIdentifiers.h"
#include "content/KorvaneWavetableLibrary.h"
#include "content/WavetableAnalysisWrites.h"
#include "content/WavetableMessages.h"
#include "platform/JuceCompat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

namespace messages = kvane::wavetablemessages;

namespace
{
// File names must not depend on the host's locale: under a comma-decimal
// LC_NUMERIC, printf would name the same region "10,00-50,00".
juce::String formatPercent (double fraction)
{
    char text[64];
    const auto end = std::to_chars (text, text + sizeof (text), fraction * 100.0, std::chars_format::fixed, 2).ptr;
    return juce::String (text, static_cast<size_t> (end - text));
}

// Copies without ever replacing: through a temporary sibling that is moved
// onto the destination only while the destination does not exist.
bool copyToNewFile (const juce::File& source, const juce::File& destination)
{
    juce::TemporaryFile temp (destination);
    // Asked after the copy, which can take long enough for another file to take the name;
    // moveFileTo would replace that file.
    if (! source.copyFileTo (temp.getFile()) || destination.exists())
        return false;
    return temp.getFile().moveFileTo (destination);
}
} // namespace

// Decodes the WAV and returns its detected layout as a user entry, without adding it to the
// catalogue; importWav and createRegion rescan for that. An empty id is the sign of failure. With
// writeAnalysis set it must run on the message thread, as AnalysisWrites::replace requires.
KorvaneWavetableLibrary::Entry KorvaneWavetableLibrary::analyseUserWav (const juce::File& wavFile, bool writeAnalysis,
                                                                        juce::String& errorMessage)
{
    Entry entry;
    entry.id = kvane::makeUserWavetableId (wavFile);
    entry.name = wavFile.getFileNameWithoutExtension();
    entry.kind = 1;
    entry.file = wavFile;
    entry.confidence = 1.0f;
    entry.analysed = true;

    std::vector<float> samples;
    double sampleRate = 0.0;
    if (! decodeWav (wavFile, samples, sampleRate, errorMessage))
    {
        entry.id = {};
        return entry;
    }

    const auto layout = kvane::detectWavetableFrameLayout ({ samples.data(), samples.size() });
    entry.frameSize = layout.frameSize;
    entry.sourceFrames = layout.sourceFrames;
    entry.frames = layout.frames;
    entry.confidence = layout.confidence;
    entry.sampledAudio = layout.sampledAudio;
    entry.sampleRate = sampleRate;
    entry.analysed = true;

    if (writeAnalysis)
        analysisWrites->replace (wavFile, [&entry] (bool) { entry.writeAnalysisCache(); });
    return entry;
}

// Brings a WAV into the user folder, analyses it there and rescans. success is set only at the
// end; each earlier return carries a message that says what stopped it.
KorvaneWavetableLibrary::ImportResult KorvaneWavetableLibrary::importWav (const juce::File& chosen)
{
    ImportResult result;
    if (! chosen.existsAsFile())
    {
        result.message = messages::fileMissing;
        return result;
    }
    if (! chosen.getFileExtension().equalsIgnoreCase (".wav"))
    {
        result.message = messages::notAWav;
        return result;
    }

    const auto folder = getUserWavetableFolder();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        result.message = messages::noUserFolder;
        return result;
    }

    auto destination = chosen;
    // Only a file lying directly in the folder stays where it is; one in a subfolder is copied.
    // The flag also decides the clean-up: a failed analysis deletes the copy, never a file that
    // was already there.
    const bool inPlace = chosen.getParentDirectory() == folder;
    if (! inPlace)
    {
        destination = folder.getNonexistentChildFile (chosen.getFileNameWithoutExtension(), ".wav", false);
        if (! copyToNewFile (chosen, destination))
        {
            result.message = messages::copyFailed;
            return result;
        }
    }

    juce::String error;
    const auto entry = analyseUserWav (destination, true, error);
    if (entry.id.isEmpty())
    {
        if (! inPlace)
            destination.deleteFile();
        result.message = error.isNotEmpty() ? error : juce::String (messages::analysisFailed);
        return result;
    }

    // Importing in place can meet an id that already has a bank or a running build made from older
    // content. Forgetting the id marks such a build stale, so finishBuild builds again for those
    // waiting.
    forgetBank (entry.id);
    rescan();

    std::ostringstream percent;
    percent.imbue (std::locale::classic()); // a host may have set a global C++ locale
    percent << entry.confidence * 100.0f;
    result.success = true;
    result.wavetableId = entry.id;
    result.message = messages::importedMessage (entry.name, entry.frames, entry.frameSize, entry.sampledAudio, juce::String (percent.str()));
    return result;
}

// Reads to the end on the calling thread, as its stillWanted always answers true. An unknown id or
// an entry of another kind gives an empty overview with no error message.
KorvaneWavetableLibrary::SourceOverview KorvaneWavetableLibrary::readSourceOverview (const juce::String& id,
                                                                                   juce::String& errorMessage) const
{
    errorMessage = {};
    const auto* entry = findEntry (id);
    if (entry == nullptr || entry->kind != 1)
        return {};
    return readSourceOverviewOf (entry->file, errorMessage, [] { return true; });
}

// Reduces the WAV to 256 columns of lowest and highest level. It uses no catalogue state, so
// requestSourceOverview can run it on the worker. An empty result with no message means that
// stillWanted ended the read; a failure sets errorMessage, and valid is set only once all columns
// are read.
KorvaneWavetableLibrary::SourceOverview KorvaneWavetableLibrary::readSourceOverviewOf (
    const juce::File& wavFile, juce::String& errorMessage, const std::function<bool()>& stillWanted)
{
    SourceOverview overview;
    errorMessage = {};

    const kvane::AudioFileSource source (wavFile);
    auto* reader = source.getReader();
    if (! source.opened())
    {
        errorMessage = messages::sourceUnopened;
        return overview;
    }
    // A file holding fewer samples than its header claims is not drawn as if
    // the missing part were silence.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > maxSourceSamples
        || reader->sampleRate <= 0.0 || reader->numChannels == 0 || source.claimsMoreThanTheFileHolds())
    {
        errorMessage = messages::overviewUnreadable;
        return overview;
    }

    const auto n = reader->lengthInSamples;
    const int channels = static_cast<int> (juce::jmin (reader->numChannels, 2u));
    for (int i = 0; i < 256; ++i)
    {
        // A long file takes a while: an overview nobody waits for stops here.
        if (i % 16 == 0 && ! stillWanted())
            return {};
        // Multiplying before dividing makes the columns meet without gaps: 1000 samples give 0-3,
        // 3-7 and so on to 1000. Below 256 samples some columns are empty and read one sample
        // instead, which exists because start stays below n.
        const auto start = static_cast<juce::int64> (i) * n / 256;
        const auto end = static_cast<juce::int64> (i + 1) * n / 256;
        juce::Range<float> levels[2];
        reader->readMaxLevels (start, juce::jmax<juce::int64> (1, end - start), levels, channels);
        for (int c = 0; c < channels; ++c)
        {
            overview.minimum[(size_t) i] = juce::jmin (overview.minimum[(size_t) i], levels[c].getStart());
            overview.maximum[(size_t) i] = juce::jmax (overview.maximum[(size_t) i], levels[c].getEnd());
        }
    }
    if (source.ranShort())
    {
        errorMessage = messages::overviewUnreadable;
        return {};
    }

    overview.sampleRate = reader->sampleRate;
    overview.lengthInSamples = n;
    overview.numChannels = static_cast<std::int32_t> (reader->numChannels);
    overview.bitsPerSample = reader->bitsPerSample;
    overview.valid = true;
    return overview;
}

// Cuts the part between two fractions of the source's length into a new user WAV, then analyses it
// like an import.
KorvaneWavetableLibrary::ImportResult KorvaneWavetableLibrary::createRegion (const juce::String& id, double start,
                                                                             double end)
{
    ImportResult result;
    const auto* entry = findEntry (id);
    if (entry == nullptr || entry->kind != 1)
    {
        result.message = messages::regionNeedsUserWav;
        return result;
    }

    const auto source = entry->file;
    // Ranges that differ only past the second decimal share this text; the search for a free name
    // below tells them apart.
    const auto regionName = source.getFileNameWithoutExtension() + " - Region " + formatPercent (start) + "-"
                            + formatPercent (end);
    const auto destination = getUserWavetableFolder().getNonexistentChildFile (regionName, ".wav", false);

    juce::String error;
    if (! writeRegionWav (source, destination, start, end, error))
    {
        result.message = error;
        return result;
    }

    const auto region = analyseUserWav (destination, true, error);
    if (region.id.isEmpty())
    {
        destination.deleteFile();
        result.message = error;
        return result;
    }

    result.success = true;
    result.wavetableId = region.id;
    result.message = messages::regionCreatedMessage (region.name, region.frames);
    rescan();
    return result;
}

// Writes to a temporary sibling and moves it into place as the last step, so no half-written
// region appears under the destination's name. On false, errorMessage holds the reason.
bool KorvaneWavetableLibrary::writeRegionWav (const juce::File& source, const juce::File& destination, double start,
                                              double end, juce::String& errorMessage)
{
    errorMessage = {};
    // NaN makes every one of these comparisons false and would pass as a valid range, hence
    // isfinite.
    if (! std::isfinite (start) || ! std::isfinite (end) || start < 0.0 || end > 1.0 || end <= start)
    {
        errorMessage = messages::regionOutOfOrder;
        return false;
    }
    if (destination == source || destination.exists())
    {
        errorMessage = messages::regionNeedsNewFile;
        return false;
    }

    const kvane::AudioFileSource audio (source);
    auto* reader = audio.getReader();
    if (! audio.opened())
    {
        errorMessage = messages::sourceUnopened;
        return false;
    }
    // More than two channels are refused here, while the overview accepts them. A header that
    // claims too many samples is not tested for: the chosen range decides, through ranShort after
    // the write.
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples < 1
        || reader->lengthInSamples > maxSourceSamples || reader->numChannels < 1 || reader->numChannels > 2)
    {
        errorMessage = messages::regionSourceInvalid;
        return false;
    }

    const auto n = static_cast<double> (reader->lengthInSamples);
    // last is exclusive: 1000 samples from 0.1 to 0.5 give 100 to 500, so 400 samples. Regions
    // that meet at 0.5 share that index and neither overlap nor leave a gap.
    const auto first = static_cast<juce::int64> (std::round (n * start));
    const auto last = static_cast<juce::int64> (std::round (n * end));
    if (last - first < 32)
    {
        errorMessage = messages::regionTooShort;
        return false;
    }

    // Declared before the stream and so destroyed after it: on an early return the file is closed
    // before it is deleted.
    juce::TemporaryFile temp (destination);
    auto stream = temp.getFile().createOutputStream (32768);
    if (stream == nullptr)
    {
        errorMessage = messages::regionNotCreated;
        return false;
    }

    {
        // The block ends the writer's life before the move, since its destructor completes the WAV
        // and closes the file. The source's rate, channels, bit depth and float flag carry over.
        auto writer = kvane::compat::createWavWriter (stream.get(), reader->sampleRate, reader->numChannels,
                                                      static_cast<int> (reader->bitsPerSample),
                                                      reader->usesFloatingPointData);
        if (writer != nullptr)
            stream.release(); // the writer owns it now
        // A range beyond the samples the file holds would be written as silence.
        if (writer == nullptr || ! writer->writeFromAudioReader (*reader, first, last - first) || audio.ranShort())
        {
            errorMessage = messages::regionNotWritten;
            return false;
        }
    }

    // Checked again because writing takes time, and moveFileTo would replace a file that took the
    // name meanwhile.
    if (destination.exists() || ! temp.getFile().moveFileTo (destination))
    {
        errorMessage = messages::regionNotSaved;
        return false;
    }
    return true;
}

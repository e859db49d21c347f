#include "content/KorvaneWavetableLibrary.h"

#include "content/AudioFileSource.h"
#include "content/ContentIdentifiers.h"
#include "content/StarterContentInstaller.h"
#include "content/WavetableAnalysisWrites.h"
#include "content/WavetableMessages.h"
#include "platform/AppDataPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>

namespace messages = kvane::wavetablemessages;

namespace
{
const juce::String factoryCoreId (kvane::factoryCoreWavetableId);

KorvaneWavetableLibrary::Entry makeFactoryCoreEntry()
{
    KorvaneWavetableLibrary::Entry e;
    e.id = factoryCoreId;
    e.name = "Factory Core";
    e.kind = 0;
    e.frameSize = 2048;
    e.frames = 4;
    e.sourceFrames = 4;
    e.confidence = 1.0f;
    e.analysed = true;
    return e;
}

KorvaneWavetableLibrary::Entry makeFileEntry (const juce::File& wav, bool starter)
{
    KorvaneWavetableLibrary::Entry e;
    e.id = starter ? juce::String (kvane::starterContentIdPrefix) + wav.getFileName() : kvane::makeUserWavetableId (wav);
    e.name = wav.getFileNameWithoutExtension();
    e.kind = starter ? 0 : 1;
    e.file = wav;
    // Starter tables are frame-aligned by construction; a user WAV is unknown
    // until it has been analysed.
    e.confidence = starter ? 1.0f : 0.0f;
    e.analysed = starter;
    return e;
}

// Whether a catalogue entry already holds the layout a decode found.
bool listedAnalysisMatches (const KorvaneWavetableLibrary::Entry& listed, const KorvaneWavetableLibrary::Entry& found)
{
    return listed.analysed && listed.frameSize == found.frameSize && listed.sourceFrames == found.sourceFrames
           && listed.frames == found.frames && listed.confidence == found.confidence
           && listed.sampledAudio == found.sampledAudio && listed.sampleRate == found.sampleRate;
}

// The WAVs directly inside a folder, extension matched without regard to
// case (the file system's wildcard match is case-sensitive here).
juce::Array<juce::File> listWavFiles (const juce::File& folder)
{
    juce::Array<juce::File> wavs;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::noCycles))
        if (f.getFileExtension().equalsIgnoreCase (".wav"))
            wavs.add (f);
    return wavs;
}
} // namespace

KorvaneWavetableLibrary::KorvaneWavetableLibrary() : analysisWrites (std::make_shared<AnalysisWrites>())
{
    rescan();
}

void KorvaneWavetableLibrary::rescan()
{
    entries.clear();
    entries.push_back (makeFactoryCoreEntry());

    const auto userFolder = getUserWavetableFolder();
    const auto installed = kvane::installStarterContent (userFolder.getParentDirectory());
    if (installed != juce::File() && installed.isDirectory())
    {
        for (const auto& wav : listWavFiles (installed.getChildFile ("Wavetables")))
        {
            auto entry = makeFileEntry (wav, true);
            readAnalysisCache (wav, entry);
            entries.push_back (std::move (entry));
        }
    }

    if (! userFolder.isDirectory())
        userFolder.createDirectory();

    auto userWavs = listWavFiles (userFolder);
    std::sort (userWavs.begin(), userWavs.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });
    for (const auto& wav : userWavs)
    {
        // An analysis the worker has yet to write is the newest one.
        auto entry = makeFileEntry (wav, false);
        if (! analysisWrites->fillFromQueued (entry))
            readAnalysisCache (wav, entry);
        entries.push_back (std::move (entry));
    }

    // Natural order (Table 2 before Table 10); the built-in set stays first
    // and starter tables precede user tables of the same name.
    std::stable_sort (entries.begin() + 1, entries.end(), [] (const Entry& a, const Entry& b) {
        return a.name.compareNatural (b.name, false) < 0;
    });
}

const KorvaneWavetableLibrary::Entry* KorvaneWavetableLibrary::findEntry (const juce::String& id) const
{
    for (const auto& e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

std::shared_ptr<const kvane::WavetableBank> KorvaneWavetableLibrary::findBuiltBank (juce::StringRef idRef,
                                                                                     bool persistAnalysis)
{
    const juce::String id (idRef);
    if (id == factoryCoreId)
    {
        // The process-wide factory bank lives for the whole process; the
        // shared pointer only lends it out.
        static const std::shared_ptr<const kvane::WavetableBank> factory (&kvane::WavetableBank::getFactoryBank(),
                                                                           [] (const kvane::WavetableBank*) {});
        return factory;
    }

    const auto key = id.toStdString();
    if (const auto* recent = findRecentBank (key))
    {
        // A catalogue rescanned since the build may have lost the analysis
        // (a user WAV whose analysis file went missing): give it back.
        for (auto& e : entries)
        {
            if (e.id == id)
            {
                if (! e.analysed)
                {
                    e = recent->analysed;
                    if (persistAnalysis && e.kind == 1)
                        queueAnalysisWrite (e, false);
                }
                break;
            }
        }
        return recent->bank;
    }
    if (auto cached = bankCache.find (key); cached != bankCache.end())
        if (auto live = cached->second.lock())
            return live;
    return {};
}

std::shared_ptr<const kvane::WavetableBank> KorvaneWavetableLibrary::loadBank (juce::StringRef idRef,
                                                                                juce::String& errorMessage,
                                                                                bool persistAnalysis)
{
    if (auto built = findBuiltBank (idRef, persistAnalysis))
        return built;

    const auto* listed = findEntry (juce::String (idRef));
    if (listed == nullptr)
    {
        errorMessage = messages::notInLibrary;
        return {};
    }
    auto built = buildFromWav (*listed, [] { return true; });
    if (built.bank == nullptr)
    {
        errorMessage = built.error;
        return {};
    }
    return registerBuiltBank (std::move (built), persistAnalysis, AnalysisWrite::now);
}

KorvaneWavetableLibrary::BuiltBank KorvaneWavetableLibrary::buildFromWav (const Entry& listed,
                                                                          const std::function<bool()>& stillWanted)
{
    BuiltBank built;
    built.entry = listed;
    auto& entry = built.entry;
    if (! entry.file.existsAsFile())
    {
        built.error = messages::notInLibrary;
        return built;
    }
    // Taken before the decode, so that a file rewritten meanwhile counts as
    // changed at the next use.
    built.fileSize = entry.file.getSize();
    built.fileModified = entry.file.getLastModificationTime().toMilliseconds();

    const auto stopHere = [&] {
        built.abandoned = ! stillWanted();
        return built.abandoned;
    };
    if (stopHere())
        return built;

    std::vector<float> samples;
    double sampleRate = 0.0;
    if (! decodeWav (entry.file, samples, sampleRate, built.error))
        return built;

    const kvane::SampleView view { samples.data(), samples.size() };
    const auto layout = kvane::detectWavetableFrameLayout (view);
    auto frames = kvane::extractWavetableFrames (view, layout);
    samples = {}; // the decoded file can be large; the frames are all we keep
    if (frames.empty())
    {
        built.error = messages::noFrames;
        return built;
    }
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    if (! onMessageThread && beforeWorkerBuild)
        beforeWorkerBuild (entry.id);
    if (stopHere())
        return built;
    ++(onMessageThread ? messageThreadBuilds : otherThreadBuilds);
    built.bank = kvane::WavetableBank::createFromFrames (frames, entry.name);
    if (built.bank == nullptr)
    {
        built.error = messages::bankFailed;
        return built;
    }

    entry.frameSize = layout.frameSize;
    entry.sourceFrames = layout.sourceFrames;
    entry.frames = layout.frames;
    entry.confidence = layout.confidence;
    entry.sampledAudio = layout.sampledAudio;
    entry.sampleRate = sampleRate;
    entry.analysed = true;
    return built;
}

std::shared_ptr<const kvane::WavetableBank> KorvaneWavetableLibrary::registerBuiltBank (BuiltBank built,
                                                                                         bool persistAnalysis,
                                                                                         AnalysisWrite write)
{
    const auto& entry = built.entry;
    // Loaded meanwhile by another way (an oscillator's load while this was
    // built on the worker): that bank stays the one bank of the id.
    if (auto existing = findBuiltBank (entry.id, persistAnalysis))
        return existing;

    const auto listed = std::find_if (entries.begin(), entries.end(), [&entry] (const Entry& e) { return e.id == entry.id; });
    if (listed != entries.end())
    {
        // Starter and built-in tables are never written: the installed starter
        // folder stays exactly as the pack delivered it. A user table whose
        // analysis file already says the same (the catalogue read it from there)
        // is not rewritten either.
        if (persistAnalysis && entry.kind == 1)
        {
            const bool agrees = listedAnalysisMatches (*listed, entry);
            if (write == AnalysisWrite::onWorker)
            {
                queueAnalysisWrite (entry, agrees);
            }
            else
            {
                // A write still queued for the file held what the catalogue
                // lists, maybe not what the disk has: this one stands in for it.
                analysisWrites->replace (entry.file, [&entry, agrees] (bool droppedQueuedWrite) {
                    if (! (agrees && ! droppedQueuedWrite && getAnalysisFile (entry.file).existsAsFile()))
                        entry.writeAnalysisCache();
                });
            }
        }
        *listed = entry;
    }

    const auto key = entry.id.toStdString();
    bankCache[key] = built.bank;
    rememberRecentBank ({ key, built.bank, entry, built.fileSize, built.fileModified });
    return built.bank;
}

void KorvaneWavetableLibrary::queueAnalysisWrite (const Entry& entry, bool onlyIfMissing)
{
    analysisWrites->queue (entry, onlyIfMissing);
    // One job per write; a job that finds the queue empty (an earlier one
    // wrote its file) does nothing.
    getWorker().addJob ([writes = analysisWrites] { writes->writeQueued(); });
}

void KorvaneWavetableLibrary::forgetBank (const juce::String& id)
{
    const auto key = id.toStdString();
    bankCache.erase (key);
    // A build under way read the old file: it registers nothing, and whoever
    // waits for it gets a build of the new one.
    if (auto building = buildsInFlight.find (key); building != buildsInFlight.end())
    {
        markBuildStale (*building->second);
        buildsInFlight.erase (building);
    }
    recentBanks.erase (std::remove_if (recentBanks.begin(), recentBanks.end(),
                                       [&key] (const RecentBank& r) { return r.id == key; }),
                       recentBanks.end());
}

void KorvaneWavetableLibrary::rememberRecentBank (RecentBank recent)
{
    recentBanks.erase (std::remove_if (recentBanks.begin(), recentBanks.end(),
                                       [&recent] (const RecentBank& r) { return r.id == recent.id; }),
                       recentBanks.end());
    recentBanks.insert (recentBanks.begin(), std::move (recent));

    // The newest always stays; older ones go while either bound is exceeded.
    size_t bytes = 0;
    size_t kept = 0;
    for (; kept < recentBanks.size(); ++kept)
    {
        bytes += recentBanks[kept].bank->getTableData().size() * sizeof (float);
        if (kept > 0 && (kept >= maxRecentBanks || bytes > maxRecentBankBytes))
            break;
    }
    if (worker != nullptr && kept < recentBanks.size())
    {
        // A 256-frame bank holds about 23 MB of tables: when the worker is
        // there, the last reference goes there, off the message thread.
        auto dropped = std::make_shared<std::vector<RecentBank>> (std::make_move_iterator (recentBanks.begin() + (long) kept),
                                                                  std::make_move_iterator (recentBanks.end()));
        worker->addJob ([dropped] { dropped->clear(); });
    }
    recentBanks.resize (kept);
}

const KorvaneWavetableLibrary::RecentBank* KorvaneWavetableLibrary::findRecentBank (const std::string& id)
{
    const auto found = std::find_if (recentBanks.begin(), recentBanks.end(),
                                     [&id] (const RecentBank& r) { return r.id == id; });
    if (found == recentBanks.end())
        return nullptr;

    const auto& file = found->analysed.file;
    if (! file.existsAsFile() || file.getSize() != found->fileSize
        || file.getLastModificationTime().toMilliseconds() != found->fileModified)
    {
        recentBanks.erase (found);
        return nullptr;
    }
    std::rotate (recentBanks.begin(), found, found + 1);
    return &recentBanks.front();
}

bool KorvaneWavetableLibrary::deleteUserWavetable (const juce::String& id, juce::String& errorMessage)
{
    const auto* entry = findEntry (id);
    if (entry == nullptr || entry->kind != 1)
    {
        errorMessage = messages::deleteNotUser;
        return false;
    }

    const auto wav = entry->file;
    const auto analysis = getAnalysisFile (wav);
    if (wav.existsAsFile() && ! wav.deleteFile())
    {
        errorMessage = messages::deleteFailed;
        return false;
    }
    // A write of it the worker still has queued is dropped first, so the
    // file stays gone.
    analysisWrites->replace (wav, [&analysis] (bool) {
        if (analysis.existsAsFile())
            analysis.deleteFile();
    });

    forgetBank (id);
    rescan();
    return true;
}

juce::File KorvaneWavetableLibrary::getUserWavetableFolder()
{
    return kvane::platform::getKorvaneDataFolder().getChildFile ("Wavetables");
}

bool KorvaneWavetableLibrary::decodeWav (const juce::File& file, std::vector<float>& samples, double& sampleRate,
                                         juce::String& errorMessage)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const kvane::AudioFileSource source (file, formats);
    auto* reader = source.getReader();
    if (reader == nullptr)
    {
        errorMessage = messages::decoderFailed;
        return false;
    }

    // The limits hold before anything is allocated: a header may claim any
    // length.
    const auto n = reader->lengthInSamples;
    if (n <= 0)
    {
        errorMessage = messages::noSamples;
        return false;
    }
    if (n > maxSourceSamples)
    {
        errorMessage = messages::tooLong;
        return false;
    }

    // Only the samples the file holds are trusted: a header claiming more
    // (a truncated file, or a few bytes claiming millions of samples) would
    // otherwise decode as a table padded with silence.
    if (source.claimsMoreThanTheFileHolds())
    {
        errorMessage = messages::decodeFailed;
        return false;
    }

    const int channels = reader->numChannels >= 2 ? 2 : 1;
    const auto count = static_cast<size_t> (n);
    samples.assign (count, 0.0f);
    std::vector<float> right (channels == 2 ? count : 0);
    float* destinations[2] = { samples.data(), channels == 2 ? right.data() : nullptr };
    if (! reader->read (destinations, channels, 0, static_cast<int> (n)) || source.ranShort())
    {
        errorMessage = messages::decodeFailed;
        return false;
    }

    if (channels == 2)
        for (size_t i = 0; i < count; ++i)
            samples[i] = (samples[i] + right[i]) * 0.5f;

    sampleRate = reader->sampleRate;
    return true;
}

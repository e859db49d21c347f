#pragma once

#include "content/WavetableFrameLayout.h"
#include "engine/sources/WavetableBank.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The catalogue of every wavetable the oscillator slots can play (the built-in
// "factory:core", the installed starter pack's WAVs and the user's WAVs), and
// the place where a catalogue entry becomes a playable bank. Also brings the
// user's own WAVs in (import, regions) and mends presets whose user wavetables
// moved. Message thread only; it takes no lock of its own. The exceptions are
// the build of a bank asked for with requestBank and the overview asked for
// with requestSourceOverview: decoding the WAV, building the band-limited
// levels and reading the overview run on the library's worker thread, and
// the result is registered in the catalogue and the caches back on the
// message thread, so those stay single-writer. The analysis file such a
// build leaves for a user WAV is written on the worker too, after the
// hand-back, and the catalogue lists it from then on.
class KorvaneWavetableLibrary
{
public:
    struct Entry
    {
        juce::String id;
        juce::String name;
        std::int32_t kind = 0; // 0 factory (built-in and starter), 1 user
        juce::File file;
        std::int32_t frameSize = 2048;
        std::int32_t frames = 1;
        std::int32_t sourceFrames = 1;
        double sampleRate = 0.0;
        float confidence = 0.0f;
        bool analysed = false;
        bool sampledAudio = false;

        // Records the layout beside the WAV (".korvanewt"); failures are silent.
        void writeAnalysisCache() const;
    };

    struct ImportResult
    {
        bool success = false;
        juce::String wavetableId;
        juce::String message;
    };

    struct SourceOverview
    {
        bool valid = false;
        double sampleRate = 0.0;
        juce::int64 lengthInSamples = 0;
        std::int32_t numChannels = 0;
        std::uint32_t bitsPerSample = 0;
        std::array<float, 256> minimum {};
        std::array<float, 256> maximum {};
    };

    struct RepairResult
    {
        bool success = false;
        std::int32_t repairedCount = 0;
        juce::String wavetableId;
        juce::String message;
    };

    // Sample limit of every WAV the library reads (2^24).
    static constexpr juce::int64 maxSourceSamples = 16777216;

    KorvaneWavetableLibrary();
    // Waits for a build the worker is running (its answer is then dropped);
    // analysis files still waiting to be written are written first.
    ~KorvaneWavetableLibrary();

    void rescan();

    const Entry* findEntry (const juce::String& id) const;
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    // The playable bank of an id; empty (with errorMessage set) on failure.
    // With persistAnalysis a user WAV's analysis file is brought up to date:
    // written before this returns when the bank is built here, queued for the
    // worker when a kept bank gives back an analysis the catalogue had lost,
    // and left alone when the file already says the same.
    std::shared_ptr<const kvane::WavetableBank> loadBank (juce::StringRef id, juce::String& errorMessage,
                                                          bool persistAnalysis);

    // The bank of an id when it needs no build: the factory set, a bank
    // someone still holds, or a recent one. Empty otherwise; no error.
    std::shared_ptr<const kvane::WavetableBank> findBuiltBank (juce::StringRef id, bool persistAnalysis);

    // Asynchronous loadBank, for a page that must not hold the message thread
    // while a large WAV is decoded and built. The build runs on the library's
    // worker; `done` is called later on the message thread with what loadBank
    // would have returned (the bank, or empty and its error text), never from
    // inside requestBank. It is called only while the returned request is
    // held: letting the request go cancels it, and a build nobody waits for
    // any more stops at its next step and registers nothing. Requests for an
    // id whose build is under way share that build; a build that finishes
    // after the same id was loaded otherwise answers with the bank already
    // registered, so the caches hold one bank per id. With persistAnalysis
    // the analysis file of a user WAV is written on the worker after the
    // answer; the catalogue entry has the analysis at once.
    class BankRequest;
    using BankDone = std::function<void (std::shared_ptr<const kvane::WavetableBank> bank, const juce::String& error)>;
    std::shared_ptr<BankRequest> requestBank (const juce::String& id, bool persistAnalysis, BankDone done);

    // Banks built so far, by the thread that built them (tests and benches
    // check where the work ran).
    struct BuildCounts
    {
        int onMessageThread = 0;
        int elsewhere = 0;
    };
    BuildCounts getBuildCounts() const noexcept { return { messageThreadBuilds.load(), otherThreadBuilds.load() }; }
    // Runs on the worker once a WAV is decoded, just before its bank is
    // built; tests hold builds here to order them. Set it before any request.
    std::function<void (const juce::String& id)> beforeWorkerBuild;

    bool deleteUserWavetable (const juce::String& id, juce::String& errorMessage);

    static juce::File getUserWavetableFolder();

    // Analysis files (".korvanewt" beside the WAV).
    static juce::File getAnalysisFile (const juce::File& wavFile);
    // Written files are about 200 bytes; anything beyond this is not one.
    static constexpr juce::int64 maxAnalysisFileBytes = 16 * 1024;
    static bool readAnalysisCache (const juce::File& wavFile, Entry& entry);

    // Decodes to one channel (the mean of the first two) and the sample rate.
    static bool decodeWav (const juce::File& file, std::vector<float>& samples, double& sampleRate,
                           juce::String& errorMessage);

    // Import and regions.
    Entry analyseUserWav (const juce::File& wavFile, bool writeAnalysis, juce::String& errorMessage);
    ImportResult importWav (const juce::File& chosenFile);
    SourceOverview readSourceOverview (const juce::String& id, juce::String& errorMessage) const;
    // The overview of one WAV file, on any thread; stops early (an invalid
    // overview, no message) once `stillWanted` says no.
    static SourceOverview readSourceOverviewOf (const juce::File& wavFile, juce::String& errorMessage,
                                                const std::function<bool()>& stillWanted);

    // Asynchronous readSourceOverview, for a page that must not hold the
    // message thread while a long WAV is read (a 48 MB file takes tens of
    // milliseconds). Null when the id names no user WAV: there is nothing to
    // read and the overview is the invalid one, as readSourceOverview gives.
    // Otherwise the file is read on the library's worker and `done` is called
    // later on the message thread, never from inside this call, and only while
    // the returned request is held: letting it go cancels the read.
    class OverviewRequest;
    using OverviewDone = std::function<void (const SourceOverview& overview, const juce::String& error)>;
    std::shared_ptr<OverviewRequest> requestSourceOverview (const juce::String& id, OverviewDone done);
    // Runs on the worker just before an overview is read; tests hold reads
    // here to order them. Set it before any request.
    std::function<void (const juce::String& id)> beforeWorkerOverview;
    ImportResult createRegion (const juce::String& id, double start, double end);
    static bool writeRegionWav (const juce::File& source, const juce::File& destination, double start, double end,
                                juce::String& errorMessage);

    // Dependency repair: puts a WAV back under the name a "user:" id expects.
    RepairResult repairMissingDependency (const juce::String& dependencyId, const juce::File& chosenWav);
    RepairResult repairMissingDependenciesFromFolder (const juce::StringArray& dependencyIds,
                                                      const juce::File& folder);

    // Recently used banks are kept alive, so that switching back to a table
    // nobody holds at the moment (a preset change, controlled random) costs
    // no decoding: at most this many, and at most this many bytes of tables.
    static constexpr size_t maxRecentBanks = 8;
    static constexpr size_t maxRecentBankBytes = 64u << 20;
    size_t getNumRecentBanks() const noexcept { return recentBanks.size(); }

private:
    // What a build works out from a WAV: the bank and the catalogue entry
    // updated with the detected layout, or the error text.
    struct BuiltBank
    {
        Entry entry;               // the listed entry the build started from, then updated
        std::shared_ptr<const kvane::WavetableBank> bank;
        juce::String error;
        juce::int64 fileSize = 0;  // the WAV when the build started
        juce::int64 fileModified = 0;
        bool abandoned = false;    // stopped because nobody waited any more
    };
    struct Build;
    class AnalysisWrites;

    // Decodes, detects, extracts and builds; touches nothing of the library
    // but its counters, so any thread may run it. Stops early when
    // `stillWanted` says so.
    BuiltBank buildFromWav (const Entry& listed, const std::function<bool()>& stillWanted);
    // Records a build in the catalogue (and its analysis file, written at once
    // or left to the worker) and the caches; message thread. Returns the bank
    // the caches now hold for the id.
    enum class AnalysisWrite
    {
        now,
        onWorker
    };
    std::shared_ptr<const kvane::WavetableBank> registerBuiltBank (BuiltBank built, bool persistAnalysis,
                                                                   AnalysisWrite write);
    // Leaves an entry's analysis file to the worker (see AnalysisWrites).
    void queueAnalysisWrite (const Entry& entry, bool onlyIfMissing);
    void startBuild (const std::shared_ptr<Build>& build);
    // The worker thread, made at its first job.
    juce::ThreadPool& getWorker();
    void finishBuild (const std::shared_ptr<Build>& build);
    static void markBuildStale (Build& build);

    struct RecentBank
    {
        std::string id;
        std::shared_ptr<const kvane::WavetableBank> bank;
        Entry analysed;            // the catalogue entry as the build left it
        juce::int64 fileSize = 0;  // the WAV when the bank was built
        juce::int64 fileModified = 0;
    };

    // Forgets every cached bank of an id (deletion, re-import, repair).
    void forgetBank (const juce::String& id);
    // Keeps a built bank among the recent ones, newest first.
    void rememberRecentBank (RecentBank recent);
    // The recent bank of an id, moved to the front; stale ones (the WAV gone
    // or changed since the build) are dropped.
    const RecentBank* findRecentBank (const std::string& id);

    std::vector<Entry> entries;
    std::map<std::string, std::weak_ptr<const kvane::WavetableBank>> bankCache;
    std::vector<RecentBank> recentBanks;
    // Analysis files waiting for the worker; shared with its jobs.
    std::shared_ptr<AnalysisWrites> analysisWrites;

    // Asynchronous builds under way, by id (message thread), and the worker
    // that runs them and the overview reads, made at the first request.
    std::map<std::string, std::shared_ptr<Build>> buildsInFlight;
    std::unique_ptr<juce::ThreadPool> worker;
    std::shared_ptr<bool> aliveToken = std::make_shared<bool> (true);
    std::atomic<int> messageThreadBuilds { 0 }, otherThreadBuilds { 0 };
    std::atomic<bool> closing { false };
};

#pragma once

#include "content/WavetableFrameLayout.h"
#include "engine/sources/WavetableBank.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The catalogue of every wavetable the oscillator slots can play (the built-in
// "factory:core", the installed starter pack's WAVs and the user's WAVs), and
// the place where a catalogue entry becomes a playable bank. Also brings the
// user's own WAVs in (import, regions) and mends presets whose user wavetables
// moved. Message thread only; it takes no lock of its own.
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

    void rescan();

    const Entry* findEntry (const juce::String& id) const;
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    // The playable bank of an id; empty (with errorMessage set) on failure.
    // With persistAnalysis a user WAV's analysis file is (re)written.
    std::shared_ptr<const kvane::WavetableBank> loadBank (juce::StringRef id, juce::String& errorMessage,
                                                          bool persistAnalysis);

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
};

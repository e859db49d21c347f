#pragma once

#include "content/ParameterCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class KorvaneAudioProcessor;

// The processor's preset library: the catalogue of every loadable preset
// (built-in, starter pack, the user's files and older files), the current
// preset's identity, the status line the editor shows after each operation,
// favourites and recents, the two compare snapshots and controlled variation.
// One per processor. Everything runs on the message thread; a host restore
// on another thread hands its follow-up work to the message thread.
class KorvanePresetLibrary
{
public:
    // seed, probability, random (true) or mutate (false) -> wavetables changed
    using WavetableRandomizer = std::function<int (unsigned int, float, bool)>;

    struct PresetEntry
    {
        juce::String id, name, category, author, description, bank, character, genre, tags, createdUtc, modifiedUtc;
        int brightness = 50, motion = 50, cpu = 50;
        bool mpe = false;
        std::array<juce::String, 4> wavetableIds { "factory:core", "factory:core", "factory:core", "factory:core" };
        int formatVersion = 2;
        bool legacy = false;
        int source = 0; // 0 factory, 1 user, 2 project
        int builtInIndex = -1;
        juce::File file;

        // Character, genre, tags and ratings of a built-in entry, by category
        // and then by name.
        void assignFactoryTags();
    };

    struct ParameterOverride
    {
        juce::String id;
        float value = 0.0f; // plain value in the parameter's own unit
    };

    struct FactoryPresetDefinition
    {
        const char* name = nullptr;
        const char* category = nullptr;
        const char* description = nullptr;
        std::vector<ParameterOverride> overrides;
        std::array<const char*, 8> macroNames {};
        std::array<std::int32_t, 8> fxOrder { 0, 1, 2, 3, 4, 5, 6, 7 };
        bool hasLayout = false;

        // Replaces the value of the first override with that id, or appends.
        void setOverride (const juce::String& id, float value);
    };

    KorvanePresetLibrary (KorvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
                          juce::UndoManager& undoManager, std::function<void()> soundStateApplied);
    ~KorvanePresetLibrary();

    static constexpr const char* presetFileExtension = ".korvanepreset";
    // Outside files are refused above these sizes before they are parsed.
    static constexpr juce::int64 maxPresetFileBytes = 16 * 1024 * 1024;
    static constexpr juce::int64 maxBrowserStateFileBytes = 1024 * 1024;

    static juce::String sourceName (int source);
    static juce::File getPresetsFolder();
    static juce::File getUserPresetsFolder();
    static juce::File getBrowserStateFile();
    static juce::String currentTimeText();

    //==============================================================================
    // Catalogue.
    void rescan();
    void rebuildCatalogue();
    const PresetEntry* findPreset (const juce::String& id) const;
    const std::vector<PresetEntry>& getEntries() const noexcept { return entries; }
    const std::vector<kvane::ui::ParameterCatalogueEntry>& getParameterCatalogue() const noexcept { return parameterCatalogue; }
    const std::vector<FactoryPresetDefinition>& getFactoryPresets() const noexcept { return factoryPresets; }

    // The built-in list; addFactoryPreset appends one definition (with its
    // layers) and is what the factory sound set is written with.
    void buildFactoryPresets();
    void addFactoryPreset (const char* name, const char* category, const char* description,
                           std::initializer_list<ParameterOverride> overrides);
    // Lays the name's layers over a definition's core list and appends it.
    void appendFactoryPreset (FactoryPresetDefinition definition);

    //==============================================================================
    // Preset files.
    std::unique_ptr<juce::XmlElement> writePresetFile (const juce::String& id, const juce::String& createdUtc,
                                                       const juce::String& name, const juce::String& category,
                                                       const juce::String& author, const juce::String& description,
                                                       const PresetEntry* entry) const;
    static bool readPresetHeader (const juce::File& file, PresetEntry& entry);
    static bool writeXmlAtomically (const juce::File& file, const juce::XmlElement& xml);

    //==============================================================================
    // Loading.
    bool loadPresetAt (size_t index);
    bool loadPresetById (const juce::String& id);
    void loadInitPreset();
    bool loadFactoryPreset (int builtInIndex);
    bool loadPresetFile (const juce::File& file);
    void resetSoundState();
    bool isLockedParameter (const juce::String& parameterId) const;
    static bool isPresetParameter (const juce::String& parameterId);
    void setParameterNormalised (const juce::String& parameterId, float value);
    void setParameterPlainValue (const juce::String& parameterId, float plainValue);
    void beginTransaction (const juce::String& name);

    //==============================================================================
    // User presets.
    bool saveUserPresetAs (const juce::String& name, const juce::String& category, const juce::String& author,
                           const juce::String& description);
    bool saveUserPreset (const PresetEntry& entry);
    bool updateUserPresetMetadata (const juce::String& id, const PresetEntry& entry);
    bool duplicateUserPreset (const juce::String& id, const juce::String& newName, juce::String& newId);
    bool deleteUserPreset (const juce::String& id);
    bool deleteCurrentUserPreset();

    //==============================================================================
    // Project identity. restoreProjectIdentity may be called on the host's
    // restore thread: it takes the identity the restored state carries there
    // and applies it (and the sound-state follow-ups) on the message thread.
    //
    // A load writes the identity inside its own undo step (history given), so
    // undo and redo bring back the name, type and file of the sound they
    // restore, and the library follows the "PresetIdentity" child whenever an
    // undo or redo changes it: the header, the save form and SAVE then name
    // the sound that plays, not the one taken back. A save or a rename writes
    // it outside the history (files are not restored by undo).
    void storePresetIdentity (juce::UndoManager* history = nullptr);
    void restoreProjectIdentity();
    // After an undo or redo step the status names the preset now loaded: a
    // message about what was taken back (a variation's count, another
    // preset's load) no longer describes the sound.
    void historyStepped();
    // What the status says of the loaded preset: source, type, name, and the
    // upgrade note of a legacy file.
    juce::String presetStatusLine() const;

    //==============================================================================
    // Compare snapshots (in memory only).
    juce::ValueTree createCompareSnapshot() const;
    bool restoreCompareSnapshot (const juce::ValueTree& snapshot, const juce::String& undoName);
    bool captureCompare (bool slotB, bool announce);
    bool restoreCompare (bool slotB);
    bool swapCompare();
    bool hasCompareSnapshot (bool slotB) const;

    //==============================================================================
    // Favourites and recents ("BrowserState.xml").
    void loadBrowserState();
    bool saveBrowserState();
    // Writes recents that are still waiting for their delayed write (a load
    // records its preset among the recents without writing the file at once).
    void flushBrowserState();
    bool hasPendingBrowserState() const noexcept { return pendingBrowserStateFile != juce::File(); }
    static constexpr int browserStateWriteDelayMs = 1000;
    bool isFavorite (const juce::String& id) const;
    bool isRecent (const juce::String& id) const;
    int getRecentIndex (const juce::String& id) const;
    bool toggleFavorite (const juce::String& id);
    bool setFavorite (const juce::String& id, bool on);
    bool clearRecents();
    void addRecent (const juce::String& id);
    void forgetPresetId (const juce::String& id);
    void renamePresetIdInBrowserState (const juce::String& oldId, const juce::String& newId);
    const juce::StringArray& getFavoriteIds() const noexcept { return favoriteIds; }
    const juce::StringArray& getRecentIds() const noexcept { return recentIds; }

    //==============================================================================
    // Controlled random and mutate: seed, amount in percent, randomize or
    // mutate, six group locks (OSC, FILTER, MOD, FX, PERF, VOICE).
    int applyControlledVariation (unsigned int seed, float amountPercent, bool randomize, const bool* locks);

    //==============================================================================
    const juce::String& getCurrentPresetName() const noexcept { return currentName; }
    const juce::String& getCurrentCategory() const noexcept { return currentCategory; }
    const juce::String& getCurrentPresetId() const noexcept { return currentId; }
    int getCurrentPresetSource() const noexcept { return currentSource; }
    const juce::File& getCurrentFile() const noexcept { return currentFile; }
    const juce::String& getStatusText() const noexcept { return statusText; }

    WavetableRandomizer wavetableRandomizer;

private:
    // What restoreProjectIdentity read from the restored state.
    struct RestoredIdentity
    {
        bool valid = false;
        juce::String name, category, id;
        int source = 2;
    };
    void applyRestoredIdentity (const RestoredIdentity& identity);
    static RestoredIdentity readIdentity (const juce::ValueTree& child);
    // Makes sure the state has the identity child before a load changes the
    // identity: one made now holds the identity being replaced (outside the
    // history), so undoing the first load returns to it.
    void prepareIdentityChild();
    // The identity the child holds after an undo or redo changed it.
    void followIdentityChild();
    class IdentityWatch;
    struct IdentityWatchDeleter
    {
        void operator() (IdentityWatch*) const;
    };
    std::unique_ptr<IdentityWatch, IdentityWatchDeleter> identityWatch;
    void watchIdentityChild (const juce::ValueTree& child);
    bool writingIdentity = false;

    // A change of the whole sound (a load, the init, a variation, a compare
    // switch) holds the audio thread's record from its first write to its
    // last, and the old sound stops at the switch. Its undo step carries the
    // two edges as actions of their own, so that its undo and redo, which
    // write the same thousands of parameters one by one, are switches too.
    class SwitchEdge;
    struct SoundSwitchScope
    {
        explicit SoundSwitchScope (KorvanePresetLibrary& owner);
        ~SoundSwitchScope();
        SoundSwitchScope (const SoundSwitchScope&) = delete;
        SoundSwitchScope& operator= (const SoundSwitchScope&) = delete;
        KorvanePresetLibrary& library;
    };
    int switchScopes = 0;
    bool switchEdgeOpen = false;
    void closeSwitchEdge();
    // Ends the step of a whole-sound change: later edits are steps of their own.
    void endTransaction();

    // The two appliers behind the loads, leaving the load's undo step open
    // for the identity.
    bool applyFactoryPreset (int builtInIndex);
    bool applyPresetFile (const juce::File& file);

    // The five state locks, read once per operation.
    struct LockFlags
    {
        std::array<bool, 5> on {};
    };
    LockFlags readLocks() const;
    static bool isLocked (const LockFlags& locks, const juce::String& parameterId);

    // Sets catalogue parameter `index` (clamped, skipped when locked, not
    // finite or within 1e-6); returns whether its value changed.
    bool writeNormalised (size_t index, float value, const LockFlags& locks);
    // Every preset parameter at its default, overlaid by the given values, and
    // each written once: the reset and the preset's values in one pass.
    std::vector<float> defaultTargets() const;
    void writeTargets (const std::vector<float>& targets);
    void removeSoundStateChildren();
    size_t indexOf (const juce::String& parameterId) const;
    // The catalogue index of an id read from a file that lists parameters in
    // catalogue order: the record at `cursor` is tried first, and the cursor
    // moves past every found record.
    size_t indexOfInOrder (std::string_view parameterId, size_t& cursor) const;

    void setWavetableIdsOnState (const std::array<juce::String, 4>& ids);
    void replaceStateChild (const juce::String& type, const juce::ValueTree& replacement);
    void flushParameterValues();
    bool isFxLocked() const;
    const juce::RangedAudioParameter* catalogueParameter (size_t index) const noexcept;

    KorvaneAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterTree;
    juce::UndoManager* undoManager;
    std::function<void()> soundStateApplied;

    std::vector<kvane::ui::ParameterCatalogueEntry> parameterCatalogue;
    // The parameter of each catalogue record (null when the tree lacks it);
    // the layout never changes, so it is looked up once.
    std::vector<juce::RangedAudioParameter*> catalogueParameters;
    std::unordered_map<juce::String, size_t> catalogueIndexById;
    // The ids as UTF-8, for reading preset files without making strings.
    std::vector<std::string> catalogueIdBytes;
    std::vector<FactoryPresetDefinition> factoryPresets;
    std::vector<PresetEntry> entries;

    juce::String currentName { "Init" }, currentCategory { "Init" }, currentId { "factory:init" };
    int currentSource = 0; // 0 factory, 1 user, 2 project
    juce::File currentFile;
    juce::String statusText { "Ready" };
    juce::StringArray favoriteIds, recentIds;
    bool browserStateLoaded = false;
    // Where the waiting recents go (taken when they changed), empty when
    // nothing waits; the timer writes them after a short delay, the
    // destructor at the latest.
    juce::File pendingBrowserStateFile;
    class BrowserStateTimer;
    struct BrowserStateTimerDeleter
    {
        void operator() (BrowserStateTimer*) const;
    };
    std::unique_ptr<BrowserStateTimer, BrowserStateTimerDeleter> browserStateTimer;
    bool writeBrowserStateTo (juce::File file); // by value: it may be the pending file itself
    juce::ValueTree compareA, compareB;

    // Lets work handed to the message thread find out that the library died.
    std::shared_ptr<bool> aliveToken = std::make_shared<bool> (true);
};

// The library frame and the catalogue: built-in entries in definition order,
// then the starter pack's presets, then the user's files and older files in
// the presets root, each list in path order; every id appears once.

#include "content/KorvanePresetLibrary.h"

#include "content/ContentIdentifiers.h"
#include "content/PresetFileRules.h"
#include "content/StarterContentInstaller.h"
#include "platform/AppDataPaths.h"

#include <algorithm>
#include <set>

namespace
{
// One row of the category table. A row fills character, genre and tags outright, while its ratings
// go through setRating and may be skipped.
struct CategoryTags
{
    // Compared with a lower-cased category, so a row must be spelled in lower case to match at
    // all.
    const char* category;
    const char* character;
    const char* genre;
    const char* tags;
    int brightness, motion, cpu;
};

// Init keeps the default brightness; -1 leaves a rating as it is.
const CategoryTags categoryTags[] = {
    { "init", "Neutral", "Utility", "init clean default", -1, 0, 5 },
    { "bass", "Warm", "Electronic", "bass low mono punch", 38, 28, 36 },
    { "lead", "Bright", "Electronic", "lead wide performance", 72, 55, 46 },
    { "pad", "Wide", "Ambient", "pad stereo evolving", 56, 62, 56 },
    { "keys", "Bright", "Electronic", "keys glass metallic", 68, 44, 42 },
    { "pluck", "Organic", "Electronic", "pluck transient resonant", 60, 34, 38 },
    { "brass", "Warm", "Cinematic", "brass analog warm", 48, 30, 40 },
    { "sequence", "Motion", "Electronic", "sequence rhythmic movement", 62, 82, 52 },
    { "performance", "Expressive", "Electronic", "performance macro aftertouch expressive", 60, 66, 48 },
    { "atmosphere", "Dark", "Cinematic", "atmosphere texture evolving cinematic", 42, 76, 62 },
};

// Refinements for a single preset, laid over what its category row gave. Ratings a row leaves off
// stay at -1 and so keep the category's value.
struct NameTags
{
    // Matched exactly, including case, unlike the category.
    const char* name;
    const char* character; // null keeps the category's
    const char* genre;     // null keeps the category's
    const char* appendedTags;
    int brightness = -1, motion = -1, cpu = -1;
    bool mpe = false;
};

// Each appendedTags text begins with a space because it is joined straight onto the category's
// tags.
const NameTags nameTags[] = {
    { "Dark Reactor Pad", "Dark", "Cinematic", " reactor slow", 34, 72 },
    { "Metal Keys", "Metallic", nullptr, " fm ringmod", 82 },
    { "Glass Motion", "Glassy", "Ambient", " shimmer morph", 84, 68 },
    { "Nuclear Atmosphere", "Dark", "Cinematic", " nuclear noise dual-filter", 32, 84, 68 },
    { "Wide Chorus Heaven", "Wide", "Ambient", " chorus reverb lush", 64 },
    { "Tape Space Bass", "Dark", nullptr, " tape delay driven", 38 },
    { "Vadev Azedaza", "Motion", nullptr, " phaser sync", -1, 86 },
    { "Cathedral Glass", "Glassy", "Ambient", " cathedral reverb shimmer", 80 },
    { "Pressure Sweep", "Expressive", nullptr, " pressure modwheel mpe", -1, -1, -1, true },
};

void setRating (int& rating, int value)
{
    // Zero is a real rating, as in the init row's motion, so only negative values mean "keep".
    if (value >= 0)
        rating = value;
}

// Full paths in ascending order with every character upper-cased.
void sortByPath (juce::Array<juce::File>& files)
{
    // Each key is made once per file here instead of twice in every comparison. Upper-casing also
    // settles where punctuation falls: an underscore sorts after the letters.
    std::vector<std::pair<juce::String, juce::File>> keyed;
    keyed.reserve (static_cast<size_t> (files.size()));
    for (const auto& f : files)
        keyed.emplace_back (f.getFullPathName().toUpperCase(), f);
    std::sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first.compare (b.first) < 0; });
    files.clearQuick();
    for (auto& k : keyed)
        files.add (k.second);
}

juce::Array<juce::File> findPresetFiles (const juce::File& folder, bool recursive)
{
    // The pattern becomes "*.korvanepreset". Symbolic links are followed, but not round in a loop.
    return folder.findChildFiles (juce::File::findFiles, recursive, juce::String ("*") + KorvanePresetLibrary::presetFileExtension,
                                  juce::File::FollowSymlinks::noCycles);
}
} // namespace

// Needs name and category filled in first. A "Metal Keys" entry in category "Keys" ends with the
// tags "keys glass metallic fm ringmod", brightness 82 from its name row, and motion 44 and cpu 42
// from its category row. With no matching row in either table the entry keeps the values it had.
void KorvanePresetLibrary::PresetEntry::assignFactoryTags()
{
    const auto lowered = category.toLowerCase();
    for (const auto& row : categoryTags)
    {
        if (lowered != row.category)
            continue;
        character = row.character;
        genre = row.genre;
        tags = row.tags;
        setRating (brightness, row.brightness);
        setRating (motion, row.motion);
        setRating (cpu, row.cpu);
        break;
    }

    // Has to follow the category pass, which assigns the tags and would wipe out anything appended
    // before it.
    for (const auto& row : nameTags)
    {
        if (name != row.name)
            continue;
        if (row.character != nullptr)
            character = row.character;
        if (row.genre != nullptr)
            genre = row.genre;
        tags += row.appendedTags;
        setRating (brightness, row.brightness);
        setRating (motion, row.motion);
        setRating (cpu, row.cpu);
        // A row can switch mpe on but cannot switch it off.
        mpe = mpe || row.mpe;
        break;
    }
}

//==============================================================================
KorvanePresetLibrary::KorvanePresetLibrary (KorvaneAudioProcessor& processorToUse,
                                            juce::AudioProcessorValueTreeState& parameterTreeToUse,
                                            juce::UndoManager& undoManagerToUse,
                                            std::function<void()> soundStateAppliedToUse)
    : processor (processorToUse),
      parameterTree (parameterTreeToUse),
      undoManager (&undoManagerToUse),
      soundStateApplied (std::move (soundStateAppliedToUse))
{
    // The catalogue, catalogueParameters and catalogueIdBytes run in parallel: one index names the
    // same parameter in all three, so their order must not change separately.
    kvane::ui::buildParameterCatalogue (parameterCatalogue, parameterTree.processor);
    catalogueParameters.reserve (parameterCatalogue.size());
    for (const auto& record : parameterCatalogue)
    {
        // The size before the push below is the index this record is about to get.
        catalogueIndexById.emplace (record.id, catalogueParameters.size());
        catalogueIdBytes.push_back (record.id.toStdString());
        // An id the tree lacks still pushes its null, otherwise every later index would be off by
        // one.
        catalogueParameters.push_back (parameterTree.getParameter (record.id));
    }

    // Must come before rescan, which turns these definitions into catalogue entries.
    buildFactoryPresets();
    loadBrowserState();
    rescan();
}

const juce::RangedAudioParameter* KorvanePresetLibrary::catalogueParameter (size_t index) const noexcept
{
    // Null has two meanings here: an index past the end, or a record whose parameter the tree
    // lacks.
    return index < catalogueParameters.size() ? catalogueParameters[index] : nullptr;
}

juce::String KorvanePresetLibrary::sourceName (int source)
{
    switch (source)
    {
        case 0: return "Factory";
        case 1: return "User";
        case 2: return "Project";
        default: return {};
    }
}

juce::File KorvanePresetLibrary::getPresetsFolder()
{
    return kvane::platform::getKorvaneDataFolder().getChildFile ("Presets");
}

juce::File KorvanePresetLibrary::getUserPresetsFolder()
{
    return getPresetsFolder().getChildFile ("User");
}

juce::File KorvanePresetLibrary::getBrowserStateFile()
{
    // Lies in the folder that is scanned for presets, but its extension keeps it out of the
    // catalogue.
    return getPresetsFolder().getChildFile ("BrowserState.xml");
}

juce::String KorvanePresetLibrary::currentTimeText()
{
    return juce::Time::getCurrentTime().toISO8601 (true);
}

void KorvanePresetLibrary::rescan()
{
    // A folder that cannot be made only leaves the file-based entries out.
    getUserPresetsFolder().createDirectory();
    rebuildCatalogue();
}

// Starts from nothing each time, so pointers from findPreset and references to entries do not
// survive a call.
void KorvanePresetLibrary::rebuildCatalogue()
{
    entries.clear();

    for (size_t i = 0; i < factoryPresets.size(); ++i)
    {
        const auto& definition = factoryPresets[i];
        PresetEntry e;
        e.name = definition.name;
        e.id = kvane::makeFactoryPresetId (e.name);
        e.category = definition.category;
        e.description = definition.description;
        if (definition.hasLayout)
            e.description << " Modern v1.1: Zuzar IRU, character FX, expressive macros and authored TONE / FX scenes.";
        e.author = "Brindle Mill Audio";
        e.bank = "Factory";
        e.formatVersion = 2;
        e.source = 0;
        // Position in factoryPresets, which ties the entry back to its definition.
        e.builtInIndex = static_cast<int> (i);
        e.assignFactoryTags();
        entries.push_back (std::move (e));
    }

    // The installer is given the data folder, the parent of "Presets". An empty File in return
    // means there are no starter presets to list.
    const auto installed = kvane::installStarterContent (getPresetsFolder().getParentDirectory());
    if (installed != juce::File() && installed.isDirectory())
    {
        auto starterFiles = findPresetFiles (installed.getChildFile ("Presets"), true);
        sortByPath (starterFiles);
        for (const auto& file : starterFiles)
        {
            PresetEntry e;
            // A pack file whose id lacks the starter prefix is left out, so it cannot take an id
            // of another kind.
            if (! readPresetHeader (file, e) || ! e.id.startsWith (kvane::starterContentIdPrefix))
                continue;
            e.source = 0;
            // Starter presets share source 0 with the built-in ones; -1 marks that no definition
            // stands behind them.
            e.builtInIndex = -1;
            entries.push_back (std::move (e));
        }
    }

    // The root is searched without its subfolders, since "User" lies inside it and its files would
    // otherwise be listed twice.
    auto files = findPresetFiles (getPresetsFolder(), false);
    files.addArray (findPresetFiles (getUserPresetsFolder(), true));
    sortByPath (files);

    // Seeded with the built-in and starter ids, so a user file repeating one of them is the one
    // that gets renamed.
    std::set<juce::String> taken;
    for (const auto& e : entries)
        taken.insert (e.id);

    for (const auto& file : files)
    {
        PresetEntry e;
        if (! readPresetHeader (file, e))
            continue;
        // Of two files with id "x", the first in path order keeps "x" and the other becomes
        // "x:copy:" plus digits made from its path. The suffix changes only the entry; the file is
        // not rewritten.
        if (taken.count (e.id) != 0)
            e.id << ":copy:" << kvane::makePathHashDigits (kvane::presetfile::slashPath (file));
        // Records the id after any suffix, so later files are checked against what the catalogue
        // really lists.
        taken.insert (e.id);
        entries.push_back (std::move (e));
    }
}

// Returns a pointer into entries, valid until the next rebuild, or null for an unknown id.
const KorvanePresetLibrary::PresetEntry* KorvanePresetLibrary::findPreset (const juce::String& id) const
{
    for (const auto& e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

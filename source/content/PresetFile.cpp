// The ".korvanepreset" document: writer, header reader with its process-wide
// cache, the version rules both readers share, and the atomic file writer.
// Preset files come from anywhere (downloads, other machines, other builds),
// so the readers refuse oversized files before parsing and never trust a
// value they did not check.

#include "content/KorvanePresetLibrary.h"

#include "content/ContentIdentifiers.h"
#include "content/PresetFileRules.h"
#include "platform/AtomicXmlFile.h"

#include <cstring>
#include <string_view>
#include <map>
#include <mutex>

namespace kvane::presetfile
{
// The order is fixed: index 0 to 3 stands for oscillator A to D in the id arrays too, and
// readWavetableIds relies on it when it turns a letter into an index.
const char* const wavetableIdKeys[4] = { "oscAWavetableId", "oscBWavetableId", "oscCWavetableId", "oscDWavetableId" };

// The first rule that fails decides the answer, so a file with several problems reports only one.
// A missing version attribute counts as 1, while text that is not a number reads as 0 and makes
// formatVersion fail as too old.
Acceptance checkVersions (const juce::XmlElement* root)
{
    if (root == nullptr || ! root->hasTagName ("KorvanePreset"))
        return Acceptance::invalidFile;
    const int format = root->getIntAttribute ("formatVersion", 1);
    if (format > 2)
        return Acceptance::newerFormat;
    if (format < 1)
        return Acceptance::olderFormat;
    if (root->getIntAttribute ("minimumReaderVersion", 1) > 2)
        return Acceptance::newerReader;
    if (root->getIntAttribute ("stateSchemaVersion", 1) > 1)
        return Acceptance::newerState;
    if (root->getIntAttribute ("dependencySchemaVersion", 1) > 1)
        return Acceptance::newerDependency;
    return Acceptance::accepted;
}

juce::String refusalText (Acceptance acceptance)
{
    switch (acceptance)
    {
        case Acceptance::accepted: return {};
        case Acceptance::invalidFile: return "Invalid preset file.";
        case Acceptance::newerFormat: return "Preset was created by a newer Korvane format.";
        case Acceptance::olderFormat: return "Preset format is too old or invalid.";
        case Acceptance::newerReader: return "Preset requires a newer Korvane reader.";
        case Acceptance::newerState: return "Preset state schema is newer than this Korvane build.";
        case Acceptance::newerDependency: return "Preset dependency schema is newer than this Korvane build.";
        case Acceptance::noParameters: return "Preset contains no parameter data.";
        case Acceptance::invalidValue: return "Preset contains an invalid parameter value.";
    }
    // Reached only for a value outside the enumeration; the switch has no default, so compilers
    // can warn when a new Acceptance lacks a text.
    return "Invalid preset file.";
}

std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file)
{
    return kvane::platform::readXmlFileWithLimit (file, KorvanePresetLibrary::maxPresetFileBytes);
}

namespace
{
// The byte range of the root's "Parameters" element, or npos for its start.
// A literal "<" cannot stand inside an attribute value, so outside comments
// and character data this finds the element itself; any other find makes the
// shortened text fail to parse, and the caller then parses the whole file.
std::pair<size_t, size_t> findParametersElement (std::string_view text)
{
    constexpr auto npos = std::string_view::npos;
    for (size_t at = text.find ("<Parameters"); at != npos; at = text.find ("<Parameters", at + 1))
    {
        // 11 is the length of "<Parameters". The character after it must end the tag name,
        // otherwise an element such as "<ParametersExtra>" would be taken for the one wanted.
        const auto next = at + 11 < text.size() ? text[at + 11] : '\0';
        if (next != '>' && next != '/' && next != ' ' && next != '\t' && next != '\r' && next != '\n')
            continue;
        const auto tagEnd = text.find ('>', at);
        if (tagEnd == npos)
            return { npos, npos };
        // An element that closes itself has no end tag to look for: "<Parameters/>" at 0 has its
        // ">" at 12 and gives the range 0 to 13.
        if (text[tagEnd - 1] == '/')
            return { at, tagEnd + 1 };
        // The range ends just past the 13 characters of the end tag. In
        // "<P><Parameters>x</Parameters></P>" the element starts at 3 and its end tag at 16, so 3
        // to 29 is cut and "<P></P>" remains.
        const auto close = text.find ("</Parameters>", tagEnd);
        return close == npos ? std::pair<size_t, size_t> { npos, npos } : std::pair<size_t, size_t> { at, close + 13 };
    }
    return { npos, npos };
}
} // namespace

std::unique_ptr<juce::XmlElement> readHeaderDocument (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! kvane::platform::readPlainXmlBytes (file, KorvanePresetLibrary::maxPresetFileBytes, bytes))
        return {};

    // The parameters are nearly all of a preset file and the header needs
    // none of them: parse the document with that one element cut out.
    const std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    // The view points into bytes and copies nothing, so bytes has to stay unchanged until both
    // pieces have been written to the new stream.
    if (const auto [from, to] = findParametersElement (text); from != std::string_view::npos)
    {
        juce::MemoryOutputStream shortened (from + (text.size() - to) + 1);
        shortened.write (text.data(), from);
        shortened.write (text.data() + to, text.size() - to);
        if (auto xml = juce::parseXML (shortened.toUTF8()))
            return xml;
    }
    // Also the path for a document in which no complete "Parameters" element was found.
    return juce::parseXML (kvane::platform::textFromBytes (bytes));
}

std::array<juce::String, 4> readWavetableIds (const juce::XmlElement& root)
{
    std::array<juce::String, 4> ids;
    // The attributes give every oscillator a value first, so one without a usable dependency entry
    // still has an id.
    for (size_t i = 0; i < 4; ++i)
        ids[i] = root.getStringAttribute (wavetableIdKeys[i], kvane::factoryCoreWavetableId);

    if (const auto* dependencies = root.getChildByName ("Dependencies"))
    {
        for (const auto* w : dependencies->getChildWithTagNameIterator ("Wavetable"))
        {
            const auto id = w->getStringAttribute ("id");
            const auto oscillator = w->getStringAttribute ("oscillator");
            // Unusable entries are skipped rather than refusing the file: an oscillator of "AB" or
            // "b" changes nothing, while "B" sets index 1.
            if (id.isEmpty() || oscillator.length() != 1)
                continue;
            const auto letter = oscillator[0];
            if (letter >= 'A' && letter <= 'D')
                ids[static_cast<size_t> (letter - 'A')] = id;
        }
    }
    return ids;
}

juce::String slashPath (const juce::File& file)
{
    return file.getFullPathName().replaceCharacter ('\\', '/');
}
} // namespace kvane::presetfile

//==============================================================================
namespace
{
using kvane::presetfile::Acceptance;

// What one file's header said, with the size and time the file had then. Both must still match for
// the entry to be used again.
struct CachedHeader
{
    juce::int64 size = 0;
    juce::int64 modified = 0;
    KorvanePresetLibrary::PresetEntry entry;
};

// One cache for every library in the process: a rescan of unchanged files
// costs a look-up each instead of a parse.
constexpr size_t maxCachedHeaders = 4096;

// A function-local static is created on first use, and C++ guarantees that this happens once even
// when several threads arrive together.
std::mutex& headerCacheMutex()
{
    static std::mutex m;
    return m;
}

// The returned map is shared between threads: hold headerCacheMutex for as long as the reference
// or an iterator from it is in use.
std::map<juce::String, CachedHeader>& headerCache()
{
    static std::map<juce::String, CachedHeader> cache;
    return cache;
}

int clampRating (int value)
{
    return juce::jlimit (0, 100, value);
}

bool liesInsideFactoryContent (const juce::File& file)
{
    const auto factoryContent = KorvanePresetLibrary::getPresetsFolder().getSiblingFile ("FactoryContent");
    return file.isAChildOf (factoryContent);
}
} // namespace

// Fills entry from the cache or from the file. On a refusal it returns false and leaves entry
// untouched. Refusals are not cached, so a refused file is read again at each scan.
bool KorvanePresetLibrary::readPresetHeader (const juce::File& file, PresetEntry& entry)
{
    const auto path = file.getFullPathName();
    // Size and time are taken before the file is read. Should the file change during the read, the
    // cache holds the older stamp and the next call sees a difference and parses again.
    const auto size = file.getSize();
    const auto modified = file.getLastModificationTime().toMilliseconds();
    {
        const std::lock_guard<std::mutex> lock (headerCacheMutex());
        auto& cache = headerCache();
        if (const auto hit = cache.find (path); hit != cache.end())
        {
            if (file.existsAsFile() && hit->second.size == size && hit->second.modified == modified)
            {
                entry = hit->second.entry;
                return true;
            }
            // The file has changed or gone, so the old entry must not outlive this call even if
            // the new read fails.
            cache.erase (hit);
        }
    }

    // The lock is not held while parsing, so one slow file does not hold up other threads. Two
    // threads may parse the same file; each then stores its own result under the same path.
    const auto root = kvane::presetfile::readHeaderDocument (file);
    if (kvane::presetfile::checkVersions (root.get()) != Acceptance::accepted)
        return false;

    PresetEntry e;
    // Source 1 marks an entry that is backed by a file; the identity code takes entry->file only
    // for this source.
    e.source = 1;
    e.builtInIndex = -1;
    e.file = file;
    e.formatVersion = root->getIntAttribute ("formatVersion", 1);
    e.legacy = e.formatVersion < 2;
    e.name = root->getStringAttribute ("name", file.getFileNameWithoutExtension());
    e.category = root->getStringAttribute ("category", "User");
    e.author = root->getStringAttribute ("author", "Brindle Mill Audio");
    e.description = root->getStringAttribute ("description");
    e.createdUtc = root->getStringAttribute ("createdUtc");
    e.modifiedUtc = root->getStringAttribute ("modifiedUtc");
    if (e.createdUtc.isEmpty())
        e.createdUtc = file.getCreationTime().toISO8601 (true);
    if (e.modifiedUtc.isEmpty())
        e.modifiedUtc = file.getLastModificationTime().toISO8601 (true);

    // Format 1 files get no id from the document, even if the attribute is present, and end up
    // with one made from their path.
    if (e.formatVersion > 1)
        e.id = root->getStringAttribute ("presetId");
    // A starter id counts only inside the FactoryContent folder. A copy saved elsewhere gets an id
    // from its path, so it does not share the identity, and with it the favourite mark, of the
    // starter preset.
    const bool honouredStarterId = e.id.startsWith (kvane::starterContentIdPrefix) && liesInsideFactoryContent (file);
    if (! honouredStarterId && ! e.id.startsWith ("user:"))
        e.id = kvane::makeLegacyPresetId (kvane::presetfile::slashPath (file));

    e.bank = "User";
    // Values in "Metadata" win over the root attributes read above. Where author, description or
    // type is missing, the root's value stays.
    if (const auto* metadata = root->getChildByName ("Metadata"))
    {
        e.bank = metadata->getStringAttribute ("bank", "User");
        e.author = metadata->getStringAttribute ("author", e.author);
        e.description = metadata->getStringAttribute ("description", e.description);
        e.category = metadata->getStringAttribute ("type", e.category);
        e.character = metadata->getStringAttribute ("character");
        e.genre = metadata->getStringAttribute ("genre");
        e.tags = metadata->getStringAttribute ("tags");
        // Ratings are limited on reading, so a file that says 250 gives 100; a missing one gives
        // the middle value 50.
        e.brightness = clampRating (metadata->getIntAttribute ("brightness", 50));
        e.motion = clampRating (metadata->getIntAttribute ("motion", 50));
        e.mpe = metadata->getBoolAttribute ("mpe", false);
        e.cpu = clampRating (metadata->getIntAttribute ("cpu", 50));
    }
    e.wavetableIds = kvane::presetfile::readWavetableIds (*root);

    {
        const std::lock_guard<std::mutex> lock (headerCacheMutex());
        auto& cache = headerCache();
        // The cache is emptied as a whole when full. That bounds its memory without tracking use,
        // at the price of parsing the headers again at the next scan.
        if (cache.size() >= maxCachedHeaders)
            cache.clear();
        // The cache receives a copy, since e is moved into the caller's entry right after;
        // swapping the two steps would cache an emptied entry.
        cache[path] = CachedHeader { size, modified, e };
    }
    entry = std::move (e);
    return true;
}

// Builds the document in memory from the current parameter state and returns it; nothing is saved
// to disk here. With a null entry the bank is "User", the ratings are 50, and character, genre and
// tags are empty.
std::unique_ptr<juce::XmlElement> KorvanePresetLibrary::writePresetFile (const juce::String& id,
                                                                         const juce::String& createdUtc,
                                                                         const juce::String& name,
                                                                         const juce::String& category,
                                                                         const juce::String& author,
                                                                         const juce::String& description,
                                                                         const PresetEntry* entry) const
{
    auto root = std::make_unique<juce::XmlElement> ("KorvanePreset");
    // These four versions must stay within the limits in checkVersions, or the readers would
    // refuse the presets written here.
    root->setAttribute ("formatVersion", 2);
    root->setAttribute ("minimumReaderVersion", 1);
    root->setAttribute ("stateSchemaVersion", 1);
    root->setAttribute ("dependencySchemaVersion", 1);
    root->setAttribute ("pluginVersion", "0.0.49");
    root->setAttribute ("presetId", id);
    root->setAttribute ("createdUtc", createdUtc);
    root->setAttribute ("modifiedUtc", currentTimeText());
    root->setAttribute ("name", name);
    root->setAttribute ("category", category);
    root->setAttribute ("author", author);
    root->setAttribute ("description", description);

    std::array<juce::String, 4> wavetableIds;
    for (size_t i = 0; i < 4; ++i)
    {
        wavetableIds[i] = parameterTree.state.getProperty (kvane::presetfile::wavetableIdKeys[i],
                                                           kvane::factoryCoreWavetableId).toString();
        // Each id is written twice, here and under "Dependencies" below. readWavetableIds prefers
        // the second, so both have to come from the same array.
        root->setAttribute (kvane::presetfile::wavetableIdKeys[i], wavetableIds[i]);
    }

    auto* metadata = root->createNewChildElement ("Metadata");
    const auto bank = entry != nullptr && entry->bank.isNotEmpty() ? entry->bank : juce::String ("User");
    metadata->setAttribute ("bank", bank);
    // Author, description and category repeat the root attributes. readPresetHeader lets these
    // copies win, so a change to only the root value would not show in the browser.
    metadata->setAttribute ("author", author);
    metadata->setAttribute ("description", description);
    metadata->setAttribute ("type", category);
    metadata->setAttribute ("character", entry != nullptr ? entry->character : juce::String());
    metadata->setAttribute ("genre", entry != nullptr ? entry->genre : juce::String());
    metadata->setAttribute ("tags", entry != nullptr ? entry->tags : juce::String());
    metadata->setAttribute ("brightness", entry != nullptr ? clampRating (entry->brightness) : 50);
    metadata->setAttribute ("motion", entry != nullptr ? clampRating (entry->motion) : 50);
    metadata->setAttribute ("mpe", entry != nullptr && entry->mpe ? 1 : 0);
    metadata->setAttribute ("cpu", entry != nullptr ? clampRating (entry->cpu) : 50);

    auto* dependencies = root->createNewChildElement ("Dependencies");
    dependencies->setAttribute ("schemaVersion", 1);
    static const char* const letters[4] = { "A", "B", "C", "D" };
    for (size_t i = 0; i < 4; ++i)
    {
        auto* w = dependencies->createNewChildElement ("Wavetable");
        w->setAttribute ("oscillator", letters[i]);
        w->setAttribute ("id", wavetableIds[i]);
        w->setAttribute ("policy", "reference");
    }

    // Appending walks the child list, so the list is built back to front.
    auto* list = root->createNewChildElement ("Parameters");
    // The index is unsigned, so it is tested before being lowered and the loop ends after 0. With
    // three records it visits 2, 1, 0, and prepending leaves them in the order 0, 1, 2.
    for (size_t i = parameterCatalogue.size(); i-- > 0;)
    {
        const auto& record = parameterCatalogue[i];
        const auto* p = catalogueParameter (i);
        if (p == nullptr || ! isPresetParameter (record.id))
            continue;
        auto* element = new juce::XmlElement ("Parameter");
        element->setAttribute ("id", record.id);
        element->setAttribute ("value", static_cast<double> (p->getValue()));
        element->setAttribute ("group", record.section);
        element->setAttribute ("name", record.name);
        // The list takes ownership of the element, which is why it is created with a plain new.
        list->prependChildElement (element);
    }

    const auto state = parameterTree.copyState();
    // State kept outside the parameters travels as whole child trees. A child that the state does
    // not have is left out.
    for (auto* type : { "PatternBanks", "Macro2State", "SceneMetadata", "FxRackState" })
        if (const auto child = state.getChildWithName (type); child.isValid())
            if (auto xml = child.createXml())
                root->addChildElement (xml.release());

    return root;
}

bool KorvanePresetLibrary::writeXmlAtomically (const juce::File& file, const juce::XmlElement& xml)
{
    const bool written = kvane::platform::writeXmlAtomically (file, xml);
    // File times have whole seconds here: a file rewritten within the same
    // second at the same size would otherwise be read back from the cache as
    // it was (metadata edits that keep the length, a preset saved again
    // where a deleted one was).
    const std::lock_guard<std::mutex> lock (headerCacheMutex());
    // The key must be the same full path that readPresetHeader uses. It is dropped even when the
    // write failed, which costs at most one extra parse.
    headerCache().erase (file.getFullPathName());
    return written;
}

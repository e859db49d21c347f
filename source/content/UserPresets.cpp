// The user's own presets: save, rename and edit metadata, duplicate, delete.
// Built-in and starter presets are read-only. Every file is written through
// a temporary sibling, and a failed operation leaves the files as they were.

#include "content/KorvanePresetLibrary.h"

#include "content/PresetFileRules.h"

namespace
{
juce::String legalFileName (const juce::String& trimmedName, const char* fallback)
{
    const auto legal = juce::File::createLegalFileName (trimmedName);
    return (legal.isEmpty() ? juce::String (fallback) : legal) + KorvanePresetLibrary::presetFileExtension;
}

juce::String orDefault (const juce::String& text, const char* fallback)
{
    const auto trimmed = text.trim();
    return trimmed.isEmpty() ? juce::String (fallback) : trimmed;
}

// The bank a user file is filed in. "Factory" names the built-in and starter
// presets, which are read-only: a user's copy of one goes to "User", so the
// browser never lists a file of the user's among them.
juce::String userBank (const juce::String& bank)
{
    const auto trimmed = bank.trim();
    return trimmed.isEmpty() || trimmed.equalsIgnoreCase ("Factory") ? juce::String ("User") : trimmed;
}

juce::String newUserPresetId()
{
    return "user:" + juce::Uuid().toString();
}

// True at any depth, so presets in subfolders count as well.
bool isInsideUserFolder (const juce::File& file)
{
    return file.isAChildOf (KorvanePresetLibrary::getUserPresetsFolder());
}

// Sets these attributes and leaves others in the element untouched. The category is stored as
// "type", and brightness, motion and cpu are held to 0 to 100, so 130 is written as 100.
void writeMetadata (juce::XmlElement& metadata, const KorvanePresetLibrary::PresetEntry& e)
{
    metadata.setAttribute ("bank", userBank (e.bank));
    metadata.setAttribute ("author", e.author);
    metadata.setAttribute ("description", e.description);
    metadata.setAttribute ("type", e.category);
    metadata.setAttribute ("character", e.character.trim());
    metadata.setAttribute ("genre", e.genre.trim());
    metadata.setAttribute ("tags", e.tags.trim());
    metadata.setAttribute ("brightness", juce::jlimit (0, 100, e.brightness));
    metadata.setAttribute ("motion", juce::jlimit (0, 100, e.motion));
    metadata.setAttribute ("mpe", e.mpe ? 1 : 0);
    metadata.setAttribute ("cpu", juce::jlimit (0, 100, e.cpu));
}
} // namespace

bool KorvanePresetLibrary::saveUserPresetAs (const juce::String& name, const juce::String& category,
                                             const juce::String& author, const juce::String& description)
{
    // Starting from a copy of the current preset carries over what the parameters do not cover,
    // such as tags and brightness. Without a current preset the entry's defaults apply.
    PresetEntry entry;
    if (const auto* current = findPreset (currentId))
        entry = *current;
    entry.name = name;
    entry.category = category;
    entry.author = author;
    entry.description = description;
    entry.bank = userBank (entry.bank);
    return saveUserPreset (entry);
}

// Writes the file first and changes the current name, id and file only afterwards, so a failed
// save leaves the library pointing at the preset it had. Each failure explains itself in
// statusText.
bool KorvanePresetLibrary::saveUserPreset (const PresetEntry& entry)
{
    const auto name = entry.name.trim();
    if (name.isEmpty())
    {
        statusText = "Enter a preset name first.";
        return false;
    }

    // A user preset loaded from a subfolder is saved beside itself; anything else goes to the top
    // user folder.
    const bool currentIsUserFile = currentSource == 1 && currentFile.existsAsFile() && isInsideUserFolder (currentFile);
    const auto folder = currentIsUserFile ? currentFile.getParentDirectory() : getUserPresetsFolder();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        statusText = "Cannot create the user preset directory.";
        return false;
    }
    const auto target = folder.getChildFile (legalFileName (name, "Preset"));

    PresetEntry meta = entry;
    meta.name = name;
    meta.category = orDefault (entry.category, "User");
    meta.author = orDefault (entry.author, "Brindle Mill Audio");
    meta.description = entry.description.trim();
    meta.bank = userBank (entry.bank);
    meta.character = entry.character.trim();
    meta.genre = entry.genre.trim();
    meta.tags = entry.tags.trim();
    meta.brightness = juce::jlimit (0, 100, entry.brightness);
    meta.motion = juce::jlimit (0, 100, entry.motion);
    meta.cpu = juce::jlimit (0, 100, entry.cpu);

    // Only saving the current user preset over its own file keeps an id: a
    // save under another name makes a second, separate preset and leaves the
    // original file alone (renaming is updateUserPresetMetadata's job).
    juce::String id, createdUtc;
    if (target.exists())
    {
        PresetEntry existing;
        // The header is read from the file itself, so a folder or a file that readPresetHeader
        // rejects is not overwritten.
        if (! target.existsAsFile() || ! readPresetHeader (target, existing))
        {
            statusText = "A file with that preset name already exists and is not a readable Korvane preset.";
            return false;
        }
        // The empty test matters because two missing ids would otherwise compare equal and allow
        // an overwrite.
        if (currentSource != 1 || currentId.isEmpty() || currentId != existing.id)
        {
            statusText = "A different user preset with that name already exists.";
            return false;
        }
        id = existing.id;
        createdUtc = existing.createdUtc;
    }
    if (id.isEmpty())
        id = newUserPresetId();
    if (createdUtc.isEmpty())
        createdUtc = currentTimeText();

    const auto xml = writePresetFile (id, createdUtc, meta.name, meta.category, meta.author, meta.description, &meta);
    if (xml == nullptr)
    {
        statusText = "Could not create preset data.";
        return false;
    }
    if (! writeXmlAtomically (target, *xml))
    {
        statusText = "Could not write preset file atomically.";
        return false;
    }

    // Taken before currentId changes below. Ids of other sources stay out of it, because a
    // built-in preset's favourites must not move to the user's copy.
    const auto previousId = currentSource == 1 ? currentId : juce::String();
    currentName = meta.name;
    currentCategory = meta.category;
    currentId = id;
    currentSource = 1;
    currentFile = target;
    storePresetIdentity();

    addRecent (id);
    statusText = "Saved v2 user preset: " + meta.name;
    rescan();

    // The preset saved from may be gone (its file deleted or moved away since
    // it was loaded): its place among the favourites and recents passes to the
    // preset that replaces it. A preset that still exists keeps its own.
    if (previousId.isNotEmpty() && previousId != id && findPreset (previousId) == nullptr)
        renamePresetIdInBrowserState (previousId, id);
    return true;
}

// Edits the stored document instead of writing a new one from the current sound, so the preset
// need not be loaded, and its id, creation time and whatever else is not set below stay as they
// are.
bool KorvanePresetLibrary::updateUserPresetMetadata (const juce::String& id, const PresetEntry& entry)
{
    const auto* found = findPreset (id);
    if (found == nullptr || found->source != 1)
    {
        statusText = "Only user presets can be managed.";
        return false;
    }
    const auto preset = *found;
    if (preset.legacy)
    {
        statusText = "Legacy v1 preset must be loaded and saved to upgrade before metadata editing.";
        return false;
    }

    auto root = kvane::presetfile::readDocument (preset.file);
    if (root == nullptr || ! root->hasTagName ("KorvanePreset"))
    {
        statusText = "Could not read preset file.";
        return false;
    }

    const auto name = entry.name.trim();
    if (name.isEmpty())
    {
        statusText = "Preset name cannot be empty.";
        return false;
    }

    const auto folder = isInsideUserFolder (preset.file) ? preset.file.getParentDirectory() : getUserPresetsFolder();
    const auto target = folder.getChildFile (legalFileName (name, "Preset"));
    // Whole paths are compared, so this is true for a change of folder too: a preset from outside
    // the user folder is moved into it by its first edit.
    const bool renamed = target != preset.file;
    if (renamed && target.exists())
    {
        statusText = "A user preset with that file name already exists.";
        return false;
    }

    // Bank, character, genre, tags and the numbers stay raw here, because writeMetadata normalises
    // them.
    PresetEntry meta = entry;
    meta.category = orDefault (entry.category, "User");
    meta.author = orDefault (entry.author, "Brindle Mill Audio");
    meta.description = entry.description.trim();

    root->setAttribute ("pluginVersion", "0.0.49");
    root->setAttribute ("name", name);
    root->setAttribute ("category", meta.category);
    root->setAttribute ("author", meta.author);
    root->setAttribute ("description", meta.description);
    root->setAttribute ("modifiedUtc", currentTimeText());

    auto* metadata = root->getChildByName ("Metadata");
    if (metadata == nullptr)
    {
        metadata = new juce::XmlElement ("Metadata");
        // Hands the element over to root, which then owns and deletes it.
        root->insertChildElement (metadata, 0); // where the writer puts it
    }
    writeMetadata (*metadata, meta);

    // The new file is written before the old one goes, so the preset is not left without a file in
    // between. If the old one cannot be deleted, the new one is deleted again, since two files
    // would share an id.
    if (! writeXmlAtomically (target, *root))
    {
        statusText = "Could not update preset metadata atomically.";
        return false;
    }
    if (renamed && preset.file.exists() && ! preset.file.deleteFile())
    {
        target.deleteFile();
        statusText = "Could not complete preset rename safely.";
        return false;
    }

    // The loaded preset must follow the rename: the next save takes its folder from currentFile.
    if (preset.id == currentId)
    {
        currentName = name;
        currentCategory = meta.category;
        currentFile = target;
        storePresetIdentity();
    }

    statusText = "Updated user preset metadata: " + name;
    rescan();
    return true;
}

// Copies the file on disk, not the current sound, and does not select the copy. newId is empty
// unless the call succeeds.
bool KorvanePresetLibrary::duplicateUserPreset (const juce::String& id, const juce::String& newName, juce::String& newId)
{
    newId = {};
    const auto* found = findPreset (id);
    if (found == nullptr || found->source != 1)
    {
        statusText = "Only user presets can be duplicated directly.";
        return false;
    }
    const auto preset = *found;
    if (preset.legacy)
    {
        statusText = "Upgrade the legacy preset to v2 before duplicating it.";
        return false;
    }

    const auto name = newName.trim();
    if (name.isEmpty())
    {
        statusText = "Enter a name for the duplicate.";
        return false;
    }

    // Duplicates go to the top user folder even when the source lies in a subfolder.
    const auto target = getUserPresetsFolder().getChildFile (legalFileName (name, "Preset Copy"));
    if (target.exists())
    {
        statusText = "A user preset with that duplicate name already exists.";
        return false;
    }

    auto root = kvane::presetfile::readDocument (preset.file);
    if (root == nullptr || ! root->hasTagName ("KorvanePreset"))
    {
        statusText = "Could not read source preset for duplication.";
        return false;
    }

    // A new id keeps the two presets apart. Attributes not set here, such as category and author,
    // and the child elements carry over from the source.
    const auto copyId = newUserPresetId();
    const auto now = currentTimeText();
    root->setAttribute ("formatVersion", 2);
    root->setAttribute ("minimumReaderVersion", 1);
    root->setAttribute ("stateSchemaVersion", 1);
    root->setAttribute ("dependencySchemaVersion", 1);
    root->setAttribute ("pluginVersion", "0.0.49");
    root->setAttribute ("presetId", copyId);
    root->setAttribute ("name", name);
    root->setAttribute ("createdUtc", now);
    root->setAttribute ("modifiedUtc", now);

    getUserPresetsFolder().createDirectory();
    if (! writeXmlAtomically (target, *root))
    {
        statusText = "Could not write duplicate preset atomically.";
        return false;
    }

    newId = copyId;
    statusText = "Duplicated user preset: " + name;
    rescan();
    return true;
}

bool KorvanePresetLibrary::deleteUserPreset (const juce::String& id)
{
    const auto* found = findPreset (id);
    if (found == nullptr || found->source != 1)
    {
        statusText = "Only user presets can be deleted.";
        return false;
    }
    // A copy, because its name is still needed after rescan(), which may replace the entry that
    // found points to.
    const auto preset = *found;
    // A file that has already gone counts as deleted, so its entry can still be cleared away.
    if (preset.file.existsAsFile() && ! preset.file.deleteFile())
    {
        statusText = "Could not delete preset file.";
        return false;
    }

    // Reached only once the file is gone, so a failed deletion forgets nothing.
    if (preset.id.isNotEmpty())
        forgetPresetId (preset.id);

    if (preset.id == currentId)
    {
        // The loaded preset itself was deleted: its file is cleared and the init preset takes its
        // place.
        currentFile = juce::File();
        rescan();
        loadInitPreset();
    }
    else
    {
        rescan();
    }

    // Set last, so that text left by rescan() or loadInitPreset() does not hide it.
    statusText = "Deleted user preset: " + preset.name;
    return true;
}

bool KorvanePresetLibrary::deleteCurrentUserPreset()
{
    // The argument is a reference to currentId, which may change during the call; deleteUserPreset
    // uses it only for the lookup and then works from its copy.
    if (currentSource == 1 && currentId.isNotEmpty())
        return deleteUserPreset (currentId);
    statusText = "Only user presets can be deleted.";
    return false;
}

/*
 * Turns preset library entries into form data and form data back into entries, and decides which
 * preset a duplicate or a delete may touch. The drawer starts from a working entry, the user edits
 * its fields, and a duplicate writes those fields onto a new library copy. A delete first finds
 * its target, then words the question, then checks the answer against the preset that was current
 * when it was asked. Nothing is kept between calls, so the library and the ids passed in are the
 * only state.
 */
#include "editor/chrome/UserPresetRecords.h"

#include "ui/Translate.h"

namespace kvane::chrome
{
namespace
{
const char* const makerName = "Brindle Mill Audio";
} // namespace

// Accepts null and returns false for it, so a findPreset result can be passed straight in, even
// for an id the library doesn't know.
bool isManageableUserPreset (const KorvanePresetLibrary::PresetEntry* entry) noexcept
{
    return entry != nullptr && entry->source == 1 && ! entry->legacy;
}

KorvanePresetLibrary::PresetEntry drawerWorkingEntry (const KorvanePresetLibrary& library, const juce::String& managedId,
                                                      const std::array<juce::String, 4>& currentWavetableIds,
                                                      bool* sourceFound)
{
    const KorvanePresetLibrary::PresetEntry* source = nullptr;
    if (managedId.isNotEmpty())
        source = library.findPreset (managedId);
    // Reached for an empty managed id and also for one the library no longer finds, so a stale id
    // falls back to the current preset.
    if (source == nullptr && library.getCurrentPresetId().isNotEmpty())
        source = library.findPreset (library.getCurrentPresetId());
    if (sourceFound != nullptr)
        *sourceFound = source != nullptr;

    // A value, not a reference: the replacements below change this copy and leave the library's
    // entry as it was.
    KorvanePresetLibrary::PresetEntry entry;
    if (source != nullptr)
    {
        entry = *source;
        // A built-in or starter preset is read-only: what SAVE makes of it is
        // the user's own copy, filed in the user's bank under the author a
        // new user preset gets, not under the factory's.
        if (source->source == 0)
        {
            entry.bank = "User";
            entry.author = makerName;
        }
    }
    else
    {
        // No entry was found, so the library's current name is used, except when the current
        // source is 2, which gets a neutral name.
        entry.name = library.getCurrentPresetSource() == 2 ? juce::String ("User Preset") : library.getCurrentPresetName();
        entry.category = library.getCurrentCategory();
        entry.bank = "User";
        entry.author = makerName;
        entry.description = "User preset created with Korvane native preset format v2 / UI 0.0.49.";
        entry.wavetableIds = currentWavetableIds;
    }

    // Trimming serves the test only: " project state " is replaced, while " Pad " keeps its spaces
    // until presetEntryFromFields trims the form.
    const auto name = entry.name.trim();
    if (name.isEmpty() || name.equalsIgnoreCase ("Project State"))
        entry.name = "User Preset";
    const auto category = entry.category.trim();
    if (category.isEmpty() || category.equalsIgnoreCase ("Init") || category.equalsIgnoreCase ("Project"))
        entry.category = "User";
    // Catches found entries whose bank or author is blank; the branches above fill both for source
    // 0 and for the default entry.
    if (entry.bank.trim().isEmpty())
        entry.bank = "User";
    if (entry.author.trim().isEmpty())
        entry.author = makerName;
    return entry;
}

// Ratings become whole numbers, so a brightness of 49.6 is stored as 50. Blank texts stay blank
// here, as the defaults belong to drawerWorkingEntry.
KorvanePresetLibrary::PresetEntry presetEntryFromFields (const PresetDrawerFields& fields,
                                                         const std::array<juce::String, 4>& currentWavetableIds)
{
    KorvanePresetLibrary::PresetEntry entry;
    entry.name = fields.name.trim();
    entry.category = fields.category.trim();
    entry.author = fields.author.trim();
    entry.bank = fields.bank.trim();
    entry.character = fields.character.trim();
    entry.genre = fields.genre.trim();
    entry.tags = fields.tags.trim();
    entry.description = fields.description.trim();
    entry.brightness = juce::roundToInt (fields.brightness);
    entry.motion = juce::roundToInt (fields.motion);
    entry.cpu = juce::roundToInt (fields.cpu);
    entry.mpe = fields.mpe;
    entry.wavetableIds = currentWavetableIds;
    return entry;
}

// The comparison is exact after trimming: for the source "Glass", "Glass " gives "Glass Copy", but
// "glass" counts as a new name and is kept.
juce::String duplicateName (const juce::String& nameField, const juce::String& sourceName)
{
    const auto typed = nameField.trim();
    if (typed.isEmpty() || typed == sourceName)
        return sourceName + " Copy";
    return typed;
}

std::optional<juce::String> duplicateUserPresetWithFields (KorvanePresetLibrary& library, const juce::String& sourceId,
                                                           const PresetDrawerFields& fields,
                                                           const std::array<juce::String, 4>& currentWavetableIds)
{
    const auto* source = library.findPreset (sourceId);
    if (sourceId.isEmpty() || ! isManageableUserPreset (source))
        return std::nullopt;
    auto entry = presetEntryFromFields (fields, currentWavetableIds);
    // The source is last read here, before the library is changed, so nothing below depends on
    // that pointer still being valid.
    entry.name = duplicateName (fields.name, source->name);

    juce::String newId;
    if (! library.duplicateUserPreset (sourceId, entry.name, newId))
        return std::nullopt;
    // The duplicate call takes only a name, so the form's other fields are written onto the copy
    // in this second step, under the new id.
    library.updateUserPresetMetadata (newId, entry);
    return newId;
}

std::optional<juce::String> deleteTargetId (const KorvanePresetLibrary& library, bool isManaging, const juce::String& managedId)
{
    const auto id = isManaging && managedId.isNotEmpty() ? managedId : library.getCurrentPresetId();
    if (! isManageableUserPreset (library.findPreset (id)))
        return std::nullopt;
    return id;
}

juce::String deleteQuestionText (const juce::String& presetName, bool isActivePreset)
{
    return kvane::ui::translateWithArgs ("Permanently delete \"%1\" from the User library?", { presetName }) + "\n\n"
           + (isActivePreset ? kvane::ui::translate ("This is the active preset. Deleting it loads Init and discards current sound edits.")
                             : kvane::ui::translate ("The current sound will remain loaded."))
           + "\n\n" + kvane::ui::translate ("This file deletion cannot be undone.");
}

bool deleteAnswerApplies (int answer, bool editorAlive, const juce::String& currentIdWhenAsked,
                          const juce::String& currentIdNow) noexcept
{
    return answer == 1 && editorAlive && currentIdWhenAsked == currentIdNow;
}

std::array<juce::String, 4> dependencyWavetableIds (const KorvanePresetLibrary& library, bool isManaging,
                                                    const juce::String& managedId,
                                                    const std::array<juce::String, 4>& currentWavetableIds)
{
    if (isManaging && managedId.isNotEmpty())
    {
        if (const auto* entry = library.findPreset (managedId))
            return entry->wavetableIds;
        // A missing managed preset gives empty ids, not the current sound's, which would describe
        // a different preset.
        return {};
    }
    return currentWavetableIds;
}
} // namespace kvane::chrome

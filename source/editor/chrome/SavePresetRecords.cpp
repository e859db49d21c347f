// Moving data between the save form and the preset library: filling the
// form, turning it into an entry, duplicating and asking before a delete.

#include "editor/chrome/SavePresetDrawer.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/Translate.h"

namespace
{
bool isManageable (const KorvanePresetLibrary::PresetEntry* entry)
{
    return entry != nullptr && entry->source == 1 && ! entry->legacy;
}

bool isEmptyOr (const juce::String& text, std::initializer_list<const char*> words)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return true;
    for (const auto* word : words)
        if (trimmed.equalsIgnoreCase (word))
            return true;
    return false;
}
} // namespace

void KorvaneSavePresetDrawer::populate()
{
    const KorvanePresetLibrary::PresetEntry* source = nullptr;
    if (managedPresetId.isNotEmpty())
        source = library.findPreset (managedPresetId);
    if (source == nullptr && library.getCurrentPresetId().isNotEmpty())
        source = library.findPreset (library.getCurrentPresetId());

    KorvanePresetLibrary::PresetEntry entry;
    if (source != nullptr)
    {
        entry = *source;
    }
    else
    {
        // A sound the catalogue does not know (restored from a project, say).
        entry.name = library.getCurrentPresetSource() == 2 ? juce::String ("User Preset") : library.getCurrentPresetName();
        entry.category = library.getCurrentCategory();
        entry.bank = "User";
        entry.author = "Brindle Mill Audio";
        entry.description = "User preset created with Korvane native preset format v2 / UI 0.0.49.";
        for (int slot = 0; slot < 4; ++slot)
            entry.wavetableIds[(size_t) slot] = processor.getOscillatorWavetableId (slot);
    }

    if (isEmptyOr (entry.name, { "Project State" }))
        entry.name = "User Preset";
    if (isEmptyOr (entry.category, { "Init", "Project" }))
        entry.category = "User";
    if (entry.bank.trim().isEmpty())
        entry.bank = "User";
    if (entry.author.trim().isEmpty())
        entry.author = "Brindle Mill Audio";

    title.setText (managing ? "MANAGE USER PRESET" : "SAVE CURRENT SOUND AS USER PRESET", juce::dontSendNotification);
    commitButton.setButtonText (managing ? "APPLY METADATA" : "SAVE PRESET");

    const juce::String* texts[] { &entry.name, &entry.author, &entry.bank, &entry.character, &entry.genre,
                                  &entry.tags, &entry.description };
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i].setText (*texts[i], false); // catalogue: the preset's own texts
    typeList.setText (entry.category, juce::dontSendNotification); // catalogue: the preset's own type
    ratings[brightness].setValue (entry.brightness, juce::dontSendNotification);
    ratings[motion].setValue (entry.motion, juce::dontSendNotification);
    ratings[cpu].setValue (entry.cpu, juce::dontSendNotification);
    mpeToggle.setToggleState (entry.mpe, juce::dontSendNotification);

    const bool manageable = managing && isManageable (source);
    deleteButton.setEnabled (manageable);
    duplicateButton.setEnabled (manageable);

    refreshDependencyStatus();
}

KorvanePresetLibrary::PresetEntry KorvaneSavePresetDrawer::buildEntryFromForm() const
{
    KorvanePresetLibrary::PresetEntry entry;
    entry.name = fields[nameField].getText().trim();
    entry.category = typeList.getText().trim();
    entry.author = fields[authorField].getText().trim();
    entry.bank = fields[bankField].getText().trim();
    entry.character = fields[characterField].getText().trim();
    entry.genre = fields[genreField].getText().trim();
    entry.tags = fields[tagsField].getText().trim();
    entry.description = fields[descriptionField].getText().trim();
    entry.brightness = juce::roundToInt (ratings[brightness].getValue());
    entry.motion = juce::roundToInt (ratings[motion].getValue());
    entry.cpu = juce::roundToInt (ratings[cpu].getValue());
    entry.mpe = mpeToggle.getToggleState();
    for (int slot = 0; slot < 4; ++slot)
        entry.wavetableIds[(size_t) slot] = processor.getOscillatorWavetableId (slot);
    return entry;
}

void KorvaneSavePresetDrawer::duplicateManagedUserPreset()
{
    if (! managing || managedPresetId.isEmpty())
        return;
    const auto* source = library.findPreset (managedPresetId);
    if (source == nullptr)
        return;

    auto newName = fields[nameField].getText().trim();
    if (newName.isEmpty() || newName == source->name)
        newName = source->name + " Copy";
    auto entry = buildEntryFromForm();
    entry.name = newName;

    juce::String newId;
    if (! library.duplicateUserPreset (managedPresetId, newName, newId))
        return; // the library keeps the reason in its status text
    // The copy takes every field of the form, not the source's metadata.
    library.updateUserPresetMetadata (newId, entry);
    managedPresetId = newId;
    if (onPresetListChanged)
        onPresetListChanged();
    populate();
    if (onStatusChanged)
        onStatusChanged();
}

void KorvaneSavePresetDrawer::confirmDeleteUserPreset()
{
    const auto targetId = managing && managedPresetId.isNotEmpty() ? managedPresetId : library.getCurrentPresetId();
    const auto* target = library.findPreset (targetId);
    if (! isManageable (target))
        return;

    const auto currentId = library.getCurrentPresetId();
    const bool active = targetId == currentId;
    const auto message = kvane::ui::translateWithArgs ("Permanently delete \"%1\" from the User library?", { target->name })
                         + "\n\n"
                         + (active ? kvane::ui::translate ("This is the active preset. Deleting it loads Init and discards current sound edits.")
                                   : kvane::ui::translate ("The current sound will remain loaded."))
                         + "\n\n" + kvane::ui::translate ("This file deletion cannot be undone.");

    juce::Component::SafePointer<KorvaneSavePresetDrawer> safe (this);
    auto answer = [safe, targetId, currentId] (int result)
    {
        if (auto* drawer = safe.getComponent())
            drawer->deleteAnswered (result, targetId, currentId);
    };
    if (askQuestion)
        askQuestion (kvane::ui::translate ("Delete user preset?"), message, kvane::ui::translate ("Delete"),
                     kvane::ui::translate ("Cancel"), std::move (answer));
}

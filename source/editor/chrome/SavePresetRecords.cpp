// The save drawer's side of moving data between its form and the preset
// library: the rules live in UserPresetRecords, the drawer only reads its
// controls into them and shows what they give back.

#include "editor/chrome/SavePresetDrawer.h"

#include "editor/chrome/UserPresetRecords.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/Translate.h"

namespace
{
std::array<juce::String, 4> currentWavetableIds (const KorvaneAudioProcessor& processor)
{
    std::array<juce::String, 4> ids;
    for (int slot = 0; slot < 4; ++slot)
        ids[(size_t) slot] = processor.getOscillatorWavetableId (slot);
    return ids;
}

// Whether two entries fill the form alike (the fields fillForm sets).
bool fillsTheFormAlike (const KorvanePresetLibrary::PresetEntry& a, const KorvanePresetLibrary::PresetEntry& b)
{
    return a.name == b.name && a.category == b.category && a.author == b.author && a.bank == b.bank
           && a.character == b.character && a.genre == b.genre && a.tags == b.tags && a.description == b.description
           && a.brightness == b.brightness && a.motion == b.motion && a.cpu == b.cpu && a.mpe == b.mpe;
}
} // namespace

KorvanePresetLibrary::PresetEntry KorvaneSavePresetDrawer::workingEntry (bool* sourceFound) const
{
    return kvane::chrome::drawerWorkingEntry (library, managedPresetId, currentWavetableIds (processor), sourceFound);
}

void KorvaneSavePresetDrawer::fillForm (const KorvanePresetLibrary::PresetEntry& entry)
{
    const juce::String* texts[] { &entry.name, &entry.author, &entry.bank, &entry.character, &entry.genre,
                                  &entry.tags, &entry.description };
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i].setText (*texts[i], false); // catalogue: the preset's own texts
    typeList.setText (entry.category, juce::dontSendNotification); // catalogue: the preset's own type
    ratings[brightness].setValue (entry.brightness, juce::dontSendNotification);
    ratings[motion].setValue (entry.motion, juce::dontSendNotification);
    ratings[cpu].setValue (entry.cpu, juce::dontSendNotification);
    mpeToggle.setToggleState (entry.mpe, juce::dontSendNotification);
    filledFrom = entry;
}

void KorvaneSavePresetDrawer::populateSavePresetDrawer()
{
    bool sourceFound = false;
    const auto entry = workingEntry (&sourceFound);

    title.setText (isManagingPreset ? "MANAGE USER PRESET" : "SAVE CURRENT SOUND AS USER PRESET", juce::dontSendNotification);
    commitButton.setButtonText (isManagingPreset ? "APPLY METADATA" : "SAVE PRESET");
    fillForm (entry);

    // The working entry is a copy of its catalogue source when one was found.
    duplicateButton.setEnabled (isManagingPreset && sourceFound && kvane::chrome::isManageableUserPreset (&entry));
    // DELETE follows the status line's rule from the first frame, not only
    // from the next refresh (in save mode it offers the loaded user preset).
    updateDeleteButton();

    refreshPresetDependencyStatus();
}

kvane::chrome::PresetDrawerFields KorvaneSavePresetDrawer::readFields() const
{
    kvane::chrome::PresetDrawerFields f;
    f.name = fields[nameField].getText();
    f.category = typeList.getText();
    f.author = fields[authorField].getText();
    f.bank = fields[bankField].getText();
    f.character = fields[characterField].getText();
    f.genre = fields[genreField].getText();
    f.tags = fields[tagsField].getText();
    f.description = fields[descriptionField].getText();
    f.brightness = ratings[brightness].getValue();
    f.motion = ratings[motion].getValue();
    f.cpu = ratings[cpu].getValue();
    f.mpe = mpeToggle.getToggleState();
    return f;
}

KorvanePresetLibrary::PresetEntry KorvaneSavePresetDrawer::buildPresetEntryFromDrawer() const
{
    return kvane::chrome::presetEntryFromFields (readFields(), currentWavetableIds (processor));
}

void KorvaneSavePresetDrawer::duplicateManagedUserPreset()
{
    if (! isManagingPreset)
        return;
    // The copy takes every field of the form, not the source's metadata; on
    // failure the library keeps the reason in its status text.
    const auto newId = kvane::chrome::duplicateUserPresetWithFields (library, managedPresetId, readFields(),
                                                                     currentWavetableIds (processor));
    if (! newId)
        return;
    managedPresetId = *newId;
    if (onPresetListChanged)
        onPresetListChanged();
    populateSavePresetDrawer();
    if (onStatusChanged)
        onStatusChanged();
}

void KorvaneSavePresetDrawer::confirmDeleteUserPreset()
{
    const auto targetId = kvane::chrome::deleteTargetId (library, isManagingPreset, managedPresetId);
    if (! targetId)
        return;

    const auto currentId = library.getCurrentPresetId();
    const auto message = kvane::chrome::deleteQuestionText (library.findPreset (*targetId)->name, *targetId == currentId);

    juce::Component::SafePointer<KorvaneSavePresetDrawer> safe (this);
    auto answer = [safe, id = *targetId, currentId] (int result)
    {
        if (auto* drawer = safe.getComponent())
            drawer->deleteAnswered (result, id, currentId);
    };
    if (askQuestion)
        askQuestion (kvane::ui::translate ("Delete user preset?"), message, kvane::ui::translate ("Delete"),
                     kvane::ui::translate ("Cancel"), std::move (answer));
}

bool KorvaneSavePresetDrawer::followCurrentSound()
{
    // While managing, the form is the managed preset's, which a new sound
    // leaves as it is: APPLY METADATA must not rename it after that sound.
    if (isManagingPreset)
        return false;
    // In save mode the form is the current sound's, every field as an opening
    // fills it: SAVE must not store a new sound with the name, type, tags,
    // description and ratings of the one it replaced. Fields typed into go
    // too: they were written for the sound that has gone.
    const auto entry = workingEntry (nullptr);
    const bool refill = ! fillsTheFormAlike (entry, filledFrom);
    if (refill)
        fillForm (entry);
    // A closed drawer rescans and lists its wavetables on opening; an open
    // one lists them again when the sound names others (a rescan reads the
    // user folder, so not on every refresh).
    if (isVisible() && (refill || getPresetDependencyWavetableIds() != shownDependencyIds))
        refreshPresetDependencyStatus();
    return refill;
}

void KorvaneSavePresetDrawer::updateDeleteButton()
{
    deleteButton.setEnabled (kvane::chrome::deleteTargetId (library, isVisible() && isManagingPreset, managedPresetId).has_value());
}

std::array<juce::String, 4> KorvaneSavePresetDrawer::getPresetDependencyWavetableIds() const
{
    return kvane::chrome::dependencyWavetableIds (library, isManagingPreset, managedPresetId, currentWavetableIds (processor));
}

void KorvaneSavePresetDrawer::refreshPresetDependencyStatus()
{
    // Rescans the wavetable library first: files added or removed outside the program count at once.
    shownDependencyIds = getPresetDependencyWavetableIds();
    dependencyPanel.refreshStatus();
}

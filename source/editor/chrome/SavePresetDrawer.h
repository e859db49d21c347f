#pragma once

#include "content/KorvanePresetLibrary.h"
#include "editor/chrome/PresetDependencyStatus.h"
#include "editor/chrome/UserPresetRecords.h"
#include "ui/KorvanePageBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class KorvaneAudioProcessor;

namespace kvane::editor
{
// The typed limits of the save form's fields.
struct SaveFormLimits
{
    static constexpr int name = 64, author = 64, bank = 48, character = 48, genre = 48, tags = 192,
                         description = 768;
};
} // namespace kvane::editor

// The save and manage drawer ("preset.save.drawer"). Save mode saves the
// current sound as a new user preset with the form's metadata; manage mode
// edits the metadata of an existing user preset (loaded or not), duplicates or
// deletes it, and shows whether its wavetables are available. Every opening
// refills the form; every close returns to save mode.
//
// The questions it asks (delete, a failed relink) are asynchronous: an answer
// only acts while the drawer still exists and nothing it depends on moved.
class KorvaneSavePresetDrawer : public juce::Component
{
public:
    explicit KorvaneSavePresetDrawer (KorvaneAudioProcessor& processor);
    ~KorvaneSavePresetDrawer() override;

    // Opening refills the form and puts the focus in the name field.
    void setDrawerVisible (bool show);
    // The toolbar's SAVE: save mode, toggling.
    void toggleFromSaveButton();
    // The tools menu's item: always opens, in save mode even if it was managing a preset.
    void openForSaving();
    // Manage mode for one user preset of format version 2; anything else does nothing.
    void manageUserPreset (const juce::String& id);
    void commitSaveDrawer();

    void populateSavePresetDrawer();
    KorvanePresetLibrary::PresetEntry buildPresetEntryFromDrawer() const;
    void duplicateManagedUserPreset();
    void confirmDeleteUserPreset();

    // Whatever replaced the current sound (a load, a host's state restore,
    // undo or redo, a compare recall, a variation): in save mode the form
    // becomes what an opening on the sound now loaded shows. The fields are
    // filled again only when what an opening would put in them changed (the
    // sound is another preset): text typed for one sound then goes with it,
    // so SAVE never files the new sound under it. A change that keeps the
    // preset (undo of a variation) leaves typed text alone and updates only
    // the wavetable list. True when the fields were filled again.
    bool followCurrentSound();
    // DELETE USER PRESET is usable when the preset it would delete (the
    // managed one while the drawer is open managing, else the loaded one) is
    // a user preset of format version 2 the catalogue still lists.
    void updateDeleteButton();

    void refreshPresetDependencyStatus();
    std::array<juce::String, 4> getPresetDependencyWavetableIds() const;

    bool isManaging() const noexcept { return isManagingPreset; }
    const juce::String& getManagedPresetId() const noexcept { return managedPresetId; }

    // What the editor connects.
    std::function<void()> onOpening;          // hide the browser and the creative drawer (A/B off)
    std::function<void()> onPresetListChanged; // rebuild the toolbar's list and select the current preset
    std::function<void()> onStatusChanged;    // rebuild the status line without a transient message
    std::function<void (const juce::String&, bool)> onTransientStatus; // text, isError

    // How a question is put: title, message, first and second button, and
    // where the answer goes (1 the first button, 0 the second). An alert box
    // by default; tests answer it themselves.
    using Question = std::function<void (const juce::String&, const juce::String&, const juce::String&,
                                         const juce::String&, std::function<void (int)>)>;
    Question askQuestion;

    void resized() override;
    // The fields' placeholders take the theme's muted text colour.
    void lookAndFeelChanged() override;

    // Controls, for the toolbar and tests.
    enum Field : int { nameField, authorField, bankField, characterField, genreField, tagsField, descriptionField, numFields };
    enum Rating : int { brightness, motion, cpu, numRatings };
    juce::TextEditor& getField (Field f) noexcept { return fields[(size_t) f]; }
    juce::ComboBox& getTypeList() noexcept { return typeList; }
    juce::Slider& getRating (Rating r) noexcept { return ratings[(size_t) r]; }
    juce::ToggleButton& getMpeToggle() noexcept { return mpeToggle; }
    juce::Label& getTitle() noexcept { return title; }
    KorvanePresetDependencyPanel& getDependencyPanel() noexcept { return dependencyPanel; }
    juce::Label& getDependencyLabel() noexcept { return dependencyPanel.statusLabel; }
    juce::TextButton& getCommitButton() noexcept { return commitButton; }
    juce::TextButton& getDeleteButton() noexcept { return deleteButton; }
    juce::TextButton& getDuplicateButton() noexcept { return duplicateButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::TextButton& getLocateButton() noexcept { return dependencyPanel.locateButton; }
    juce::TextButton& getRelinkButton() noexcept { return dependencyPanel.relinkButton; }

private:
    void endManaging();
    void presetsChanged();
    kvane::chrome::PresetDrawerFields readFields() const;
    // What the form shows: the managed preset's entry, else the loaded
    // preset's (or a fresh entry when the catalogue has none), normalised.
    KorvanePresetLibrary::PresetEntry workingEntry (bool* sourceFound) const;
    // Fills every field and remembers the entry it filled them from.
    void fillForm (const KorvanePresetLibrary::PresetEntry&);
    void deleteAnswered (int answer, const juce::String& targetId, const juce::String& currentIdWhenAsked);

    KorvaneAudioProcessor& processor;
    KorvanePresetLibrary& library;
    juce::String managedPresetId;
    bool isManagingPreset = false;
    // What the form shows now came from: the entry its fields were filled
    // with and the wavetable ids its dependency list describes.
    KorvanePresetLibrary::PresetEntry filledFrom;
    std::array<juce::String, 4> shownDependencyIds;

    KorvaneDrawerBackground background;
    juce::Label title;
    std::array<juce::Label, 13> captions;
    std::array<juce::TextEditor, numFields> fields;
    juce::ComboBox typeList;
    std::array<juce::Slider, numRatings> ratings;
    juce::ToggleButton mpeToggle { "MPE" };
    KorvanePresetDependencyPanel dependencyPanel;
    juce::TextButton deleteButton { "DELETE USER PRESET" }, duplicateButton { "DUPLICATE" }, commitButton { "SAVE PRESET" },
        closeButton { "CLOSE" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneSavePresetDrawer)
};

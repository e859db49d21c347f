#pragma once

#include "content/KorvanePresetLibrary.h"

#include <array>
#include <optional>

// What the save and manage drawer moves between its form and the preset
// library, as plain functions: the entry the form starts from, the entry the
// form makes, the duplicate, the delete question and who may be managed.
// The drawer's controls call these; nothing here touches a component.
namespace kvane::chrome
{
// A user preset (origin 1) that is not legacy: only these are managed,
// duplicated or deleted from the drawer.
bool isManageableUserPreset (const KorvanePresetLibrary::PresetEntry* entry) noexcept;

// The entry the form is filled from: the managed preset when the library
// knows it, else the current preset's entry, else a default entry made from
// the current name and category and the given wavetable ids; then normalised
// (names such as "Project State" become "User Preset", "Init" / "Project"
// categories become "User", empty bank "User", empty author the maker's).
// A built-in or starter source gives its sound's metadata but not its bank
// or author: the copy is the user's, in bank "User" with a new preset's author.
// sourceFound tells whether a catalogue entry was the source.
KorvanePresetLibrary::PresetEntry drawerWorkingEntry (const KorvanePresetLibrary& library, const juce::String& managedId,
                                                      const std::array<juce::String, 4>& currentWavetableIds,
                                                      bool* sourceFound = nullptr);

// The form's texts and values, as typed.
struct PresetDrawerFields
{
    juce::String name, category, author, bank, character, genre, tags, description;
    double brightness = 50.0, motion = 50.0, cpu = 50.0;
    bool mpe = false;
};
// A default entry with the trimmed texts, rounded ratings and the given
// wavetable ids; id, origin, file and format version are the library's to fill.
KorvanePresetLibrary::PresetEntry presetEntryFromFields (const PresetDrawerFields& fields,
                                                         const std::array<juce::String, 4>& currentWavetableIds);

// The copy's name: the trimmed field, or the source's name + " Copy" when
// the field is empty or unchanged.
juce::String duplicateName (const juce::String& nameField, const juce::String& sourceName);

// Duplicates the managed user preset and gives the copy every field of the
// form. The new id, or nothing (the library's status text says why).
std::optional<juce::String> duplicateUserPresetWithFields (KorvanePresetLibrary& library, const juce::String& sourceId,
                                                           const PresetDrawerFields& fields,
                                                           const std::array<juce::String, 4>& currentWavetableIds);

// The preset a delete asks about: the managed one while managing, else the
// current one; nothing unless it is a manageable user preset.
std::optional<juce::String> deleteTargetId (const KorvanePresetLibrary& library, bool isManaging, const juce::String& managedId);

// The delete question's text, translated piece by piece.
juce::String deleteQuestionText (const juce::String& presetName, bool isActivePreset);

// Whether an answer deletes: only "Delete" (1), only while the editor still
// exists and no other preset was loaded since the question was asked.
bool deleteAnswerApplies (int answer, bool editorAlive, const juce::String& currentIdWhenAsked,
                          const juce::String& currentIdNow) noexcept;

// The wavetables the dependency status describes: the managed preset's
// (four empty ids when it is gone) while managing, else the current sound's.
std::array<juce::String, 4> dependencyWavetableIds (const KorvanePresetLibrary& library, bool isManaging,
                                                    const juce::String& managedId,
                                                    const std::array<juce::String, 4>& currentWavetableIds);
} // namespace kvane::chrome

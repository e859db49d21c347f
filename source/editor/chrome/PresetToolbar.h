#pragma once

#include "content/KorvanePresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The preset row of the header: stepping, INIT, SAVE, UNDO / REDO, and the
// status line under the pages. The preset's name, type and DELETE live in the
// save / manage drawer only: one control each, which loads write. The list box stays hidden: it keeps the
// editor's idea of "the current preset" in step with the library, and the
// browser drawer is the visible way to choose.
struct PresetToolbarControls
{
    juce::TextButton previous { "<" };
    juce::TextButton next { ">" };
    juce::ComboBox presetList;
    juce::Label statusLabel;
    juce::TextButton init { "INIT" };
    juce::TextButton save { "SAVE" };
    juce::TextButton undo { "UNDO" };
    juce::TextButton redo { "REDO" };
    // One preset id per item of the list box, in item order.
    juce::StringArray presetIds;
};

// The rest of the header around the preset row.
struct HeaderControls
{
    juce::TextButton presetField;
    juce::TextButton browse { "BROWSE" };
    juce::TextButton options { "..." };
    juce::TextButton versionButton;
    juce::TextButton compare { "A/B" };
};

namespace kvane::editor
{
// One row of the preset list box: a section heading, a separator or a preset.
struct PresetListRow
{
    enum Kind
    {
        heading,
        separator,
        preset
    };
    Kind kind = preset;
    juce::String text;
    int itemId = 0; // presets only: the running id from 1
    juce::String presetId;
};

// The list box's rows for a catalogue: "FACTORY" before the first factory
// preset, a separator and "USER" before the first user preset. A preset's row
// reads its type in the interface language and its name as it is: make the
// rows again after a language change.
std::vector<PresetListRow> presetListRows (const std::vector<KorvanePresetLibrary::PresetEntry>& entries);

// Refills the list box with the rows, without notification; the presets' ids
// go to presetIds in item order.
void fillPresetListBox (juce::ComboBox& box, const std::vector<PresetListRow>& rows, juce::StringArray& presetIds);

// The type list's items, ids 1 to 11 in this order.
const juce::StringArray& presetTypeNames();

// The list index to select for the library's current preset: by id first,
// then by name and origin; -1 when nothing matches.
int presetListIndexFor (const std::vector<KorvanePresetLibrary::PresetEntry>& entries, int listLength,
                        const juce::String& currentId, const juce::String& currentName, int currentSource);
} // namespace kvane::editor

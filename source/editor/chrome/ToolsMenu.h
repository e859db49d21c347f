#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::editor
{
// What the OPTIONS menu shows ticked and enabled, read at the moment it opens.
struct ToolsMenuState
{
    bool canUndo = false, canRedo = false;
    juce::String undoDescription, redoDescription;
    juce::String languageCode { "en" };
    juce::String languagePreference { "system" };
    int qualityOverride = -1; // -1 follows the preset
    int skin = 0;
    int textSizeIndex = 0;
    int visualQuality = 0;
    int atmosphere = 0; // three bits
};

// The result ids the menu hands back.
namespace toolsMenuIds
{
enum : int
{
    undo = 1,
    redo = 2,
    presetBrowser = 3,
    saveDrawer = 4,
    modulationMatrix = 5,
    creativeDrawer = 6,
    updates = 8,
    visualQualityFirst = 20, // 20-24
    atmosphereFirst = 30,    // 30-32
    qualityFirst = 40,       // 40-43, 40 follows the preset
    performanceOptions = 80,
    panic = 81,
    clearFxHolds = 82,
    diagnostics = 83,
    skinFirst = 90, // 90-102
    textSizeLarger = 570,
    textSizeSmaller = 571,
    textSizeReset = 572,
    textSizeFirst = 580, // 580-583
    languageSystem = 590,
    languageFirst = 600,
    midiXy = 750
};
}

juce::PopupMenu buildToolsMenu (const ToolsMenuState& state);

// The text size index 0-3 a result asks for, or -1 when the id is not a
// text size item.
int textSizeIndexForResult (int id, int currentIndex);

// "system" or a locale code for a language item; empty for any other id.
juce::String languageChoiceForResult (int id);

// The status message of a visual feedback level 0-4 (clamped).
juce::String visualFeedbackStatusText (int level);

// The atmosphere bits after one of the items 30-32; other ids change nothing.
int toggledAtmosphere (int bits, int id);
} // namespace kvane::editor

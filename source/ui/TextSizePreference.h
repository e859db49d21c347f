#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kvane::ui
{
// The four text sizes the user can choose, in percent of the nominal size.
inline constexpr std::array<int, 4> textSizePercentages { 100, 110, 120, 130 };

// The per-user text size, shared by every instance of the process. Editors
// poll `revision` and re-apply their passes when it moves.
struct TextSizePreference
{
    int index = 0; // into textSizePercentages
    int revision = 1;
};

// The preference; the first call reads "text-size.json".
TextSizePreference& textSizePreference();

// The current index 0-3, and the factor (percentage / 100) fonts are scaled by.
int textSizeIndex();
float textSizeScale();

// Clamps the index to 0-3 and stores it (the revision grows only on a change).
// With save, writes "text-size.json"; when that fails the size still holds for
// this process and false is returned.
bool setTextSizeIndex (int index, bool save);

// Sets every text editor of the tree to the current size. The nominal height
// is recorded on an editor the first time the pass meets it, so repeated passes
// never compound; a label's inline editor takes the label's font.
void applyTextSizeToTextEditors (juce::Component& component);

// "Brindle Mill Audio/Korvane/Preferences/text-size.json" under the user's
// application-data root.
juce::File textSizePreferenceFile();

namespace detail
{
// Tests: read the preference file again, as a new process would.
void readTextSizePreferenceAgain();
} // namespace detail
} // namespace kvane::ui

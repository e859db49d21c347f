#pragma once

#include "content/KorvanePresetLibrary.h"

#include <vector>

namespace kvane::chrome
{
// The toolbar's preset list box as items: a "FACTORY" heading before the
// first factory entry, a separator and a "USER" heading before the first user
// entry, then "category  /  name" (plus "  [LEGACY v1]") with running ids
// from 1, one per catalogue entry in catalogue order.
struct PresetListItem
{
    enum Kind { heading, separator, item };
    Kind kind = item;
    juce::String text;
    int itemId = 0;
};
std::vector<PresetListItem> buildPresetListItems (const std::vector<KorvanePresetLibrary::PresetEntry>& entries);

// Fills a combo box with the items, without notification.
void fillPresetListBox (juce::ComboBox& box, const std::vector<PresetListItem>& items);
} // namespace kvane::chrome

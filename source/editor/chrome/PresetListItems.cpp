/*
 * Turns the preset catalogue into a flat list of headings, separators and numbered items, and
 * separately writes such a list into a combo box.
 */
#include "editor/chrome/PresetListItems.h"

#include "ui/Translate.h"

namespace kvane::chrome
{
std::vector<PresetListItem> buildPresetListItems (const std::vector<KorvanePresetLibrary::PresetEntry>& entries)
{
    std::vector<PresetListItem> items;
    bool factorySeen = false, userSeen = false;
    // Starts at 1 because JUCE reserves id 0 for "nothing selected". Headings and separators carry
    // 0 and do not advance it: one factory and one user preset give heading, item 1, separator,
    // heading, item 2.
    int itemId = 1;
    for (const auto& e : entries)
    {
        // Entries are not sorted here, so a factory entry that follows user entries would land
        // under "USER".
        if (e.source == 0 && ! factorySeen)
        {
            factorySeen = true;
            items.push_back ({ PresetListItem::heading, kvane::ui::translatable ("FACTORY"), 0 });
        }
        if (e.source == 1 && ! userSeen)
        {
            userSeen = true;
            items.push_back ({ PresetListItem::separator, {}, 0 });
            items.push_back ({ PresetListItem::heading, kvane::ui::translatable ("USER"), 0 });
        }
        auto text = e.category + "  /  " + e.name;
        if (e.legacy)
            text << "  [LEGACY v1]";
        items.push_back ({ PresetListItem::item, text, itemId++ });
    }
    return items;
}

void fillPresetListBox (juce::ComboBox& box, const std::vector<PresetListItem>& items)
{
    box.clear (juce::dontSendNotification);
    for (const auto& item : items)
    {
        if (item.kind == PresetListItem::heading)
            box.addSectionHeading (item.text); // catalogue: marked in buildPresetListItems
        else if (item.kind == PresetListItem::separator)
            box.addSeparator();
        else
            box.addItem (item.text, item.itemId); // catalogue: category and the preset's own name
    }
}
} // namespace kvane::chrome

/*
 * Builds the rows of the preset list box, fills the box from them and finds the row of the current
 * preset. The catalogue's order is kept throughout, so entry i, item index i, item id i + 1 and
 * presetIds[i] all mean the same preset. Rows have to be built and filled from the same catalogue
 * that is later searched, or an index points at another preset.
 */
#include "editor/chrome/PresetToolbar.h"

#include "ui/LiteralTexts.h"
#include "ui/Translate.h"

namespace kvane::editor
{
std::vector<PresetListRow> presetListRows (const std::vector<KorvanePresetLibrary::PresetEntry>& entries)
{
    std::vector<PresetListRow> rows;
    bool factorySeen = false, userSeen = false;
    int itemId = 1;
    for (const auto& entry : entries)
    {
        if (entry.source == 0 && ! factorySeen)
        {
            factorySeen = true;
            rows.push_back ({ PresetListRow::heading, ui::translatable ("FACTORY"), 0, {} });
        }
        if (entry.source == 1 && ! userSeen)
        {
            userSeen = true;
            rows.push_back ({ PresetListRow::separator, {}, 0, {} });
            rows.push_back ({ PresetListRow::heading, ui::translatable ("USER"), 0, {} });
        }
        // The type is a list of ours, the name the preset's own.
        auto text = ui::translate (entry.category) + "  /  " + entry.name; // catalogue: a preset type; unknown ones stay as they are
        if (entry.legacy)
            text << "  [" << ui::translate ("LEGACY v1") << "]";
        // The id advances for presets alone, so headings and separators leave no gaps in the
        // numbering.
        rows.push_back ({ PresetListRow::preset, text, itemId++, entry.id });
    }
    return rows;
}

void fillPresetListBox (juce::ComboBox& box, const std::vector<PresetListRow>& rows, juce::StringArray& presetIds)
{
    box.clear (juce::dontSendNotification);
    // Cleared together with the box; leftovers from an earlier fill would shift the ids against
    // the items.
    presetIds.clear();
    // The rows come translated where they were made, the names as they are;
    // the section headings are drawn translated all the same.
    ui::showTextAsTyped (box);
    for (const auto& row : rows)
    {
        if (row.kind == PresetListRow::heading)
            box.addSectionHeading (row.text); // catalogue: marked in presetListRows
        else if (row.kind == PresetListRow::separator)
            box.addSeparator();
        else
        {
            box.addItem (row.text, row.itemId); // catalogue: category and the preset's own name
            presetIds.add (row.presetId);
        }
    }
}

// The order matters: the save drawer numbers these from 1 and preselects id 1, which is "User".
const juce::StringArray& presetTypeNames()
{
    static const juce::StringArray names { ui::translatable ("User"),     ui::translatable ("Bass"),
                                           ui::translatable ("Lead"),     ui::translatable ("Pad"),
                                           ui::translatable ("Keys"),     ui::translatable ("Pluck"),
                                           ui::translatable ("Brass"),    ui::translatable ("Sequence"),
                                           ui::translatable ("Performance"), ui::translatable ("Atmosphere"),
                                           ui::translatable ("FX") };
    return names;
}

int presetListIndexFor (const std::vector<KorvanePresetLibrary::PresetEntry>& entries, int listLength,
                        const juce::String& currentId, const juce::String& currentName, int currentSource)
{
    // Bounded by the shorter of the two, so the result fits both the box and the catalogue: with
    // 10 items and 12 entries, the last two entries are not searched.
    const int count = juce::jmin (listLength, (int) entries.size());
    if (currentId.isNotEmpty())
        for (int i = 0; i < count; ++i)
            if (entries[(size_t) i].id == currentId)
                return i;
    // Reached when the id is empty or unmatched. The source is compared as well because a factory
    // and a user preset may share a name; among equals the first one wins.
    for (int i = 0; i < count; ++i)
        if (entries[(size_t) i].name == currentName && entries[(size_t) i].source == currentSource)
            return i;
    return -1;
}
} // namespace kvane::editor

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

// The preset browser's result list: one row per matching catalogue entry,
// painted as a favourite star, the name and a second line of source,
// category, bank and marks.
class KorvanePresetBrowserListModel : public juce::ListBoxModel
{
public:
    struct Row
    {
        int catalogueIndex = -1;
        juce::String id, name, category, bank, sourceText;
        bool favorite = false, recent = false, legacy = false, loaded = false;
    };

    ~KorvanePresetBrowserListModel() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

    std::optional<Row> getRow (int index) const;
    // Index of the first row whose id equals this one exactly, else -1.
    int findRowById (const juce::String& id) const;

    // The second line under the name, translated piece by piece.
    static juce::String secondLine (const Row& row);

    std::function<void (int)> onSelectionChanged;
    std::function<void (int)> onRowDoubleClicked;
    // Return on the focused list: the same as a double click.
    std::function<void (int)> onReturnKey;

    std::vector<Row> rows;
    juce::Colour textColour, secondaryTextColour, accentColour;
};

/*
 * Feeds a juce::ListBox from the rows vector and paints each row in the colours its owner has set.
 * Selection, double click and Return go out as row numbers through std::function members, which
 * are skipped while unset. A row number is a position in the vector, so code that replaces the
 * rows must also have the list box update its content.
 */
#include "editor/chrome/PresetBrowserListModel.h"

#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/ThemePalette.h"
#include "ui/Translate.h"

#include <cmath>

namespace
{
// Ten points 36 degrees apart alternate between radius 6 (tips) and 2.8 (notches). Starting at
// minus 90 degrees puts the first tip at the top, because y grows downwards.
juce::Path starPath (float cx, float cy)
{
    juce::Path star;
    for (int k = 0; k < 10; ++k)
    {
        const float angle = (float) k * juce::MathConstants<float>::pi / 5.0f - juce::MathConstants<float>::halfPi;
        const float radius = (k % 2 == 0) ? 6.0f : 2.8f;
        const float x = cx + radius * std::cos (angle), y = cy + radius * std::sin (angle);
        if (k == 0)
            star.startNewSubPath (x, y);
        else
            star.lineTo (x, y);
    }
    star.closeSubPath();
    return star;
}
} // namespace

KorvanePresetBrowserListModel::~KorvanePresetBrowserListModel() = default;

int KorvanePresetBrowserListModel::getNumRows()
{
    return (int) rows.size();
}

std::optional<KorvanePresetBrowserListModel::Row> KorvanePresetBrowserListModel::getRow (int index) const
{
    // The sign is tested before the cast to size_t, where -1 would become a huge index. The row is
    // returned as a copy, so it outlives a rebuild of the vector.
    if (index < 0 || index >= (int) rows.size())
        return std::nullopt;
    return rows[(size_t) index];
}

int KorvanePresetBrowserListModel::findRowById (const juce::String& id) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return (int) i;
    return -1;
}

juce::String KorvanePresetBrowserListModel::secondLine (const Row& row)
{
    const auto sep = juce::String ("  /  ");
    auto text = kvane::ui::translate (row.sourceText) + sep + kvane::ui::translate (row.category); // catalogue: "User"/"Factory" and catalogue categories
    // A bank that only repeats the source is left out: "USER" beside "User" would say the same
    // thing twice.
    if (row.bank.isNotEmpty() && ! row.bank.equalsIgnoreCase (row.sourceText))
        text << sep << row.bank;
    if (row.legacy)
        text << sep << kvane::ui::translate ("LEGACY v1");
    if (row.recent)
        text << sep << kvane::ui::translate ("RECENT");
    if (row.loaded)
        text << sep << kvane::ui::translate ("LOADED");
    return text;
}

void KorvanePresetBrowserListModel::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                                                      bool rowIsSelected)
{
    // JUCE may ask for row numbers past the end of the list, so the index is checked before the
    // vector is read.
    if (rowNumber < 0 || rowNumber >= (int) rows.size())
        return;
    const auto& row = rows[(size_t) rowNumber];
    const float w = (float) width, h = (float) height;

    if (rowIsSelected)
    {
        g.setColour (accentColour.withAlpha (0.12f));
        // The jmax calls stop a very small row from producing a negative width or height.
        g.fillRoundedRectangle (4.5f, 3.5f, juce::jmax (w - 9.0f, 0.0f), juce::jmax (h - 7.0f, 0.0f), 4.0f);
        g.setColour (accentColour.withAlpha (0.78f));
        g.fillRoundedRectangle (4.5f, 7.5f, 2.0f, juce::jmax (h - 15.0f, 0.0f), 1.0f);
    }

    const auto star = starPath (23.0f, h * 0.5f);
    if (row.favorite)
    {
        g.setColour (accentColour);
        g.fillPath (star);
    }
    else
    {
        g.setColour (secondaryTextColour.withAlpha (0.3f));
        g.strokePath (star, juce::PathStrokeType (1.0f));
    }

    // The name is the user's and never translated.
    g.setColour (textColour);
    g.setFont (kvane::ui::fontForLanguage (12.0f, juce::Font::bold));
    // The name's width follows the row but never drops below 80: a row 790 wide gives it 535, from
    // x 40 to 575.
    kvane::ui::drawScaledFittedText (g, row.name, { 40, 5, juce::jmax (width - 255, 80), 20 },
                                     kvane::ui::justificationForText (row.name, juce::Justification::centredLeft), 1, 0.72f);

    // Pieces come translated, the bank as its maker typed it.
    g.setColour (secondaryTextColour);
    g.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::plain));
    kvane::ui::drawLocalisedFittedText (g, kvane::ui::asShown (secondLine (row)), { 40, 25, juce::jmax (width - 52, 80), 16 },
                                        juce::Justification::centredLeft, 1, 0.72f);

    g.setColour (secondaryTextColour.withAlpha (0.12f));
    g.drawHorizontalLine (height - 1, 10.0f, w - 10.0f);
}

void KorvanePresetBrowserListModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (onRowDoubleClicked)
        onRowDoubleClicked (row);
}

// JUCE passes -1 when nothing is selected. It goes on unchanged, so the handler has to accept it.
void KorvanePresetBrowserListModel::selectedRowsChanged (int lastRowSelected)
{
    if (onSelectionChanged)
        onSelectionChanged (lastRowSelected);
}

void KorvanePresetBrowserListModel::returnKeyPressed (int lastRowSelected)
{
    if (onReturnKey)
        onReturnKey (lastRowSelected);
}

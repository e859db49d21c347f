/*
 * Turns library entries and control values into search rows, filter values, step targets and the
 * drawer's texts. The functions keep no state between calls: they read the libraries through const
 * references and return new values, except keepPreviousOrder, which reorders the caller's vector.
 * Filter ids follow one scheme throughout, with id 1 for "all" and real choices from 2 upwards, so
 * idForRememberedText and filterBand must change together.
 */
#include "editor/chrome/PresetBrowserModel.h"

#include "ui/CountTexts.h"
#include "ui/Translate.h"

#include <algorithm>
#include <limits>

namespace kvane::chrome
{
namespace
{
std::string utf8 (const juce::String& s)
{
    return s.toStdString();
}

const char* const wavetableLetters[] { "A", "B", "C", "D" };
} // namespace

std::vector<kvane::PresetBrowserRow> buildPresetBrowserRows (const KorvanePresetLibrary& library)
{
    const auto& entries = library.getEntries();
    std::vector<kvane::PresetBrowserRow> rows;
    rows.reserve (entries.size());
    for (const auto& e : entries)
    {
        // The reference is used only within this pass, as a later emplace_back may move the
        // elements. One row is added for every entry without skipping, so row i describes entry i.
        auto& row = rows.emplace_back();
        row.id = utf8 (e.id);
        row.name = utf8 (e.name);
        row.type = utf8 (e.category);
        row.bank = utf8 (e.bank);
        row.author = utf8 (e.author);
        row.description = utf8 (e.description);
        row.character = utf8 (e.character);
        row.genre = utf8 (e.genre);
        row.tags = utf8 (e.tags);
        row.brightness = e.brightness;
        row.motion = e.motion;
        row.cpu = e.cpu;
        row.mpe = e.mpe;
        row.factory = e.source == 0;
        row.favorite = library.isFavorite (e.id);
        row.legacy = e.legacy;
        row.recentIndex = library.getRecentIndex (e.id);
    }
    return rows;
}

int filterBand (int selectedId) noexcept
{
    // A juce::ComboBox reports id 0 when nothing is selected, so 0 means "any" just as id 1 does.
    // Id 4 gives 3.
    return selectedId > 1 ? selectedId - 1 : 0;
}

int sourceFromId (int selectedId) noexcept
{
    return selectedId == 2 ? 1 : (selectedId == 3 ? 2 : 0);
}

juce::StringArray collectFilterValues (const std::vector<KorvanePresetLibrary::PresetEntry>& entries,
                                       const std::function<juce::String (const KorvanePresetLibrary::PresetEntry&)>& field)
{
    juce::StringArray values;
    for (const auto& e : entries)
    {
        const auto value = field (e);
        // The trim serves only the blank test; the value itself is stored as written. Because
        // contains ignores case, "Pad" followed by "PAD" keeps "Pad".
        if (value.trim().isEmpty() || values.contains (value, true))
            continue;
        values.add (value);
    }
    std::stable_sort (values.begin(), values.end(),
                      [] (const juce::String& a, const juce::String& b) { return a.compareIgnoreCase (b) < 0; });
    return values;
}

int idForRememberedText (const juce::StringArray& values, const juce::String& remembered)
{
    for (int i = 0; i < values.size(); ++i)
        if (values[i].equalsIgnoreCase (remembered))
            return i + 2;
    return 1;
}

int stepTargetRow (int numRows, int currentRow, int delta) noexcept
{
    if (numRows <= 0)
        return -1;
    // With no current row there is nothing to step from, so the direction picks the end to enter
    // from. A delta of 0 counts as backwards.
    if (currentRow < 0 || currentRow >= numRows)
        return delta <= 0 ? numRows - 1 : 0;
    // The second modulo is needed because % keeps the sign in C++. With 3 rows, row 0 and delta
    // -7, the inner part is -4 % 3 = -1, and adding 3 gives row 2. For 5 rows, row 4 and delta 1
    // it gives row 0.
    return ((numRows + currentRow + delta) % numRows + numRows) % numRows;
}

// Each index is paired with its old position, sorted and written back in place. With 7, 3, 9 at
// old positions 1, -1, 0 the result becomes 9, 7, 3.
void keepPreviousOrder (std::vector<std::uint64_t>& result, const std::function<int (std::uint64_t)>& previousPosition)
{
    std::vector<std::pair<int, std::uint64_t>> keyed;
    keyed.reserve (result.size());
    for (const auto index : result)
    {
        const int position = previousPosition (index);
        // Unlisted indices get the largest int so that they sort last. They all tie there, and the
        // stable sort leaves them in the order the new result gave them.
        keyed.emplace_back (position < 0 ? std::numeric_limits<int>::max() : position, index);
    }
    std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        result[i] = keyed[i].second;
}

juce::String browserTitle (int resultCount, int catalogueSize)
{
    return kvane::ui::translate ("PRESET BROWSER") + "   /   "
           + kvane::ui::translateWithArgs ("%1 OF %2", { juce::String (resultCount), juce::String (catalogueSize) });
}

juce::String moreFiltersText (int activeHiddenFilters)
{
    auto text = kvane::ui::translate ("MORE FILTERS");
    if (activeHiddenFilters > 0)
        text << " (" << activeHiddenFilters << ")";
    return text;
}

juce::String stepButtonsTooltip (int resultCount)
{
    return kvane::ui::translateCount (
        resultCount, "Browse the %1 preset matching the Browser filters. Reset filters in BROWSE to return to the full library.",
        "Browse the %1 presets matching the Browser filters. Reset filters in BROWSE to return to the full library.");
}

juce::String stepScopeText (bool narrowed, int resultCount, int catalogueSize)
{
    // An empty text tells the caller that the whole library is being stepped through. The flag
    // decides this, not the counts, so a filter that matches everything still shows its scope.
    if (! narrowed)
        return {};
    return kvane::ui::translateWithArgs ("Filtered: %1 of %2", { juce::String (resultCount), juce::String (catalogueSize) });
}

WavetableAvailability wavetableAvailability (const std::array<juce::String, 4>& ids,
                                             const KorvaneWavetableLibrary& wavetables)
{
    WavetableAvailability result;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto id = ids[i].trim();
        // An empty id stands for the built-in default. describeDependencies applies the same
        // substitution, so the two must agree for the drawers to report the same availability.
        if (id.isEmpty())
            id = "factory:core";
        if (wavetables.findEntry (id) != nullptr)
            ++result.available;
        else
            result.missingLines << "\n  "
                                << kvane::ui::translateWithArgs ("WT %1 missing: %2", { wavetableLetters[i], id });
    }
    return result;
}

juce::String presetDetailsText (const KorvanePresetLibrary::PresetEntry& e, const KorvaneWavetableLibrary& wavetables)
{
    const auto sep = juce::String ("  /  ");

    // Any source other than 0 reads as User here, while manageButtonState asks for exactly 1
    // before it enables editing.
    juce::String text = (e.source != 0 ? kvane::ui::translate ("User") : kvane::ui::translate ("Factory")) + sep + kvane::ui::translate (e.category); // catalogue: a catalogue category; unknown ones stay English
    if (e.bank.isNotEmpty())
        text << sep << e.bank;
    text << "\n" << kvane::ui::translateWithArgs ("Author: %1", { e.author });
    // Each optional part brings its own leading line break, so an empty field leaves no blank
    // line. The author line is written even when the author is empty.
    if (e.character.isNotEmpty())
        text << "\n" << kvane::ui::translateWithArgs ("Character: %1", { e.character });
    if (e.genre.isNotEmpty())
        text << "\n" << kvane::ui::translateWithArgs ("Genre: %1", { e.genre });
    if (e.tags.isNotEmpty())
        text << "\n" << kvane::ui::translateWithArgs ("Tags: %1", { e.tags });
    text << "\n"
         << kvane::ui::translateWithArgs ("Brightness %1   Motion %2   CPU %3   MPE %4",
                               { juce::String (e.brightness), juce::String (e.motion), juce::String (e.cpu),
                                 e.mpe ? kvane::ui::translate ("Yes") : kvane::ui::translate ("No") });
    if (e.description.isNotEmpty())
        text << "\n\n" << e.description;

    const auto availability = wavetableAvailability (e.wavetableIds, wavetables);
    text << "\n\n"
         << kvane::ui::translateWithArgs ("Wavetables: %1/4 available", { juce::String (availability.available) })
         << availability.missingLines;

    // Legacy is tested first, so a legacy factory entry gets the upgrade note and not the
    // read-only one. A current user preset gets neither.
    if (e.legacy)
        text << "\n\n" << kvane::ui::translate ("LEGACY v1 - load is safe; load it and use top SAVE to upgrade explicitly to v2.");
    else if (e.source == 0)
        text << "\n\n" << kvane::ui::translate ("Factory preset is read-only. Load it and use top SAVE to create a User copy.");
    return text;
}

ManageButtonState manageButtonState (const KorvanePresetLibrary::PresetEntry* entry)
{
    if (entry == nullptr)
        return { kvane::ui::translatable ("MANAGE USER"), {}, false };
    // Only a non-legacy entry with source 1 can be managed. Legacy entries of either source go to
    // the upgrade text next, and whatever remains is shown as factory.
    if (entry->source == 1 && ! entry->legacy)
        return { kvane::ui::translatable ("MANAGE USER"),
                 kvane::ui::translatable ("Edit metadata, rename, duplicate or delete this User preset without loading it."),
                 true };
    if (entry->legacy)
        return { kvane::ui::translatable ("UPGRADE VIA SAVE"),
                 kvane::ui::translatable ("Legacy v1 is read-only here. Load it and use the top SAVE button to upgrade to v2."),
                 false };
    return { kvane::ui::translatable ("FACTORY READ ONLY"),
             kvane::ui::translatable ("Factory presets are read-only. Load one and use the top SAVE button to create a User copy."),
             false };
}
} // namespace kvane::chrome

#pragma once

#include "content/KorvanePresetLibrary.h"
#include "content/KorvaneWavetableLibrary.h"
#include "content/PresetBrowserSearch.h"

#include <cstdint>
#include <functional>
#include <vector>

// The preset browser's decisions as plain functions of the libraries and of
// the drawer's control values, so they can be checked without a window.
namespace kvane::chrome
{
// One search row per catalogue entry, in catalogue order, with the library's
// favourite and recent marks.
std::vector<kvane::PresetBrowserRow> buildPresetBrowserRows (const KorvanePresetLibrary& library);

// What a filter's selected id means for the search: id - 1, and 0 (any) for
// an id that is not above 1.
int filterBand (int selectedId) noexcept;
// The source filter: id 2 factory (1), id 3 user (2), anything else all (0).
int sourceFromId (int selectedId) noexcept;

// A tag filter's values over the whole catalogue: blanks dropped, duplicates
// ignoring case dropped (the first stays), sorted ignoring case.
juce::StringArray collectFilterValues (const std::vector<KorvanePresetLibrary::PresetEntry>& entries,
                                       const std::function<juce::String (const KorvanePresetLibrary::PresetEntry&)>& field);
// The id to select after a refill: the first value equal to the remembered
// text ignoring case (ids 2, 3 ... in list order), else 1 ("All ...").
int idForRememberedText (const juce::StringArray& values, const juce::String& remembered);

// Stepping by delta from the row of the loaded preset (-1 when it is not
// listed): wraps at both ends; an unlisted preset steps to the last row
// (delta <= 0) or the first (delta > 0). -1 when there are no rows.
int stepTargetRow (int numRows, int currentRow, int delta) noexcept;

// Keeps the on-screen order of a recents view after a load: a stable sort by
// each index's previous position (from previousPosition, -1 for unlisted,
// which go after all listed ones).
void keepPreviousOrder (std::vector<std::uint64_t>& result, const std::function<int (std::uint64_t)>& previousPosition);

// "PRESET BROWSER   /   N OF M", translated.
juce::String browserTitle (int resultCount, int catalogueSize);
// "MORE FILTERS" or "MORE FILTERS (N)", translated.
juce::String moreFiltersText (int activeHiddenFilters);
// The toolbar's "<" and ">" tooltip for a result of this size, translated.
juce::String stepButtonsTooltip (int resultCount);
// What the header says while its "<" and ">" step through a narrowed list (a
// search, a filter, favourites or recents), translated; empty while they step
// through the whole library.
juce::String stepScopeText (bool narrowed, int resultCount, int catalogueSize);

// Wavetables available of an entry's four and the missing ids' lines
// ("\n  WT A missing: id"), an empty id counting as "factory:core".
struct WavetableAvailability
{
    int available = 0;
    juce::String missingLines;
};
WavetableAvailability wavetableAvailability (const std::array<juce::String, 4>& ids,
                                             const KorvaneWavetableLibrary& wavetables);

// The details text of one entry, line by line, translated piece by piece.
juce::String presetDetailsText (const KorvanePresetLibrary::PresetEntry& entry, const KorvaneWavetableLibrary& wavetables);

// SAVE / MANAGE for an entry: its text, tooltip and whether it is enabled.
struct ManageButtonState
{
    juce::String text;
    juce::String tooltip;
    bool enabled = false;
};
ManageButtonState manageButtonState (const KorvanePresetLibrary::PresetEntry* entry);
} // namespace kvane::chrome

#pragma once

#include "content/KorvanePresetLibrary.h"
#include "content/KorvaneWavetableLibrary.h"
#include "editor/chrome/PresetBrowserListModel.h"
#include "ui/KorvanePageBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The preset browser drawer ("preset.browser"): search and filters over the
// preset catalogue, the result list, the selected preset's details and its
// actions. The library does the filtering (kvane::filterPresetBrowserRows);
// this component turns its controls into the query and the result into rows.
//
// The editor owns one, hidden until opened, and connects the callbacks to the
// rest of the window (the toolbar's "<" / ">", the status line, the save
// drawer). Everything runs on the message thread.
class KorvanePresetBrowserDrawer : public juce::Component, private juce::KeyListener
{
public:
    KorvanePresetBrowserDrawer (KorvanePresetLibrary& presets, KorvaneWavetableLibrary& wavetables);
    ~KorvanePresetBrowserDrawer() override;

    // Opening rescans both libraries, refills the filters, refreshes and
    // focuses the search; closing only hides (filters, text and selection stay).
    void setOpen (bool shouldBeOpen);
    bool isOpen() const { return isVisible(); }

    void refreshPresetBrowserFilterChoices();
    // keepRecentOrder: after a load from the browser, a recents view keeps
    // its on-screen order. While a pointer is down on the list (dragging the
    // scroll bar or rows) the rebuild waits for the pointer to go up.
    void refreshPresetBrowser (bool keepRecentOrder);
    void updatePresetBrowserDetails();
    void loadSelectedBrowserPreset();
    // The toolbar's "<" (-1) and ">" (+1): wraps at both ends.
    void step (int delta);
    void toggleSelectedBrowserFavorite();
    void manageSelected();
    void resetFilters();
    // The selected row's catalogue index, -1 without a valid selection.
    int getSelectedBrowserCatalogueIndex() const;
    int getResultCount() const { return (int) listModel.rows.size(); }
    bool isRefreshPending() const noexcept { return refreshPending; }
    // A pointer went down / up anywhere on the list (rows or scroll bar); a
    // refresh asked for in between runs at the pointer's release.
    void listPointerDown() noexcept { pointerDownInList = true; }
    void listPointerUp();

    // The editor's connections.
    std::function<void()> onOpening;              // close the other drawers
    std::function<void()> onRefreshPresetList;    // the toolbar's list and a catalogue rescan
    std::function<void (bool loaded, const juce::String& status)> onPresetLoaded;
    std::function<void (const juce::String& presetId)> onManagePreset;
    // "<" and ">": usable or not, their tooltip, and what the header says of
    // the list they step through (empty for the whole library).
    std::function<void (bool enabled, const juce::String& tooltip, const juce::String& scope)> onStepButtonsChanged;

    void resized() override;
    void lookAndFeelChanged() override;

    // Filters in their order: source, type, bank, character, genre,
    // brightness, motion, CPU, MPE.
    enum Filter { sourceFilter, typeFilter, bankFilter, characterFilter, genreFilter,
                  brightnessFilter, motionFilter, cpuFilter, mpeFilter, numFilters };

    // The controls, for the editor's wiring and for tests.
    KorvaneDrawerBackground backdrop;
    juce::Label title;
    std::array<juce::Label, 10> captions;
    juce::TextEditor searchField;
    std::array<juce::ComboBox, numFilters> filters;
    juce::ToggleButton favoritesToggle { "FAVORITES" }, recentsToggle { "RECENTS" };
    juce::ListBox list;
    juce::Label detailsLabel, nameLabel;
    juce::TextButton moreFiltersButton { "MORE FILTERS" }, resetFiltersButton { "RESET FILTERS" };
    juce::TextButton favoriteButton { "FAVORITE" }, loadButton { "LOAD" }, manageButton { "MANAGE USER" },
        clearRecentsButton { "CLEAR RECENTS" }, closeButton { "CLOSE" };
    KorvanePresetBrowserListModel listModel;

    // Keys typed in the search field: up / down move the selection, page up /
    // down by a page; true when used.
    bool handleSearchKey (const juce::KeyPress& key);

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void selectListRow (int row);
    int activeHiddenFilterCount() const;

    class ListPointerWatch;
    std::unique_ptr<ListPointerWatch> pointerWatch;

    KorvanePresetLibrary& presetLibrary;
    KorvaneWavetableLibrary& wavetableLibrary;
    bool pointerDownInList = false;
    bool refreshPending = false;
    bool pendingKeepRecentOrder = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvanePresetBrowserDrawer)
};

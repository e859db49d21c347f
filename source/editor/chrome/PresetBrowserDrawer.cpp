/*
 * Runs the preset browser: search text, filters and toggles become a query, the query picks
 * catalogue entries, and these become the list's rows. Nearly all changes end in
 * refreshPresetBrowser(), which rebuilds the rows, restores the selection by preset id and updates
 * the details and buttons. Loading, favourites and managing start from the selected row's
 * catalogue index, checked against the library's current entries before use. The rows outlive
 * closing the drawer, because step() walks them while it is hidden. A refresh that arrives while
 * the pointer is down in the list waits until it is released.
 */
#include "editor/chrome/PresetBrowserDrawer.h"

#include "content/PresetBrowserSearch.h"
#include "editor/chrome/PresetBrowserLayout.h"
#include "editor/chrome/PresetBrowserModel.h"
#include "ui/ComponentProperties.h"
#include "ui/LiteralTexts.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/SelectorControls.h"
#include "ui/ThemePalette.h"
#include "ui/Translate.h"

namespace
{
using kvane::ui::translatable;

// SEARCH has a caption but no filter box, so this table is one longer than filterIds: the caption
// of filter i is entry i + 1. resized() relies on the first four belonging to the first row and
// the rest to the extra row.
const char* const captionTexts[] { translatable ("SEARCH"),     translatable ("SOURCE {library}"),     translatable ("TYPE"),
                                   translatable ("BANK"),       translatable ("CHARACTER"),  translatable ("GENRE"),
                                   translatable ("BRIGHTNESS"), translatable ("MOTION"),     translatable ("CPU"),
                                   translatable ("MPE") };

// Indexed by the filter constants, so the order here must follow theirs, from sourceFilter to
// mpeFilter.
const char* const filterIds[] { "preset.source", "preset.type",       "preset.bank", "preset.character", "preset.genre",
                                "preset.brightness", "preset.motion", "preset.cpu",  "preset.mpe" };

// "All Types" ... for the four tag filters, in the filters' order from TYPE.
const char* const allTexts[] { translatable ("All Types"), translatable ("All Banks"), translatable ("All Characters"),
                               translatable ("All Genres") };

// Also used by handleSearchKey() to work out how many rows a page key moves.
constexpr int rowHeight = 46;

void makeQuiet (juce::Button& b)
{
    kvane::ui::setButtonRole (b, 1);
}
} // namespace

// Notes a pointer going down anywhere on the list (rows or scroll bar) and
// runs a refresh that waited for it once the pointer is up again.
class KorvanePresetBrowserDrawer::ListPointerWatch : public juce::MouseListener
{
public:
    explicit ListPointerWatch (KorvanePresetBrowserDrawer& d) : drawer (d) {}
    void mouseDown (const juce::MouseEvent&) override { drawer.listPointerDown(); }
    void mouseUp (const juce::MouseEvent&) override { drawer.listPointerUp(); }

private:
    KorvanePresetBrowserDrawer& drawer;
};

KorvanePresetBrowserDrawer::KorvanePresetBrowserDrawer (KorvanePresetLibrary& presets, KorvaneWavetableLibrary& wavetables)
    : presetLibrary (presets), wavetableLibrary (wavetables)
{
    setComponentID ("preset.browser");
    const auto palette = kvane::ui::themePalette (0);
    // Starting colours from palette 0; lookAndFeelChanged() replaces them with those of the
    // look-and-feel in use.
    listModel.textColour = palette.textPrimary;
    listModel.secondaryTextColour = palette.textSecondary;
    listModel.accentColour = palette.accent0;

    addAndMakeVisible (backdrop);
    title.setText ("PRESET BROWSER", juce::dontSendNotification);
    title.setFont (kvane::ui::fontForLanguage (15.0f, juce::Font::bold));
    title.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // refresh writes it translated
    addAndMakeVisible (title);
    for (size_t i = 0; i < captions.size(); ++i)
    {
        captions[i].setText (captionTexts[i], juce::dontSendNotification);
        captions[i].setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::bold));
        addAndMakeVisible (captions[i]);
    }

    searchField.setComponentID ("preset.search");
    searchField.setTooltip ("Searches name, type, bank, author, description, character, genre and tags. Multiple words are combined.");
    kvane::ui::applyPlaceholder (searchField, "Name, tag, author, description...", palette.textMuted);
    searchField.onTextChange = [this] { refreshPresetBrowser (false); };
    searchField.onReturnKey = [this] { loadSelectedBrowserPreset(); };
    searchField.onEscapeKey = [this] { setOpen (false); };
    // A key listener sees a key before the text editor does, so the arrow and page keys can move
    // the list selection while the typing focus stays in the search field.
    searchField.addKeyListener (this);
    addAndMakeVisible (searchField);

    for (size_t i = 0; i < filters.size(); ++i)
    {
        filters[i].setComponentID (filterIds[i]);
        filters[i].onChange = [this] { refreshPresetBrowser (false); };
        addAndMakeVisible (filters[i]);
    }
    // In all the filter boxes id 1 means "no restriction" and real choices start at 2.
    // activeHiddenFilterCount(), resetFilters() and the narrowed test in refreshPresetBrowser()
    // depend on this.
    filters[sourceFilter].addItem ("All Sources", 1);
    filters[sourceFilter].addItem ("Factory", 2);
    filters[sourceFilter].addItem ("User", 3);
    for (const auto f : { brightnessFilter, motionFilter, cpuFilter, mpeFilter })
        filters[(size_t) f].addItem ("Any", 1);
    // The second argument is the id of the first item, so Dark, Balanced and Bright become 2, 3
    // and 4. filterBand() receives these ids later, so reordering the texts changes what a choice
    // selects.
    filters[brightnessFilter].addItemList ({ translatable ("Dark"), translatable ("Balanced"), translatable ("Bright") }, 2);
    filters[motionFilter].addItemList ({ translatable ("Static"), translatable ("Moderate"), translatable ("Animated") }, 2);
    filters[cpuFilter].addItemList ({ translatable ("Light"), translatable ("Medium"), translatable ("Heavy") }, 2);
    filters[mpeFilter].addItemList ({ translatable ("MPE"), translatable ("Non-MPE") }, 2);
    for (int f = typeFilter; f <= genreFilter; ++f)
        filters[(size_t) f].addItem (allTexts[f - typeFilter], 1); // catalogue: marked in allTexts
    // Silent, because onChange is already connected and would otherwise rebuild the list once per
    // filter.
    for (auto& f : filters)
        f.setSelectedId (1, juce::dontSendNotification);

    favoritesToggle.setComponentID ("preset.favorites");
    favoritesToggle.setTooltip ("Show only presets marked as favorites.");
    recentsToggle.setComponentID ("preset.recents");
    recentsToggle.setTooltip ("Show recently loaded presets, newest first.");
    for (auto* t : { &favoritesToggle, &recentsToggle })
    {
        t->onClick = [this] { refreshPresetBrowser (false); };
        addAndMakeVisible (*t);
    }

    list.setComponentID ("preset.list");
    list.setModel (&listModel);
    list.setRowHeight (rowHeight);
    list.setMultipleSelectionEnabled (false);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setOutlineThickness (1);
    pointerWatch = std::make_unique<ListPointerWatch> (*this);
    // The true asks for events from nested children too; rows and scroll bar are children of the
    // list, and without it their clicks would go unnoticed.
    list.addMouseListener (pointerWatch.get(), true);
    addAndMakeVisible (list);
    listModel.onSelectionChanged = [this] (int) { updatePresetBrowserDetails(); };
    listModel.onRowDoubleClicked = [this] (int row) {
        // Selected first because loading takes its preset from the list's selection, not from a
        // row number.
        selectListRow (row);
        loadSelectedBrowserPreset();
    };
    listModel.onReturnKey = [this] (int) { loadSelectedBrowserPreset(); };

    detailsLabel.setComponentID ("preset.details");
    detailsLabel.setJustificationType (juce::Justification::topLeft);
    detailsLabel.setMinimumHorizontalScale (0.72f);
    detailsLabel.setInterceptsMouseClicks (false, false);
    detailsLabel.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // written translated piece by piece
    addAndMakeVisible (detailsLabel);
    nameLabel.setComponentID ("preset.name");
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setFont (kvane::ui::fontForLanguage (15.0f, juce::Font::bold));
    nameLabel.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // a preset's name is never translated
    kvane::ui::showTooltipAsTyped (nameLabel);    // nor is its tooltip, the same name
    kvane::ui::showTooltipAsTyped (detailsLabel); // the preset's id
    addAndMakeVisible (nameLabel);

    moreFiltersButton.setComponentID ("preset.filters.more");
    moreFiltersButton.setClickingTogglesState (true);
    moreFiltersButton.setTooltip ("Show character, genre, brightness, motion, CPU and MPE filters. Hidden filters remain active.");
    // The button has already flipped its state here. The drawer's own size stays the same, so
    // nothing else would trigger the new layout.
    moreFiltersButton.onClick = [this] { resized(); };
    resetFiltersButton.setComponentID ("preset.filters.reset");
    resetFiltersButton.setTooltip ("Clear search and all filters. Favorites and recent history are preserved.");
    resetFiltersButton.onClick = [this] { resetFilters(); };
    favoriteButton.onClick = [this] { toggleSelectedBrowserFavorite(); };
    loadButton.setComponentID ("preset.load");
    kvane::ui::setButtonRole (loadButton, 2);
    loadButton.onClick = [this] { loadSelectedBrowserPreset(); };
    manageButton.onClick = [this] { manageSelected(); };
    clearRecentsButton.onClick = [this] {
        presetLibrary.clearRecents();
        refreshPresetBrowser (false);
    };
    closeButton.setComponentID ("preset.close");
    closeButton.onClick = [this] { setOpen (false); };
    // MORE FILTERS and RESET FILTERS keep the look-and-feel's plain role.
    for (auto* b : { &favoriteButton, &manageButton, &clearRecentsButton, &closeButton })
        makeQuiet (*b);
    for (auto* b : { &moreFiltersButton, &resetFiltersButton, &favoriteButton, &loadButton, &manageButton,
                     &clearRecentsButton, &closeButton })
        addAndMakeVisible (*b);

    setSize (kvane::chrome::PresetBrowserLayout::width, kvane::chrome::PresetBrowserLayout::height);
    setVisible (false);
    // Choices come before rows, since the query reads the texts selected in the filter boxes.
    refreshPresetBrowserFilterChoices();
    refreshPresetBrowser (false);
}

// The watch, the listener registration and the model are detached while all members still exist,
// so neither the list nor the search field can call into something already destroyed.
KorvanePresetBrowserDrawer::~KorvanePresetBrowserDrawer()
{
    list.removeMouseListener (pointerWatch.get());
    searchField.removeKeyListener (this);
    list.setModel (nullptr);
}

// Closing just hides the drawer and leaves the rows for step(). Opening goes in a fixed order: the
// onOpening hook, a rescan of the presets (through the callback if one is set), a rescan of the
// wavetables that the details text consults, then the filter choices from the new catalogue, and
// last the rows filtered by those choices.
void KorvanePresetBrowserDrawer::setOpen (bool shouldBeOpen)
{
    if (! shouldBeOpen)
    {
        setVisible (false);
        return;
    }
    if (onOpening)
        onOpening();
    if (onRefreshPresetList)
        onRefreshPresetList();
    else
        presetLibrary.rescan();
    wavetableLibrary.rescan();
    refreshPresetBrowserFilterChoices();
    refreshPresetBrowser (false);
    setVisible (true);
    toFront (false);
    // JUCE expects a component to be on screen when it grabs the focus, and a visible drawer
    // inside a hidden parent is not.
    if (isShowing())
        searchField.grabKeyboardFocus();
}

// Rebuilds the type, bank, character and genre boxes from the values found in the catalogue. A
// selection is carried over by its text, because ids are mere positions: with Bass and Pad, Pad
// has id 3, and once Keys comes in before it, id 4. Nothing is notified, so the caller has to
// refresh the rows afterwards.
void KorvanePresetBrowserDrawer::refreshPresetBrowserFilterChoices()
{
    using Entry = KorvanePresetLibrary::PresetEntry;
    const std::function<juce::String (const Entry&)> fields[] { [] (const Entry& e) { return e.category; },
                                                                 [] (const Entry& e) { return e.bank; },
                                                                 [] (const Entry& e) { return e.character; },
                                                                 [] (const Entry& e) { return e.genre; } };
    for (int f = typeFilter; f <= genreFilter; ++f)
    {
        auto& box = filters[(size_t) f];
        const auto values = kvane::chrome::collectFilterValues (presetLibrary.getEntries(), fields[f - typeFilter]);
        // Has to be read before clear(), which empties the box's selection.
        const auto remembered = box.getText();
        box.clear (juce::dontSendNotification);
        box.addItem (allTexts[f - typeFilter], 1); // catalogue: marked in allTexts
        juce::Array<int> asTyped;
        for (int i = 0; i < values.size(); ++i)
        {
            box.addItem (values[i], i + 2); // catalogue: the catalogue's own values
            asTyped.add (i + 2);
        }
        // Banks, characters and genres are what the presets' makers typed;
        // types are a list of ours (a type a file brings and we lack stays as it is).
        kvane::ui::showItemsAsTyped (box, f == typeFilter ? juce::Array<int>() : asTyped);
        box.setSelectedId (kvane::chrome::idForRememberedText (values, remembered), juce::dontSendNotification);
    }
}

// Counts the filters of the extra row that are set to something other than id 1, whether or not
// that row is showing at the moment. The result goes into the MORE FILTERS text and counts as
// narrowing the list.
int KorvanePresetBrowserDrawer::activeHiddenFilterCount() const
{
    int n = 0;
    for (int f = characterFilter; f <= mpeFilter; ++f)
        n += filters[(size_t) f].getSelectedId() > 1 ? 1 : 0;
    return n;
}

// Rebuilds the rows from the current query. With keepRecentOrder, a recents list keeps the order
// it had on screen; without it, the order is the one the filter function returns.
void KorvanePresetBrowserDrawer::refreshPresetBrowser (bool keepRecentOrder)
{
    // Requests made while the pointer is down merge into a single one. The old order survives only
    // if all of them asked for it: true followed by false gives false. The first request sets the
    // value afresh, so nothing left from an earlier wait leaks in.
    if (pointerDownInList)
    {
        // Rebuilding under a dragging pointer would move rows away from it.
        pendingKeepRecentOrder = refreshPending ? (pendingKeepRecentOrder && keepRecentOrder) : keepRecentOrder;
        refreshPending = true;
        return;
    }
    refreshPending = false;

    // The selection is remembered by id, since row numbers mean nothing after a rebuild. With no
    // row selected, the loaded preset takes its place.
    juce::String keepId;
    if (const auto row = listModel.getRow (list.getSelectedRow()))
        keepId = row->id;
    if (keepId.isEmpty())
        keepId = presetLibrary.getCurrentPresetId();

    const auto& entries = presetLibrary.getEntries();
    const auto rows = kvane::chrome::buildPresetBrowserRows (presetLibrary);
    kvane::PresetBrowserQuery query;
    query.text = searchField.getText().toStdString();
    query.type = filters[typeFilter].getText().toStdString();
    query.bank = filters[bankFilter].getText().toStdString();
    query.character = filters[characterFilter].getText().toStdString();
    query.genre = filters[genreFilter].getText().toStdString();
    query.brightnessBand = kvane::chrome::filterBand (filters[brightnessFilter].getSelectedId());
    query.motionBand = kvane::chrome::filterBand (filters[motionFilter].getSelectedId());
    query.cpuBand = kvane::chrome::filterBand (filters[cpuFilter].getSelectedId());
    query.mpe = kvane::chrome::filterBand (filters[mpeFilter].getSelectedId());
    query.favoritesOnly = favoritesToggle.getToggleState();
    query.recentsOnly = recentsToggle.getToggleState();
    query.source = kvane::chrome::sourceFromId (filters[sourceFilter].getSelectedId());

    auto result = kvane::filterPresetBrowserRows (rows, query);
    // Must run before the rows are cleared, as findRowById() looks up positions in the old list.
    // It keeps stepping through recents moving on: with A, B, C and a step from A to B, putting B
    // first would give B, A, C, and the next step would return to A instead of reaching C.
    if (keepRecentOrder && query.recentsOnly)
        kvane::chrome::keepPreviousOrder (result, [&] (std::uint64_t index) {
            return index < entries.size() ? listModel.findRowById (entries[(size_t) index].id) : -1;
        });

    const int hidden = activeHiddenFilterCount();
    moreFiltersButton.setButtonText (kvane::chrome::moreFiltersText (hidden)); // catalogue: translated in moreFiltersText
    moreFiltersButton.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    // The hidden filters, the two toggles and the search text all count, so RESET FILTERS is
    // available whenever one of them limits the list.
    const bool narrowed = hidden > 0 || searchField.getText().isNotEmpty() || filters[sourceFilter].getSelectedId() > 1
                          || filters[typeFilter].getSelectedId() > 1 || filters[bankFilter].getSelectedId() > 1
                          || query.favoritesOnly || query.recentsOnly;
    resetFiltersButton.setEnabled (narrowed);

    // "<" and ">" step through this list even with the drawer closed: the
    // header says so while it is narrowed.
    if (onStepButtonsChanged)
        onStepButtonsChanged (! result.empty(), kvane::chrome::stepButtonsTooltip ((int) result.size()),
                              kvane::chrome::stepScopeText (narrowed, (int) result.size(), (int) entries.size()));
    title.setText (kvane::chrome::browserTitle ((int) result.size(), (int) entries.size()), // catalogue: translated in browserTitle
                   juce::dontSendNotification);

    const auto& currentId = presetLibrary.getCurrentPresetId();
    listModel.rows.clear();
    listModel.rows.reserve (result.size());
    for (const auto index : result)
    {
        // Indices come from the filter result, so one beyond the catalogue is skipped instead of
        // being read.
        if (index >= entries.size())
            continue;
        const auto& e = entries[(size_t) index];
        KorvanePresetBrowserListModel::Row row;
        // Valid as long as the catalogue keeps its order; the id stored next to it is what
        // identifies the preset across rebuilds.
        row.catalogueIndex = (int) index;
        row.id = e.id;
        row.name = e.name;
        row.category = e.category;
        row.bank = e.bank;
        row.sourceText = e.source != 0 ? "User" : "Factory";
        row.favorite = presetLibrary.isFavorite (e.id);
        row.recent = presetLibrary.isRecent (e.id);
        row.legacy = e.legacy;
        row.loaded = e.id == currentId;
        listModel.rows.push_back (std::move (row));
    }
    // The list box keeps its own row count, so it must be told about the new rows before one of
    // them is selected.
    list.updateContent();

    // The remembered preset if it is still listed, otherwise the first row, otherwise no selection
    // at all.
    const int keep = listModel.findRowById (keepId);
    if (keep >= 0)
        selectListRow (keep);
    else if (! listModel.rows.empty())
        selectListRow (0);
    else
        list.deselectAllRows();
    list.repaint();
    // Called explicitly because selecting a row number that was already selected sends no change,
    // although a different preset may now stand there.
    updatePresetBrowserDetails();
}

// The flag is cleared before the refresh; in the other order refreshPresetBrowser() would see the
// pointer as still down and postpone itself again.
void KorvanePresetBrowserDrawer::listPointerUp()
{
    pointerDownInList = false;
    if (refreshPending)
        refreshPresetBrowser (pendingKeepRecentOrder);
}

void KorvanePresetBrowserDrawer::selectListRow (int row)
{
    // The arguments let the list scroll until the row is visible and drop the previous selection.
    list.selectRow (row, false, true);
}

int KorvanePresetBrowserDrawer::getSelectedBrowserCatalogueIndex() const
{
    const auto row = listModel.getRow (list.getSelectedRow());
    return row ? row->catalogueIndex : -1;
}

// Runs on selection changes and at the end of each rebuild. The index is checked against the
// catalogue as it is now, which may have changed since the rows were made; an index outside it is
// treated like an empty list, with the actions disabled.
void KorvanePresetBrowserDrawer::updatePresetBrowserDetails()
{
    const int index = getSelectedBrowserCatalogueIndex();
    const auto& entries = presetLibrary.getEntries();
    if (index < 0 || index >= (int) entries.size())
    {
        nameLabel.setText (kvane::ui::translate ("No matching presets"), juce::dontSendNotification);
        nameLabel.setTooltip ({}); // catalogue: cleared
        detailsLabel.setTooltip ({}); // catalogue: cleared
        detailsLabel.setText (kvane::ui::translate ("Try a different search or choose RESET FILTERS to show the full library."),
                              juce::dontSendNotification);
        favoriteButton.setEnabled (false);
        loadButton.setEnabled (false);
        manageButton.setEnabled (false);
        manageButton.setButtonText ("MANAGE USER");
        manageButton.setTooltip ({}); // catalogue: cleared
        return;
    }

    const auto& e = entries[(size_t) index];
    nameLabel.setText (e.name, juce::dontSendNotification); // catalogue: the preset's own name
    nameLabel.setTooltip (e.name);                           // catalogue: the preset's own name
    detailsLabel.setTooltip (e.id);                          // catalogue: an id
    detailsLabel.setText (kvane::chrome::presetDetailsText (e, wavetableLibrary), // catalogue: translated in presetDetailsText
                          juce::dontSendNotification);
    favoriteButton.setButtonText (presetLibrary.isFavorite (e.id) ? "UNFAVORITE" : "FAVORITE");
    favoriteButton.setEnabled (true);
    loadButton.setEnabled (true);
    const auto manage = kvane::chrome::manageButtonState (&e);
    manageButton.setButtonText (manage.text); // catalogue: marked in manageButtonState
    manageButton.setTooltip (manage.tooltip); // catalogue: marked in manageButtonState
    manageButton.setEnabled (manage.enabled);
}

void KorvanePresetBrowserDrawer::loadSelectedBrowserPreset()
{
    const int index = getSelectedBrowserCatalogueIndex();
    const auto& entries = presetLibrary.getEntries();
    if (index < 0 || index >= (int) entries.size())
        return;
    // Copied, not referenced: loading may alter the catalogue that the entry lives in.
    const auto id = entries[(size_t) index].id;
    const bool loaded = presetLibrary.loadPresetById (id);
    if (loaded)
        refreshPresetBrowser (true);
    // Reported on failure as well, with loaded false, so the owner can show the library's status
    // text. The rows are left as they were in that case.
    if (onPresetLoaded)
        onPresetLoaded (loaded, presetLibrary.getStatusText());
    repaint();
}

// Moves relative to the loaded preset, not the highlighted row. If the current filters exclude the
// loaded preset, findRowById() gives -1 and stepTargetRow() chooses the row from that. An empty
// list leaves the loaded preset alone.
void KorvanePresetBrowserDrawer::step (int delta)
{
    const int numRows = (int) listModel.rows.size();
    if (numRows == 0)
        return;
    const int target = kvane::chrome::stepTargetRow (numRows, listModel.findRowById (presetLibrary.getCurrentPresetId()), delta);
    selectListRow (target);
    loadSelectedBrowserPreset();
}

void KorvanePresetBrowserDrawer::toggleSelectedBrowserFavorite()
{
    const int index = getSelectedBrowserCatalogueIndex();
    if (index < 0 || index >= (int) presetLibrary.getEntries().size())
        return;
    presetLibrary.toggleFavorite (presetLibrary.getEntries()[(size_t) index].id);
    // With the favourites toggle on, a preset that has just lost its mark drops out of the list,
    // and the selection goes to the first remaining row.
    refreshPresetBrowser (false);
}

void KorvanePresetBrowserDrawer::manageSelected()
{
    const int index = getSelectedBrowserCatalogueIndex();
    if (index < 0 || index >= (int) presetLibrary.getEntries().size())
        return;
    // Looked up again: the catalogue may have changed since the row was built.
    const auto id = presetLibrary.getEntries()[(size_t) index].id;
    const auto* entry = presetLibrary.findPreset (id);
    // Only entries with source 1 that are not legacy reach the callback, whatever state the button
    // was in when it was clicked.
    if (entry == nullptr || entry->source != 1 || entry->legacy)
        return;
    if (onManagePreset)
        onManagePreset (id);
}

// All controls are reset silently and followed by one refresh. The extra filter row stays open or
// closed as it was.
void KorvanePresetBrowserDrawer::resetFilters()
{
    searchField.setText ({}, false); // catalogue: cleared
    for (auto& f : filters)
        f.setSelectedId (1, juce::dontSendNotification);
    favoritesToggle.setToggleState (false, juce::dontSendNotification);
    recentsToggle.setToggleState (false, juce::dontSendNotification);
    refreshPresetBrowser (false);
}

bool KorvanePresetBrowserDrawer::handleSearchKey (const juce::KeyPress& key)
{
    const int numRows = (int) listModel.rows.size();
    if (numRows == 0)
        return false;
    // One row less than fits, so a page move keeps a row in common: a height of 322 gives 322 / 46
    // - 1 = 6 rows. The lower limit of 1 keeps the key working in a very low list.
    const int page = juce::jmax (1, list.getHeight() / rowHeight - 1);
    int delta = 0;
    if (key == juce::KeyPress::upKey)
        delta = -1;
    else if (key == juce::KeyPress::downKey)
        delta = 1;
    else if (key == juce::KeyPress::pageUpKey)
        delta = -page;
    else if (key == juce::KeyPress::pageDownKey)
        delta = page;
    else
        return false;
    // With nothing selected, moving down starts at the first row and moving up at the last.
    // Otherwise the target is clamped: in 10 rows, a page of 5 from row 8 ends at row 9.
    const int current = list.getSelectedRow();
    // No wrap here: holding a key stops at the ends, as lists do.
    const int target = current < 0 ? (delta > 0 ? 0 : numRows - 1) : juce::jlimit (0, numRows - 1, current + delta);
    selectListRow (target);
    return true;
}

// False passes the key on, so ordinary typing still reaches the search field.
bool KorvanePresetBrowserDrawer::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    return origin == &searchField && handleSearchKey (key);
}

// The colours are copies, so they are fetched again whenever the look-and-feel changes, and the
// rows repainted with them. Under a look-and-feel of another class palette 0 serves instead.
void KorvanePresetBrowserDrawer::lookAndFeelChanged()
{
    const auto* laf = dynamic_cast<KorvaneLookAndFeel*> (&getLookAndFeel());
    const auto palette = laf != nullptr ? laf->getPalette() : kvane::ui::themePalette (0);
    listModel.textColour = palette.textPrimary;
    listModel.secondaryTextColour = palette.textSecondary;
    listModel.accentColour = palette.accent0;
    list.setColour (juce::ListBox::outlineColourId, palette.outline.withAlpha (0.24f));
    kvane::ui::applyPlaceholder (searchField, "Name, tag, author, description...", palette.textMuted);
    list.repaint();
}

void KorvanePresetBrowserDrawer::resized()
{
    // The second filter row is laid out only while MORE FILTERS is on; its filters stay in force when hidden.
    const bool more = moreFiltersButton.getToggleState();
    const auto l = kvane::chrome::presetBrowserLayout (more);
    backdrop.setBounds (getLocalBounds());
    title.setBounds (l.title);

    // SEARCH, SOURCE, TYPE, BANK.
    juce::Component* const firstRow[] { &searchField, &filters[sourceFilter], &filters[typeFilter], &filters[bankFilter] };
    // The captions and fields of the layout are matched by position, so firstRow must keep the
    // order of the first four captionTexts.
    for (size_t i = 0; i < l.firstRowFields.size(); ++i)
    {
        captions[i].setBounds (l.firstRowCaptions[i]);
        firstRow[i]->setBounds (l.firstRowFields[i]);
    }
    favoritesToggle.setBounds (l.favorites);
    recentsToggle.setBounds (l.recents);
    clearRecentsButton.setBounds (l.clearRecents);
    moreFiltersButton.setBounds (l.moreFilters);
    resetFiltersButton.setBounds (l.resetFilters);

    for (size_t i = 0; i < l.extraFields.size(); ++i)
    {
        // Skips the four captions of the first row: i = 0 pairs caption 4, CHARACTER, with
        // characterFilter. Hiding a box leaves its selected id untouched, which is why the filter
        // still applies.
        auto& caption = captions[4 + i];
        auto& filter = filters[(size_t) characterFilter + i];
        caption.setVisible (more);
        filter.setVisible (more);
        caption.setBounds (l.extraCaptions[i]);
        filter.setBounds (l.extraFields[i]);
    }

    list.setBounds (l.list);
    nameLabel.setBounds (l.name);
    detailsLabel.setBounds (l.details);
    favoriteButton.setBounds (l.favorite);
    loadButton.setBounds (l.load);
    manageButton.setBounds (l.manage);
    closeButton.setBounds (l.close);
}

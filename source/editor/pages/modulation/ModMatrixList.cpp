/*
 * Runs the modulation matrix: eight rows of controls that are bound in turn to the routes passing
 * the view and source filters. collectVisibleMatrixRoutes picks the routes, refreshMatrixList cuts
 * them into banks of eight and rebinds the rows, layout places what is shown, and
 * refreshRouteEditor updates values, verdicts and the status line without rebinding.
 * matrixVisibleRoutes, matrixBank and each row's route tie these together. The rebinding flag
 * tells the bank and destination handlers that a change comes from the code and not from the user.
 */
#include "editor/pages/modulation/ModMatrixList.h"

#include "editor/ModulationNames.h"
#include "editor/UndoSteps.h"
#include "editor/pages/modulation/ModMatrixLayout.h"
#include "editor/pages/modulation/ModRouteEdits.h"
#include "engine/modulation/ModulationTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/LiteralTexts.h"
#include "ui/SelectorControls.h"
#include "ui/Translate.h"

#include <cmath>

using kvane::editor::MatrixColumn;
using kvane::editor::MatrixHeader;
using kvane::ui::translatable;

namespace
{
// Indexed by MatrixHeader, so the order must follow that enum. The fifth text is the one for the
// view without details; layout swaps it for POLARITY.
const char* const headerTexts[] { translatable ("ON"),   translatable ("SOURCE"),       translatable ("DESTINATION"),
                                  translatable ("AMOUNT"), translatable ("ROUTE STATUS / DETAILS"), translatable ("VIA"),
                                  translatable ("CURVE"), translatable ("SMOOTH"),       translatable ("MENU") };

// Turns a raw parameter value into an index, cutting towards zero: 2.9 gives 2. Converting a float
// beyond int's range is undefined in C++, hence the clamp, and NaN or infinity gives 0, which
// stands for no source or target.
int truncated (float value) { return std::isfinite (value) ? (int) std::clamp (value, -1.0e6f, 1.0e6f) : 0; }

// Macro m is source m + 8, item ID source + 1.
constexpr int firstMacroItemId = 9;

// A source's item (ID source + 1) as shown: a macro by the name it goes by,
// the engine's sources composed in the interface language.
juce::String shownSourceItem (int itemId, const KorvaneAudioProcessor& processor)
{
    const int source = itemId - 1;
    // Item 9 is source 8, and 8 + 1 - 9 gives macro 0; item 16 gives macro 7. Item 17 gives 8,
    // which is past the macros, and is named as an engine source.
    if (const int macro = source + 1 - firstMacroItemId; macro >= 0 && macro < 8)
        return kvane::ui::shownMacroName (processor.getMacroName (macro), macro);
    return kvane::editor::shownModSourceName (source);
}

// The items stand as composed: the look-and-feel does not look them up again.
void fillSourceNames (juce::ComboBox& box, int firstSource, const KorvaneAudioProcessor& processor)
{
    // The added IDs are gathered so that showItemsAsTyped can mark just these. Other items in the
    // box, such as ALL SOURCES, are still translated when drawn.
    juce::Array<int> sourceItems;
    for (int source = firstSource; source <= kvane::lastModSource; ++source)
    {
        // IDs are shifted by one because a ComboBox uses ID 0 for no selection.
        box.addItem (shownSourceItem (source + 1, processor), source + 1); // catalogue: composed in the language
        sourceItems.add (source + 1);
    }
    kvane::ui::showItemsAsTyped (box, sourceItems);
}

// The item index is the combined destination index: synth destinations
// (ID destination + 1), then the FX targets (ID target + 48).
// FX targets name their slot by the number the rack shows on it.
juce::String shownDestinationItem (int itemId, const kvane::editor::FxSlotNumbers& numbers)
{
    // Synth items end at ID lastModDestination + 1 and FX items begin at 49, for target 1. The
    // ranges stay apart only while lastModDestination + 1 is below 49.
    return itemId <= kvane::lastModDestination + 1 ? kvane::editor::shownModDestinationName (itemId - 1)
                                                   : kvane::editor::shownFxTargetName (itemId - 48, numbers);
}

void setupRowSlider (juce::Slider& slider, const juce::String& suffix)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 62, 24);
    slider.setTextValueSuffix (suffix);
    // Turning the wheel over a row therefore does not alter a route's value.
    slider.setScrollWheelEnabled (false);
}

// Looks through the slider's children, because its text box is a Label among them and that label
// knows whether an editor is open.
bool isTextBoxBeingEdited (const juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isBeingEdited())
            return true;
    return false;
}
} // namespace

// The order matters. The clock needs its default first, because refreshRouteEditor calls it
// without a check, and both the toolbar and all eight rows must exist before refreshMatrixList
// reads the filters and dereferences the rows.
ModMatrixList::ModMatrixList (KorvaneAudioProcessor& p, juce::Component& v, Hooks h) : processor (p), view (v), hooks (std::move (h))
{
    if (! hooks.clockMs)
        hooks.clockMs = [] { return juce::Time::getMillisecondCounterHiRes(); };
    buildToolbar();
    for (int i = 0; i < kvane::editor::numMatrixRows; ++i)
        buildRow (i);
    refreshMatrixList();
}

ModMatrixList::~ModMatrixList()
{
    // Bindings first, while their controls still exist.
    for (auto& row : rows)
        for (auto& binding : row->matrixRowAttachments)
            binding.reset();
    // Like the row bindings, released here while its combo box is still alive.
    midiCcBinding.reset();
}

void ModMatrixList::buildToolbar()
{
    status.setComponentID ("matrix.status");
    status.setText ("MATRIX READY", juce::dontSendNotification);
    status.setJustificationType (juce::Justification::centredLeft);
    status.setTooltip ("Live route validation: effective Global/Poly scope, incomplete routes, zero-depth routes and expression conflicts.");
    view.addAndMakeVisible (status);

    viewFilter.setComponentID ("matrix.view");
    viewFilter.addItem ("ALL ROUTES", 1);
    viewFilter.addItem ("ASSIGNED", 2);
    viewFilter.addItem ("WARNINGS", 3);
    // Selected without a notification and before onChange is set, because a refresh at this point
    // would reach rows that have not been built.
    viewFilter.setSelectedId (1, juce::dontSendNotification);
    viewFilter.setTooltip ("Show all 64 slots, configured routes (including bypassed/incomplete), or routes with warnings.");
    viewFilter.onChange = [this] {
        // A new filter gives a new list, so the old bank number says nothing about it and the view
        // starts again at the first bank.
        matrixBank = 0;
        refreshMatrixList();
    };
    view.addAndMakeVisible (viewFilter);

    sourceFilter.setComponentID ("matrix.sourceFilter");
    sourceFilter.addItem ("ALL SOURCES", 1);
    // Starts at source 1, because source 0 would take item ID 1, which ALL SOURCES already has
    // here.
    fillSourceNames (sourceFilter, 1, processor);
    sourceFilter.setSelectedId (1, juce::dontSendNotification);
    sourceFilter.setTooltip ("Filter by the route's main Source. This does not change any routing or sound.");
    // A copy of the same handler, so both filters go back to the first bank and rebuild the list.
    sourceFilter.onChange = viewFilter.onChange;
    view.addAndMakeVisible (sourceFilter);

    details.setComponentID ("matrix.details");
    details.setClickingTogglesState (true);
    details.setTooltip ("Show polarity, Via, curve and smoothing for the visible routes. Hidden details remain active.");
    // Layout alone is enough: the detail controls stay bound to their parameters while hidden.
    details.onClick = [this] { layout(); };
    view.addAndMakeVisible (details);

    midiCcCaption.setText ("MIDI CC", juce::dontSendNotification);
    midiCcCaption.setJustificationType (juce::Justification::centredRight);
    view.addAndMakeVisible (midiCcCaption);
    const juce::String controller ("CC ");
    // Controller n has ID n + 1, so CC 0 is ID 1 and CC 127 is ID 128.
    for (int n = 0; n < 128; ++n)
        midiCc.addItem (controller + juce::String (n), n + 1); // catalogue: controller numbers
    midiCc.setComponentID ("matrix.midiCc");
    midiCc.setTooltip ("Select which MIDI CC is exposed as the generic MIDI CC modulation source.");
    midiCcBinding = kvane::ui::attachComboBox (processor.getParameterTree(), "modMidiCcNumber", midiCc);
    view.addAndMakeVisible (midiCc);

    bankCaption.setText ("ROUTE BANK", juce::dontSendNotification);
    bankCaption.setJustificationType (juce::Justification::centredRight);
    view.addAndMakeVisible (bankCaption);
    bank.setComponentID ("matrix.bank");
    bank.onChange = [this] {
        // refreshMatrixList refills this box itself; the guard keeps that from starting another
        // refresh inside the first.
        if (rebinding)
            return;
        // An empty selection has ID 0, which would give bank -1 without the lower limit.
        matrixBank = juce::jmax (0, bank.getSelectedId() - 1);
        refreshMatrixList();
    };
    view.addAndMakeVisible (bank);
    previous.setComponentID ("matrix.prev");
    previous.setTooltip ("Previous bank of eight modulation routes.");
    previous.onClick = [this] { stepBank (-1); };
    view.addAndMakeVisible (previous);
    next.setComponentID ("matrix.next");
    next.setTooltip ("Next bank of eight modulation routes.");
    next.onClick = [this] { stepBank (1); };
    view.addAndMakeVisible (next);

    empty.setComponentID ("matrix.empty");
    empty.setText ("No matching routes. Choose ALL ROUTES / ALL SOURCES to edit an empty slot.", juce::dontSendNotification);
    empty.setJustificationType (juce::Justification::centred);
    // Added hidden; refreshMatrixList shows it when no route passes the filters.
    view.addChildComponent (empty);

    for (int i = 0; i < kvane::editor::numMatrixHeaders; ++i)
    {
        auto& header = headers[(size_t) i];
        header.setText (headerTexts[i], juce::dontSendNotification);
        header.setJustificationType (juce::Justification::centred);
        view.addAndMakeVisible (header);
    }
}

// Creates a row's controls and fills their lists once. The row belongs to no route yet:
// refreshMatrixList assigns one and binds the controls, and does so again whenever the bank or
// filter changes. The click handlers capture the row index and look up the route when they run.
void ModMatrixList::buildRow (int index)
{
    rows[(size_t) index] = std::make_unique<Row>();
    auto& row = *rows[(size_t) index];
    const auto prefix = "matrix.row." + juce::String (index + 1) + ".";
    const std::pair<juce::Component*, const char*> parts[] {
        { &row.number, "number" },      { &row.status, "status" },       { &row.enabled, "enabled" },
        { &row.source, "source" },      { &row.destination, "destination" }, { &row.amount, "amount" },
        { &row.polarity, "polarity" },  { &row.via, "via" },             { &row.curveMode, "curveMode" },
        { &row.curve, "curve" },        { &row.smoothing, "smoothing" }, { &row.menu, "menu" },
    };
    for (const auto& [component, name] : parts)
    {
        component->setComponentID (prefix + name);
        // Added hidden, because layout decides visibility from both the column and whether the row
        // has a route.
        view.addChildComponent (*component);
    }

    row.number.setJustificationType (juce::Justification::centred);
    row.status.setJustificationType (juce::Justification::centredLeft);
    row.status.setFont (kvane::ui::fontForLanguage (12.0f, juce::Font::plain));
    row.enabled.setTooltip ("Enable / bypass this modulation route without deleting its settings.");
    row.enabled.onClick = [this, index] { rowEnabledClicked (index); };

    // Starts at source 0, unlike the filter, so that a route's source and via can be set back to
    // none.
    fillSourceNames (row.source, 0, processor);
    fillSourceNames (row.via, 0, processor);
    row.polarity.addItemList ({ translatable ("Native"), translatable ("Bipolar"), translatable ("Unipolar"), translatable ("Invert") }, 1);
    row.curveMode.addItemList ({ translatable ("Power"), translatable ("S-Curve") }, 1);
    // Stored before the names are made from it. refreshRouteEditor later compares the rack with
    // this copy to learn whether the FX names are out of date.
    fxNumbers = kvane::editor::shownFxSlotNumbers (processor);
    // The order of adding makes the item index equal the combined destination index. Synth
    // destinations take 0 to lastModDestination, and FX target f lands at lastModDestination + f
    // because target 0 is not listed. An item put in between would shift every FX target.
    for (int d = 0; d <= kvane::lastModDestination; ++d)
        row.destination.addItem (shownDestinationItem (d + 1, fxNumbers), d + 1); // catalogue: composed in the language
    for (int f = 1; f <= kvane::lastFxModTarget; ++f)
        row.destination.addItem (shownDestinationItem (f + 48, fxNumbers), f + 48); // catalogue: composed in the language
    kvane::ui::showTextAsTyped (row.destination);
    // Handled by hand, not by an attachment, because one list stands for two parameters,
    // Destination and FxTarget.
    row.destination.onChange = [this, index] { rowDestinationChanged (index); };

    setupRowSlider (row.amount, " %");
    setupRowSlider (row.curve, " %");
    setupRowSlider (row.smoothing, " ms");
    for (auto* slider : { &row.amount, &row.curve, &row.smoothing })
        slider->setParameterTree (&processor.getParameterTree());

    row.menu.setTooltip ("Route actions: Copy, Paste, Duplicate or Remove.");
    row.menu.onClick = [this, index] { showMatrixRouteMenu (index); };
}

// Places the toolbar, headers and rows for the current DETAILS state. It reads each row's route,
// so it must follow any change to those routes, as it does at the end of refreshMatrixList.
void ModMatrixList::layout()
{
    const bool withDetails = details.getToggleState();
    const kvane::editor::MatrixToolbarBounds toolbar;
    status.setBounds (toolbar.status);
    viewFilter.setBounds (toolbar.viewFilter);
    sourceFilter.setBounds (toolbar.sourceFilter);
    details.setBounds (toolbar.details);
    midiCcCaption.setBounds (toolbar.midiCcCaption);
    midiCc.setBounds (toolbar.midiCc);
    bankCaption.setBounds (toolbar.bankCaption);
    previous.setBounds (toolbar.previous);
    bank.setBounds (toolbar.bank);
    next.setBounds (toolbar.next);
    empty.setBounds (toolbar.empty);

    for (int i = 0; i < kvane::editor::numMatrixHeaders; ++i)
    {
        const auto bounds = kvane::editor::matrixHeaderBounds (static_cast<MatrixHeader> (i), withDetails);
        headers[(size_t) i].setBounds (bounds);
        // A header hidden in this state has empty bounds, and those decide its visibility.
        headers[(size_t) i].setVisible (! bounds.isEmpty());
    }
    // This header stands over the status column or, with details, over the polarity column, so its
    // text changes with the button.
    headers[(size_t) MatrixHeader::second].setText (withDetails ? translatable ("POLARITY") : translatable ("ROUTE STATUS / DETAILS"),
                                                     juce::dontSendNotification);

    for (int r = 0; r < kvane::editor::numMatrixRows; ++r)
    {
        auto& row = *rows[(size_t) r];
        const bool shown = row.route >= 0;
        // Must list the controls in the order of MatrixColumn, because the loop index is cast to
        // that enum to find the bounds.
        juce::Component* const columns[] { &row.number,   &row.enabled, &row.source, &row.destination,
                                           &row.amount,   &row.status,  &row.polarity, &row.via,
                                           &row.curveMode, &row.curve,  &row.smoothing, &row.menu };
        for (int c = 0; c < kvane::editor::numMatrixColumns; ++c)
        {
            const auto bounds = kvane::editor::matrixRowBounds (static_cast<MatrixColumn> (c), r, withDetails);
            // A hidden column keeps its last bounds and is just made invisible.
            if (! bounds.isEmpty())
                columns[c]->setBounds (bounds);
            columns[c]->setVisible (shown && ! bounds.isEmpty());
        }
    }
}

// Applies both filters to all routes and returns the survivors in ascending order. It changes
// nothing, so refreshListIfChanged can call it repeatedly and compare the result with the stored
// list.
std::vector<int> ModMatrixList::collectVisibleMatrixRoutes() const
{
    const auto& tree = processor.getParameterTree();
    const int viewId = viewFilter.getSelectedId();
    // ALL SOURCES has ID 1 and becomes 0, which switches the source test off. Source 3 has ID 4
    // and becomes 3.
    const int sourceId = sourceFilter.getSelectedId() - 1;
    std::vector<int> routes;
    routes.reserve (kvane::numModRoutes);
    juce::String reason;
    for (int route = 0; route < kvane::numModRoutes; ++route)
    {
        const auto s = kvane::readModRoute (processor, route);
        if (! s.valid)
            continue;
        const int source = truncated (s.source);
        if (sourceId > 0 && source != sourceId)
            continue;
        // One of the three is enough, so a half-finished route, say a source with no target, still
        // counts as assigned.
        const bool configured = s.source > 0.0f || s.destination > 0.0f || s.fxTarget > 0.0f;
        if (viewId == 2 && ! configured)
            continue;
        // The warnings view drops a route that validates, unless it is a pitch bend double, which
        // is kept although it is valid. The reason text is not used here.
        if (viewId == 3 && kvane::validateModRoute (tree, s, reason)
            && ! kvane::editor::isPitchBendDoubleRoute (source, truncated (s.destination), truncated (s.fxTarget)))
            continue;
        routes.push_back (route);
    }
    return routes;
}

int ModMatrixList::getVisibleMatrixRoute (int row) const
{
    if (row < 0 || row >= kvane::editor::numMatrixRows)
        return -1;
    // Row 2 of bank 1 is position 10 in the filtered list. The last bank may be short, and its
    // spare rows get -1.
    const auto position = (size_t) (row + 8 * matrixBank);
    return position < matrixVisibleRoutes.size() ? matrixVisibleRoutes[position] : -1;
}

// Full rebuild: filters the routes, refills the bank box, moves every row to its new route and
// updates verdicts and layout. It closes open editors and popups, so the periodic path avoids it
// while the user is working in a row.
void ModMatrixList::refreshMatrixList()
{
    ++rebuilds;
    matrixVisibleRoutes = collectVisibleMatrixRoutes();
    const int count = (int) matrixVisibleRoutes.size();
    // Rounds up: 17 routes give 3 banks, 16 give 2 and none gives 0.
    const int banks = (count + 7) / 8;
    // The list may have shrunk since the bank was chosen. With no banks the upper limit would be
    // -1, so it is raised to 0.
    matrixBank = juce::jlimit (0, juce::jmax (banks - 1, 0), matrixBank);

    // Stays set until this function returns, so it also covers the calls to refreshRouteEditor and
    // layout at the end, and then goes back to its earlier value.
    const juce::ScopedValueSetter<bool> quiet (rebinding, true);
    bank.clear (juce::dontSendNotification);
    // Gives the selection of ID 1 below an item to land on when there are no banks.
    if (count == 0)
        bank.addItem ("NO MATCHES", 1);
    // With 20 routes the items read "1 - 8", "9 - 16" and "17 - 20". These are positions in the
    // filtered list, not route numbers.
    for (int i = 0; i < banks; ++i)
        bank.addItem (juce::String (8 * i + 1) + " - " + juce::String (juce::jmin (8 * i + 8, count)), i + 1); // catalogue: route numbers
    bank.setSelectedId (matrixBank + 1, juce::dontSendNotification);
    bank.setTooltip ("Visible entries in this view; row numbers retain their original MOD slot identities.");
    previous.setEnabled (banks > 1);
    next.setEnabled (banks > 1);
    empty.setVisible (count == 0);

    auto& tree = processor.getParameterTree();
    for (int r = 0; r < kvane::editor::numMatrixRows; ++r)
    {
        auto& row = *rows[(size_t) r];
        // Passing true discards a half-typed number; committing it later would write it to
        // whichever route the row shows next.
        for (auto* slider : { &row.amount, &row.curve, &row.smoothing })
            slider->hideTextBox (true);
        // An open list was opened for the old route, so a choice made in it must not reach the new
        // one.
        for (auto* box : { &row.source, &row.destination, &row.polarity, &row.via, &row.curveMode })
            box->hidePopup();
        // The old bindings go before any new one is made. An attachment still in place while the
        // control takes the new route's value would write that value to the old route's parameter.
        for (auto& binding : row.matrixRowAttachments)
        {
            kvane::ui::releaseParameterControl (binding.get());
            binding.reset();
        }
        row.route = getVisibleMatrixRoute (r);
        // A row without a route is tagged with an empty ID, so the button does not keep the
        // previous route's parameter.
        kvane::ui::tagParameterButton (row.enabled, row.route >= 0 ? kvane::modRouteParameterId (row.route + 1, "Enabled") : juce::String());
        // The spare rows of a short bank stay unbound, and layout hides them.
        if (row.route < 0)
            continue;

        const int n = row.route + 1;
        row.number.setText ("MOD " + juce::String (n), juce::dontSendNotification); // catalogue: route number
        const auto id = [n] (const char* suffix) { return kvane::modRouteParameterId (n, suffix); };
        // These seven controls follow their parameters through bindings. Enabled and destination
        // have none: rowEnabledClicked and rowDestinationChanged write them, and
        // refreshRouteEditor reads them back.
        row.matrixRowAttachments[0] = kvane::ui::attachComboBox (tree, id ("Source"), row.source);
        row.matrixRowAttachments[1] = kvane::ui::attachComboBox (tree, id ("Polarity"), row.polarity);
        row.matrixRowAttachments[2] = kvane::ui::attachComboBox (tree, id ("Via"), row.via);
        row.matrixRowAttachments[3] = kvane::ui::attachParameterSlider (tree, id ("Amount"), row.amount);
        row.matrixRowAttachments[4] = kvane::ui::attachComboBox (tree, id ("CurveMode"), row.curveMode);
        row.matrixRowAttachments[5] = kvane::ui::attachParameterSlider (tree, id ("Curve"), row.curve);
        row.matrixRowAttachments[6] = kvane::ui::attachParameterSlider (tree, id ("SmoothingMs"), row.smoothing);
        row.destination.setSelectedItemIndex (kvane::combinedModDestinationIndex (kvane::decodeModRouteDestination (tree, n),
                                                                                  kvane::decodeModRouteFxTarget (tree, n)),
                                              juce::dontSendNotification);
    }
    // Comes after the loop because it finds the row of each route through the row.route values set
    // there.
    refreshRouteEditor();
    // Skipped while the view has no width, as can be the case during construction.
    if (view.getWidth() > 0)
        layout();
}

// Brings names, verdicts, row states and the status line up to date without changing which route a
// row holds. It goes through all routes and not just those on screen, because the summary counts
// the whole matrix.
void ModMatrixList::refreshRouteEditor()
{
    const auto& tree = processor.getParameterTree();
    // The FX targets follow the rack's numbering: a move, an added or a
    // removed effect renames them.
    if (const auto numbers = kvane::editor::shownFxSlotNumbers (processor); numbers != fxNumbers)
    {
        // Stored before the rewrite, because the lambda below composes the names from fxNumbers.
        fxNumbers = numbers;
        // Rewriting the item texts must not pass for a choice by the user, which would write a
        // destination.
        const juce::ScopedValueSetter<bool> quiet (rebinding, true);
        for (auto& row : rows)
            kvane::ui::rewriteItemTexts (row->destination, [this] (int id) { return shownDestinationItem (id, fxNumbers); });
    }
    kvane::editor::MatrixSummary summary;
    // The reverse of row.route: gives the row that shows a route, or -1 when it is filtered out or
    // in another bank.
    std::array<int, kvane::numModRoutes> rowOfRoute;
    rowOfRoute.fill (-1);
    for (int r = 0; r < kvane::editor::numMatrixRows; ++r)
        if (rows[(size_t) r]->route >= 0)
            rowOfRoute[(size_t) rows[(size_t) r]->route] = r;

    for (int route = 0; route < kvane::numModRoutes; ++route)
    {
        const int n = route + 1;
        const auto* enabled = tree.getRawParameterValue (kvane::modRouteParameterId (n, "Enabled"));
        const auto* source = tree.getRawParameterValue (kvane::modRouteParameterId (n, "Source"));
        const auto* via = tree.getRawParameterValue (kvane::modRouteParameterId (n, "Via"));
        const auto* amount = tree.getRawParameterValue (kvane::modRouteParameterId (n, "Amount"));
        // A route missing any of these parameters is passed over before the pointers are used, and
        // is not counted in the summary.
        if (enabled == nullptr || source == nullptr || via == nullptr || amount == nullptr
            || tree.getRawParameterValue (kvane::modRouteParameterId (n, "Destination")) == nullptr
            || tree.getRawParameterValue (kvane::modRouteParameterId (n, "FxTarget")) == nullptr)
            continue;

        kvane::editor::MatrixRouteValues values;
        values.enabled = enabled->load() >= 0.5f;
        // Clamped so that an out-of-range value cannot lead past the last source.
        values.source = juce::jlimit (0, kvane::lastModSource, truncated (source->load()));
        values.via = juce::jlimit (0, kvane::lastModSource, truncated (via->load()));
        values.destination = kvane::decodeModRouteDestination (tree, n);
        values.fxTarget = kvane::decodeModRouteFxTarget (tree, n);
        values.amount = amount->load();
        const auto range = processor.getMacroRouteRange (route);
        values.macroRangeEnabled = range.enabled;
        values.macroMin = range.minimum;
        values.macroMax = range.maximum;
        values.poly = kvane::isSnapshotRoutePoly (tree, values.source, values.via);
        values.viaPoly = kvane::getModSourceScope (tree, values.via) == 1;
        const int r = rowOfRoute[(size_t) route];
        // These four are read just for routes on screen. For the others the struct's defaults
        // stand, and their verdict goes into the summary alone.
        if (r >= 0)
        {
            const auto raw = [&] (const char* suffix) {
                const auto* value = tree.getRawParameterValue (kvane::modRouteParameterId (n, suffix));
                return value != nullptr ? value->load() : 0.0f;
            };
            values.polarity = raw ("Polarity");
            values.curveMode = raw ("CurveMode");
            values.curve = raw ("Curve");
            values.smoothingMs = raw ("SmoothingMs");
        }
        auto verdict = kvane::editor::judgeMatrixRoute (values);
        // Puts the rack's shown slot number into the target name before the verdict is used for
        // texts.
        verdict.routeTarget = kvane::editor::renumberFxSlotName (verdict.routeTarget, fxNumbers);
        // Added before the check for a row, so routes off screen are counted too.
        summary.add (verdict);
        if (r < 0)
            continue;

        auto& row = *rows[(size_t) r];
        // Set without a notification; otherwise each refresh would run rowDestinationChanged and
        // write the value back.
        row.destination.setSelectedItemIndex (kvane::combinedModDestinationIndex (values.destination, values.fxTarget),
                                              juce::dontSendNotification);
        row.enabled.setToggleState (values.enabled, juce::dontSendNotification);
        // In macro range mode the depth comes from the macro's minimum and maximum, so the slider
        // is locked and its tooltip says where to edit the range.
        row.amount.setEnabled (! verdict.macroMode);
        row.amount.setTooltip (verdict.macroMode ? translatable ("Macro Min/Max mode is active for this route. Edit the range on the Macros / MIDI page.")
                                                 : translatable ("Modulation depth for this route."));
        const auto description = kvane::editor::routeDescription (verdict);
        row.number.setText (juce::String (n) + " " + verdict.badge, juce::dontSendNotification); // catalogue: number and verdict mark
        row.number.setTooltip (description); // catalogue: sentences marked in ModMatrixVerdict.cpp
        row.status.setText (verdict.statusText, juce::dontSendNotification); // catalogue: marked in ModMatrixVerdict.cpp
        row.status.setTooltip (description); // catalogue: sentences marked in ModMatrixVerdict.cpp
        row.status.setColour (juce::Label::textColourId, textColour (verdict.statusColour));
        row.number.setColour (juce::Label::textColourId, textColour (verdict.numberColour));
    }

    // A recent route message has priority until its time is up. The first refresh after that puts
    // the summary back, so no timer is needed here.
    if (matrixStatusUntil > hooks.clockMs())
    {
        status.setText (matrixStatusText, juce::dontSendNotification); // catalogue: the route message, translated where shown
        status.setColour (juce::Label::textColourId, textColour (matrixStatusKind == 1 ? kvane::editor::MatrixTextColour::alert
                                                                                  : kvane::editor::MatrixTextColour::accent));
    }
    else
    {
        status.setText (summary.text(), juce::dontSendNotification); // catalogue: counts behind fixed words
        status.setColour (juce::Label::textColourId, textColour (summary.warn > 0 ? kvane::editor::MatrixTextColour::alert
                                                                                  : kvane::editor::MatrixTextColour::secondary));
    }
}

// Maps a verdict colour to the theme. Under another look-and-feel alerts turn orange and the rest
// light grey, so warnings still stand out.
juce::Colour ModMatrixList::textColour (kvane::editor::MatrixTextColour colour) const
{
    const auto* lookAndFeel = dynamic_cast<const KorvaneLookAndFeel*> (&view.getLookAndFeel());
    if (lookAndFeel == nullptr)
        return colour == kvane::editor::MatrixTextColour::alert ? juce::Colours::orange : juce::Colours::lightgrey;
    const auto& palette = lookAndFeel->getPalette();
    switch (colour)
    {
        case kvane::editor::MatrixTextColour::alert: return palette.accent3;
        case kvane::editor::MatrixTextColour::accent: return palette.accent0;
        default: return palette.textSecondary;
    }
}

// The colour is stored on the label, so it has to be set again whenever the look-and-feel changes.
void ModMatrixList::DimCaption::lookAndFeelChanged()
{
    if (const auto* lookAndFeel = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel()))
        setColour (juce::Label::textColourId, lookAndFeel->getPalette().textMuted);
}

// Does one or the other: a full rebuild already ends with refreshRouteEditor, so calling both
// would do that work twice.
void ModMatrixList::periodicRefresh()
{
    if (! refreshListIfChanged())
        refreshRouteEditor();
}

// Rebuilds when the set of matching routes has changed, for example after an edit moves a route
// out of the WARNINGS view. While a control is in use it does nothing and leaves the stored list
// alone, so the difference is found again on a later call.
bool ModMatrixList::refreshListIfChanged()
{
    if (isMatrixRowInteractionActive() || collectVisibleMatrixRoutes() == matrixVisibleRoutes)
        return false;
    refreshMatrixList();
    return true;
}

// True while a rebuild would disturb the user: a dragged slider, an open number editor or an open
// list in any row. Any modal component counts as well, even one that does not belong to the
// matrix.
bool ModMatrixList::isMatrixRowInteractionActive() const
{
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
        return true;
    for (const auto& row : rows)
    {
        for (const juce::Slider* slider : { &row->amount, &row->curve, &row->smoothing })
            if (slider->isMouseButtonDown() || isTextBoxBeingEdited (*slider))
                return true;
        for (const juce::ComboBox* box : { &row->source, &row->destination, &row->polarity, &row->via, &row->curveMode })
            if (box->isPopupActive())
                return true;
    }
    return false;
}

// Brings a route on screen: opens the matrix view, drops the filters if they hide the route, and
// turns to its bank.
void ModMatrixList::selectRoute (int route)
{
    if (hooks.showMatrixView)
        hooks.showMatrixView();
    auto routes = collectVisibleMatrixRoutes();
    auto found = std::find (routes.begin(), routes.end(), route);
    if (found == routes.end())
    {
        // Both filters are reset without notifications, because their handler would set the bank
        // to 0 and rebuild the list before the route's bank is known.
        viewFilter.setSelectedId (1, juce::dontSendNotification);
        sourceFilter.setSelectedId (1, juce::dontSendNotification);
        routes = collectVisibleMatrixRoutes();
        found = std::find (routes.begin(), routes.end(), route);
    }
    // Position 19 in the list is in bank 2. A route that is still not found, for example an
    // invalid one, leads to the first bank.
    matrixBank = found != routes.end() ? (int) (found - routes.begin()) / 8 : 0;
    refreshMatrixList();
}

void ModMatrixList::stepBank (int direction)
{
    const int n = juce::jmax (1, bank.getNumItems());
    // Wraps at both ends: with 3 banks, stepping back from bank 0 gives (0 + 3 - 1) % 3 = 2.
    // Adding n first matters because % in C++ keeps the sign of a negative left side.
    matrixBank = (matrixBank + n + direction) % n;
    bank.setSelectedId (matrixBank + 1, juce::dontSendNotification);
    refreshMatrixList();
}

// Shows a message in the status line for 3000 ms and passes it to the optional hook. Kind 1 marks
// a failure and takes the alert colour. The refresh at the end makes the text appear at once.
void ModMatrixList::showRouteStatus (const juce::String& text, int kind)
{
    matrixStatusText = text;
    matrixStatusKind = kind;
    matrixStatusUntil = hooks.clockMs() + 3000.0;
    if (hooks.transientStatus)
        hooks.transientStatus (text, kind == 1);
    refreshRouteEditor();
}

void ModMatrixList::rowDestinationChanged (int index)
{
    auto& row = *rows[(size_t) index];
    const int item = row.destination.getSelectedItemIndex();
    // Leaves out changes made while the lists are rebuilt, rows without a route and a box with
    // nothing selected, where the index is -1.
    if (rebinding || row.route < 0 || item < 0)
        return;
    // The parameters are written first, so the refresh and both hooks see the new destination. The
    // list is not rebuilt here; if the route no longer fits the filter, periodicRefresh notices.
    kvane::editor::changeModRouteDestination (processor, row.route, item);
    refreshRouteEditor();
    if (hooks.refreshRangeIndicators)
        hooks.refreshRangeIndicators();
    if (hooks.destinationChanged)
        hooks.destinationChanged();
}

// Renames the items in place by ID, for instance after a language change, so selections and
// bindings stay as they are.
void ModMatrixList::refreshNames()
{
    const juce::ScopedValueSetter<bool> quiet (rebinding, true);
    // "ALL SOURCES" (ID 1) is translated where it is drawn.
    kvane::ui::rewriteItemTexts (sourceFilter, [this] (int id) {
        // Returns the item's present text, so ALL SOURCES passes through unchanged.
        return id == 1 ? sourceFilter.getItemText (0) : shownSourceItem (id, processor);
    });
    for (auto& row : rows)
    {
        for (auto* box : { &row->source, &row->via })
            kvane::ui::rewriteItemTexts (*box, [this] (int id) { return shownSourceItem (id, processor); });
        kvane::ui::rewriteItemTexts (row->destination, [this] (int id) { return shownDestinationItem (id, fxNumbers); });
    }
}

// Carries a macro's new name into the filter and every row's source and via lists. Numbers outside
// 0-7 are ignored, since their IDs belong to other sources.
void ModMatrixList::setMacroName (int macro, const juce::String& name)
{
    if (macro < 0 || macro > 7)
        return;
    const int id = macro + firstMacroItemId;
    std::vector<juce::ComboBox*> boxes { &sourceFilter };
    for (auto& row : rows)
        boxes.insert (boxes.end(), { &row->source, &row->via });
    // Boxes that already show the name are left alone.
    for (auto* box : boxes)
        if (box->getItemText (box->indexOfItemId (id)) != name)
            kvane::ui::setItemText (*box, id, name); // catalogue: the user's macro name
}

// Writes the button's state to the route's Enabled parameter, since this button has no binding.
void ModMatrixList::rowEnabledClicked (int index)
{
    auto& row = *rows[(size_t) index];
    if (row.route < 0)
        return;
    auto& tree = processor.getParameterTree();
    // Opened before the write and closed straight after it, so the step holds this switch and none
    // of the refresh work that follows.
    kvane::editor::UndoStep step (tree, processor.getUndoManager(), "Switch modulation route");
    kvane::editor::writeParameterGesture (tree, kvane::modRouteParameterId (row.route + 1, "Enabled"),
                                          row.enabled.getToggleState() ? 1.0f : 0.0f);
    step.close();
    refreshRouteEditor();
    if (hooks.refreshRangeIndicators)
        hooks.refreshRangeIndicators();
}

// Offers the actions for the route in this row. Copy, duplicate and remove need a route with a
// source or a target, while paste needs a filled clipboard and also works on an empty slot.
void ModMatrixList::showMatrixRouteMenu (int row)
{
    const int route = getVisibleMatrixRoute (row);
    if (route < 0)
        return;
    const auto s = kvane::readModRoute (processor, route);
    const bool configured = s.valid && (truncated (s.source) != 0 || truncated (s.destination) != 0 || truncated (s.fxTarget) != 0);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&view.getLookAndFeel());
    menu.addSectionHeader ("MOD " + juce::String (route + 1)); // catalogue: route number
    menu.addItem (1, "Copy route", configured);
    menu.addItem (2, "Paste route", matrixRouteClipboard.valid);
    menu.addItem (3, "Duplicate to first empty slot", configured);
    menu.addSeparator();
    menu.addItem (4, "Remove route", configured);
    // The menu answers later, when the view may already be gone, and this pointer turns null in
    // that case. The route number is captured instead of the row, so turning the bank meanwhile
    // does not redirect the action. Result 0 means the menu was dismissed.
    juce::Component::SafePointer<juce::Component> safeView (&view);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&rows[(size_t) row]->menu).withMinimumWidth (230),
                        [this, safeView, route] (int result) {
                            if (safeView != nullptr && result != 0)
                                runRouteMenuAction (route, result);
                        });
}

// The item numbers are the IDs given in showMatrixRouteMenu and must change together with them.
// Each action shows its message last, after the list has been refreshed.
void ModMatrixList::runRouteMenuAction (int route, int item)
{
    const auto number = juce::String (route + 1);
    juce::String reason;
    switch (item)
    {
        case 1:
            // Paste uses this reading, so the source route may be changed or removed in the
            // meantime.
            matrixRouteClipboard = kvane::readModRoute (processor, route);
            showRouteStatus ("COPIED MOD " + number, 0);
            break;
        case 2:
            // On refusal the reason is shown, or a general text when none was given, and the list
            // is left as it was.
            if (! kvane::editor::pasteModRoute (processor, route, matrixRouteClipboard, reason))
            {
                showRouteStatus (juce::String (translatable ("PASTE BLOCKED")) + ": "
                                     + (reason.isEmpty() ? juce::String (translatable ("Route data is unavailable.")) : reason),
                                 1);
                return;
            }
            // A pasted route may enter or leave the current filter, so the list is rebuilt and not
            // just refreshed.
            refreshMatrixList();
            if (hooks.refreshRangeIndicators)
                hooks.refreshRangeIndicators();
            showRouteStatus ("PASTED -> MOD " + number, 0);
            break;
        case 3:
        {
            const int target = kvane::editor::findFirstEmptyModRoute (processor, route);
            // A negative result means that no free route was found, so nothing is written.
            if (target < 0)
            {
                showRouteStatus (juce::String (translatable ("DUPLICATE BLOCKED")) + ": " + translatable ("ALL 64 ROUTES ARE OCCUPIED"), 1);
                return;
            }
            if (! kvane::editor::pasteModRoute (processor, target, kvane::readModRoute (processor, route), reason))
            {
                showRouteStatus (juce::String (translatable ("DUPLICATE BLOCKED")) + ": " + reason, 1);
                return;
            }
            // Also rebuilds the list, and turns to the copy's bank even if the filters have to be
            // dropped to show it.
            selectRoute (target);
            if (hooks.refreshRangeIndicators)
                hooks.refreshRangeIndicators();
            showRouteStatus ("DUPLICATED -> MOD " + juce::String (target + 1), 0);
            break;
        }
        case 4:
            kvane::editor::clearModRoute (processor, route);
            // A cleared route drops out of the ASSIGNED view, which moves the routes after it up
            // by one row.
            refreshMatrixList();
            if (hooks.refreshRangeIndicators)
                hooks.refreshRangeIndicators();
            showRouteStatus ("REMOVED MOD " + number, 0);
            break;
        default: break;
    }
}

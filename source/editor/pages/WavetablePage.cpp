// The WAVETABLE page: its controls, the list and its filtering and selection,
// loading, deleting and rescanning, and the layout.

#include "editor/pages/WavetablePage.h"

#include "editor/EditorVisibility.h"
#include "editor/pages/wavetable/WavetableLibraryMessages.h"
#include "editor/pages/wavetable/WavetableListFilter.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/SelectorControls.h"
#include "ui/Translate.h"

#include <algorithm>
#include <optional>

namespace wt = kvane::editor::wavetable;

namespace
{
// Falls back to palette 0 when the component's look and feel is not a KorvaneLookAndFeel, so there
// is a colour to use under any other one.
juce::Colour placeholderColour (const juce::Component& c)
{
    if (const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&c.getLookAndFeel()))
        return lf->getPalette().textMuted;
    return kvane::ui::themePalette (0).textMuted;
}

// Expects 0 to 3, giving "OSC A" to "OSC D"; the number is not clamped here.
juce::String oscillatorName (int oscillator)
{
    return "OSC " + juce::String::charToString ((juce::juce_wchar) ('A' + oscillator));
}
} // namespace

// Sets up the controls first and fills the list last, because rescanLibrary runs through the list,
// the sliders, the buttons and the status line. Initial values are set without notification so
// that no callback works on a half-built page.
KorvaneWavetableBrowser::KorvaneWavetableBrowser (KorvaneAudioProcessor& p)
    : processor (p), library (p.getWavetableLibrary())
{
    setComponentID ("wavetable.browser");
    // Added before the other children, which puts it behind them.
    backdrop = makeWavetableBrowserBackdrop();
    addAndMakeVisible (*backdrop);

    targetSelector.setComponentID ("wavetable.target");
    // Ids run from 1 because a ComboBox uses 0 for no selection; getTargetOscillator takes the 1
    // off again.
    targetSelector.addItemList ({ "OSC A", "OSC B", "OSC C", "OSC D" }, 1);
    targetSelector.setSelectedId (1, juce::dontSendNotification);
    targetSelector.setTooltip ("Choose which oscillator receives the selected wavetable.");
    targetSelector.onChange = [this] { selectTargetWavetable(); };

    sourceSelector.setComponentID ("wavetable.source");
    sourceSelector.addItem ("All", wt::allSources);
    sourceSelector.addItem ("Factory", wt::factorySource);
    sourceSelector.addItem ("User", wt::userSource);
    sourceSelector.setSelectedId (wt::allSources, juce::dontSendNotification);
    sourceSelector.onChange = [this] { refreshList(); };

    searchEditor.setComponentID ("wavetable.search");
    // The box is taller than a line: text, placeholder and caret sit across its middle.
    searchEditor.setJustification (juce::Justification::centredLeft);
    // The first palette serves until lookAndFeelChanged applies the colour of the look and feel in
    // use.
    kvane::ui::applyPlaceholder (searchEditor, "Search wavetables...", kvane::ui::themePalette (0).textMuted);
    searchEditor.onTextChange = [this] { refreshList(); };

    resetFiltersButton.setComponentID ("wavetable.clear");
    resetFiltersButton.setTooltip ("Clear the search and show all sources. The loaded oscillators are unchanged.");
    // Both controls are changed silently and the list is refreshed once afterwards. With
    // notifications, each change could filter the list on its own, the first time with only half
    // of the reset done.
    resetFiltersButton.onClick = [this] {
        searchEditor.setText ({}, juce::dontSendNotification);
        sourceSelector.setSelectedId (wt::allSources, juce::dontSendNotification);
        refreshList();
    };
    importButton.setComponentID ("wavetable.import");
    importButton.onClick = [this] { beginImport(); };
    rescanButton.setComponentID ("wavetable.rescan");
    rescanButton.onClick = [this] { rescanLibrary(); };
    loadButton.setComponentID ("wavetable.load");
    loadButton.onClick = [this] { loadSelectedWavetable(); };
    deleteButton.setComponentID ("wavetable.delete");
    deleteButton.setTooltip ("Delete the selected User WAV from the library. A confirmation explains which oscillators will change.");
    deleteButton.onClick = [this] { confirmDeleteSelected(); };
    createRegionButton.setComponentID ("wavetable.region.create");
    createRegionButton.onClick = [this] { createRegionFromSelection(); };
    for (auto* quiet : { &resetFiltersButton, &importButton, &rescanButton, &createRegionButton })
        kvane::ui::setButtonRole (*quiet, 1);
    kvane::ui::setButtonRole (loadButton, 2);
    kvane::ui::setButtonRole (deleteButton, 4);

    autoAuditionButton.setName ("Automatic wavetable audition");
    autoAuditionButton.setComponentID ("wavetable.audition.auto");
    autoAuditionButton.setClickingTogglesState (true);
    // The click has already flipped the toggle when this runs, so getToggleState is the new state.
    // Whether to play is then asked of the processor rather than of the button.
    autoAuditionButton.onClick = [this] {
        processor.setWavetableAuditionEnabled (autoAuditionButton.getToggleState());
        updateAuditionButton();
        if (processor.isWavetableAuditionEnabled())
            auditionSelection();
    };
    replayButton.setName ("Replay selected wavetable");
    replayButton.setComponentID ("wavetable.audition.replay");
    replayButton.setTooltip ("Replay the selected wavetable: dry C3 note scanning its frames. The loaded preset stays unchanged.");
    replayButton.onClick = [this] { auditionSelection(); };

    for (auto* slider : { &regionStartSlider, &regionEndSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setRange (0.0, 100.0, 0.01);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 78, 28);
        slider->setTextValueSuffix (" %");
        slider->setNumDecimalPlacesToDisplay (2);
        slider->setTooltip ("Select the source time range. CREATE REGION saves a separate WAV; LOAD TO OSC uses it.");
        // Fires for the user's changes; updateSelectionDetails resets both sliders without
        // notification and calls updateRegionControls itself.
        slider->onValueChange = [this] {
            updateRegionControls();
            repaint();
        };
    }
    regionStartSlider.setComponentID ("wavetable.region.start");
    regionEndSlider.setComponentID ("wavetable.region.end");
    regionStartSlider.setValue (0.0, juce::dontSendNotification);
    regionEndSlider.setValue (100.0, juce::dontSendNotification);
    regionStartLabel.setText ("START", juce::dontSendNotification);
    regionEndLabel.setText ("END", juce::dontSendNotification);

    statusLabel.setComponentID ("wavetable.status");
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    // The status line shows results composed of translated pieces and names.
    statusLabel.getProperties().set ("kvaneLiteralText", true);

    wavetableList.setComponentID ("wavetable.list");
    wavetableList.setRowHeight (46);
    wavetableList.setMultipleSelectionEnabled (false);
    wavetableList.setOutlineThickness (0);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &targetSelector, &sourceSelector, &searchEditor, &resetFiltersButton, &importButton, &rescanButton,
             &deleteButton, &autoAuditionButton, &replayButton, &wavetableList, &createRegionButton, &loadButton,
             &regionStartLabel, &regionStartSlider, &regionEndLabel, &regionEndSlider, &statusLabel })
        addAndMakeVisible (c);

    // Kept as a replaceable function, so the question can be asked in another way than by this
    // box. The box answers later, and result 1 is its OK button; any other result counts as a
    // refusal. If the browser has gone before the question is put, no box opens and no answer is
    // given.
    askToDelete = [safe = juce::Component::SafePointer<KorvaneWavetableBrowser> (this)] (const juce::String& message,
                                                                                         std::function<void (bool)> answer) {
        if (safe == nullptr)
            return;
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, kvane::ui::translate ("Delete user wavetable?"),
                                            message, kvane::ui::translate ("DELETE WAV"), kvane::ui::translate ("CANCEL"),
                                            safe.getComponent(),
                                            juce::ModalCallbackFunction::create ([answer] (int result) { answer (result == 1); }));
    };

    updateAuditionButton();
    // Also gives the page its first selection, the wavetable of the target oscillator if the list
    // shows it.
    rescanLibrary();
}

KorvaneWavetableBrowser::~KorvaneWavetableBrowser()
{
    // Stops the sound before the page goes. The list holds a plain pointer to its model, so it is
    // detached while both still exist.
    stopAudition();
    wavetableList.setModel (nullptr);
}

//==============================================================================
int KorvaneWavetableBrowser::getTargetOscillator() const { return std::clamp (targetSelector.getSelectedId() - 1, 0, 3); }

// Sets the selector silently and then calls the update itself, so it runs once, and also when the
// oscillator was already the target. Numbers outside 0 to 3 are clamped.
void KorvaneWavetableBrowser::setTargetOscillator (int oscillator)
{
    targetSelector.setSelectedId (std::clamp (oscillator, 0, 3) + 1, juce::dontSendNotification);
    selectTargetWavetable();
}

// Changes of selection start an audition on their own only while this holds, so a list refreshed
// on a hidden page stays silent.
bool KorvaneWavetableBrowser::isBrowserShowing() const { return kvane::editor::isVisibleInHierarchy (*this); }

// Takes a function instead of finished text so that refreshTexts can compose the message again,
// for example in another language. What the function captures must therefore stay valid as long as
// the message stands; the callers here capture copies. The serial goes up with each message, which
// lets a late preview see whether another one has been shown since.
void KorvaneWavetableBrowser::setStatus (std::function<juce::String()> compose)
{
    ++statusSerial;
    composeStatus = std::move (compose);
    refreshTexts();
}

void KorvaneWavetableBrowser::refreshTexts()
{
    if (composeStatus != nullptr)
        statusLabel.setText (composeStatus(), juce::dontSendNotification); // catalogue: composed of translated pieces
}

// Changing the selection can call selectedRowsChanged, so the callers raise updatingList around
// it.
void KorvaneWavetableBrowser::selectRow (int row)
{
    if (row >= 0)
        wavetableList.selectRow (row);
    else
        wavetableList.deselectAllRows();
}

// Filters the library again, picks a row for the earlier selection and then brings selectedId and
// the details into line with that row. The list is changed under updatingList, and the outcome is
// handled once below instead of through selectedRowsChanged.
void KorvaneWavetableBrowser::refreshList()
{
    const auto kept = selectedId;
    const auto search = searchEditor.getText();
    visibleIds = wt::filterWavetables (library.getEntries(), sourceSelector.getSelectedId(), search);
    const int row = wt::rowToSelect (visibleIds, kept);

    // The earlier value is restored rather than false, so a refresh inside another update does not
    // lift the outer guard too soon.
    const bool wasUpdating = updatingList;
    updatingList = true;
    wavetableList.updateContent();
    selectRow (row);
    updatingList = wasUpdating;

    // An outer update deals with the selection itself, so a nested refresh leaves selectedId
    // alone.
    if (! wasUpdating)
    {
        if (row >= 0)
        {
            // Compared after the details are updated, so typing in the search box does not replay
            // a wavetable that stays selected.
            const auto before = selectedId;
            selectedId = visibleIds[(size_t) row];
            updateSelectionDetails();
            if (selectedId != before && isBrowserShowing())
                auditionSelection();
        }
        else
        {
            // No row is left to select. The id is cleared before updateSelectionDetails, which
            // then disables loading and deleting and shows the message about the filters.
            selectedId.clear();
            stopAudition();
            updateSelectionDetails();
        }
    }
    resetFiltersButton.setEnabled (search.isNotEmpty() || sourceSelector.getSelectedId() != wt::allSources);
    wavetableList.repaint();
}

// Moves the selection to the wavetable the target oscillator has loaded. If the filters hide it,
// refreshList chooses a row instead. When the row is visible it is selected under the guard and
// nothing is played.
void KorvaneWavetableBrowser::selectTargetWavetable()
{
    selectedId = processor.getOscillatorWavetableId (getTargetOscillator());
    const auto found = std::find (visibleIds.begin(), visibleIds.end(), selectedId);
    if (found == visibleIds.end())
    {
        refreshList();
        return;
    }
    const bool wasUpdating = updatingList;
    updatingList = true;
    selectRow ((int) (found - visibleIds.begin()));
    updatingList = wasUpdating;
    updateSelectionDetails();
}

// Handles changes of row made in the list itself; those made by the page return at the first test.
// A row outside visibleIds, such as -1 after deselecting, clears the selection.
void KorvaneWavetableBrowser::selectedRowsChanged (int row)
{
    if (updatingList)
        return;
    if (row < 0 || row >= (int) visibleIds.size())
    {
        selectedId.clear();
        stopAudition();
        updateSelectionDetails();
        return;
    }
    const auto before = selectedId;
    selectedId = visibleIds[(size_t) row];
    updateSelectionDetails();
    if (selectedId != before && isBrowserShowing())
        auditionSelection();
}

void KorvaneWavetableBrowser::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (row < 0 || row >= (int) visibleIds.size())
        return;
    // Set here as well, so the load acts on the row that was clicked and does not rely on
    // selectedRowsChanged having run.
    selectedId = visibleIds[(size_t) row];
    loadSelectedWavetable();
}

// Brings the overview, the preview bank, the buttons and the status into line with selectedId. The
// region part runs when the id has changed. The bank then takes one of four ways: nothing
// selected, already on order, available at once, or requested from the worker.
void KorvaneWavetableBrowser::updateSelectionDetails()
{
    // Without this test a second call for the same wavetable would throw away the region the user
    // has set. rescanLibrary clears overviewId to force a new reading.
    if (overviewId != selectedId)
    {
        overviewId = selectedId;
        regionStartSlider.setValue (0.0, juce::dontSendNotification);
        regionEndSlider.setValue (100.0, juce::dontSendNotification);
        // A user WAV's overview reads the whole file (tens of milliseconds
        // for a long recording): the library's worker reads it, and the
        // region controls wait for it disabled. An older selection's answer
        // is let go with its request.
        sourceOverview = {};
        pendingOverview = library.requestSourceOverview (
            selectedId, [safe = juce::Component::SafePointer<KorvaneWavetableBrowser> (this),
                         id = selectedId] (const KorvaneWavetableLibrary::SourceOverview& overview, const juce::String&) {
                // If the user goes from A to B before A's overview arrives, the answer carries id
                // A while overviewId is B, and it is dropped.
                if (safe == nullptr || safe->overviewId != id)
                    return;
                safe->pendingOverview.reset();
                safe->sourceOverview = overview;
                safe->updateRegionControls();
                safe->repaint();
            });
    }
    updateRegionControls();

    // Both the pending request and the shown bank are dropped, so no earlier wavetable can appear
    // under an empty selection.
    if (selectedId.isEmpty())
    {
        pendingBank.reset();
        previewBank.reset();
        updateAuditionButton();
        loadButton.setEnabled (false);
        deleteButton.setEnabled (false);
        setStatus ([] { return kvane::ui::translate ("No wavetables match the current filters. Use RESET FILTERS to show all sources."); });
        repaint();
        return;
    }

    if (pendingBank != nullptr && pendingId == selectedId)
        return; // still being built; it arrives as asked

    // A bank the library has at hand comes at once; one it must build from
    // its WAV (a large table takes tens of milliseconds) is built on the
    // library's worker while the message thread goes on.
    pendingBank.reset();
    if (auto ready = library.findBuiltBank (selectedId, true))
    {
        showPreviewBank (std::move (ready), {});
        return;
    }
    // An id the library does not list, such as that of an oscillator whose file is missing, is
    // loaded directly, which gives a bank or an error text at once. LOAD stays disabled in either
    // case, since showPreviewBank asks for an entry.
    if (library.findEntry (selectedId) == nullptr)
    {
        juce::String error;
        auto bank = library.loadBank (selectedId, error, true);
        showPreviewBank (std::move (bank), error);
        return;
    }

    previewBank.reset();
    stopAudition(); // the older selection is not heard as this one
    // Set before the request so that an answer can be matched with it. The callback compares its
    // own id with both pendingId and selectedId.
    pendingId = selectedId;
    pendingBank = library.requestBank (selectedId, true,
                                       [safe = juce::Component::SafePointer<KorvaneWavetableBrowser> (this),
                                        id = selectedId] (std::shared_ptr<const kvane::WavetableBank> bank,
                                                          const juce::String& error) {
                                           if (safe == nullptr || safe->pendingId != id || safe->selectedId != id)
                                               return;
                                           // Copied first because showPreviewBank calls
                                           // stopAudition when the bank is null; the decision used
                                           // is the one that stood on arrival.
                                           const bool audition = safe->auditionOnArrival;
                                           safe->pendingBank.reset();
                                           // A result shown meanwhile (an import, a region, a load)
                                           // is newer than the preview and stays.
                                           const bool statusStands = safe->statusSerial == safe->previewStatusSerial;
                                           // If "Preparing preview..." was message 8 and a load
                                           // has since shown message 9, the serials differ and
                                           // keepStatus is true. The bank is still taken over, and
                                           // only the text stays.
                                           safe->showPreviewBank (std::move (bank), error, ! statusStands);
                                           if (audition)
                                               safe->auditionSelection();
                                       });
    updateAuditionButton();
    setStatus ([] { return kvane::ui::translate ("Preparing preview..."); });
    // Must follow setStatus, which raises the serial. Read earlier, it would never match, and the
    // finished preview could not replace the waiting text.
    previewStatusSerial = statusSerial;
    const auto* entry = library.findEntry (selectedId);
    // Loading waits for the bank, but deleting needs just a User entry (kind 1) and is offered at
    // once.
    loadButton.setEnabled (false);
    deleteButton.setEnabled (entry != nullptr && entry->kind == 1);
    repaint();
}

// The common end of the direct and the delayed way. A null bank means failure: the audition stops,
// LOAD is disabled and the error is shown unless keepStatus is set.
void KorvaneWavetableBrowser::showPreviewBank (std::shared_ptr<const kvane::WavetableBank> bank, const juce::String& error,
                                               bool keepStatus)
{
    previewBank = std::move (bank);
    if (previewBank == nullptr)
        stopAudition();
    updateAuditionButton();
    // The frame count is captured instead of the bank, so the status text does not keep the bank
    // in memory. A count of -1 stands for no bank and selects the error message.
    if (! keepStatus)
        setStatus ([frames = previewBank != nullptr ? previewBank->getNumFrames() : -1, error] {
            return frames >= 0 ? kvane::editor::wavetable::previewReadyMessage (frames)
                               : kvane::editor::wavetable::shownLibraryMessage (error);
        });
    const auto* entry = library.findEntry (selectedId);
    loadButton.setEnabled (entry != nullptr && previewBank != nullptr);
    deleteButton.setEnabled (entry != nullptr && entry->kind == 1);
    repaint();
}

// Does nothing for an id the filters hide, so what is loaded is a row the user can see. The name
// is read back from the processor after the load and copied, and the message keeps naming that
// wavetable even if the oscillator changes later.
void KorvaneWavetableBrowser::loadSelectedWavetable()
{
    if (selectedId.isEmpty() || std::find (visibleIds.begin(), visibleIds.end(), selectedId) == visibleIds.end())
        return;
    const int target = getTargetOscillator();
    juce::String error;
    if (processor.setOscillatorWavetable (target, selectedId, error, false))
        setStatus ([name = processor.getOscillatorWavetableName (target), oscillator = oscillatorName (target)] {
            return kvane::ui::translateWithArgs ("Loaded %1 into %2.", { name, oscillator });
        });
    else
        setStatus ([error] { return kvane::editor::wavetable::shownLibraryMessage (error); });
}

// The overview is forgotten first, so that even an unchanged id is read again from the library.
// The list is then rebuilt before selectTargetWavetable searches visibleIds. The selection ends on
// the target oscillator's wavetable if it is visible, not on the row selected before.
void KorvaneWavetableBrowser::rescanLibrary()
{
    stopAudition();
    overviewId.clear();
    sourceOverview = {};
    pendingOverview.reset();
    library.rescan();
    refreshList();
    selectTargetWavetable();
}

//==============================================================================
void KorvaneWavetableBrowser::confirmDeleteSelected()
{
    // Deleting is offered for a User entry (kind 1) that the current filters show; anything else
    // returns without a question.
    const auto* entry = library.findEntry (selectedId);
    if (entry == nullptr || entry->kind != 1
        || std::find (visibleIds.begin(), visibleIds.end(), entry->id) == visibleIds.end())
        return;

    // Lists the oscillators that use the file now, as "OSC A, OSC C" or NONE. This is for the
    // message alone; deleteConfirmed checks again which ones to change.
    juce::StringArray users;
    for (int osc = 0; osc < 4; ++osc)
        if (processor.getOscillatorWavetableId (osc) == entry->id)
            users.add (oscillatorName (osc));

    juce::String message;
    message << kvane::ui::translateWithArgs ("Permanently delete \"%1\" and its library WAV file? This cannot be undone.",
                                             { entry->name })
            << "\n\n"
            << kvane::ui::translate ("Any oscillator using this wavetable will switch to the Factory table. Currently:") << " "
            << (users.isEmpty() ? kvane::ui::translate ("NONE") : users.joinIntoString (", ")) << ".\n\n"
            << kvane::ui::translate ("Saved presets that reference this WAV will need the file restored or relinked.");

    // The id and name are copied because the answer may come much later, when the entry pointer
    // could be out of date after a rescan.
    if (askToDelete)
        askToDelete (message, [safe = juce::Component::SafePointer<KorvaneWavetableBrowser> (this), id = entry->id,
                               name = entry->name] (bool confirmed) {
            if (safe != nullptr && confirmed)
                safe->deleteConfirmed (id, name);
        });
}

// Looks the entry up again, since the library may have changed while the question was open.
void KorvaneWavetableBrowser::deleteConfirmed (const juce::String& id, const juce::String& name)
{
    const auto* entry = library.findEntry (id);
    if (entry == nullptr || entry->kind != 1)
    {
        // The refresh comes before the message because it sets a status of its own through
        // updateSelectionDetails and would overwrite it.
        refreshList();
        setStatus ([] { return kvane::ui::translate ("The selected User wavetable is no longer available."); });
        return;
    }

    juce::String error;
    // A failed deletion returns here, before any oscillator has been changed.
    if (! library.deleteUserWavetable (id, error))
    {
        setStatus ([error] { return kvane::editor::wavetable::shownLibraryMessage (error); });
        return;
    }
    // An optional tells "no failure" apart from a failure whose error text is empty. If several
    // oscillators fail, the last text is the one shown.
    std::optional<juce::String> fallbackFailure;
    for (int osc = 0; osc < 4; ++osc)
    {
        // Oscillators with another wavetable keep it; each one that used the deleted id is moved
        // to the factory table.
        if (processor.getOscillatorWavetableId (osc) != id)
            continue;
        juce::String fallbackError;
        if (! processor.setOscillatorWavetable (osc, "factory:core", fallbackError, false))
            fallbackFailure = fallbackError;
    }
    // If the refresh starts a new preview, the message below raises the serial past
    // previewStatusSerial, so the arriving bank does not wipe out the result of the deletion.
    refreshList();
    setStatus ([name, fallbackFailure] {
        auto text = kvane::ui::translate ("Deleted User wavetable:") + " " + name + ".";
        if (fallbackFailure.has_value())
            text << " " << kvane::ui::translate ("Factory fallback failed:") << " "
                 << kvane::editor::wavetable::shownLibraryMessage (*fallbackFailure);
        return text;
    });
}

//==============================================================================
void KorvaneWavetableBrowser::resized()
{
    // The rectangles come from one calculation on the current size and are kept in the member, and
    // the child bounds below are copies of them.
    layout = wt::layoutBrowser (getWidth(), getHeight());
    backdrop->setBounds (getLocalBounds());
    using Tool = wt::BrowserLayout::Tool;
    targetSelector.setBounds (layout.tools[Tool::target]);
    sourceSelector.setBounds (layout.tools[Tool::source]);
    searchEditor.setBounds (layout.tools[Tool::search]);
    resetFiltersButton.setBounds (layout.tools[Tool::resetFilters]);
    importButton.setBounds (layout.tools[Tool::import]);
    rescanButton.setBounds (layout.tools[Tool::rescan]);
    deleteButton.setBounds (layout.tools[Tool::remove]);
    autoAuditionButton.setBounds (layout.tools[Tool::autoAudition]);
    replayButton.setBounds (layout.tools[Tool::replay]);
    statusLabel.setBounds (layout.status);
    wavetableList.setBounds (layout.list);
    loadButton.setBounds (layout.load);
    createRegionButton.setBounds (layout.createRegion);
    regionStartLabel.setBounds (layout.startLabel);
    regionStartSlider.setBounds (layout.startSlider);
    regionEndLabel.setBounds (layout.endLabel);
    regionEndSlider.setBounds (layout.endSlider);
}

// Applies the placeholder again, because it was given a fixed colour that does not follow a change
// of palette by itself.
void KorvaneWavetableBrowser::lookAndFeelChanged()
{
    kvane::ui::applyPlaceholder (searchEditor, "Search wavetables...", placeholderColour (*this));
    repaint();
}

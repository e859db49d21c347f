// The preset toolbar and the status line: building them, the hidden list box
// that follows the library, INIT, UNDO / REDO, and the line's refresh.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/UndoStepNames.h"
#include "editor/chrome/PresetLibraryMessages.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/LiteralTexts.h"
#include "ui/SelectorControls.h"
#include "ui/Translate.h"

namespace
{
double hiResMilliseconds() { return juce::Time::getMillisecondCounterHiRes(); }

// The four properties of a quiet header button.
void makeChromeControl (juce::Button& button) { kvane::ui::setButtonRole (button, 5); }

juce::String presetIdentityKey (const KorvanePresetLibrary& library)
{
    return library.getCurrentPresetId() + "\n" + library.getCurrentPresetName() + "\n" + juce::String (library.getCurrentPresetSource());
}
} // namespace

void KorvaneAudioProcessorEditor::setupPresetToolbar()
{
    if (! statusClock)
        statusClock = hiResMilliseconds;

    toolbar.previous.setComponentID ("preset.previous");
    toolbar.next.setComponentID ("preset.next");
    toolbar.statusLabel.setComponentID ("preset.status");
    toolbar.save.setComponentID ("preset.save");
    toolbar.undo.setComponentID ("history.undo");
    toolbar.redo.setComponentID ("history.redo");
    for (juce::Component* c : { (juce::Component*) &toolbar.previous, (juce::Component*) &toolbar.next,
                                (juce::Component*) &toolbar.presetList, (juce::Component*) &toolbar.statusLabel,
                                (juce::Component*) &toolbar.init, (juce::Component*) &toolbar.save,
                                (juce::Component*) &toolbar.undo, (juce::Component*) &toolbar.redo })
        addAndMakeVisible (c);

    toolbar.statusLabel.setJustificationType (juce::Justification::centredLeft);
    toolbar.statusLabel.setColour (juce::Label::textColourId, lookAndFeel.getPalette().textSecondary);

    toolbar.previous.onClick = [this] { stepPresetBrowserSelection (-1); };
    toolbar.next.onClick = [this] { stepPresetBrowserSelection (1); };
    toolbar.init.onClick = [this] {
        korvaneProcessor.getPresetLibrary().loadInitPreset();
        // The user folder is read again: a preset file added or removed
        // behind the editor's back shows, or goes, here (a warm scan of a
        // few hundred presets is a few milliseconds).
        refreshPresetList();
        syncPresetSelection();
        updateStatusLine (false);
    };
    toolbar.save.onClick = [this] { saveDrawer->toggleFromSaveButton(); };
    const auto step = [this] (bool undo) {
        auto& history = korvaneProcessor.getUndoManager();
        if (! (undo ? history.canUndo() : history.canRedo()))
            return;
        if (undo ? history.undo() : history.redo())
        {
            korvaneProcessor.syncRuntimeFromStateTrees();
            // What the status said (a variation's count, the load just taken
            // back) described the step, not the sound now playing.
            korvaneProcessor.getPresetLibrary().historyStepped();
        }
        updateStatusLine (false);
    };
    toolbar.undo.onClick = [step] { step (true); };
    toolbar.redo.onClick = [step] { step (false); };
    toolbar.presetList.onChange = [this] { loadSelectedListPreset(); };

    for (auto* button : { &toolbar.previous, &toolbar.next, &toolbar.init, &toolbar.save, &toolbar.undo, &toolbar.redo })
        makeChromeControl (*button);

    refreshPresetList();
    syncPresetSelection();
    updateStatusLine (false);
}

void KorvaneAudioProcessorEditor::refreshPresetList()
{
    auto& library = korvaneProcessor.getPresetLibrary();
    library.rescan();
    kvane::editor::fillPresetListBox (toolbar.presetList, kvane::editor::presetListRows (library.getEntries()), toolbar.presetIds);
    // The browser follows the same catalogue, and its rows say which preset
    // is loaded; "<" and ">" step through its result even while it is closed.
    if (presetBrowserDrawer != nullptr)
    {
        presetBrowserDrawer->refreshPresetBrowserFilterChoices();
        presetBrowserDrawer->refreshPresetBrowser (false);
    }
}

void KorvaneAudioProcessorEditor::syncPresetSelection()
{
    const auto& library = korvaneProcessor.getPresetLibrary();
    listedPresetIdentity = presetIdentityKey (library);
    const int index = kvane::editor::presetListIndexFor (library.getEntries(), toolbar.presetIds.size(),
                                                         library.getCurrentPresetId(), library.getCurrentPresetName(),
                                                         library.getCurrentPresetSource());
    if (index >= 0)
        toolbar.presetList.setSelectedItemIndex (index, juce::dontSendNotification);
    else
        toolbar.presetList.setSelectedId (0, juce::dontSendNotification);
}

void KorvaneAudioProcessorEditor::loadSelectedListPreset()
{
    const int index = toolbar.presetList.getSelectedItemIndex();
    if (index < 0 || index >= toolbar.presetIds.size())
        return;
    auto& library = korvaneProcessor.getPresetLibrary();
    library.loadPresetById (toolbar.presetIds[index]);
    // The browser's rows say which preset is loaded.
    if (presetBrowserDrawer != nullptr)
        presetBrowserDrawer->refreshPresetBrowser (false);
    updateStatusLine (false);
}

void KorvaneAudioProcessorEditor::showTransientStatus (const juce::String& message, bool isError)
{
    transientStatus.show (message, isError, korvaneProcessor.getPresetLibrary().getStatusText(), statusClock());
    updateStatusLine (true);
}

void KorvaneAudioProcessorEditor::updateStatusLine (bool keepTransient)
{
    const auto previousText = toolbar.statusLabel.getText();
    const auto& library = korvaneProcessor.getPresetLibrary();
    auto view = kvane::editor::evaluateStatusLine (transientStatus, library.getStatusText(), keepTransient, statusClock());
    // A library message with a name is translated here, so the name is shown as typed.
    bool asTyped = view.literal;
    if (const auto shown = view.literal ? std::nullopt : kvane::editor::shownPresetLibraryMessage (view.text))
    {
        view.text = *shown;
        asTyped = true;
    }

    auto& label = toolbar.statusLabel;
    kvane::ui::showTextAsTyped (label, asTyped);
    kvane::ui::showTooltipAsTyped (label, asTyped);
    label.setText (view.text, juce::dontSendNotification); // catalogue: messages are translated where they are made
    label.setTooltip (view.text);                           // catalogue: as above
    const auto& palette = lookAndFeel.getPalette();
    label.setColour (juce::Label::textColourId, view.colour == kvane::editor::StatusColour::accent3   ? palette.accent (3)
                                                : view.colour == kvane::editor::StatusColour::accent0 ? palette.accent (0)
                                                                                                      : palette.textSecondary);
    if (view.text != previousText)
        repaint();

    auto& history = korvaneProcessor.getUndoManager();
    toolbar.undo.setEnabled (history.canUndo());
    toolbar.redo.setEnabled (history.canRedo());
    // The step names are shown translated where they are composed here.
    kvane::ui::showTooltipAsTyped (toolbar.undo);
    kvane::ui::showTooltipAsTyped (toolbar.redo);
    // catalogue: translated pieces around the history's own step names, shown in the language
    toolbar.undo.setTooltip (history.canUndo() ? kvane::ui::translate ("Undo:") + " " + kvane::editor::shownStepName (history.getUndoDescription())
                                               : kvane::ui::translate ("Nothing to undo"));
    // catalogue: as above
    toolbar.redo.setTooltip (history.canRedo() ? kvane::ui::translate ("Redo:") + " " + kvane::editor::shownStepName (history.getRedoDescription())
                                               : kvane::ui::translate ("Nothing to redo"));

    // The list, the browser's rows and the save form follow the current
    // sound where the status line does: every editor action that replaces
    // the sound ends here, and the slow refresh pass brings what happened
    // behind the editor's back (a host restoring a state).
    if (presetIdentityKey (library) != listedPresetIdentity)
    {
        syncPresetSelection();
        if (presetBrowserDrawer != nullptr)
            presetBrowserDrawer->refreshPresetBrowser (true); // which row is LOADED; the recents stay where they are
    }
    if (saveDrawer != nullptr)
    {
        saveDrawer->followCurrentSound();
        saveDrawer->updateDeleteButton();
    }

    // A preset load clears both compare snapshots: the drawer and the A/B
    // tooltip must not go on offering them.
    if (creativeDrawer != nullptr)
        creativeDrawer->updateCompareStatus();
}

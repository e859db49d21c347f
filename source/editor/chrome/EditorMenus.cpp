// The OPTIONS (tools) menu and the logo menu. Both are built afresh on every
// click, so ticks and enabled states are those of the moment they open, and
// shown asynchronously: an answer that arrives after the editor closed finds
// its SafePointer empty and does nothing.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/ToolsMenu.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageTypography.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"

namespace
{
namespace ids = kvane::editor::toolsMenuIds;

// The engine quality list's text for an override 0-2.
juce::String qualityText (juce::AudioProcessorValueTreeState& tree, int quality)
{
    // The cast gives null when the parameter is absent or is not a choice, and the fixed names
    // below take over. The index is limited to the list, so 5 in a list of three picks the last
    // entry.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("qualityMode")))
        return choice->choices[juce::jlimit (0, choice->choices.size() - 1, quality)];
    const char* const fallback[] { "ECO 1x", "NORMAL 2x", "HIGH 4x" };
    return fallback[juce::jlimit (0, 2, quality)];
}
} // namespace

void KorvaneAudioProcessorEditor::showToolsMenu()
{
    // Everything the menu depends on is gathered into one plain state first, so buildToolsMenu
    // needs no access to the editor or processor.
    auto& history = korvaneProcessor.getUndoManager();
    kvane::editor::ToolsMenuState state;
    state.canUndo = history.canUndo();
    state.canRedo = history.canRedo();
    // The description is asked for only when there is a step to name; otherwise it stays empty.
    state.undoDescription = state.canUndo ? history.getUndoDescription() : juce::String();
    state.redoDescription = state.canRedo ? history.getRedoDescription() : juce::String();
    state.languageCode = kvane::ui::currentLanguageCode();
    state.languagePreference = kvane::ui::languagePreference();
    state.qualityOverride = korvaneProcessor.getEngineQualityOverride();
    state.skin = uiSkinIndex;
    state.textSizeIndex = kvane::ui::textSizeIndex();
    state.visualQuality = korvaneProcessor.getUiVisualQuality();
    state.atmosphere = korvaneProcessor.getUiVectorAtmosphere();

    auto menu = kvane::editor::buildToolsMenu (state);
    menu.setLookAndFeel (&lookAndFeel);
    juce::Component::SafePointer<KorvaneAudioProcessorEditor> editor (this);
    // The deletion check makes JUCE dismiss the open menu if the editor goes away, and the target
    // component places the menu at the OPTIONS button.
    presentMenu (menu, juce::PopupMenu::Options().withTargetComponent (&header.options).withDeletionCheck (*this),
                 [editor] (int id) {
                     if (editor != nullptr)
                         editor->handleToolsMenuResult (id);
                 });
}

// Choices that come in groups are tested first, and each returns once handled. Whatever is left is
// a single command for the switch, so the id ranges must not overlap one another or the single
// ids.
void KorvaneAudioProcessorEditor::handleToolsMenuResult (int id)
{
    // A negative index means the id is not a text size choice.
    if (const int size = kvane::editor::textSizeIndexForResult (id, kvane::ui::textSizeIndex()); size >= 0)
    {
        const bool saved = kvane::ui::setTextSizeIndex (size, true);
        appliedTextSizeRevision = kvane::ui::textSizePreference().revision;
        kvane::ui::applyTextSizeToTextEditors (*this);
        // Reads the index back after setting it, so the message names the size now in force. A
        // failed save does not undo the change; it adds a note and marks the message as an error.
        auto message = kvane::ui::translate ("Text size") + ": "
                       + juce::String (kvane::ui::textSizePercentages[(size_t) kvane::ui::textSizeIndex()]) + "%";
        if (! saved)
            message << " / " << kvane::ui::translate ("Could not save the preference.");
        showTransientStatus (message, ! saved);
        repaint();
        content.repaint();
        return;
    }
    if (const auto language = kvane::editor::languageChoiceForResult (id); language.isNotEmpty())
    {
        // The language is set before applyLanguageChange so that the refresh already works with
        // the new one.
        const bool saved = kvane::ui::setInterfaceLanguage (language, true);
        applyLanguageChange();
        showTransientStatus (saved ? kvane::ui::translatable ("Language changed")
                                   : kvane::ui::translatable ("Language changed for this session. Could not save the preference."),
                             ! saved);
        return;
    }
    // Five levels, both ends included. The offset is the level itself: the first id stores 0 and
    // the last stores 4.
    if (id >= ids::visualQualityFirst && id <= ids::visualQualityFirst + 4)
    {
        korvaneProcessor.setUiVisualQuality (id - ids::visualQualityFirst);
        applyVisualQualityRate();
        showTransientStatus (kvane::editor::visualFeedbackStatusText (id - ids::visualQualityFirst), false);
        return;
    }
    if (id >= ids::atmosphereFirst && id <= ids::atmosphereFirst + 2)
    {
        // Unlike the other groups this passes the whole id along with the current value, because
        // the result depends on what is set now.
        korvaneProcessor.setUiVectorAtmosphere (kvane::editor::toggledAtmosphere (korvaneProcessor.getUiVectorAtmosphere(), id));
        repaint();
        return;
    }
    if (id >= ids::qualityFirst && id <= ids::qualityFirst + 3)
    {
        korvaneProcessor.setEngineQualityOverride (id - 41);
        refreshStatusStrip();
        // The first of the four ids hands the quality back to the preset. The other three name an
        // override, and qualityText supplies its wording.
        if (id == ids::qualityFirst)
            showTransientStatus (kvane::ui::translatable ("QUALITY: FOLLOW PRESET"), false);
        else
            showTransientStatus (juce::String (kvane::ui::translatable ("QUALITY OVERRIDE")) + ": "
                                     + qualityText (korvaneProcessor.getParameterTree(), id - 41),
                                 false);
        return;
    }
    // Thirteen skins, offsets 0 to 12; the upper bound is excluded here. The processor and the
    // editor's theme must get the same index.
    if (id >= ids::skinFirst && id < ids::skinFirst + 13)
    {
        korvaneProcessor.setUiSkin (id - ids::skinFirst);
        applyTheme (id - ids::skinFirst);
        return;
    }

    switch (id)
    {
        // Triggers the real button, so the menu and a click share one path. JUCE delivers
        // triggerClick as a message, so the action runs after this method has returned, and a
        // button that is disabled by then ignores it.
        case ids::undo: toolbar.undo.triggerClick(); break;
        case ids::redo: toolbar.redo.triggerClick(); break;
        case ids::presetBrowser: setPresetBrowserVisible (true); break;
        case ids::saveDrawer: saveDrawer->openForSaving(); break;
        case ids::modulationMatrix:
            // Selector ids are page index + 1, so page 3 is id 4. The synchronous notification
            // lets the page change run before the view is set on it; an asynchronous one would
            // come too late.
            pageSelector.setSelectedId (modulationPageIndex + 1, juce::sendNotificationSync);
            setModulationView (2);
            break;
        case ids::creativeDrawer: setCreativeDrawerVisible (true); break;
        case ids::updates: header.versionButton.triggerClick(); break;
        // The button toggles its panel, so choosing this item while the panel is open closes it.
        case ids::performanceOptions: dspButton.triggerClick(); break;
        case ids::midiXy: toggleMidiXyPanel(); break;
        case ids::panic: korvaneProcessor.panic(); break;
        case ids::clearFxHolds: korvaneProcessor.releaseFxHolds(); break;
        case ids::diagnostics:
            setPresetBrowserVisible (false);
            setSaveDrawerVisible (false);
            setCreativeDrawerVisible (false);
            // The casts give the list one element type, as the three panels are of different
            // classes.
            for (juce::Component* panel : { (juce::Component*) performanceOptionsPanel.get(), (juce::Component*) updatesPanel.get(),
                                            (juce::Component*) midiXyPanel.get() })
                if (panel != nullptr)
                    panel->setVisible (false);
            showDiagnosticsPanel();
            break;
        default: break; // 0: the menu was dismissed
    }
}

void KorvaneAudioProcessorEditor::toggleMidiXyPanel()
{
    if (midiXyPanel == nullptr)
        return;
    // Refreshed before the visibility flips, so the panel does not appear with old values.
    midiXyPanel->refreshControls();
    midiXyPanel->setVisible (! midiXyPanel->isVisible());
    // Evaluated after the flip: the panel takes the keyboard focus when it has just appeared, and
    // not when it was just hidden.
    midiXyPanel->toFront (midiXyPanel->isShowing());
}

void KorvaneAudioProcessorEditor::showLogoMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem (1, kvane::ui::translate ("Take a little break"));
    juce::Component::SafePointer<KorvaneAudioProcessorEditor> editor (this);
    presentMenu (menu, juce::PopupMenu::Options().withTargetComponent (&logoButton).withDeletionCheck (*this),
                 [editor] (int id) {
                     if (editor != nullptr)
                         editor->handleLogoMenuResult (id);
                 });
}

// Both menus are shown through here. A menuPresenter, when set, replaces the popup and takes over
// the answer callback, so it is the one to call it with the chosen id, or 0 for none.
void KorvaneAudioProcessorEditor::presentMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                                               std::function<void (int)> answer)
{
    if (menuPresenter)
    {
        menuPresenter (menu, options, std::move (answer));
        return;
    }
    menu.showMenuAsync (options, std::move (answer));
}

void KorvaneAudioProcessorEditor::handleLogoMenuResult (int id)
{
    // A dismissed menu answers 0, which leaves the page and panels as they are.
    if (id != 1)
        return;
    showPage (homePage);
    for (juce::Component* panel : { (juce::Component*) performanceOptionsPanel.get(), (juce::Component*) midiXyPanel.get(),
                                    (juce::Component*) updatesPanel.get() })
        if (panel != nullptr)
            panel->setVisible (false);
    // Comes last, once the home page is showing and the panels are hidden. Without a dashboard,
    // the change of page is all that remains.
    if (dashboard != nullptr)
        dashboard->openVectorBreak();
}

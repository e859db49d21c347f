/*
 * Checks the OPTIONS and logo menus from both ends: the items built for a given state, and what
 * the editor does with the id a menu returns. Most results are read back twice, from the setting
 * itself and from the message in the toolbar. Page stepping through the navigation order is
 * covered as well. Text size and language belong to the whole process, so tests that change them
 * first create a PreferencesKept, which puts the old values back after the editor and processor
 * have gone.
 */
#include "editor/chrome/ToolsMenu.h"

#include "ChromeTestSupport.h"
#include "ui/InterfaceLanguage.h"
#include "ui/TextSizePreference.h"
#include "ui/ThemePalette.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

namespace
{
namespace ids = kvane::editor::toolsMenuIds;

// The second iterator argument makes the search go into submenus. The pointer returned refers to
// an item inside the menu, so the menu must outlive it, and an unknown id gives null.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id)
            return &it.getItem();
    return nullptr;
}

// Keeps the process-wide preferences the tests change as they were.
struct PreferencesKept
{
    // The language preference is stored rather than the language in use, because it may be
    // "system", and that choice has to be put back as it was.
    PreferencesKept() : textSize (kvane::ui::textSizeIndex()), language (kvane::ui::languagePreference()) {}
    // Restoring in the destructor also covers tests that leave early through a failed ASSERT.
    ~PreferencesKept()
    {
        kvane::ui::setTextSizeIndex (textSize, true);
        kvane::ui::setInterfaceLanguage (language, true);
    }
    int textSize;
    juce::String language;
};
} // namespace

TEST (ToolsMenu, TicksAndEnabledStatesFollowTheStateItOpensOn)
{
    // A state left at its defaults has no history, so undo and redo are present but disabled.
    kvane::editor::ToolsMenuState state;
    const auto emptyHistory = kvane::editor::buildToolsMenu (state);
    ASSERT_NE (findItem (emptyHistory, ids::undo), nullptr);
    EXPECT_EQ (findItem (emptyHistory, ids::undo)->text, "Undo");
    EXPECT_FALSE (findItem (emptyHistory, ids::undo)->isEnabled);
    EXPECT_FALSE (findItem (emptyHistory, ids::redo)->isEnabled);

    struct Case
    {
        int textSize, id;
        bool enabled, ticked;
    };
    // At the largest size, 3, "larger" (570) is disabled, and at 0 so are "smaller" (571) and
    // "reset" (572). The fixed sizes start at 580, so index 1 ticks 581 and leaves 580 unticked.
    const Case sizes[] = { { 3, 570, false, false }, { 2, 570, true, false }, { 0, 571, false, false }, { 0, 572, false, false },
                           { 1, 572, true, false },  { 1, 581, true, true },  { 1, 580, true, false } };
    for (const auto& c : sizes)
    {
        state.textSizeIndex = c.textSize;
        const auto menu = kvane::editor::buildToolsMenu (state);
        const auto* item = findItem (menu, c.id);
        ASSERT_NE (item, nullptr) << c.id;
        EXPECT_EQ (item->isEnabled, c.enabled) << c.textSize << " " << c.id;
        EXPECT_EQ (item->isTicked, c.ticked) << c.textSize << " " << c.id;
    }

    state.qualityOverride = 2;
    // Atmosphere is a set of bits: 5 is binary 101, so items 30 and 32 are ticked and 31 is not.
    state.atmosphere = 5;
    state.visualQuality = 3;
    state.skin = 4;
    state.languagePreference = "system";
    const auto menu = kvane::editor::buildToolsMenu (state);
    // Each chosen value is paired with a neighbour that must stay unticked, which catches a menu
    // that ticks too much.
    for (const auto& [id, ticked] : { std::pair { 40, false }, { 43, true }, { 30, true }, { 31, false }, { 32, true }, { 23, true },
                                      { 22, false }, { 94, true }, { 90, false }, { 590, true }, { 600, false } })
    {
        ASSERT_NE (findItem (menu, id), nullptr) << id;
        EXPECT_EQ (findItem (menu, id)->isTicked, ticked) << id;
    }
    EXPECT_NE (findItem (menu, 102), nullptr);
    EXPECT_EQ (findItem (menu, 103), nullptr);
}

TEST (ToolsMenu, TheHelpItemReadsPolishOnlyInPolish)
{
    PreferencesKept kept;
    // Built once, before the language changes: the item carries its source text, and the
    // translation happens on each lookup below.
    const auto menu = kvane::editor::buildToolsMenu ({});
    for (const auto& [code, text] : { std::pair { "pl", "Pomoc / diagnostyka" }, { "en", "Help / diagnostics" } })
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (code, false));
        EXPECT_EQ (kvane::ui::translate (findItem (menu, ids::diagnostics)->text), text) << code;
    }
    // A third language makes sure the Polish text is not what every language other than English
    // receives.
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("de", false));
    EXPECT_NE (kvane::ui::translate (findItem (menu, ids::diagnostics)->text), "Pomoc / diagnostyka");
}

TEST (ToolsMenu, ResultsForTextSizeLanguageQualityAndAtmosphere)
{
    // Declared first and therefore destroyed last, once the editor that follows these preferences
    // is gone.
    PreferencesKept kept;
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    double now = 1000.0;
    editor->setStatusClock ([&now] { return now; });
    auto& status = editor->getPresetToolbar().statusLabel;
    // The expected messages are in English, so the language has to be fixed before the first one
    // is shown.
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("en", false));

    // Text size: the new index, clamped, and the message with its percentage.
    struct SizeCase
    {
        int from, id, to;
        const char* message;
    };
    // Each size index adds ten percent, so 0 is 100% and 3 is 130%. "Larger" from 3 and "smaller"
    // from 0 stay where they are but still report the size.
    const SizeCase sizes[] = { { 0, 570, 1, "Text size: 110%" }, { 3, 570, 3, "Text size: 130%" }, { 0, 571, 0, "Text size: 100%" },
                               { 2, 571, 1, "Text size: 110%" }, { 3, 572, 0, "Text size: 100%" }, { 0, 583, 3, "Text size: 130%" },
                               { 2, 580, 0, "Text size: 100%" } };
    for (const auto& c : sizes)
    {
        // The starting size is set directly, not through the menu, so the message checked below
        // comes from the item alone.
        kvane::ui::setTextSizeIndex (c.from, false);
        editor->handleToolsMenuResult (c.id);
        EXPECT_EQ (kvane::ui::textSizeIndex(), c.to) << c.from << " " << c.id;
        EXPECT_EQ (status.getText(), c.message) << c.from << " " << c.id;
    }
    // The message lasts 3,000 ms.
    now += 2999.0;
    // The clock stood at 1000 for every size above, so the last message is now 2999 ms old. One
    // more millisecond ends it.
    editor->updateStatusLine (true);
    EXPECT_EQ (status.getText(), "Text size: 100%");
    now += 1.0;
    editor->updateStatusLine (true);
    EXPECT_EQ (status.getText(), processor.getPresetLibrary().getStatusText());

    // Language: choosing the language already set still says so.
    for (const int id : { 590, 600 })
    {
        editor->handleToolsMenuResult (id);
        EXPECT_EQ (status.getText(), "Language changed") << id;
        // The preference is compared with the editor's own mapping from menu id to language
        // choice, so the test does not depend on the catalogue's order.
        EXPECT_EQ (kvane::ui::languagePreference(), kvane::editor::languageChoiceForResult (id)) << id;
    }

    // Engine quality override and its messages.
    const std::tuple<int, int, const char*> qualities[] = { { 43, 2, "QUALITY OVERRIDE: HIGH 4x" },
                                                            { 41, 0, "QUALITY OVERRIDE: ECO 1x" },
                                                            { 40, -1, "QUALITY: FOLLOW PRESET" } };
    for (const auto& [id, quality, message] : qualities)
    {
        editor->handleToolsMenuResult (id);
        EXPECT_EQ (processor.getEngineQualityOverride(), quality) << id;
        EXPECT_EQ (status.getText(), message) << id;
    }

    // Visual feedback: the level, the refresh rate and the message.
    editor->handleToolsMenuResult (21);
    EXPECT_EQ (processor.getUiVisualQuality(), 1);
    // The timer is checked along with the stored level, so a message that promises 15 FPS without
    // slowing the refresh would fail.
    EXPECT_TRUE (editor->isTimerRunningAt (15));
    EXPECT_EQ (status.getText(), "VISUAL FEEDBACK: ECO / 15 FPS");

    // Atmosphere: each item flips its own bit; twice restores.
    processor.setUiVectorAtmosphere (0b101);
    // The entries build on each other. From 101, item 32 clears the top bit (001) and then sets it
    // again (101), item 30 clears the lowest (100), and item 31 sets the middle one (110).
    for (const auto& [id, bits] : { std::pair { 32, 0b001 }, { 32, 0b101 }, { 30, 0b100 }, { 31, 0b110 } })
    {
        editor->handleToolsMenuResult (id);
        EXPECT_EQ (processor.getUiVectorAtmosphere(), bits) << id;
    }

    // Skin.
    editor->handleToolsMenuResult (92);
    EXPECT_EQ (processor.getUiSkin(), 2);
    // The processor stores the skin, while the editor has to take it up as its theme at once.
    EXPECT_EQ (editor->getThemeIndex(), 2);

    // A dismissed menu and ids it does not have change nothing.
    const auto stateBefore = processor.getParameterTree().state.toXmlString();
    const auto textBefore = status.getText();
    // JUCE reports a dismissed menu as 0. The other ids lie beside or between the ranges in use,
    // where a loose range check would let them through. The clock stands still, so the status text
    // cannot expire in the meantime.
    for (const int id : { 0, -1, 7, 25, 33, 44, 84, 103, 573, 584, 599, 600 + 25, 751 })
    {
        editor->handleToolsMenuResult (id);
        EXPECT_EQ (processor.getParameterTree().state.toXmlString(), stateBefore) << id;
        EXPECT_EQ (status.getText(), textBefore) << id;
    }
}

TEST (ToolsMenu, MatrixItemSwitchesToModulationsMatrixView)
{
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    // Starting on the modulation page as well shows that the view switches even when no page
    // change is needed.
    for (const int from : { KorvaneAudioProcessorEditor::fxPageIndex, KorvaneAudioProcessorEditor::modulationPageIndex })
    {
        editor->showPage (from);
        // The view is set to 0 first, so that finding 2 afterwards proves the item changed it.
        editor->setModulationView (0);
        editor->handleToolsMenuResult (ids::modulationMatrix);
        EXPECT_EQ (editor->getCurrentPage(), KorvaneAudioProcessorEditor::modulationPageIndex) << from;
        EXPECT_EQ (editor->getModulationView(), 2) << from;
    }
}

TEST (LogoMenu, OnlyItemOneGoesHomeAndHidesThePanels)
{
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    auto* options = editor->getPerformanceOptionsPanel();
    auto* midiXy = editor->getMidiXyPanel();
    ASSERT_TRUE (options != nullptr && midiXy != nullptr);

    for (const auto& [id, goesHome] : { std::pair { 0, false }, { 2, false }, { -1, false }, { 1, true } })
    {
        // Page and panels are set up again in every round, because the round with id 1 leaves the
        // page and hides both panels.
        editor->showPage (KorvaneAudioProcessorEditor::fxPageIndex);
        options->setVisible (true);
        midiXy->setVisible (true);
        editor->handleLogoMenuResult (id);
        // Home is page index 0. For the other ids, including 0 for a dismissed menu, the page and
        // the panels must stay as they were.
        EXPECT_EQ (editor->getCurrentPage(), goesHome ? 0 : KorvaneAudioProcessorEditor::fxPageIndex) << id;
        EXPECT_EQ (options->isVisible(), ! goesHome) << id;
        EXPECT_EQ (midiXy->isVisible(), ! goesHome) << id;
    }
}

TEST (DetailNavigation, PreviousAndNextWrapThroughTheNavigationOrder)
{
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    using E = KorvaneAudioProcessorEditor;
    // Neighbours follow the navigation order, which is not the order of the page indices. The
    // pairs around arpSeqPageIndex and homePage test the wrap at both ends.
    struct Case
    {
        int from, direction, to;
    };
    const Case cases[] = {
        { E::outputPageIndex, 1, E::msegPageIndex },         { E::msegPageIndex, -1, E::outputPageIndex },
        { E::arpSeqPageIndex, 1, E::homePage },              { E::homePage, -1, E::arpSeqPageIndex },
        { E::synthPageIndex, 1, E::wavetablePageIndex },     { E::wavetablePageIndex, -1, E::synthPageIndex },
        { E::homePage, 1, E::synthPageIndex },               { E::characterPageIndex, 1, E::fxPageIndex },
        { E::performancePageIndex, 1, E::arpSeqPageIndex }, { E::routingPageIndex, -1, E::msegPageIndex },
    };
    for (const auto& c : cases)
    {
        editor->showPage (c.from);
        editor->stepPage (c.direction);
        EXPECT_EQ (editor->getCurrentPage(), c.to) << c.from << " " << c.direction;
        // Button i stands for the page at place i of the navigation order, not for page i.
        // Checking each button proves that the old page's button is released too.
        for (int i = 0; i < E::numPages; ++i)
            EXPECT_EQ (editor->getPageButton (i).getToggleState(), E::navigationOrder[(size_t) i] == c.to) << c.from;
    }

    // Eleven steps either way come back to where they started.
    for (const int direction : { 1, -1 })
    {
        editor->showPage (E::characterPageIndex);
        // As many steps as there are pages make one full round, so a page skipped or visited twice
        // would end it somewhere else.
        for (int i = 0; i < E::numPages; ++i)
            editor->stepPage (direction);
        EXPECT_EQ (editor->getCurrentPage(), E::characterPageIndex) << direction;
    }

    // "TONE" shows CHARACTER and carries its page index in its ID.
    auto& tone = editor->getPageButton (4);
    // Place and page differ here: the button at place 4 opens page 6, and its ID has to carry the
    // page.
    EXPECT_EQ (tone.getComponentID(), "nav.detail.6");
    tone.onClick();
    EXPECT_EQ (editor->getCurrentPage(), E::characterPageIndex);
}

TEST (ToolsMenu, APreferenceThatCannotBeSavedHoldsForTheSessionAndSaysSoInTheFailureColour)
{
    PreferencesKept kept;
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    // A clock that stands still keeps each message on the label until the next one replaces it.
    editor->setStatusClock ([] { return 1000.0; });
    auto& status = editor->getPresetToolbar().statusLabel;
    const auto theme = kvane::ui::themePalette (editor->getThemeIndex());
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("en", false));
    kvane::ui::setTextSizeIndex (0, false);

    // A file where the preferences folder should be: nothing can be written there.
    const auto folder = kvane::ui::textSizePreferenceFile().getParentDirectory();
    // Both preference files must share one folder, so that blocking this single path makes both
    // kinds of save fail.
    ASSERT_EQ (folder, kvane::ui::languagePreferenceFile().getParentDirectory());
    // The real folder is moved aside rather than deleted, so its contents can be put back at the
    // end. If there is none yet, nothing is moved.
    const auto saved = folder.getSiblingFile ("Preferences-kept");
    if (folder.isDirectory())
        ASSERT_TRUE (folder.moveFileTo (saved));
    // The parent has to exist before a plain file can be written where the folder belongs.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    editor->handleToolsMenuResult (582);
    // The new size applies although it could not be written, and the message names both the size
    // and the failure.
    EXPECT_EQ (kvane::ui::textSizeIndex(), 2);
    EXPECT_EQ (status.getText(), "Text size: 120% / Could not save the preference.");
    EXPECT_EQ (status.findColour (juce::Label::textColourId), theme.accent (3));

    editor->handleToolsMenuResult (590);
    EXPECT_EQ (kvane::ui::languagePreference(), "system");
    EXPECT_EQ (status.getText(), "Language changed for this session. Could not save the preference.");
    EXPECT_EQ (status.findColour (juce::Label::textColourId), theme.accent (3));

    // The blocking file has to go before the folder can take its name back. PreferencesKept writes
    // the old values after this point, when the folder is usable again.
    folder.deleteFile();
    if (saved.isDirectory())
        saved.moveFileTo (folder);
}

TEST (ToolsMenu, AnAnswerAfterTheEditorClosedDoesNothing)
{
    PreferencesKept kept;
    const struct
    {
        const char* what;
        // A pointer to the member function that opens the menu lets both menus go through the same
        // steps.
        void (KorvaneAudioProcessorEditor::*show)();
        int answer;
    } menus[] = {
        { "tools", &KorvaneAudioProcessorEditor::showToolsMenu, ids::textSizeLarger },
        { "logo", &KorvaneAudioProcessorEditor::showLogoMenu, 1 },
    };
    for (const auto& m : menus)
    {
        // The round with the editor still open is the control: it shows that the same answer does
        // take effect, so "nothing happened" in the closed round means something.
        for (const bool closeFirst : { true, false })
        {
            kvane::ui::setTextSizeIndex (0, false);
            KorvaneAudioProcessor processor;
            // Held by pointer so that the editor can be closed in the middle of the round while
            // the processor lives on.
            auto editor = std::make_unique<kvane::test::ChromeEditor> (processor);
            std::function<void (int)> answer;
            (*editor)->setMenuPresenter ([&answer] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                                    std::function<void (int)> onAnswer) {
                EXPECT_NE (options.getTargetComponent(), nullptr);
                EXPECT_GT (menu.getNumItems(), 0);
                // Nothing is shown on screen. The callback is kept, so the test can answer at a
                // time it chooses, even after the editor has closed.
                answer = std::move (onAnswer);
            });
            (*editor)->showPage (KorvaneAudioProcessorEditor::fxPageIndex);
            ((**editor).*m.show)();
            // A callback stored by now proves that the menu went through the presenter.
            ASSERT_TRUE (answer != nullptr) << m.what;

            if (closeFirst)
                editor.reset();
            // With the editor closed, the callback must notice this and return without touching
            // the deleted object.
            answer (m.answer);
            if (closeFirst)
            {
                EXPECT_EQ (kvane::ui::textSizeIndex(), 0) << m.what; // nothing was applied
                continue;
            }
            // The size started at 0, so "larger" must give 1. The logo answer has to lead from the
            // FX page back to the home page.
            if (m.answer == ids::textSizeLarger)
                EXPECT_EQ (kvane::ui::textSizeIndex(), 1);
            else
                EXPECT_EQ ((*editor)->getCurrentPage(), KorvaneAudioProcessorEditor::homePage);
        }
    }
}

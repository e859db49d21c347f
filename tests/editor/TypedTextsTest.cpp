// What the musician typed, or a preset or wavetable file carries, reaches the
// screen as typed in every language: macro names, preset names, authors,
// banks, tags and descriptions, wavetable (imported file) names and scene
// point names. Each is typed here as a word the French catalogue translates;
// every place that shows it is painted with the catalogue as shipped and
// again with those words taken out of it, and must not change: a place that
// looked its text up would show "Basse" for "Bass", "COUPURE" for "Cutoff".

#include "content/WavetableTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/PresetBrowserDrawer.h"
#include "editor/chrome/ToolsMenu.h"
#include "editor/home/KorvaneDashboard.h"
#include "editor/pages/WavetablePage.h"
#include "editor/pages/modulation/ModMatrixList.h"
#include "editor/panels/KorvaneModuleVisual.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/InterfaceLanguage.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageCatalogue.h"
#include "ui/LiteralTexts.h"
#include "ui/Translate.h"

#include "EditorTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using kvane::test::languageMenuId;

// The words typed below; French translates each ("Cutoff" through "CUTOFF").
const juce::StringArray typedWords { "Cutoff", "Keys", "Reverb", "Bass" };

// The shipped catalogue without the typed words, while it lives.
struct CatalogueWithoutTypedWords
{
    CatalogueWithoutTypedWords() : shipped (kvane::ui::languageCatalogue())
    {
        auto trimmed = shipped;
        for (auto& [code, table] : trimmed.translations)
            for (const auto& word : typedWords)
            {
                table.erase (kvane::ui::normaliseTranslationKey (word));
                table.erase (kvane::ui::normaliseTranslationKey (word.toUpperCase()));
            }
        kvane::ui::detail::replaceLanguageCatalogue (std::move (trimmed));
    }
    ~CatalogueWithoutTypedWords() { kvane::ui::detail::replaceLanguageCatalogue (shipped); }

    kvane::ui::LanguageCatalogue shipped;
};

juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

// A menu item as the look-and-feel draws it for the menu of this component.
juce::Image menuItem (juce::Component& target, juce::LookAndFeel& laf, int itemId, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 320, 24, true);
    juce::Graphics g (image);
    juce::PopupMenu::Item item (text);
    item.itemID = itemId;
    laf.drawPopupMenuItemWithOptions (g, { 0, 0, 320, 24 }, false, item, juce::PopupMenu::Options().withTargetComponent (&target));
    return image;
}

// The component's tooltip as the editor's tooltip window shows it.
juce::Image tooltip (juce::Component& c, juce::LookAndFeel& laf)
{
    kvane::ui::KorvaneTooltipWindow window (nullptr);
    const auto tip = window.getTipFor (c);
    juce::Image image (juce::Image::ARGB, 420, 120, true);
    juce::Graphics g (image);
    laf.drawTooltip (g, tip, 420, 120);
    return image;
}

class TypedTexts : public kvane::test::PrivateDataRoot
{
protected:
    void TearDown() override
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
        kvane::ui::setInterfaceLanguage ("en", false);
        PrivateDataRoot::TearDown();
    }

    std::unique_ptr<KorvaneAudioProcessor> processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
};
} // namespace

TEST_F (TypedTexts, EveryPlaceShowsTheMusiciansWordsAsTyped)
{
    kvane::ui::setInterfaceLanguage ("fr", false);
    for (const auto& word : typedWords)
        ASSERT_NE (kvane::ui::translate (word), word) << word << " must be a word the catalogue translates";

    processor = std::make_unique<KorvaneAudioProcessor>();
    editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.0f);
    double now = 10000.0;
    editor->setStatusClock ([&now] { return now; });
    auto& laf = editor->getLookAndFeel();

    // Macro 3 renamed, as the name field or a preset leaves it.
    processor->setMacroName (2, "Cutoff");
    // A user preset carrying the typed words, loaded.
    auto& presets = processor->getPresetLibrary();
    KorvanePresetLibrary::PresetEntry entry;
    entry.name = "Keys";
    entry.category = "Lead";
    entry.author = "Reverb";
    entry.bank = "Bass";
    entry.tags = "Cutoff";
    entry.description = "Reverb";
    ASSERT_TRUE (presets.saveUserPreset (entry)) << presets.getStatusText();
    editor->refreshPresetList();
    juce::String presetId;
    for (const auto& e : presets.getEntries())
        if (e.name == "Keys")
            presetId = e.id;
    ASSERT_TRUE (presets.loadPresetById (presetId));
    // A wavetable imported from "Bass.wav", loaded into OSC A.
    const auto wav = scratch ("Bass.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (wav, 4096));
    auto* wavetables = editor->getWavetableBrowser();
    ASSERT_NE (wavetables, nullptr);
    wavetables->handleImportChoice (wav);
    ASSERT_TRUE (kvane::test::runMessagesUntil ([&] { return processor->getOscillatorWavetableName (0) == "Bass"; }))
        << processor->getOscillatorWavetableName (0);
    // Scene point B renamed.
    auto* home = editor->getDashboard();
    ASSERT_NE (home, nullptr);
    home->setScenesOpen (true);
    home->selectSceneCorner (1);
    home->getModel().renameScene ("Keys");

    auto* browser = editor->getPresetBrowserDrawer();
    ASSERT_NE (browser, nullptr);
    auto* matrix = editor->getModulationControls().matrix.get();
    ASSERT_NE (matrix, nullptr);
    KorvaneModuleVisual macroLevels (*processor, KorvaneModuleVisual::MacroLevels, 0);
    macroLevels.setLookAndFeel (&laf);
    macroLevels.setSize (420, 300);
    const struct CleanUp
    {
        ~CleanUp() { visual.setLookAndFeel (nullptr); }
        juce::Component& visual;
    } cleanUp { macroLevels };

    // Everything the editor composes is composed again in the language of the moment.
    int keysRow = -1;
    const auto refresh = [&] {
        editor->handleToolsMenuResult (languageMenuId ("fr"));
        editor->refreshPerformancePage();
        editor->refreshPresetList();
        editor->syncPresetSelection();
        browser->refreshPresetBrowser (false);
        keysRow = -1;
        for (size_t r = 0; r < browser->listModel.rows.size(); ++r)
            if (browser->listModel.rows[r].name == "Keys")
                keysRow = (int) r;
        ASSERT_GE (keysRow, 0);
        browser->list.selectRow (keysRow);
        home->refreshSceneControls();
        now += 5000.0; // past the "Language changed" message
        editor->updateStatusLine (true);
    };

    auto& quickSource = editor->getQuickModulation().modulationSourceBox;
    auto& presetList = editor->getPresetToolbar().presetList;
    auto& bankFilter = browser->filters[KorvanePresetBrowserDrawer::bankFilter];
    const int macroItem = 11; // macro 3 is source 10, item 11
    const struct Place
    {
        const char* what;
        std::function<juce::Image()> picture;
    } places[] {
        { "HOME's macro dial", [&] {
              // Its caption, under the knob: the knob follows the live value.
              auto& dial = home->getPerformanceControls().macroDials[2];
              return dial.createComponentSnapshot ({ 0, dial.getSlider().getBottom(), dial.getWidth(), 17 }, false, 1.0f);
          } },
        { "HOME's macro dial's tooltip", [&] { return tooltip (home->getPerformanceControls().macroDials[2].getSlider(), laf); } },
        { "PERFORMANCE's macro caption", [&] { return snapshot (editor->getPerformanceControls().macroCaptions[2]); } },
        { "PERFORMANCE's macro levels", [&] { return snapshot (macroLevels); } },
        { "the macro in the macro selector", [&] {
              auto& selector = editor->getPerformanceControls().selector;
              return menuItem (selector, laf, 3, selector.getItemText (2));
          } },
        { "the macro among the quick modulation sources", [&] {
              quickSource.setSelectedId (macroItem, juce::dontSendNotification);
              return menuItem (quickSource, laf, macroItem, quickSource.getItemText (quickSource.indexOfItemId (macroItem)));
          } },
        { "the macro in the quick modulation source box", [&] { return snapshot (quickSource); } },
        { "the macro among the matrix's sources", [&] {
              auto& box = matrix->getSourceFilter();
              return menuItem (box, laf, macroItem, box.getItemText (box.indexOfItemId (macroItem)));
          } },
        { "the preset in the header", [&] {
              return editor->createComponentSnapshot ({ 598, 5, 260, 49 }, false, 1.0f);
          } },
        { "the preset in the preset list", [&] {
              const int index = presetList.getSelectedItemIndex();
              return menuItem (presetList, laf, presetList.getItemId (index), presetList.getItemText (index));
          } },
        { "the preset in the status line", [&] { return snapshot (editor->getPresetToolbar().statusLabel); } },
        { "the status line's tooltip", [&] { return tooltip (editor->getPresetToolbar().statusLabel, laf); } },
        { "the browser's row (name and bank)", [&] {
              juce::Image image (juce::Image::ARGB, 600, 48, true);
              juce::Graphics g (image);
              browser->listModel.paintListBoxItem (keysRow, g, 600, 48, true);
              return image;
          } },
        { "the browser's name", [&] { return snapshot (browser->nameLabel); } },
        { "the browser's name tooltip", [&] { return tooltip (browser->nameLabel, laf); } },
        { "the browser's author, bank, tags and description", [&] {
              browser->detailsLabel.setSize (600, 300);
              return snapshot (browser->detailsLabel);
          } },
        { "the bank among the bank filter's items", [&] {
              const int index = bankFilter.getNumItems() - 1;
              return menuItem (bankFilter, laf, bankFilter.getItemId (index), bankFilter.getItemText (index));
          } },
        { "the wavetable on HOME's oscillator card", [&] {
              home->setSize (1600, 915);
              // The name's row: the card's waveform below it is live.
              const auto card = home->getLayout().oscillator (0);
              return home->createComponentSnapshot ({ card.getX() + 14, card.getY() + 37, 150, 16 }, false, 1.0f);
          } },
        { "the wavetable page's message (the import's, with the file's name)", [&] {
              EXPECT_TRUE (wavetables->getStatusText().contains ("Bass")) << wavetables->getStatusText();
              return wavetables->createComponentSnapshot (wavetables->getLayout().status, false, 1.0f);
          } },
        { "the scene point's button", [&] { return snapshot (home->getSceneControls().cornerButtons[1]); } },
        { "the scene point's name", [&] { return snapshot (home->getSceneControls().sceneNameLabel); } },
    };

    refresh();
    ASSERT_EQ (browser->nameLabel.getText(), "Keys");
    std::vector<juce::Image> shipped;
    for (const auto& place : places)
        shipped.push_back (place.picture());

    // Painted again as they stand, each place shows the same: a difference
    // below is the catalogue's doing.
    refresh();
    for (size_t i = 0; i < std::size (places); ++i)
        ASSERT_TRUE (kvane::test::sameImages (shipped[i], places[i].picture())) << places[i].what << " paints differently each time";

    const CatalogueWithoutTypedWords trimmed;
    refresh();
    for (size_t i = 0; i < std::size (places); ++i)
        EXPECT_TRUE (kvane::test::sameImages (shipped[i], places[i].picture())) << places[i].what << " looked a typed word up";
}
